#include "util/jpeg_decode.h"

#include <QMutex>
#include <QMutexLocker>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared before it
#include <cstring>
#include <optional>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

#include "util/picture_codec.h"

namespace picturedecode {
namespace {

using jpeg::Outcome;

// A decode that keeps more than this whole (the coefficients of a large progressive photo) waits for
// the one before it to end, so that two such decodes on two threads do not add up. Every caller
// decodes off the user-interface thread, so the wait is a worker's.
constexpr qint64 kLargeDecodeBytes = 64LL * 1024 * 1024;

QMutex &largeDecodeGate() {
    static QMutex gate;
    return gate;
}

// The pixel loops carry no fuzzing coverage: their comparisons say nothing of the picture's structure,
// and tracing each of them made a large picture some twenty times slower under the fuzzer than the
// decode around them.
#if defined(__clang__)
#define PIXEL_LOOP __attribute__((no_sanitize("coverage")))
#elif defined(__GNUC__) && __GNUC__ >= 12
#define PIXEL_LOOP __attribute__((no_sanitize_coverage))
#else
#define PIXEL_LOOP
#endif

// Reduces rows of BGRX pixels as they arrive to the size of `out` (never larger than the rows), each
// target pixel the average of the source area it covers, so that a picture decoded at a DCT scale
// between one and two times the target never needs a second whole copy of itself. Weights are 16-bit
// fractions of a target pixel, cut at the same boundaries for neighbours, so they sum to one exactly.
class RowScaler {
public:
    RowScaler(int srcWidth, int srcHeight, QImage *out)
        : _x(spans(srcWidth, out->width())), _y(spans(srcHeight, out->height())), _row(size_t(out->width()) * 3),
          _acc(size_t(out->width()) * 6), _out(out) {}

    PIXEL_LOOP void push(const uchar *bgrx) {
        std::fill(_row.begin(), _row.end(), 0u);
        const Span *s = _x.data();
        for (size_t x = 0; x < _x.size(); ++x, ++s, bgrx += 4) {
            quint32 *to = _row.data() + size_t(s->to) * 3;
            for (int c = 0; c < 3; ++c)
                to[c] += s->first * bgrx[c];
            if (s->second)
                for (int c = 0; c < 3; ++c)
                    to[3 + c] += s->second * bgrx[c];
        }
        const Span &v = _y[size_t(_srcRow++)];
        while (v.to > _base)
            emitRow();
        const size_t n = _row.size();
        quint32 *a = _acc.data(), *b = _acc.data() + n;
        for (size_t i = 0; i < n; ++i) {
            const quint32 h = (_row[i] + 128) >> 8; // at most 255 << 8
            a[i] += v.first * h;
            b[i] += v.second * h;
        }
        if (_srcRow == int(_y.size()))
            while (_base < _out->height())
                emitRow();
    }

private:
    struct Span {
        int to;        // the target pixel the source pixel starts in
        quint32 first; // its weight there
        quint32 second; // and in the next one
    };
    static std::vector<Span> spans(int src, int dst) {
        std::vector<Span> out(static_cast<size_t>(src));
        const auto at = [&](qint64 i) { return i * dst * 65536 / src; }; // in target pixels, 16-bit fraction
        for (int i = 0; i < src; ++i) {
            const qint64 a = at(i), b = at(i + 1);
            const int to = int(a >> 16);
            const qint64 edge = qint64(to + 1) << 16;
            out[size_t(i)] = b <= edge ? Span{to, quint32(b - a), 0} : Span{to, quint32(edge - a), quint32(b - edge)};
        }
        return out;
    }
    PIXEL_LOOP void emitRow() {
        const size_t n = _row.size();
        uchar *line = _out->scanLine(_base);
        for (size_t i = 0, p = 0; i < n; i += 3, p += 4) {
            for (int c = 0; c < 3; ++c)
                line[p + size_t(c)] = uchar(std::min<quint32>(255, (_acc[i + size_t(c)] + (1u << 23)) >> 24));
            line[p + 3] = 0xFF;
        }
        std::copy(_acc.begin() + qsizetype(n), _acc.end(), _acc.begin());
        std::fill(_acc.begin() + qsizetype(n), _acc.end(), 0u);
        ++_base;
    }

