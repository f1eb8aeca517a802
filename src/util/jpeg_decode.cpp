#include "util/jpeg_decode.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio> // jpeglib.h needs FILE declared before it
#include <cstring>
#include <deque>
#include <optional>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include <jerror.h>
#include <jpeglib.h>

#include "util/decode_weights.h"
#include "util/picture_codec.h"

namespace picturedecode {
namespace {

using jpeg::Outcome;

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

// Places the decoded rows of the picture as it is stored (BGRX, `stored` pixels) into the image
// upright, as its EXIF orientation says (a mirror or flip, then a quarter turn clockwise), as the rows
// come: the picture is never held a second time to be turned. A quarter turn takes kBand rows at a
// time and writes each stored column of them as one piece of an image row: row by row, each pixel of
// a stored row went to a row of its own, a write that missed the cache for every pixel (adding half of
// the decode of a large photo at its own size).
class Upright {
public:
    static constexpr int kBand = 16;

    Upright(QImage *image, QSize stored, int orientation)
        : _image(image), _w(stored.width()), _h(stored.height()), _o(orientation) {
        if (_o >= 5)
            _band.resize(size_t(kBand) * size_t(_w));
    }

    // What it holds, in bytes, for a picture of `stored` pixels.
    static qint64 bytesFor(QSize stored, int orientation) {
        return orientation >= 5 ? qint64(kBand) * stored.width() * 4 : 0;
    }

    // Stored row y, the rows given top to bottom.
    PIXEL_LOOP void put(int y, const uchar *bgrx) {
        const auto *from = reinterpret_cast<const quint32 *>(bgrx);
        switch (_o) {
        case 2: {
            quint32 *to = line(y);
            for (int x = 0; x < _w; ++x)
                to[_w - 1 - x] = from[x];
            return;
        }
        case 3: {
            quint32 *to = line(_h - 1 - y);
            for (int x = 0; x < _w; ++x)
                to[_w - 1 - x] = from[x];
            return;
        }
        case 4:
            std::memcpy(line(_h - 1 - y), from, size_t(_w) * 4);
            return;
        case 5:
        case 6:
        case 7:
        case 8:
            std::memcpy(_band.data() + size_t(y % kBand) * size_t(_w), from, size_t(_w) * 4);
            if (y % kBand == kBand - 1 || y == _h - 1)
                turnBand(y - y % kBand, y % kBand + 1);
            return;
        default:
            std::memcpy(line(y), from, size_t(_w) * 4);
        }
    }

    // The image's size for a picture stored at `stored`.
    static QSize shown(QSize stored, int orientation) { return orientation >= 5 ? stored.transposed() : stored; }

private:
    quint32 *line(int row) const {
        return reinterpret_cast<quint32 *>(_image->bits() + _image->bytesPerLine() * qsizetype(row));
    }

    // The stored rows [y0, y0 + n), held in the band, turned: stored pixel (x, y) goes to image row x
    // (5, 6) or _w - 1 - x (7, 8), column y (5, 8) or _h - 1 - y (6, 7). A whole band goes four
    // columns by four rows at a time, each square turned in registers, which halves the time of the
    // pixel-by-pixel walk.
    PIXEL_LOOP void turnBand(int y0, int n) {
        const bool down = _o == 5 || _o == 8; // the band's rows go left to right
        const quint32 *band = _band.data();
        const auto rowOf = [this](int x) { return line(_o <= 6 ? x : _w - 1 - x); };
        int x = 0;
#if defined(__SSE2__)
        static_assert(kBand % 4 == 0);
        for (; n == kBand && x + 4 <= _w; x += 4) {
            quint32 *to[4] = {rowOf(x), rowOf(x + 1), rowOf(x + 2), rowOf(x + 3)};
            for (int i = 0; i < n; i += 4) {
                const quint32 *from = band + size_t(i) * size_t(_w) + x;
                __m128 r0 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from)));
                __m128 r1 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + _w)));
                __m128 r2 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 2 * _w)));
                __m128 r3 = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from + 3 * _w)));
                _MM_TRANSPOSE4_PS(r0, r1, r2, r3); // r<k>: column x + k of the four rows
                const __m128 columns[4] = {r0, r1, r2, r3};
                for (int k = 0; k < 4; ++k) {
                    __m128i c = _mm_castps_si128(columns[k]);
                    if (down) {
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(to[k] + y0 + i), c);
                    } else {
                        c = _mm_shuffle_epi32(c, _MM_SHUFFLE(0, 1, 2, 3));
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(to[k] + (_h - 1 - y0 - i - 3)), c);
                    }
                }
            }
        }
#endif
        for (; x < _w; ++x) {
            quint32 *to = rowOf(x);
            const quint32 *from = band + x;
            if (down) {
                to += y0;
                for (int i = 0; i < n; ++i, from += _w)
                    to[i] = *from;
            } else {
                to += _h - 1 - y0;
                for (int i = 0; i < n; ++i, from += _w)
                    to[-i] = *from;
            }
        }
    }

    QImage *_image;
    int _w, _h, _o;
    std::vector<quint32> _band; // kBand stored rows, for a quarter turn
};

