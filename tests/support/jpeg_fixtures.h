#pragma once
// JPEGs made in the test, sound or hostile: sound ones written by libjpeg itself (any chroma,
// progressive or not, Huffman or arithmetic coding, any scan script, a restart interval, an EXIF
// orientation), hostile ones assembled from their markers. Shared by the decoder's tests, its fuzz
// seeds and its benchmark.
#include <QByteArray>
#include <QList>
#include <QSize>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

#include "support/jpeg_segments.h"

namespace jpegfixtures {

enum class Chroma { grey, yuv420, yuv444, cmyk };

// One scan of a script: the components (indexes), the spectral band and the successive approximation.
struct Scan {
    QList<int> components;
    int ss = 0, se = 63, ah = 0, al = 0;
};

struct Spec {
    QSize size{64, 48};
    Chroma chroma = Chroma::yuv420;
    bool progressive = false;
    bool arithmetic = false;
    int quality = 90;
    int restartRows = 0;     // a restart marker every this many MCU rows (0: none)
    int restartMcus = 0;     // or every this many MCUs
    QList<Scan> script;      // a scan script of its own (else libjpeg's own, for `progressive`)
    int orientation = 0;     // an EXIF orientation to write (0: none)
    bool photo = true;       // a smooth picture with some grain, compressed like a photo; else one flat colour
    int grain = 16;          // the grain's levels: 16 a scan, 64 the detail of a camera's photo at its finest
};

// The EXIF segment body holding only an orientation.
inline QByteArray exifOrientation(int orientation) {
    QByteArray tiff("MM\0\x2A\0\0\0\x08", 8);
    tiff += QByteArray("\0\x01", 2);                           // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);         // orientation, SHORT, one
    tiff += char(0) + QByteArray(1, char(orientation)) + QByteArray(2, '\0');
    tiff += QByteArray(4, '\0'); // no next directory
    return QByteArray("Exif\0\0", 6) + tiff;
}

// A pixel of the photo-like picture: a diagonal gradient with a grain of `levels`.
inline void photoPixel(int x, int y, QSize size, unsigned char *rgb, int levels = 16) {
    const unsigned h = unsigned(x) * 2654435761u ^ unsigned(y) * 40503u;
    const int grain = int((h >> 13) % unsigned(levels)) - levels / 2;
    rgb[0] = (unsigned char)std::clamp(x * 255 / std::max(1, size.width() - 1) + grain, 0, 255);
    rgb[1] = (unsigned char)std::clamp(y * 255 / std::max(1, size.height() - 1) + grain, 0, 255);
    rgb[2] = (unsigned char)std::clamp(160 - (x + y) % 97 + grain, 0, 255);
}

// libjpeg's compressor writing a picture of `size` into memory, handed out whole by finish().
struct Compressor {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    unsigned char *out = nullptr;
    unsigned long outSize = 0;