    std::vector<Span> _x, _y;
    std::vector<quint32> _row; // one source row reduced across, 3 channels a target pixel
    std::vector<quint32> _acc; // the target rows _base and _base + 1, accumulating
    QImage *_out;
    int _srcRow = 0;
    int _base = 0;
};


struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    Outcome outcome = Outcome::broken;
};

struct Monitor {
    jpeg_progress_mgr pub;
    int scan = 0;
    qint64 visits = 0;
    qint64 coefficients = 0;
};

// Everything a decode holds lives here, in the caller's frame: the frames that call setjmp hold no
// object with a destructor, which a longjmp would skip.
struct Decode {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    Monitor monitor;
    bool created = false;
    bool exifSeen = false;
    int orientation = 1;
    bool cmyk = false;
    QByteArrayView bytes;
    Plan plan;
    QRect crop; // in the decoded (DCT-scaled) picture's pixels
    int eighths = 8;
    qint64 keptBytes = 0;
    QImage image;
    std::vector<uchar> row;
    std::optional<RowScaler> scaler;
};

[[noreturn]] void fail(j_common_ptr cinfo, Outcome outcome) {
    auto *error = reinterpret_cast<ErrorManager *>(cinfo->err);
    error->outcome = outcome;
    std::longjmp(error->jump, 1);
}

void onError(j_common_ptr cinfo) {
    const int code = cinfo->err->msg_code;
    fail(cinfo, code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? Outcome::tooMuchMemory
                                                                           : Outcome::broken);
}

// A warning is an error: libjpeg warns where the data is corrupt and then reads on, resynchronising
// at the next marker it finds, and whatever it finds there is work nobody meant to send. Only the
// warnings about what is around the data are let through, and stray bytes before the end of the
// picture, after its last scan.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return; // trace messages
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC)
        return;
    if (code == JWRN_EXTRANEOUS_DATA && cinfo->err->msg_parm.i[1] == 0xD9)
        return;
    fail(cinfo, Outcome::broken);
}

// Called by libjpeg before each row of blocks it decodes: counts the scans it has started and the
// blocks they visit, and stops it before the first row of a scan past a bound.
void onProgress(j_common_ptr common) {
    auto *cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto *m = reinterpret_cast<Monitor *>(common->progress);
    if (cinfo->input_scan_number == m->scan)
        return;
    m->scan = cinfo->input_scan_number;
    if (m->scan > jpeg::kMaxScans)
        fail(common, Outcome::tooManyScans);
    qint64 blocks = 0;
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        blocks += qint64(cinfo->cur_comp_info[i]->width_in_blocks) * cinfo->cur_comp_info[i]->height_in_blocks;
    const qint64 coefficients =
        cinfo->arith_code ? blocks * (cinfo->progressive_mode ? std::max(1, cinfo->Se - cinfo->Ss + 1) : 64) : 0;
    if (m->visits + blocks > jpeg::kMaxBlockVisits || m->coefficients + coefficients > jpeg::kMaxArithmeticCoefficients)
        fail(common, Outcome::tooMuchWork);
    m->visits += blocks;
    m->coefficients += coefficients;
}