// One side of the decoded part as the scaler reads it: `count` pixels from decoded pixel `first`, at a
// DCT scale of `eighths`, of a picture `full` pixels long, of which the pixels [clipStart, clipEnd) are
// kept. Each decoded pixel stands for 8 / eighths of the picture's pixels, but the last one of the
// picture only for those the picture has (libjpeg's last partial block).
struct Axis {
    int first, count;
    qint64 clipStart, clipEnd, full;
    int eighths;
};

// Reduces rows of BGRX pixels as they arrive to `size` (never larger than the part kept), each target
// pixel the average of the picture's pixels it covers, and hands each finished row on, so that a
// picture decoded at a DCT scale between one and two times the target never needs a second whole copy
// of itself. Each decoded pixel is weighted by the part of the kept picture it stands for, so a
// partial last block or a clip that starts inside a block moves nothing. Weights are 16-bit fractions
// of a target pixel, cut at the same boundaries for neighbours, so they sum to one exactly.
class RowScaler {
public:
    RowScaler(const Axis &x, const Axis &y, QSize size, Upright *to)
        : _x(spans(x, size.width())), _y(spans(y, size.height())), _row(size_t(size.width()) * 3),
          _acc(size_t(size.width()) * 6), _line(size_t(size.width())), _height(size.height()), _to(to) {}

    // What it holds, in bytes, for a picture of `srcWidth` x `srcHeight` reduced to `size`.
    static qint64 bytesFor(int srcWidth, int srcHeight, QSize size) {
        return qint64(srcWidth + srcHeight) * qint64(sizeof(Span)) + qint64(size.width()) * 10 * 4;
    }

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
            while (_base < _height)
                emitRow();
    }

private:
    struct Span {
        int to;        // the target pixel the source pixel starts in
        quint32 first; // its weight there
        quint32 second; // and in the next one
    };
    // Positions are in the picture's pixels times `eighths` (decoded pixel i spans [8i, 8i + 8)), cut
    // to the part kept and mapped to target pixels in 16-bit fractions. The scale is chosen so that
    // the part kept is at least the target at it (jpeg::decode), so a decoded pixel covers at most
    // one target pixel's width and touches at most two.
    static std::vector<Span> spans(const Axis &a, int dst) {
        std::vector<Span> out(static_cast<size_t>(a.count));
        const qint64 lo = a.clipStart * a.eighths, hi = a.clipEnd * a.eighths;
        const auto at = [&](qint64 decoded) {
            const qint64 u = std::clamp(decoded * 8, lo, std::min(hi, a.full * a.eighths));
            return (u - lo) * dst * 65536 / (hi - lo);
        };
        for (int i = 0; i < a.count; ++i) {
            const qint64 from = at(a.first + i), to = at(a.first + i + 1);
            const int cell = std::min(dst - 1, int(from >> 16));
            const qint64 edge = qint64(cell + 1) << 16;
            out[size_t(i)] = to <= edge ? Span{cell, quint32(to - from), 0}
                                        : Span{cell, quint32(edge - from), quint32(std::min<qint64>(to - edge, 65536))};
        }
        return out;
    }
    PIXEL_LOOP void emitRow() {
        const size_t n = _row.size();
        auto *line = reinterpret_cast<uchar *>(_line.data());
        for (size_t i = 0, p = 0; i < n; i += 3, p += 4) {
            for (int c = 0; c < 3; ++c)
                line[p + size_t(c)] = uchar(std::min<quint32>(255, (_acc[i + size_t(c)] + (1u << 23)) >> 24));
            line[p + 3] = 0xFF;
        }
        _to->put(_base, line);
        std::copy(_acc.begin() + qsizetype(n), _acc.end(), _acc.begin());
        std::fill(_acc.begin() + qsizetype(n), _acc.end(), 0u);
        ++_base;
    }

    std::vector<Span> _x, _y;
    std::vector<quint32> _row;  // one source row reduced across, 3 channels a target pixel
    std::vector<quint32> _acc;  // the target rows _base and _base + 1, accumulating
    std::vector<quint32> _line; // the finished row, BGRX
    int _height;
    Upright *_to;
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
    JDIMENSION rowsCharged = 0; // the scan's iMCU rows charged
    qint64 unitsPerRow = 0;     // what an iMCU row of the scan is charged
};

// The picture's bytes handed to libjpeg a piece at a time, so that each piece it takes is a report
// of progress: the decode's meter is read there, and wherever libjpeg skips past a piece.
struct Source {
    static constexpr size_t kPiece = 64 * 1024;
    jpeg_source_mgr pub;
    const JOCTET *data = nullptr;
    size_t size = 0;
    size_t pieceEnd = 0; // the end of the piece libjpeg reads
    bool ended = false;  // every byte was handed over: libjpeg reads an end marker from here on
};