    explicit Compressor(QSize size) {
        c.err = jpeg_std_error(&err);
        jpeg_create_compress(&c);
        jpeg_mem_dest(&c, &out, &outSize);
        c.image_width = JDIMENSION(size.width());
        c.image_height = JDIMENSION(size.height());
    }
    Compressor(const Compressor &) = delete;
    Compressor &operator=(const Compressor &) = delete;
    QByteArray finish() {
        jpeg_finish_compress(&c);
        jpeg_destroy_compress(&c);
        QByteArray bytes(reinterpret_cast<const char *>(out), qsizetype(outSize));
        std::free(out);
        out = nullptr;
        return bytes;
    }
};

inline QByteArray write(const Spec &spec) {
    Compressor compressor(spec.size);
    jpeg_compress_struct &c = compressor.c;
    const bool grey = spec.chroma == Chroma::grey, cmyk = spec.chroma == Chroma::cmyk;
    c.input_components = grey ? 1 : cmyk ? 4 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&c);
    if (cmyk)
        jpeg_set_colorspace(&c, JCS_CMYK);
    jpeg_set_quality(&c, spec.quality, TRUE);
    if (spec.chroma == Chroma::yuv444 || cmyk)
        for (int i = 0; i < c.num_components; ++i)
            c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.arith_code = spec.arithmetic;
    c.optimize_coding = !spec.arithmetic;
    c.restart_in_rows = spec.restartRows;
    c.restart_interval = JDIMENSION(spec.restartMcus);
    std::vector<jpeg_scan_info> scans;
    if (!spec.script.isEmpty()) {
        for (const Scan &s : spec.script) {
            jpeg_scan_info info{};
            info.comps_in_scan = int(s.components.size());
            for (int i = 0; i < s.components.size(); ++i)
                info.component_index[i] = s.components[i];
            info.Ss = s.ss;
            info.Se = s.se;
            info.Ah = s.ah;
            info.Al = s.al;
            scans.push_back(info);
        }
        c.scan_info = scans.data();
        c.num_scans = int(scans.size());
    } else if (spec.progressive) {
        jpeg_simple_progression(&c);
    }
    jpeg_start_compress(&c, TRUE);
    if (spec.orientation) {
        const QByteArray exif = exifOrientation(spec.orientation);
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET *>(exif.constData()),
                          unsigned(exif.size()));
    }
    std::vector<unsigned char> row(size_t(spec.size.width()) * size_t(c.input_components));
    for (int y = 0; y < spec.size.height(); ++y) {
        for (int x = 0; x < spec.size.width(); ++x) {
            unsigned char rgb[3] = {0x62, 0xB9, 0xF6};
            if (spec.photo)
                photoPixel(x, y, spec.size, rgb, spec.grain);
            unsigned char *p = row.data() + size_t(x) * size_t(c.input_components);
            if (grey) {
                p[0] = (unsigned char)((rgb[0] * 3 + rgb[1] * 6 + rgb[2]) / 10);
            } else if (cmyk) { // Adobe's inverted CMYK, as libjpeg writes what it is given
                const int k = std::max({rgb[0], rgb[1], rgb[2]});
                for (int i = 0; i < 3; ++i)
                    p[i] = (unsigned char)(k ? rgb[i] * 255 / k : 0);
                p[3] = (unsigned char)k;
            } else {
                p[0] = rgb[0];
                p[1] = rgb[1];
                p[2] = rgb[2];
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    return compressor.finish();
}

// A photo as a camera writes it at its finest: the detail of a real scene over every pixel (a grain of
// 64 levels), quality 92.
inline QByteArray camera(QSize size, Chroma chroma, bool progressive, bool arithmetic = false, int orientation = 0) {
    Spec spec{size, chroma, progressive, arithmetic, 92, 0, 0, {}, orientation, true};
    spec.grain = 64;
    return write(spec);
}

using jpegsegments::Segment;
using jpegsegments::segments;

inline QByteArray segment(uchar marker, const QByteArray &body) {
    QByteArray s(2, '\xFF');
    s[1] = char(marker);
    const quint16 length = quint16(body.size() + 2);
    s += char(length >> 8);
    s += char(length & 0xFF);
    return s + body;
}

// A segment header that declares `length` (0 or 1: less than its own length field).
inline QByteArray shortSegment(uchar marker, int length) {
    return QByteArray("\xFF", 1) + char(marker) + char(length >> 8) + char(length & 0xFF);
}

// A scan header for one component (index `component`, id component + 1) with no data behind it.
inline QByteArray emptyScan(int component, int ss, int se, int ah = 0, int al = 0) {
    QByteArray body;
    body += char(1);
    body += char(component + 1);
    body += char(0x00); // table 0 for DC and AC
    body += char(ss);
    body += char(se);
    body += char(ah << 4 | al);
    return segment(0xDA, body);
}

// The JPEG up to the end of its first scan's data, `insert` after it, then the rest.
inline QByteArray afterFirstScan(const QByteArray &jpeg, const QByteArray &insert) {
    for (const Segment &s : segments(jpeg))
        if (s.marker == 0xDA)
            return jpeg.left(s.end) + insert + jpeg.mid(s.end);
    return jpeg;
}

// The JPEG with `insert` just before its scan header number `index` (from 0), after the tables before it.
inline QByteArray beforeScan(const QByteArray &jpeg, int index, const QByteArray &insert) {
    for (const Segment &s : segments(jpeg))
        if (s.marker == 0xDA && index-- == 0)
            return jpeg.left(s.start) + insert + jpeg.mid(s.start);
    return jpeg;
}

// The JPEG's Huffman tables (its DHT segments), for scans placed before the ones that brought them.
inline QByteArray huffmanTables(const QByteArray &jpeg) {
    QByteArray out;
    for (const Segment &s : segments(jpeg))
        if (s.marker == 0xC4)
            out += jpeg.mid(s.start, s.end - s.start);
    return out;
}

// After the first scan, an empty segment (length `length`, 0 or 1) that a second parser of the
// markers stops at and libjpeg reads past, then the picture's tables and `scans` AC scans with no
// data, which libjpeg goes on to decode over every block.
inline QByteArray emptySegmentThenScans(const QByteArray &progressive, uchar marker, int length, int scans) {
    QByteArray insert = shortSegment(marker, length) + huffmanTables(progressive);
    for (int i = 0; i < scans; ++i)
        insert += emptyScan(0, 1, 63);
    return afterFirstScan(progressive, insert);
}

// A JPEG with restart markers whose first scan's first restart marker is replaced by FF 02 and a
// length covering `hidden`: a second parser that takes the marker for a segment skips what follows,
// while libjpeg resynchronises at the next marker and reads the scans behind it.
inline QByteArray restartHidingScans(const QByteArray &withRestarts, const QByteArray &hidden) {
    for (const Segment &s : segments(withRestarts)) {
        if (s.marker != 0xDA)
            continue;
        const qsizetype data = s.start + 2 + (uchar(withRestarts[s.start + 2]) << 8 | uchar(withRestarts[s.start + 3]));
        for (qsizetype i = data; i + 1 < s.end; ++i) {
            const uchar m = uchar(withRestarts[i + 1]);
            if (uchar(withRestarts[i]) == 0xFF && m >= 0xD0 && m <= 0xD7) {
                const QByteArray behind = huffmanTables(withRestarts) + hidden;
                const int length = int(std::min<qsizetype>(0xFFFF, behind.size() + 2));
                QByteArray out = withRestarts.left(i) + QByteArray("\xFF\x02", 2) + char(length >> 8) +
                                 char(length & 0xFF) + behind + withRestarts.mid(i + 2);
                return out;
            }
        }
    }
    return withRestarts;
}

// An arithmetic-coded progressive frame (grey, `size`): one DC scan, then `acScans` scans of the whole
// AC band by successive approximation (a valid progression, so libjpeg warns of nothing), each
// decoded over every block. Their data is none at all, or `noise` bytes of noise each (0xFF stuffed
// as the format asks), which the arithmetic decoder reads as coefficients in every band: a hundred
// kilobytes that cost libjpeg many seconds.
inline QByteArray emptyArithmeticProgressive(QSize size, int acScans, qsizetype noise = 0) {
    quint32 state = 12345;
    const auto data = [&] {
        QByteArray out;
        out.reserve(noise + noise / 128);
        for (qsizetype i = 0; i < noise; ++i) {
            state = state * 1664525u + 1013904223u;
            const char b = char(state >> 24);
            out += b;
            if (uchar(b) == 0xFF)
                out += '\0';
        }
        return out;
    };
    QByteArray out("\xFF\xD8", 2);
    QByteArray dqt(1, '\0');
    dqt += QByteArray(64, char(1));
    out += segment(0xDB, dqt);
    QByteArray sof;
    sof += char(8);
    sof += char(size.height() >> 8);
    sof += char(size.height() & 0xFF);
    sof += char(size.width() >> 8);
    sof += char(size.width() & 0xFF);
    sof += char(1);
    sof += char(1);
    sof += char(0x11);
    sof += char(0);
    out += segment(0xCA, sof); // SOF10: progressive, arithmetic
    out += emptyScan(0, 0, 0) + data();
    for (int i = 0; i < acScans; ++i) {
        const int al = 13 - i;
        out += emptyScan(0, 1, 63, i == 0 ? 0 : al + 1, std::max(0, al)) + data();
    }
    return out + QByteArray("\xFF\xD9", 2);
}

// An arithmetic-coded picture whose every coefficient is the same non-zero value in every block: the
// arithmetic coder learns the pattern and writes a few bits a coefficient, while the decoder decodes
// every coefficient of every block of every scan all the same. Grey or 4:2:0,
// in one scan or libjpeg's own progressive script.
inline QByteArray busyArithmetic(QSize size, Chroma chroma, bool progressive) {
    Compressor compressor(size);
    jpeg_compress_struct &c = compressor.c;
    const bool grey = chroma == Chroma::grey;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_YCbCr;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    c.arith_code = TRUE;
    c.optimize_coding = FALSE;
    if (progressive)
        jpeg_simple_progression(&c);
    int maxH = 1, maxV = 1;
    for (int i = 0; i < c.num_components; ++i) {
        maxH = std::max(maxH, c.comp_info[i].h_samp_factor);
        maxV = std::max(maxV, c.comp_info[i].v_samp_factor);
    }
    std::vector<jvirt_barray_ptr> arrays(size_t(c.num_components));
    std::vector<std::pair<JDIMENSION, JDIMENSION>> blocks(size_t(c.num_components));
    for (int i = 0; i < c.num_components; ++i) {
        const jpeg_component_info &comp = c.comp_info[i];
        const auto inBlocks = [](long pixels, int samp, int max, int round) {
            const long samples = (pixels * samp + max - 1) / max;
            const long n = (samples + 7) / 8;
            return JDIMENSION((n + round - 1) / round * round);
        };
        blocks[size_t(i)] = {inBlocks(size.width(), comp.h_samp_factor, maxH, comp.h_samp_factor),
                             inBlocks(size.height(), comp.v_samp_factor, maxV, comp.v_samp_factor)};
        arrays[size_t(i)] = c.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, TRUE,
                                                       blocks[size_t(i)].first, blocks[size_t(i)].second,
                                                       JDIMENSION(comp.v_samp_factor));
    }
    jpeg_write_coefficients(&c, arrays.data());
    for (int i = 0; i < c.num_components; ++i) {
        for (JDIMENSION row = 0; row < blocks[size_t(i)].second; ++row) {
            JBLOCKARRAY rows =
                c.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&c), arrays[size_t(i)], row, 1, TRUE);
            for (JDIMENSION b = 0; b < blocks[size_t(i)].first; ++b)
                for (int k = 1; k < DCTSIZE2; ++k)
                    rows[0][b][k] = 7;
        }
    }
    return compressor.finish();
}