// The EXIF orientation (1 to 8) of an APP1 segment's bytes, or 0.
int exifOrientation(const uchar *data, size_t size) {
    if (size < 6 + 8 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 0;
    const uchar *tiff = data + 6;
    const size_t n = size - 6;
    const bool little = tiff[0] == 'I' && tiff[1] == 'I';
    if (!little && !(tiff[0] == 'M' && tiff[1] == 'M'))
        return 0;
    const auto u16 = [&](size_t at) { return little ? tiff[at] | tiff[at + 1] << 8 : tiff[at] << 8 | tiff[at + 1]; };
    const auto u32 = [&](size_t at) { return quint32(u16(little ? at + 2 : at)) << 16 | quint32(u16(little ? at : at + 2)); };
    if (u16(2) != 42)
        return 0;
    const size_t ifd = u32(4);
    if (ifd > n || n - ifd < 2)
        return 0;
    const size_t entries = size_t(u16(ifd));
    for (size_t i = 0; i < entries; ++i) {
        const size_t at = ifd + 2 + 12 * i;
        if (at + 12 > n)
            break;
        if (u16(at) == 0x0112) {
            const int value = u16(at + 8);
            return u16(at + 2) == 3 && value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

// Reads an APP1 segment where it stands instead of keeping it: the first one that holds EXIF gives the
// orientation, and every segment costs what its bytes cost, however many there are. Lengths are taken
// as libjpeg takes them when it skips a segment (below 2: no body).
boolean onApp1(j_decompress_ptr cinfo) {
    jpeg_source_mgr *src = cinfo->src;
    if (src->bytes_in_buffer < 2)
        fail(reinterpret_cast<j_common_ptr>(cinfo), Outcome::broken);
    const size_t length = size_t(src->next_input_byte[0]) << 8 | src->next_input_byte[1];
    src->next_input_byte += 2;
    src->bytes_in_buffer -= 2;
    const size_t body = length > 2 ? length - 2 : 0;
    if (body > src->bytes_in_buffer)
        fail(reinterpret_cast<j_common_ptr>(cinfo), Outcome::broken);
    auto *d = static_cast<Decode *>(cinfo->client_data);
    if (!d->exifSeen) {
        if (const int o = exifOrientation(src->next_input_byte, body)) {
            d->orientation = o;
            d->exifSeen = true;
        }
    }
    src->next_input_byte += body;
    src->bytes_in_buffer -= body;
    return TRUE;
}

// The picture's header, up to its first scan. No segment is kept (no comment, profile or other
// application data): only the orientation is read from them as they pass.
bool readHeader(Decode *d) {
    if (setjmp(d->error.jump))
        return false;
    d->cinfo.err = jpeg_std_error(&d->error.pub);
    d->error.pub.error_exit = onError;
    d->error.pub.emit_message = onMessage;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.client_data = d;
    d->cinfo.mem->max_memory_to_use = jpeg::kMaxMemory;
    d->monitor.pub.progress_monitor = onProgress;
    d->cinfo.progress = &d->monitor.pub;
    jpeg_mem_src(&d->cinfo, reinterpret_cast<const unsigned char *>(d->bytes.data()),
                 static_cast<unsigned long>(d->bytes.size()));
    jpeg_set_marker_processor(&d->cinfo, JPEG_APP0 + 1, onApp1);
    if (jpeg_read_header(&d->cinfo, TRUE) != JPEG_HEADER_OK) {
        d->error.outcome = Outcome::unsupported;
        return false;
    }
    return true;
}

// Adobe's CMYK, as libjpeg hands it (inverted), to BGRX in place.
PIXEL_LOOP void cmykToBgrx(uchar *p, JDIMENSION width) {
    for (JDIMENSION x = 0; x < width; ++x, p += 4) {
        const int k = p[3];
        const uchar r = uchar(p[0] * k / 255), g = uchar(p[1] * k / 255), b = uchar(p[2] * k / 255);
        p[0] = b;
        p[1] = g;
        p[2] = r;
        p[3] = 0xFF;
    }
}

// Decodes the rows of d->crop at d->eighths into d->image: straight into the image's rows where the
// decoded part is the image, else through one row and the scaler.
bool decodeRows(Decode *d) {
    if (setjmp(d->error.jump))
        return false;
    jpeg_decompress_struct &c = d->cinfo;
    c.out_color_space = d->cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    c.scale_num = JDIMENSION(d->eighths);
    c.scale_denom = 8;
    jpeg_start_decompress(&c); // a picture of several scans is read whole here, under the monitor
    onProgress(reinterpret_cast<j_common_ptr>(&c)); // a picture of one scan: counted before its rows
    if (c.output_components != 4 || c.output_width < JDIMENSION(d->crop.right() + 1) ||
        c.output_height < JDIMENSION(d->crop.bottom() + 1))
        fail(reinterpret_cast<j_common_ptr>(&c), Outcome::broken);
    JDIMENSION left = JDIMENSION(d->crop.left()), width = JDIMENSION(d->crop.width());
    jpeg_crop_scanline(&c, &left, &width);
    if (d->crop.top() > 0 && jpeg_skip_scanlines(&c, JDIMENSION(d->crop.top())) != JDIMENSION(d->crop.top()))
        fail(reinterpret_cast<j_common_ptr>(&c), Outcome::broken);
    d->image = codec::newImage(d->plan.scaled, QImage::Format_RGB32);
    if (d->image.isNull())
        fail(reinterpret_cast<j_common_ptr>(&c), Outcome::tooMuchMemory);
    const bool exact = d->plan.scaled == d->crop.size();
    const bool straight = exact && left == JDIMENSION(d->crop.left()) && width == JDIMENSION(d->crop.width());
    if (!straight)
        d->row.resize(size_t(width) * 4);
    if (!exact)
        d->scaler.emplace(d->crop.width(), d->crop.height(), &d->image);
    const size_t skip = size_t(JDIMENSION(d->crop.left()) - left) * 4;
    for (int y = 0; y < d->crop.height(); ++y) {
        JSAMPROW row = straight ? d->image.scanLine(y) : d->row.data();
        if (jpeg_read_scanlines(&c, &row, 1) != 1)
            fail(reinterpret_cast<j_common_ptr>(&c), Outcome::broken);
        if (d->cmyk)
            cmykToBgrx(row, width);
        if (straight)
            continue;
        if (exact)
            std::memcpy(d->image.scanLine(y), row + skip, size_t(d->crop.width()) * 4);
        else
            d->scaler->push(row + skip);
    }
    return true;
}

// The stored picture turned upright as its orientation says (mirror or flip first, then a quarter
// turn clockwise, as EXIF defines them).
QImage upright(QImage image, int orientation) {
    const QTransform quarter = QTransform().rotate(90);
    switch (orientation) {
    case 2:
        return image.mirrored(true, false);
    case 3:
        return image.mirrored(true, true);
    case 4:
        return image.mirrored(false, true);
    case 5:
        return image.mirrored(false, true).transformed(quarter);
    case 6:
        return image.transformed(quarter);
    case 7:
        return image.mirrored(true, false).transformed(quarter);
    case 8:
        return image.transformed(QTransform().rotate(270));
    default:
        return image;
    }
}

// The decoded part of the picture for `p` at a scale of `eighths`: the clip's pixels rounded outwards.
QRect scaledCrop(const QRect &clip, QSize full, int eighths) {
    const auto down = [eighths](qint64 v) { return int(v * eighths / 8); };
    const auto up = [eighths](qint64 v) { return int((v * eighths + 7) / 8); };
    const int x0 = down(clip.left()), y0 = down(clip.top());
    const int x1 = std::min(up(full.width()), up(qint64(clip.left()) + clip.width()));
    const int y1 = std::min(up(full.height()), up(qint64(clip.top()) + clip.height()));
    return QRect(x0, y0, x1 - x0, y1 - y0);
}

// The multi-scan picture's coefficients, as libjpeg keeps them (0 for a picture of one scan).
qint64 coefficientBytes(const jpeg_decompress_struct &c) {
    if (!c.progressive_mode && c.comps_in_scan >= c.num_components)
        return 0;
    qint64 bytes = 0;
    for (int i = 0; i < c.num_components; ++i)
        bytes += qint64(c.comp_info[i].width_in_blocks) * c.comp_info[i].height_in_blocks * DCTSIZE2 * 2;
    return bytes;
}

} // namespace

QImage jpeg::decode(QByteArrayView bytes, const PictureTarget &target, Report *report) {
    Decode d{};
    d.bytes = bytes;
    bool ok = readHeader(&d);
    std::optional<QMutexLocker<QMutex>> gate;
    if (ok) {
        const jpeg_decompress_struct &c = d.cinfo;
        const QSize full(int(std::min<JDIMENSION>(c.image_width, 1 << 30)),
                         int(std::min<JDIMENSION>(c.image_height, 1 << 30)));
        PictureTarget stored = target;
        if (d.orientation >= 5) // a quarter turn: the box as the picture is stored
            stored.box.transpose();
        d.plan = plan(full, stored);
        switch (c.jpeg_color_space) {
        case JCS_GRAYSCALE:
        case JCS_YCbCr:
        case JCS_RGB:
            break;
        case JCS_CMYK:
        case JCS_YCCK:
            d.cmyk = true;
            break;
        default:
            d.error.outcome = Outcome::unsupported;
            ok = false;
        }
        if (ok && !d.plan.scaled.isValid()) {
            d.error.outcome = Outcome::tooLarge;
            ok = false;
        }
        const qint64 kept = ok ? coefficientBytes(c) : 0;
        d.keptBytes = kept;
        if (ok && kept > 0) {
            const qint64 room = std::max(jpeg::kMinImageBytes, jpeg::kPeakBytes - kept);
            const QSize s = d.plan.scaled;
            const qint64 imageBytes = qint64(s.width()) * s.height() * 4;
            if (imageBytes > room) {
                const double f = std::sqrt(double(room) / double(imageBytes));
                d.plan.scaled = QSize(std::max(1, int(s.width() * f)), std::max(1, int(s.height() * f)));
            }
        }
        if (ok) {
            // The smallest DCT scale whose decoded part is at least the size shown; the rest is a smooth
            // reduction of at most about two.
            for (d.eighths = 1; d.eighths < 8; ++d.eighths) {
                const QSize part = scaledCrop(d.plan.clip, full, d.eighths).size();
                if (part.width() >= d.plan.scaled.width() && part.height() >= d.plan.scaled.height())
                    break;
            }
            d.crop = scaledCrop(d.plan.clip, full, d.eighths);
            if (kept > kLargeDecodeBytes)
                gate.emplace(&largeDecodeGate());
            ok = decodeRows(&d);
        }
    }
    if (report) {
        report->outcome = ok ? Outcome::decoded : d.error.outcome;
        report->scans = d.monitor.scan;
        report->blockVisits = d.cinfo.arith_code ? d.monitor.coefficients : d.monitor.visits;
        report->full = d.created ? QSize(int(d.cinfo.image_width), int(d.cinfo.image_height)) : QSize();
        report->scaleEighths = d.eighths;
        report->decoded = d.crop.size();
        report->keptBytes = d.keptBytes;
        report->orientation = d.orientation;
    }
    if (d.created)
        jpeg_destroy_decompress(&d.cinfo);
    gate.reset();
    d.scaler.reset();
    d.row = {};
    if (!ok)
        return {};
    return upright(std::move(d.image), d.orientation);
}

QImage codec::decodeJpeg(QByteArrayView bytes, const PictureTarget &target) {
    return jpeg::decode(bytes, target, nullptr);
}

} // namespace picturedecode