// A coefficient array of libjpeg's, kept whole in memory mapped for it.
struct BlockArray {
    JDIMENSION blocksPerRow = 0, rows = 0;
    size_t bytes = 0;
    void *blocks = nullptr;
    std::vector<JBLOCKROW> rowStarts;
};

// Everything a decode holds lives here, in the caller's frame: the frames that call setjmp hold no
// object with a destructor, which a longjmp would skip.
struct Decode {
    jpeg_decompress_struct cinfo;
    ErrorManager error;
    Monitor monitor;
    Source source;
    Meter *meter = nullptr;
    jpeg_memory_mgr library{}; // libjpeg's own memory methods, which those installed here call
    qint64 poolBytes[JPOOL_NUMPOOLS] = {};
    std::deque<BlockArray> arrays; // in the image pool
    bool created = false;
    bool inHeader = false;
    bool cut = false;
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
    std::optional<Upright> upright;
    std::optional<RowScaler> scaler;
};

Decode *decodeOf(j_common_ptr cinfo) { return static_cast<Decode *>(cinfo->client_data); }

[[noreturn]] void fail(j_common_ptr cinfo, Outcome outcome) {
    auto *error = reinterpret_cast<ErrorManager *>(cinfo->err);
    error->outcome = outcome;
    std::longjmp(error->jump, 1);
}

// Charges `units` of counted work, and stops the decode once its meter has passed the budget.
void charge(j_common_ptr cinfo, qint64 units) {
    if (!decodeOf(cinfo)->meter->charge(units))
        fail(cinfo, Outcome::overBudget);
}

void onError(j_common_ptr cinfo) {
    const int code = cinfo->err->msg_code;
    fail(cinfo, code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE ? Outcome::tooMuchMemory
                                                                           : Outcome::broken);
}

// A marker that may follow a scan: the next scan, the tables or segments before it, or the end.
bool betweenScans(int marker) {
    return marker == JPEG_EOI || marker == 0xDA /* SOS */ || marker == 0xC4 /* DHT */ || marker == 0xDB /* DQT */ ||
           marker == 0xDD /* DRI */ || marker == 0xCC /* DAC */ || marker == JPEG_COM ||
           (marker >= JPEG_APP0 && marker <= JPEG_APP0 + 15);
}

// A warning is an error: libjpeg warns where the data is corrupt and then reads on, resynchronising
// at the next marker it finds, and whatever it finds there is work nobody meant to send. Let through
// are the warnings about what is around the data; stray bytes between the header's segments (an
// encoder's padding) and after a scan, before a marker that may follow one (what an editor leaves
// between two scans, or before the end); and data that ends early, at the end of the bytes or at the
// end marker (a cut upload, a camera that stopped writing): libjpeg decodes the rest of the scan as
// blocks without detail, grey where no earlier scan gave them a colour, as other viewers show it. A
// scan that runs into any other marker is corrupt.
void onMessage(j_common_ptr cinfo, int level) {
    if (level >= 0)
        return; // trace messages
    Decode *d = decodeOf(cinfo);
    const int code = cinfo->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM || code == JWRN_BOGUS_ICC)
        return;
    if (code == JWRN_EXTRANEOUS_DATA && (d->inHeader || betweenScans(cinfo->err->msg_parm.i[1])))
        return;
    if (code == JWRN_HIT_MARKER && (d->source.ended || d->cinfo.unread_marker == JPEG_EOI)) {
        d->cut = true;
        return;
    }
    fail(cinfo, Outcome::broken);
}

// What `blocks` blocks of a row of the present scan are charged, by its coding: a sequential Huffman scan
// decodes each block's coefficients at once; a progressive one visits each block once per scan, and a
// refinement walks the band's coefficients of every block (charged by the 1024: one costs under a unit).
// The entropy-coded bytes behind them are charged as they are read (decode_weights.h). (Arithmetic coding
// never gets here: jpeg::decode refuses it.)
qint64 unitsOfBlocks(const jpeg_decompress_struct &c, qint64 blocks) {
    const qint64 band = std::clamp(c.Se - c.Ss + 1, 1, DCTSIZE2);
    if (!c.progressive_mode)
        return blocks * weights::kJpegSequentialBlock;
    return blocks * weights::kJpegProgressiveBlock +
           (c.Ah > 0 ? weights::perKiB(blocks * band, weights::kJpegRefinedCoefficients) : 0);
}