// A baseline grey picture in one Huffman scan whose every block holds 63 AC coefficients of one bit
// (1 or -1, the sign at random): the most coefficients a byte of a sequential scan holds, each one
// decoded and its sign extended; every block as dense as a block is, which no turning back into pixels
// at a reduced scale can skip a column of.
// With `progressive`, in libjpeg's own progressive script: the bits come in refinements. With
// `colours`, three components in full chroma (4:4:4), each block alike.
inline QByteArray oneBitCoefficients(QSize size, bool progressive = false, bool colours = false) {
    Compressor compressor(size);
    jpeg_compress_struct &c = compressor.c;
    const int components = colours ? 3 : 1;
    c.input_components = components;
    c.in_color_space = colours ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 90, TRUE);
    for (int i = 0; i < components; ++i)
        c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
    c.optimize_coding = TRUE;
    if (progressive)
        jpeg_simple_progression(&c);
    const JDIMENSION across = JDIMENSION((size.width() + 7) / 8), down = JDIMENSION((size.height() + 7) / 8);
    std::vector<jvirt_barray_ptr> arrays;
    for (int i = 0; i < components; ++i)
        arrays.push_back(c.mem->request_virt_barray(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE, TRUE, across,
                                                    down, 1));
    jpeg_write_coefficients(&c, arrays.data());
    quint32 state = 12345;
    for (const jvirt_barray_ptr array : arrays)
        for (JDIMENSION row = 0; row < down; ++row) {
            JBLOCKARRAY rows = c.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&c), array, row, 1, TRUE);
            for (JDIMENSION b = 0; b < across; ++b)
                for (int k = 1; k < DCTSIZE2; ++k) {
                    state = state * 1664525u + 1013904223u;
                    rows[0][b][k] = JCOEF(state >> 31 ? 1 : -1);
                }
        }
    return compressor.finish();
}