// Called by libjpeg before each row of blocks it decodes (and before each row it hands over): counts
// the scans it has started and charges each row of blocks of the scan before libjpeg decodes it, so
// the decode stops before a row past its budget.
void onProgress(j_common_ptr common) {
    auto *cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto *m = reinterpret_cast<Monitor *>(common->progress);
    if (cinfo->input_scan_number != m->scan) {
        m->scan = cinfo->input_scan_number;
        if (m->scan > jpeg::kMaxScans)
            fail(common, Outcome::tooManyScans);
        // An iMCU row of an interleaved scan holds every component's blocks of its MCUs; of a scan of
        // one component, that component's rows of blocks it samples in an iMCU row.
        qint64 blocks = 0;
        if (cinfo->comps_in_scan == 1)
            blocks = qint64(cinfo->cur_comp_info[0]->width_in_blocks) * cinfo->cur_comp_info[0]->v_samp_factor;
        else
            blocks = qint64(cinfo->MCUs_per_row) * cinfo->blocks_in_MCU;
        m->unitsPerRow = weights::kJpegBlockRow + unitsOfBlocks(*cinfo, blocks);
        m->rowsCharged = 0;
        for (int i = 0; i < cinfo->comps_in_scan; ++i)
            m->visits += qint64(cinfo->cur_comp_info[i]->width_in_blocks) * cinfo->cur_comp_info[i]->height_in_blocks;
    }
    if (m->scan == 0)
        return;
    const JDIMENSION next = std::min(cinfo->input_iMCU_row + 1, cinfo->total_iMCU_rows);
    if (next > m->rowsCharged) {
        const qint64 rows = qint64(next - m->rowsCharged);
        m->rowsCharged = next;
        charge(common, rows * m->unitsPerRow);
    }
}

// ---- The source: the bytes in pieces, an end marker once they are all read.

const JOCTET kEnd[2] = {0xFF, JPEG_EOI};

// Moves libjpeg to byte `at` of the picture; a new piece (and a reading of the meter) when `at` is
// past the present one, the end marker past the bytes.
void seek(j_decompress_ptr cinfo, size_t at) {
    Source &s = decodeOf(reinterpret_cast<j_common_ptr>(cinfo))->source;
    if (at >= s.pieceEnd || s.ended) {
        // Each piece handed over is charged by its bytes before libjpeg reads them, the end marker
        // given past the bytes by its two.
        s.pieceEnd = std::min(s.size, at + Source::kPiece);
        const jpeg_decompress_struct &c = *cinfo;
        const bool framed = c.image_width > 0; // the frame's header read: its coding is known
        const qint64 perByte = !framed             ? weights::kJpegHeaderByte
                               : c.progressive_mode ? weights::kJpegProgressiveByte
                                                    : weights::kJpegByte;
        const qint64 handed = at < s.size && !s.ended ? qint64(s.pieceEnd - at) : qint64(sizeof kEnd);
        charge(reinterpret_cast<j_common_ptr>(cinfo), handed * perByte);
    }
    if (at >= s.size || s.ended) {
        s.ended = true;
        s.pub.next_input_byte = kEnd;
        s.pub.bytes_in_buffer = sizeof kEnd;
        return;
    }
    s.pub.next_input_byte = s.data + at;
    s.pub.bytes_in_buffer = s.pieceEnd - at;
}

// Where libjpeg reads in the picture's bytes.
size_t position(const Source &s) {
    return s.ended ? s.size : size_t(s.pub.next_input_byte - s.data);
}

void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

boolean fillInput(j_decompress_ptr cinfo) {
    Source &s = decodeOf(reinterpret_cast<j_common_ptr>(cinfo))->source;
    seek(cinfo, s.ended ? s.size : s.pieceEnd);
    return TRUE;
}

void skipInput(j_decompress_ptr cinfo, long count) {
    Source &s = decodeOf(reinterpret_cast<j_common_ptr>(cinfo))->source;
    if (count <= 0 || s.ended)
        return;
    if (size_t(count) < s.pub.bytes_in_buffer) {
        s.pub.next_input_byte += count;
        s.pub.bytes_in_buffer -= size_t(count);
        return;
    }
    const size_t at = position(s);
    seek(cinfo, size_t(count) > s.size - at ? s.size : at + size_t(count));
}

// ---- Memory: libjpeg's own pools, counted on the meter, and its coefficient arrays, kept here.

qint64 sarrayBytes(JDIMENSION samplesPerRow, JDIMENSION rows) {
    return qint64(samplesPerRow) * rows * qint64(sizeof(JSAMPLE)) + qint64(rows) * qint64(sizeof(JSAMPROW));
}
qint64 barrayBytes(JDIMENSION blocksPerRow, JDIMENSION rows) {
    return qint64(blocksPerRow) * rows * qint64(sizeof(JBLOCK)) + qint64(rows) * qint64(sizeof(JBLOCKROW));
}

// Counts `bytes` as held by the pool, or stops the decode past its budget.
void holdInPool(j_common_ptr cinfo, int pool, qint64 bytes) {
    Decode *d = decodeOf(cinfo);
    if (pool < 0 || pool >= JPOOL_NUMPOOLS)
        fail(cinfo, Outcome::broken);
    if (!d->meter->hold(bytes))
        fail(cinfo, Outcome::overBudget);
    d->poolBytes[pool] += bytes;
}

void *allocSmall(j_common_ptr cinfo, int pool, size_t bytes) {
    holdInPool(cinfo, pool, qint64(bytes));
    return decodeOf(cinfo)->library.alloc_small(cinfo, pool, bytes);
}
void *allocLarge(j_common_ptr cinfo, int pool, size_t bytes) {
    holdInPool(cinfo, pool, qint64(bytes));
    return decodeOf(cinfo)->library.alloc_large(cinfo, pool, bytes);
}
JSAMPARRAY allocSarray(j_common_ptr cinfo, int pool, JDIMENSION samplesPerRow, JDIMENSION rows) {
    holdInPool(cinfo, pool, sarrayBytes(samplesPerRow, rows));
    return decodeOf(cinfo)->library.alloc_sarray(cinfo, pool, samplesPerRow, rows);
}
JBLOCKARRAY allocBarray(j_common_ptr cinfo, int pool, JDIMENSION blocksPerRow, JDIMENSION rows) {
    holdInPool(cinfo, pool, barrayBytes(blocksPerRow, rows));
    return decodeOf(cinfo)->library.alloc_barray(cinfo, pool, blocksPerRow, rows);
}

void unmapArrays(Decode *d) {
    for (BlockArray &a : d->arrays) {
        if (a.blocks) {
            codec::unmapFresh(a.blocks, a.bytes);
            d->meter->release(qint64(a.bytes));
        }
    }
    d->arrays.clear();
}

jvirt_barray_ptr requestBarray(j_common_ptr cinfo, int pool, boolean, JDIMENSION blocksPerRow, JDIMENSION rows,
                               JDIMENSION) {
    if (pool != JPOOL_IMAGE || blocksPerRow == 0 || rows == 0)
        fail(cinfo, Outcome::broken);
    Decode *d = decodeOf(cinfo);
    BlockArray &a = d->arrays.emplace_back();
    a.blocksPerRow = blocksPerRow;
    a.rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(&a);
}

// Maps every coefficient array at once, zeroed (as libjpeg's arrays for a progressive picture are
// asked to be, and what a scan cut short leaves), once all of them together are within bounds.
void realizeArrays(j_common_ptr cinfo) {
    Decode *d = decodeOf(cinfo);
    d->library.realize_virt_arrays(cinfo);
    qint64 total = 0;
    for (const BlockArray &a : d->arrays)
        if (!a.blocks)
            total += qint64(a.blocksPerRow) * a.rows * qint64(sizeof(JBLOCK));
    if (total > jpeg::kMaxMemory)
        fail(cinfo, Outcome::tooMuchMemory);
    // All of them held (and their pages charged) before any is mapped: a budget they pass together
    // stops the decode before a page of them is touched.
    if (!d->meter->hold(total))
        fail(cinfo, Outcome::overBudget);
    for (BlockArray &a : d->arrays) {
        if (a.blocks)
            continue;
        const size_t bytes = size_t(a.blocksPerRow) * a.rows * sizeof(JBLOCK);
        void *blocks = codec::mapFresh(bytes);
        if (!blocks) {
            d->meter->release(total);
            fail(cinfo, Outcome::tooMuchMemory);
        }
        total -= qint64(bytes);
        a.blocks = blocks;
        a.bytes = bytes;
        a.rowStarts.resize(a.rows);
        for (JDIMENSION r = 0; r < a.rows; ++r)
            a.rowStarts[r] = static_cast<JBLOCKROW>(blocks) + size_t(r) * a.blocksPerRow;
    }
}

JBLOCKARRAY accessBarray(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION start, JDIMENSION rows, boolean) {
    auto *a = reinterpret_cast<BlockArray *>(array);
    if (!a->blocks || start > a->rows || rows > a->rows - start)
        fail(cinfo, Outcome::broken);
    return a->rowStarts.data() + start;
}

void freePool(j_common_ptr cinfo, int pool) {
    Decode *d = decodeOf(cinfo);
    if (pool == JPOOL_IMAGE)
        unmapArrays(d);
    if (pool >= 0 && pool < JPOOL_NUMPOOLS) {
        d->meter->release(d->poolBytes[pool]);
        d->poolBytes[pool] = 0;
    }
    d->library.free_pool(cinfo, pool);
}

void selfDestruct(j_common_ptr cinfo) {
    Decode *d = decodeOf(cinfo);
    unmapArrays(d);
    for (qint64 &bytes : d->poolBytes) {
        d->meter->release(bytes);
        bytes = 0;
    }
    d->library.self_destruct(cinfo);
}