// `count` empty segments of the given markers, in turn, before the frame: each costs a parser that
// keeps or lists segments more than its four bytes.
inline QByteArray emptySegmentsInHeader(const QByteArray &jpeg, const QList<uchar> &markers, int count) {
    QByteArray insert;
    insert.reserve(qsizetype(count) * 4);
    for (int i = 0; i < count; ++i)
        insert += segment(markers[i % markers.size()], {});
    return jpeg.left(2) + insert + jpeg.mid(2);
}

// The JPEG with `padding` bytes of zeros before its first segment after the start marker's segment
// (between two of its header's segments), as some encoders leave them.
inline QByteArray paddedHeader(const QByteArray &jpeg, int padding) {
    const QList<Segment> all = segments(jpeg);
    const qsizetype at = all.isEmpty() ? 2 : all.first().end;
    return jpeg.left(at) + QByteArray(padding, '\0') + jpeg.mid(at);
}

// The JPEG without its end marker, and cut `cut` bytes before it (0: only the end marker missing).
inline QByteArray cutShort(const QByteArray &jpeg, qsizetype cut) {
    return jpeg.left(std::max<qsizetype>(2, jpeg.size() - 2 - cut));
}

// A scan script of `count` valid scans over a grey picture: the DC, then the AC coefficients one
// band each (more scans than an encoder writes, and libjpeg warns of nothing).
inline QList<Scan> manyBandsScript(int count) {
    QList<Scan> script{{{0}, 0, 0, 0, 0}};
    for (int k = 1; k < count && k <= 63; ++k)
        script.append({{0}, k, k, 0, 0});
    return script;
}

// 32 valid scans over a colour picture by successive approximation, as far as libjpeg writes it:
// eleven DC scans over every block of the three components, then AC scans of one component each.
// The most blocks a script of kMaxScans can make libjpeg visit.
inline QList<Scan> successiveApproximationScript() {
    QList<Scan> script;
    for (int al = 10; al >= 0; --al)
        script.append({{0, 1, 2}, 0, 0, al == 10 ? 0 : al + 1, al});
    for (int c = 0; c < 2; ++c)
        for (int al = 10; al >= c; --al)
            script.append({{c}, 1, 63, al == 10 ? 0 : al + 1, al});
    return script;
}

// 24 valid scans over a colour picture in full chroma that leave every coefficient exact (so libjpeg
// smooths nothing): the DC values, then for two components their AC band first at the coarsest precision
// libjpeg writes and refined a bit at a time, ten times, and the third component's AC band at once.
inline QList<Scan> refinementsScript() {
    QList<Scan> script{{{0, 1, 2}, 0, 0, 0, 0}};
    for (int c = 0; c < 2; ++c) {
        script.append({{c}, 1, 63, 0, 10});
        for (int al = 9; al >= 0; --al)
            script.append({{c}, 1, 63, al + 1, al});
    }
    script.append({{2}, 1, 63, 0, 0});
    return script;
}

} // namespace jpegfixtures