void installMemory(Decode *d) {
    jpeg_memory_mgr *mem = d->cinfo.mem;
    d->library = *mem;
    mem->alloc_small = allocSmall;
    mem->alloc_large = allocLarge;
    mem->alloc_sarray = allocSarray;
    mem->alloc_barray = allocBarray;
    mem->request_virt_barray = requestBarray;
    mem->realize_virt_arrays = realizeArrays;
    mem->access_virt_barray = accessBarray;
    mem->free_pool = freePool;
    mem->self_destruct = selfDestruct;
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
    Decode *d = decodeOf(reinterpret_cast<j_common_ptr>(cinfo));
    const Source &s = d->source;
    const size_t at = position(s);
    if (s.ended || s.size - at < 2)
        fail(reinterpret_cast<j_common_ptr>(cinfo), Outcome::broken);
    const size_t length = size_t(s.data[at]) << 8 | s.data[at + 1];
    const size_t body = length > 2 ? length - 2 : 0;
    if (body > s.size - at - 2)
        fail(reinterpret_cast<j_common_ptr>(cinfo), Outcome::broken);
    if (!d->exifSeen) {
        if (const int o = exifOrientation(s.data + at + 2, body)) {
            d->orientation = o;
            d->exifSeen = true;
        }
    }
    seek(cinfo, at + 2 + body);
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
    d->cinfo.client_data = d;
    jpeg_create_decompress(&d->cinfo);
    d->created = true;
    d->cinfo.client_data = d;
    installMemory(d);
    d->monitor.pub.progress_monitor = onProgress;
    d->cinfo.progress = &d->monitor.pub;
    Source &s = d->source;
    s.data = reinterpret_cast<const JOCTET *>(d->bytes.data());
    s.size = size_t(d->bytes.size());
    s.pub.init_source = initSource;
    s.pub.fill_input_buffer = fillInput;
    s.pub.skip_input_data = skipInput;
    s.pub.resync_to_restart = jpeg_resync_to_restart;
    s.pub.term_source = termSource;
    d->cinfo.src = &s.pub;
    seek(&d->cinfo, 0);
    jpeg_set_marker_processor(&d->cinfo, JPEG_APP0 + 1, onApp1);
    d->inHeader = true;
    const int read = jpeg_read_header(&d->cinfo, TRUE);
    d->inHeader = false;
    if (read != JPEG_HEADER_OK) {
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

// The output rows of one row of blocks at the scale decoded.
JDIMENSION rowsPerBlockRow(const jpeg_decompress_struct &c) {
#if JPEG_LIB_VERSION >= 70
    return JDIMENSION(std::max(1, c.max_v_samp_factor * c.min_DCT_v_scaled_size));
#else
    return JDIMENSION(std::max(1, c.max_v_samp_factor * c.min_DCT_scaled_size));
#endif
}

// Row y of the decoded part, as libjpeg gave it (`width` pixels), made BGRX and handed to the image
// from `from` on (nullptr: it is in the image already). The decoder's own loop, out of the frame that
// libjpeg's errors jump to.
void placeRow(Decode *d, int y, uchar *row, JDIMENSION width, const uchar *from) {
    if (d->cmyk)
        cmykToBgrx(row, width);
    if (!from)
        return;
    if (d->scaler)
        d->scaler->push(from);
    else
        d->upright->put(y, from);
}

// Whether libjpeg smooths the blocks of a progressive picture before it turns them back into pixels: it
// does where the scans read left any of a component's first coefficients unknown or coarse (a picture cut
// short, or scans that never refine them), estimating them from the neighbouring blocks' DC values, which
// costs several times the block's own turning. As libjpeg-turbo decides it (its smoothing_ok), less its checks
// of the quantisation tables, which only ever turn it off.
bool smoothsBlocks(const jpeg_decompress_struct &c) {
    if (!c.do_block_smoothing || !c.progressive_mode || !c.coef_bits)
        return false;
    bool useful = false;
    for (int i = 0; i < c.num_components; ++i) {
        const int *bits = c.coef_bits[i];
        if (bits[0] < 0) // a component without its DC values: no smoothing at all
            return false;
        for (int k = 1; k < 10; ++k)
            useful = useful || bits[k] != 0;
    }
    return useful;
}

// Decodes the rows of d->crop at d->eighths into d->image, turned upright: straight into the image's
// rows where the decoded part is the image as stored, else through one row (and the scaler).
// libjpeg's errors longjmp back to the setjmp here: this frame holds no object with a destructor
// (everything that lives across libjpeg's calls is in `d`, in the caller's frame), and what it calls
// that holds one (placeRow) returns before libjpeg is called again.
bool decodeRows(Decode *d) {
    if (setjmp(d->error.jump))
        return false;
    jpeg_decompress_struct &c = d->cinfo;
    const auto common = reinterpret_cast<j_common_ptr>(&c);
    c.out_color_space = d->cmyk ? JCS_CMYK : JCS_EXT_BGRX;
    c.scale_num = JDIMENSION(d->eighths);
    c.scale_denom = 8;
    jpeg_start_decompress(&c); // a picture of several scans is read whole here, under the monitor
    onProgress(common);        // a picture of one scan: counted before its rows
    if (c.output_components != 4 || c.output_width < JDIMENSION(d->crop.right() + 1) ||
        c.output_height < JDIMENSION(d->crop.bottom() + 1))
        fail(common, Outcome::broken);
    JDIMENSION left = JDIMENSION(d->crop.left()), width = JDIMENSION(d->crop.width());
    // libjpeg turns only the blocks of the columns kept (it decodes every block of a scan all the same): the
    // blocks turned are the picture's share of the width kept, against its whole width at the scale.
    const JDIMENSION wholeWidth = c.output_width;
    jpeg_crop_scanline(&c, &left, &width);
    // The rows above the part kept, a row of blocks at a time: a picture of one scan decodes their blocks
    // (charged as its rows of blocks, its blocks and its bytes are), a picture of several scans moves past them.
    const JDIMENSION step = rowsPerBlockRow(c);
    for (JDIMENSION skipped = 0, top = JDIMENSION(d->crop.top()); skipped < top;) {
        const JDIMENSION n = std::min(step, top - skipped);
        if (jpeg_skip_scanlines(&c, n) != n)
            fail(common, Outcome::broken);
        skipped += n;
        onProgress(common); // the rows of blocks a picture of one scan decoded to skip them
    }
    d->image = codec::newImage(Upright::shown(d->plan.scaled, d->orientation), QImage::Format_RGB32, *d->meter);
    if (d->image.isNull())
        fail(common, d->meter->passed() ? Outcome::overBudget : Outcome::tooMuchMemory);
    d->upright.emplace(&d->image, d->plan.scaled, d->orientation);
    const bool exact = d->plan.scaled == d->crop.size();
    const bool straight = exact && d->orientation == 1 && left == JDIMENSION(d->crop.left()) &&
                          width == JDIMENSION(d->crop.width());
    if (!straight) {
        const qint64 held = qint64(width) * 4 + Upright::bytesFor(d->plan.scaled, d->orientation) +
                            (exact ? 0 : RowScaler::bytesFor(d->crop.width(), d->crop.height(), d->plan.scaled));
        if (!d->meter->hold(held))
            fail(common, Outcome::overBudget);
        d->row.resize(size_t(width) * 4);
    }
    if (!exact) {
        const QRect &k = d->plan.clip;
        const Axis x{d->crop.left(), d->crop.width(), k.left(), qint64(k.left()) + k.width(),
                     c.image_width,  d->eighths};
        const Axis y{d->crop.top(),  d->crop.height(), k.top(), qint64(k.top()) + k.height(),
                     c.image_height, d->eighths};
        d->scaler.emplace(x, y, d->plan.scaled, &*d->upright);
    }
    const size_t skip = size_t(JDIMENSION(d->crop.left()) - left) * 4;
    // Each row handed over is charged before libjpeg makes it: its share of the blocks turned back
    // into pixels at the scale decoded, what grey adds (made B, G, R, X), and what the decoder's own loops
    // do with its pixels (four colours converted, reduced, turned a quarter). A pixel libjpeg upsamples and
    // converts straight into the image is charged with the image's page (its page was charged for the
    // pixels written into it); one that goes through a row is charged as the decoder's own, which covers
    // libjpeg's conversion of it too.
    qint64 blocks = 0;
    for (int i = 0; i < c.num_components; ++i)
        blocks += qint64(c.comp_info[i].width_in_blocks) * c.comp_info[i].height_in_blocks;
    // Smoothing costs more the larger the scale (its estimates are turned with the block): at 4/8 three quarters
    // of what it costs at 8/8, at 2/8 half, and as much at 1/8 as at 2/8.
    const qint64 perBlock =
        jpeg::idctUnits(d->eighths) +
        (smoothsBlocks(c) ? weights::kJpegSmoothedBlock * (d->eighths >= 8 ? 4 : d->eighths >= 4 ? 3 : 2) / 4 : 0);
    const qint64 idct = blocks * perBlock * qint64(width) / std::max<JDIMENSION>(1, wholeWidth);
    const qint64 perRow =
        weights::kJpegOutputRow +
        qint64(width) *
            ((c.jpeg_color_space == JCS_GRAYSCALE ? weights::kJpegGreyPixel : 0) +
             (d->cmyk ? weights::kJpegOwnPixel : 0) + (straight ? 0 : weights::kJpegOwnPixel)) +
        // The scaler's rows it makes, spread over the rows it takes (rounded up).
        (exact ? 0
               : (qint64(d->plan.scaled.width()) * d->plan.scaled.height() * weights::kJpegScaledPixel +
                  d->crop.height() - 1) /
                     std::max(1, d->crop.height())) +
        (d->orientation >= 5 ? qint64(d->plan.scaled.width()) * weights::kJpegOwnPixel : 0);
    const qint64 rows = std::max<JDIMENSION>(1, c.output_height);
    qint64 idctCharged = 0;
    for (int y = 0; y < d->crop.height(); ++y) {
        const qint64 idctDue = idct * std::min<qint64>(rows, qint64(c.output_scanline) + 1) / rows;
        charge(common, perRow + std::max<qint64>(0, idctDue - idctCharged));
        idctCharged = std::max(idctCharged, idctDue);
        JSAMPROW row = straight ? d->image.scanLine(y) : d->row.data();
        if (jpeg_read_scanlines(&c, &row, 1) != 1) // reports its progress: the meter is read
            fail(common, Outcome::broken);
        placeRow(d, y, row, width, straight ? nullptr : row + skip);
    }
    return true;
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

qint64 jpeg::idctUnits(int eighths) {
    switch (eighths) {
    case 1: return weights::kJpegIdct1;
    case 2: return weights::kJpegIdct2;
    case 4: return weights::kJpegIdct4;
    default: return weights::kJpegIdct8;
    }
}

QImage jpeg::decode(QByteArrayView bytes, const PictureTarget &target, Meter &meter, Report *report) {
    Decode d{};
    d.bytes = bytes;
    d.meter = &meter;
    bool ok = readHeader(&d);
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
        // Refused before anything is decoded or kept: see jpeg_decode.h.
        if (ok && c.arith_code) {
            d.error.outcome = Outcome::unsupported;
            ok = false;
        }
        if (ok && !d.plan.scaled.isValid()) {
            d.error.outcome = Outcome::tooLarge;
            ok = false;
        }
        const qint64 kept = ok ? coefficientBytes(c) : 0;
        d.keptBytes = kept;
        if (ok) {
            // The image gets what the budget's memory leaves beside what is held already (the input,
            // libjpeg's tables), the coefficients kept and the rows on their way (jpeg::kRowRoom):
            // never more than the target, smaller where a large progressive photo's coefficients leave
            // less, so that no target takes the decode past its memory.
            const qint64 room = meter.memoryLimit() - meter.heldBytes() - kept - jpeg::kRowRoom;
            const QSize s = d.plan.scaled;
            const qint64 imageBytes = qint64(s.width()) * s.height() * 4;
            if (room < 4) {
                d.error.outcome = Outcome::tooMuchMemory;
                ok = false;
            } else if (imageBytes > room) {
                const double f = std::sqrt(double(room) / double(imageBytes));
                d.plan.scaled = QSize(std::max(1, int(s.width() * f)), std::max(1, int(s.height() * f)));
            }
        }
        if (ok) {
            // The smallest DCT scale at which the part kept is at least the size shown, of those
            // libjpeg decodes with SIMD (1, 2, 4 and 8 eighths); the rest is a smooth reduction of at
            // most about two. The others cost more than decoding at the next of these and reducing:
            // 7/8 twice 8/8. The part kept counts at its own size (a strip of two pixels is two
            // pixels, not the block of eight an eighth would decode).
            const QRect &k = d.plan.clip;
            for (d.eighths = 1; d.eighths < 8; d.eighths *= 2) {
                if (qint64(k.width()) * d.eighths >= qint64(d.plan.scaled.width()) * 8 &&
                    qint64(k.height()) * d.eighths >= qint64(d.plan.scaled.height()) * 8)
                    break;
            }
            d.crop = scaledCrop(d.plan.clip, full, d.eighths);
            ok = decodeRows(&d);
        }
    }
    if (report) {
        report->outcome = ok ? Outcome::decoded : d.error.outcome;
        report->scans = d.monitor.scan;
        report->blockVisits = d.monitor.visits;
        report->full = d.created ? QSize(int(d.cinfo.image_width), int(d.cinfo.image_height)) : QSize();
        report->scaleEighths = d.eighths;
        report->decoded = d.crop.size();
        report->keptBytes = d.keptBytes;
        report->orientation = d.orientation;
        report->cut = d.cut;
    }
    if (d.created)
        jpeg_destroy_decompress(&d.cinfo);
    d.scaler.reset();
    d.row = {};
    if (!ok)
        return {};
    return std::move(d.image);
}

Result codec::decodeJpeg(QByteArrayView bytes, const PictureTarget &target, Meter &meter) {
    jpeg::Report report;
    QImage image = jpeg::decode(bytes, target, meter, &report);
    Refusal why = Refusal::damage;
    switch (report.outcome) {
    case Outcome::tooLarge:
        why = Refusal::size;
        break;
    case Outcome::unsupported:
        why = Refusal::format;
        break;
    case Outcome::overBudget:
    case Outcome::tooMuchMemory:
        why = Refusal::cost;
        break;
    default:
        break;
    }
    Result out = codec::ended(std::move(image), meter, why);
    out.cut = report.cut;
    return out;
}

} // namespace picturedecode
