// PNG through libpng itself, bounded where libpng does the work: its own limits on the picture's
// size and on what a chunk may allocate, every chunk the client does not draw skipped unread, and
// the rows reduced to the target as libpng hands them over, 16-bit samples already cut to 8. The
// image data is inflated and unfiltered here (ImageData), each deflate block, each byte as sent, each
// byte inflated (those that repeat the byte before them more) and each row unfiltered by Paeth or Average
// charged as it is done (deflate data that inflates to nothing stops too), and handed to libpng as rows it only
// copies; the decode is charged for the bytes libpng reads, for each chunk, for libpng's row buffers as
// it takes and zeroes them, and for each row by the pixels made (by what libpng's transforms do to
// them), before libpng does the work; the meter holds what libpng allocates, the rows, and the image.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <cstring>
#include <vector>

#include "util/picture_codec.h"
#include "util/row_reducer.h"

namespace {

using picturedecode::codec::RowReducer;

// Each side, as libpng's own default: a picture within kMaxPixels that is wider still is a strip
// whose every row libpng would hold several times over (eight bytes a pixel at 16-bit RGBA).
constexpr png_uint_32 kMaxSide = 1'000'000;

// Ancillary chunks kept in memory at once. The pixels need none of them (all are skipped below),
// so any is a chunk a decoder should not be made to collect.
constexpr png_uint_32 kMaxCachedChunks = 16;

// The counted work (decode_budget.h; its weights in decode_weights.h): the bytes read; each chunk
// (libpng's reads of it and its handling of it, a warning formatted where it finds one wrong); each
// byte of the image data as sent, each deflate block of it (an empty block of its own codes makes zlib
// build three tables to put out nothing) and each byte it inflates to; and each row (libpng's own work
// for a row, whatever its width: a picture a pixel wide has a million of them) and each pixel of it,
// by what libpng's transforms do to it, made B, G, R, A and reduced.
using namespace picturedecode::weights;

// The image data as libpng reads it. libpng would inflate the picture's data and undo each row's filter itself;
// its Paeth chooses among each byte's neighbours by branches, which cost three to four times as much on rows whose
// choices change at random as on flat ones, and nothing ahead of it can count what they will cost. So the data is
// inflated here, once, each block and byte charged before the next is read, and each row unfiltered by loops
// that choose by masks, not branches, whose cost is the same whatever the bytes.
//
// Its steps, as libpng asks for the bytes:
//   1. The header (readHeader): the rows the image data must inflate to, from the header chunk's fields.
//   2. The chunk walk (walkChunks): the chunks before the first image data chunk reach libpng as they are, each
//      charged as its header is handed over; their checksums are checked here (libpng is told not to).
//   3. Inflate and unfilter by row (nextRow, inflateInto, nextInput): the image data chunks are read in turn,
//      inflated a row at a time, each row unfiltered here.
//   4. Stored blocks to libpng (made, stageChunkStart, rowBytesOut): in place of the image data come chunks of
//      the rows as made here, filtered None in stored deflate blocks, which libpng's inflate copies and its
//      unfiltering leaves as they are (their checksums left out: libpng is told not to read them).
//   5. The end (finishData, then an end chunk made here): after the last row the stream is read on to its end
//      and the rest of its chunk checked, as libpng does after its last row.
//
// What it checks, as libpng would have (a failure ends the decode as libpng's own error would):
//   - each critical chunk's checksum (the header, the palette, any other before the image data), and each
//     image data chunk's as it is read;
//   - the transparency chunk's checksum: one that is wrong is dropped (handed to libpng under the name of a
//     chunk it skips), as libpng drops a damaged ancillary chunk and goes on without it;
//   - the zlib header (its method, its check bits, no preset dictionary) and the window it declares: inflated
//     with that window, as libpng inflates, so a match that reaches further back is refused;
//   - each row's filter type;
//   - the data holds every row, and its Adler-32 where the stream ends (data past the rows is left unread, as
//     libpng takes it for a harmless fault and stops at it).
// libpng checks the rest itself: the header's values, the chunks' order, names and lengths, the palette's.
class ImageData {
public:
    // What it holds beside the rows: zlib's state and window, and a chunk's header being handed over.
    static constexpr qint64 kBytes = 64 * 1024;

    ImageData(QByteArrayView bytes, picturedecode::Meter &meter) : _bytes(bytes), _meter(meter) { readHeader(); }
    ~ImageData() {
        if (_started)
            inflateEnd(&_z);
        freeRows();
    }
    ImageData(const ImageData &) = delete;
    ImageData &operator=(const ImageData &) = delete;

    // The next `length` bytes of the picture as libpng reads it into `out`; false past the budget, past the
    // end of the bytes, or where the image data is broken (libpng then stops with an error of its own).
    bool read(uchar *out, qsizetype length) {
        while (length > 0) {
            qsizetype step = 0;
            if (_prefixEnd < 0 && !walkChunks(_at + length))
                return false;
            if (_prefixEnd < 0 || _at < _prefixEnd) {
                const qsizetype end = _prefixEnd >= 0 ? _prefixEnd : _bytes.size();
                step = std::min<qsizetype>(length, end - _at);
                if (step <= 0)
                    return false; // past the end of the bytes
                std::memcpy(out, _bytes.data() + _at, size_t(step));
                for (const qsizetype at : _renamed)
                    if (at >= _at && at < _at + step)
                        out[at - _at] = uchar(out[at - _at] | 0x20);
            } else {
                step = made(out, length);
                if (step <= 0)
                    return false;
            }
            _at += step;
            out += step;
            length -= step;
        }
        return true;
    }

private:
    // The rows the image data inflates to, from the header (libpng refuses a picture whose header is not
    // first or not sound, before any image data): each row a filter byte and its samples as stored, an
    // interlaced picture's passes one after the other, a pass without pixels without rows.
    void readHeader() {
        if (_bytes.size() < 33 || std::memcmp(_bytes.data() + 12, "IHDR", 4) != 0)
            return;
        const auto *p = reinterpret_cast<const uchar *>(_bytes.data() + 16);
        const int colour = p[9];
        const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
        // libpng refuses sides past kMaxSide before it reads any image data (and this count of their bytes
        // would not hold the rows of sides past it).
        if (word(p) > kMaxSide || word(p + 4) > kMaxSide)
            return;
        _width = qint64(word(p));
        _height = qint64(word(p + 4));
        _bits = qint64(p[8]) * channels;
        _pixelBytes = std::max<qint64>(1, _bits / 8);
        _interlaced = p[12] == 1;
        for (int pass = 0; pass < (_interlaced ? 7 : 1); ++pass) {
            const auto [cols, rows] = passSize(pass);
            if (cols > 0 && rows > 0)
                _rawBytes += rows * (1 + (cols * _bits + 7) / 8);
        }
    }

    static quint32 word(const uchar *p) {
        return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
    }
    static void putWord(uchar *p, quint32 value) {
        p[0] = uchar(value >> 24), p[1] = uchar(value >> 16), p[2] = uchar(value >> 8), p[3] = uchar(value);
    }

    std::pair<qint64, qint64> passSize(int pass) const {
        if (!_interlaced)
            return {_width, _height};
        return {qint64(PNG_PASS_COLS(png_uint_32(_width), pass)), qint64(PNG_PASS_ROWS(png_uint_32(_height), pass))};
    }

    // Walks the chunks whose headers begin before `to`, each charged, up to the first image data chunk: the
    // bytes before it are handed over as they are. libpng is told not to check the critical chunks' checksums
    // (it would check the rows' made here over again), so the header's and the palette's are checked here, and
    // the transparency's (libpng is told to use an ancillary chunk whatever its checksum, so that it computes
    // none for the chunks it skips). False past the budget or where a critical chunk's checksum is wrong.
    bool walkChunks(qsizetype to) {
        while (_prefixEnd < 0 && _next < to && _next + 8 <= _bytes.size()) {
            const auto *p = reinterpret_cast<const uchar *>(_bytes.data() + _next);
            const quint32 length = word(p);
            if (length > 0x7FFFFFFFu)
                break; // libpng finds that for itself
            if (std::memcmp(p + 4, "IDAT", 4) == 0) {
                _prefixEnd = _next;
                _in = _next;
                break;
            }
            if (!_meter.charge(kPngChunk))
                return false;
            const bool critical = !(p[4] & 0x20);
            if (critical || std::memcmp(p + 4, "tRNS", 4) == 0) {
                const qsizetype end = _next + 8 + qsizetype(length);
                if (!_meter.charge(perKiB(4 + length, kPngKiB)))
                    return false;
                const bool sound =
                    end + 4 <= _bytes.size() &&
                    word(reinterpret_cast<const uchar *>(_bytes.data() + end)) == crc32(0, p + 4, uInt(4 + length));
                if (!sound && critical)
                    return false;
                if (!sound)
                    _renamed.push_back(_next + 7); // "tRNs": a chunk libpng skips unread
            }
            _next += 12 + qsizetype(length);
        }
        return true;
    }

    // ---- The chunks of the rows as made here: each holds one stored block of up to 65,535 of the rows' bytes
    // (the first the stream's header before it, the last its checksum after it), then the end.
    static constexpr qint64 kStoredMost = 65535;

    // Up to `length` bytes of the chunks made here, into `out`; 0 where none can be made.
    qsizetype made(uchar *out, qsizetype length) {
        if (_stagedAt < _staged) {
            const qsizetype step = std::min<qsizetype>(length, _staged - _stagedAt);
            std::memcpy(out, _stage + _stagedAt, size_t(step));
            _stagedAt += step;
            return step;
        }
        if (_blockLeft > 0) {
            const qsizetype step = rowBytesOut(out, std::min<qint64>(length, _blockLeft));
            _blockLeft -= step;
            if (_blockLeft == 0)
                stageChunkEnd();
            return step;
        }
        if (_rawOut < _rawBytes)
            stageChunkStart();
        else if (!_ended) {
            static constexpr uchar kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
            std::memcpy(_stage, kEnd, sizeof kEnd);
            _staged = sizeof kEnd;
            _stagedAt = 0;
            _ended = true;
        } else {
            return 0;
        }
        return made(out, length);
    }

    void stageChunkStart() {
        const qint64 payload = std::min(kStoredMost, _rawBytes - _rawOut);
        const bool first = _rawOut == 0, last = _rawOut + payload == _rawBytes;
        putWord(_stage, quint32((first ? 2 : 0) + 5 + payload + (last ? 4 : 0)));
        std::memcpy(_stage + 4, "IDAT", 4);
        qsizetype at = 8;
        if (first)
            _stage[at++] = 0x78, _stage[at++] = 0x01; // a 32 KiB window, no dictionary
        _stage[at++] = last ? 1 : 0;                  // a stored block, the last or not
        _stage[at++] = uchar(payload), _stage[at++] = uchar(payload >> 8);
        _stage[at++] = uchar(~payload), _stage[at++] = uchar(~payload >> 8);
        _staged = at;
        _stagedAt = 0;
        _blockLeft = payload;
    }

    // A chunk's end: after the last block the stream's checksum, then the chunk's. Neither is computed: libpng
    // is told to read neither (the picture's own were checked here).
    void stageChunkEnd() {
        const qsizetype at = _rawOut == _rawBytes ? 4 : 0;
        std::memset(_stage, 0, size_t(at + 4));
        _staged = at + 4;
        _stagedAt = 0;
    }

    // Up to `length` bytes of the rows, each its filter byte (None) and its samples unfiltered, the next row
    // made when the present one is handed over; 0 where the next cannot be made.
    qsizetype rowBytesOut(uchar *out, qint64 length) {
        if (_rowOut == _rowLength && !nextRow())
            return 0;
        const qsizetype step = qsizetype(std::min(length, _rowLength - _rowOut));
        std::memcpy(out, _row + _rowOut, size_t(step));
        _rowOut += step;
        _rawOut += step;
        return step;
    }

    // ---- The rows: inflated, charged and unfiltered.

    bool takeRows() {
        // The widest rows are the picture's own (an interlaced picture's passes are narrower).
        _rowsBytes = size_t(1 + (_width * _bits + 7) / 8);
        if (!_meter.hold(2 * qint64(_rowsBytes)))
            return false;
        _held = true;
        for (uchar **row : {&_row, &_above}) {
            *row = static_cast<uchar *>(_rowsBytes >= kMappedRows ? picturedecode::codec::mapFresh(_rowsBytes)
                                                                   : std::malloc(_rowsBytes));
            if (!*row)
                return false;
        }
        return true;
    }

    void freeRows() {
        for (uchar *row : {_row, _above}) {
            if (_rowsBytes >= kMappedRows)
                picturedecode::codec::unmapFresh(row, _rowsBytes);
            else
                std::free(row);
        }
        if (_held)
            _meter.release(2 * qint64(_rowsBytes));
    }

    // The next row inflated into _row and unfiltered, the one before it above it; false where the picture's
    // data ends or breaks before it, or past the budget.
    bool nextRow() {
        if (!_row && !takeRows())
            return false;
        std::swap(_row, _above);
        if (_rowsLeft == 0) {
            // A pass begins: its first row's row above is zeros.
            do {
                if (++_pass >= (_interlaced ? 7 : 1))
                    return false;
            } while (passSize(_pass).first == 0 || passSize(_pass).second == 0);
            const auto [cols, rows] = passSize(_pass);
            _rowLength = 1 + (cols * _bits + 7) / 8;
            _rowsLeft = rows;
            if (!_meter.charge(perKiB(_rowLength, kPngRowBufferKiB)))
                return false;
            std::memset(_above, 0, size_t(_rowLength));
        }
        for (qint64 filled = 0; filled < _rowLength;) {
            const qint64 step = inflateInto(_row + filled, _rowLength - filled);
            if (step < 0)
                return false;
            filled += step;
        }
        const int filter = _row[0];
        if (filter >= PNG_FILTER_VALUE_LAST)
            return false; // libpng refuses the picture for it
        if ((filter == PNG_FILTER_VALUE_PAETH && !_meter.charge(paethUnits(_rowLength - 1))) ||
            (filter == PNG_FILTER_VALUE_AVG && !_meter.charge(perKiB(_rowLength - 1, kPngAverageKiB))))
            return false;
        unfilter(filter, _row + 1, _above + 1, _rowLength - 1, _pixelBytes);
        _row[0] = PNG_FILTER_VALUE_NONE;
        --_rowsLeft;
        _rowOut = 0;
        return _rawOut + _rowLength < _rawBytes || finishData();
    }

    // After the last row, as libpng does after its last: the data read on to its end (or to the first byte
    // past the rows, which libpng takes for a harmless fault and stops at), then the rest of its chunk and the
    // chunk's checksum. False where the data ends or breaks first, or past the budget.
    bool finishData() {
        uchar past[256];
        for (int status = Z_OK; status != Z_STREAM_END;) {
            _z.next_out = past;
            _z.avail_out = sizeof past;
            status = inflate(&_z, Z_BLOCK);
            const qint64 step = qint64(_z.next_out - past);
            const bool boundary = (_z.data_type & 128) != 0;
            if (!_meter.charge(perKiB(step, kPngInflatedKiB) + (boundary ? kPngBlock : 0)))
                return false;
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return false;
            if (step > 0)
                break;
            if (status != Z_STREAM_END && !boundary && _z.avail_in == 0 && !nextInput())
                return false;
        }
        const qsizetype rest = _inEnd - _in;
        if (!_meter.charge(perKiB(rest, kPngKiB)))
            return false;
        _inCrc = crc32(_inCrc, reinterpret_cast<const Bytef *>(_bytes.data() + _in), uInt(rest));
        _in = _inEnd;
        return _inEnd + 4 <= _bytes.size() &&
               word(reinterpret_cast<const uchar *>(_bytes.data() + _inEnd)) == quint32(_inCrc);
    }

    // What unfiltering `bytes` of a row by Paeth costs: a byte at a time for pixels of up to two bytes (each byte
    // waiting on the one a pixel before it), a pixel at a time for larger ones (its bytes side by side, each
    // pixel waiting on the one before it, whatever its bytes).
    qint64 paethUnits(qint64 bytes) const {
        return _pixelBytes < 3 ? perKiB(bytes, kPngPaethNarrowKiB) : bytes / _pixelBytes * kPngPaethPixel;
    }

    // Each byte its filter's prediction added back: from the byte a pixel to the left, the one above and the one
    // above that (none left of the first pixel), by a loop for each size of pixel, so that the bytes a pixel to
    // the left stay in registers: each byte waits on the one a pixel before it, and a pixel of one byte would
    // otherwise wait on a store and a load besides. Paeth's choice among the three is made by masks, not by
    // branches, so a row whose choices change at random costs what a flat one does.
    static void unfilter(int filter, uchar *row, const uchar *above, qint64 length, qint64 bpp) {
        switch (bpp) {
        case 1: return unfilterBy<1>(filter, row, above, length);
        case 2: return unfilterBy<2>(filter, row, above, length);
        case 3: return unfilterBy<3>(filter, row, above, length);
        case 4: return unfilterBy<4>(filter, row, above, length);
        case 6: return unfilterBy<6>(filter, row, above, length);
        default: return unfilterBy<8>(filter, row, above, length);
        }
    }

#if defined(__SSE2__)
    // Paeth over pixels of three to eight bytes, a pixel at a time, its bytes side by side in the lanes of one
    // register (as 16-bit numbers): the same choice by masks, made for every byte of the pixel at once. The
    // first pixel is done.
    template <int Bpp>
    static void paethWide(uchar *row, const uchar *above, qint64 length) {
        const __m128i zero = _mm_setzero_si128(), low = _mm_set1_epi16(0xFF);
        const auto load = [zero](const uchar *p) {
            quint64 bytes = 0;
            std::memcpy(&bytes, p, Bpp);
            return _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(bytes)), zero);
        };
        const auto magnitude = [zero](__m128i v) { return _mm_max_epi16(v, _mm_sub_epi16(zero, v)); };
        const auto choose = [](__m128i mask, __m128i ifSet, __m128i otherwise) {
            return _mm_or_si128(_mm_and_si128(mask, ifSet), _mm_andnot_si128(mask, otherwise));
        };
        __m128i a = load(row), c = load(above);
        for (qint64 i = Bpp; i < length; i += Bpp) {
            const __m128i b = load(above + i);
            const __m128i pa = magnitude(_mm_sub_epi16(b, c)), pb = magnitude(_mm_sub_epi16(a, c));
            const __m128i pc = magnitude(_mm_sub_epi16(_mm_add_epi16(a, b), _mm_add_epi16(c, c)));
            const __m128i toB = _mm_cmplt_epi16(pb, pa);
            const __m128i nearest = choose(_mm_cmplt_epi16(pc, _mm_min_epi16(pa, pb)), c, choose(toB, b, a));
            a = _mm_and_si128(_mm_add_epi16(load(row + i), nearest), low);
            const quint64 bytes = quint64(_mm_cvtsi128_si64(_mm_packus_epi16(a, a)));
            std::memcpy(row + i, &bytes, Bpp);
            c = b;
        }
    }
#endif

    // `mask` as it is, hidden from the compiler: a choice made by a mask would otherwise be made a select again,
    // and a select in a loop whose every step waits on the one before may be made a branch.
    static int opaque(int mask) {
#if defined(__GNUC__)
        asm("" : "+r"(mask));
#endif
        return mask;
    }

    // A row of whole pixels of Bpp bytes (a row of pixels under a byte is whole bytes, Bpp 1).
    template <int Bpp>
    static void unfilterBy(int filter, uchar *row, const uchar *above, qint64 length) {
        if (filter == PNG_FILTER_VALUE_UP) {
            for (qint64 i = 0; i < length; ++i)
                row[i] = uchar(row[i] + above[i]);
            return;
        }
        if (filter != PNG_FILTER_VALUE_SUB && filter != PNG_FILTER_VALUE_AVG && filter != PNG_FILTER_VALUE_PAETH)
            return;
        // The first pixel: nothing to its left (and above-left), so Sub leaves it, Average adds half the byte
        // above and Paeth the byte above.
        int left[Bpp], upLeft[Bpp];
        for (int k = 0; k < Bpp && k < length; ++k) {
            if (filter == PNG_FILTER_VALUE_AVG)
                row[k] = uchar(row[k] + (above[k] >> 1));
            else if (filter == PNG_FILTER_VALUE_PAETH)
                row[k] = uchar(row[k] + above[k]);
            left[k] = row[k];
            upLeft[k] = above[k];
        }
        const qint64 whole = length - length % Bpp;
        switch (filter) {
        case PNG_FILTER_VALUE_SUB:
            for (qint64 i = Bpp; i < whole; i += Bpp)
                for (int k = 0; k < Bpp; ++k)
                    row[i + k] = uchar(left[k] = uchar(row[i + k] + left[k]));
            break;
        case PNG_FILTER_VALUE_AVG:
            for (qint64 i = Bpp; i < whole; i += Bpp)
                for (int k = 0; k < Bpp; ++k)
                    row[i + k] = uchar(left[k] = uchar(row[i + k] + ((left[k] + above[i + k]) >> 1)));
            break;
        default:
#if defined(__SSE2__)
            if constexpr (Bpp >= 3) {
                paethWide<Bpp>(row, above, whole);
                break;
            }
#endif
            for (qint64 i = Bpp; i < whole; i += Bpp)
                for (int k = 0; k < Bpp; ++k) {
                    const int a = left[k], b = above[i + k], c = upLeft[k];
                    const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
                    // The nearest of a, b and c to a + b - c, the first of them on a tie, by masks.
                    const int toB = opaque(-int(pb < pa));
                    int nearest = a + ((b - a) & toB);
                    const int least = pa + ((pb - pa) & toB);
                    nearest += (c - nearest) & opaque(-int(pc < least));
                    row[i + k] = uchar(left[k] = uchar(row[i + k] + nearest));
                    upLeft[k] = b;
                }
            break;
        }
    }

    // Inflates up to `length` bytes of the rows into `out`, a step of at most 16 KiB at a time, each block
    // and byte charged as it is made (a block that makes nothing, too); the bytes made, -1 where the data
    // ends or breaks first, or past the budget.
    qint64 inflateInto(uchar *out, qint64 length) {
        if (!_started) {
            _z = z_stream{};
            // The window the stream's header declares (windowBits 0), as libpng inflates: a match that reaches
            // past it is refused, and the Adler-32 is checked where the stream ends.
            if (inflateInit2(&_z, 0) != Z_OK)
                return -1;
            _started = true;
        }
        for (;;) {
            _z.next_out = out;
            _z.avail_out = uInt(std::min<qint64>(length, 16 * 1024));
            // Z_BLOCK: zlib returns at the end of each block (and of the stream's header), so that each is
            // charged before the next is read.
            const int status = inflate(&_z, Z_BLOCK);
            const qint64 step = qint64(_z.next_out - out);
            const bool boundary = (_z.data_type & 128) != 0;
            if (!_meter.charge(perKiB(step, kPngInflatedKiB) + perKiB(repeats(out, step), kPngRepeatKiB) +
                               (boundary ? kPngBlock : 0)))
                return -1;
            if (status == Z_STREAM_END && step < length)
                return -1; // the data ends before the rows do
            if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
                return -1; // broken data
            if (step > 0)
                return step;
            // Nothing made: the end of a block, or zlib wants more of the data (what it had may still have made
            // bytes of a match, so it is asked before more is read).
            if (!boundary && _z.avail_in == 0 && !nextInput())
                return -1;
        }
    }

    // The next piece of the picture's image data handed to zlib (up to 16 KiB, its bytes charged as sent: a
    // literal of a long code costs a second table's look-up), each chunk's checksum checked at its end, as
    // libpng checks a chunk it needs; false where the image data ends (a chunk of another kind follows it) or
    // breaks, or past the budget.
    bool nextInput() {
        while (_in >= _inEnd) {
            if (_inEnd > 0) {
                if (_inEnd + 4 > _bytes.size() ||
                    word(reinterpret_cast<const uchar *>(_bytes.data() + _inEnd)) != quint32(_inCrc))
                    return false;
                _in = _inEnd + 4;
            }
            if (_in + 8 > _bytes.size())
                return false;
            const auto *p = reinterpret_cast<const uchar *>(_bytes.data() + _in);
            const quint32 length = word(p);
            if (length > 0x7FFFFFFFu || std::memcmp(p + 4, "IDAT", 4) != 0 || !_meter.charge(kPngChunk))
                return false;
            _inCrc = crc32(0, p + 4, 4);
            _in += 8;
            _inEnd = _in + qsizetype(length);
            if (_inEnd > _bytes.size())
                _inEnd = _bytes.size(); // cut short: what there is, then the end
        }
        const qsizetype step = std::min<qsizetype>(16 * 1024, _inEnd - _in);
        if (!_meter.charge(perKiB(step, kPngKiB) + qint64(step) * kPngDeflateByte))
            return false;
        const auto *data = reinterpret_cast<const Bytef *>(_bytes.data() + _in);
        _inCrc = crc32(_inCrc, data, uInt(step));
        _z.next_in = const_cast<Bytef *>(data);
        _z.avail_in = uInt(step);
        _in += step;
        return true;
    }

    // The bytes among the `made` just inflated that equal the byte before them. A match one byte back (a run
    // of one value, a flat picture's whole data) is copied a byte at a time, each byte waiting for the one
    // just written: about three times what a byte of any other match or a literal costs. Every byte such a
    // match makes equals the one before it, so counting them charges every such match.
    qint64 repeats(const Bytef *out, qint64 made) {
        if (made <= 0)
            return 0;
        qint64 count = out[0] == _last ? 1 : 0;
        for (qint64 i = 1; i < made; ++i)
            count += out[i] == out[i - 1] ? 1 : 0;
        _last = out[made - 1];
        return count;
    }

    // Rows at least this long are mapped for themselves (as libpng's own large buffers are).
    static constexpr size_t kMappedRows = size_t(4) << 20;

    QByteArrayView _bytes;
    picturedecode::Meter &_meter;
    // Where libpng reads next (the same offset in the picture's bytes up to the first image data chunk, at
    // _prefixEnd, unknown until walked to), and the next chunk's header to walk to.
    qsizetype _at = 0, _prefixEnd = -1, _next = 8;
    // Where the last letter of each damaged transparency chunk's name is, made lower case as it is handed over.
    std::vector<qsizetype> _renamed;
    // The picture's image data: the next byte of it to hand zlib, the end of its chunk, and the chunk's checksum
    // so far.
    qsizetype _in = 0, _inEnd = 0;
    uLong _inCrc = 0;
    z_stream _z{};
    bool _started = false;
    // The rows: the picture's width and height, the bits of a pixel as stored and its bytes (one for pixels
    // under a byte), the bytes of every pass's rows with their filter bytes.
    qint64 _width = 0, _height = 0, _bits = 0, _pixelBytes = 1, _rawBytes = 0;
    bool _interlaced = false;
    // The present row and the one above it (each a filter byte and the samples), as long as the picture's own.
    uchar *_row = nullptr, *_above = nullptr;
    size_t _rowsBytes = 0;
    bool _held = false;
    // The present pass, the rows of it still to come, the length of its rows and what of the present one has
    // been handed over.
    int _pass = -1;
    qint64 _rowsLeft = 0, _rowLength = 0, _rowOut = 0;
    // The last byte inflated (before the first, none can equal it).
    int _last = -1;
    // The chunks made: the rows' bytes handed over, what of the present block is still to come; a chunk's
    // header or end staged, and how much of it is handed over.
    qint64 _rawOut = 0, _blockLeft = 0;
    uchar _stage[24] = {};
    qsizetype _staged = 0, _stagedAt = 0;
    bool _ended = false;
};

struct PngRead {
    QByteArrayView bytes;
    const PictureTarget &target;
    picturedecode::Meter &meter;
    ImageData &data;
    RowReducer reducer;
    std::vector<png_byte> row;
    bool tooLarge = false;
};

// The bytes as libpng reads them, charged by their length (copied, their checksum computed; the chunks and
// the image data in ImageData); asking past their end is an error, never a wait or a short read.
void readBytes(png_structp png, png_bytep out, size_t length) {
    auto *read = static_cast<PngRead *>(png_get_io_ptr(png));
    if (!read->meter.charge(picturedecode::weights::perKiB(qint64(length), kPngKiB)))
        png_error(png, "past the budget");
    if (!read->data.read(out, qsizetype(length)))
        png_error(png, read->meter.passed() ? "past the budget" : "unexpected end of data");
}

// libpng's allocations, each with its size ahead of it, held on the meter. A large one (the rows of a
// wide picture, megabytes each) is mapped for itself and taken in huge pages at once, as the image is
// (codec::mapFresh): faulted in a 4 KiB page at a time from the heap it cost several times what its pages
// are charged.
constexpr size_t kHead = alignof(std::max_align_t);
constexpr size_t kMappedBytes = size_t(4) << 20;

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    auto *meter = static_cast<picturedecode::Meter *>(png_get_mem_ptr(png));
    if (size > png_alloc_size_t(1) << 40 || !meter->hold(qint64(size + kHead)))
        return nullptr;
    auto *block = static_cast<unsigned char *>(size + kHead >= kMappedBytes
                                                   ? picturedecode::codec::mapFresh(size + kHead)
                                                   : std::malloc(size + kHead));
    if (!block) {
        meter->release(qint64(size + kHead));
        return nullptr;
    }
    std::memcpy(block, &size, sizeof size);
    return block + kHead;
}

void release(png_structp png, png_voidp p) {
    if (!p)
        return;
    auto *block = static_cast<unsigned char *>(p) - kHead;
    png_alloc_size_t size = 0;
    std::memcpy(&size, block, sizeof size);
    static_cast<picturedecode::Meter *>(png_get_mem_ptr(png))->release(qint64(size + kHead));
    if (size + kHead >= kMappedBytes)
        picturedecode::codec::unmapFresh(block, size + kHead);
    else
        std::free(block);
}

[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// A row libpng gave, added to the reduced image: the decoder's own loop, out of the frame that
// libpng's errors jump to.
void addRow(PngRead &read, int y, int x0, int step, int count) {
    read.reducer.addRow(y, read.row.data(), x0, step, count);
}

// The rows decoded into read.reducer. Holds no object with a destructor: libpng's errors jump out
// of it (everything that lives across them stays in `read`, owned by the caller).
bool decodeRows(png_structp png, png_infop info, PngRead &read) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &read, readBytes);
    png_set_user_limits(png, kMaxSide, kMaxSide);
    png_set_chunk_cache_max(png, kMaxCachedChunks);
    // No chunk may be longer than the file that holds it: one that declares more fails at its
    // header, before libpng allocates or reads a byte of it. (The image data is checked by libpng
    // against what the picture's size allows.)
    png_set_chunk_malloc_max(png, png_alloc_size_t(std::max<qsizetype>(read.bytes.size(), 1)));
    // Every chunk but the header, the palette, its transparency, the image data and the end is
    // skipped unread: text, profiles, gamma and the rest describe nothing the client draws.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    // The checksums of the critical chunks and of the transparency are checked as the image data is made
    // (ImageData), not by libpng again; the chunks it skips are not worth one.
    png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_benign_errors(png, 1);
    // The picture's own data, Adler-32 included, was checked as it was inflated (ImageData); libpng reads
    // stored blocks made there, whose checksum is left out.
    png_set_option(png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);

    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    if (!png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr))
        return false;
    const picturedecode::Plan plan = picturedecode::plan(QSize(int(width), int(height)), read.target);
    if (!plan.scaled.isValid()) {
        read.tooLarge = true;
        return false;
    }

    // The bits of a pixel as stored, before the transforms below.
    const int channels = png_get_channels(png, info);
    const qint64 rawBits = qint64(depth) * channels;

    // Each row as 8-bit B, G, R, A whatever the picture's own format.
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
    if (depth == 16)
        png_set_strip_16(png); // the high byte: at most a level from the rounded one, and cheaper
    png_set_expand(png); // palette to RGB, grey of 1, 2 or 4 bits to 8, transparency to alpha
    if (!(colour & PNG_COLOR_MASK_COLOR))
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // libpng takes its two row buffers (a row as the transforms widen it: four samples a pixel, 16-bit ones
    // still whole) as it updates the picture's format, and zeroes the previous row: their pages are charged
    // as they are held, what their first writes and the zeroing cost beyond that here, before. A picture a
    // million pixels wide in 16 bits takes 16 MB of them.
    if (!read.meter.charge(perKiB(2 * qint64(width) * (depth == 16 ? 8 : 4), kPngRowBufferKiB)))
        return false;
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;

    const bool passes = interlace == PNG_INTERLACE_ADAM7;
    // What a pixel costs by what is done to it: samples under 8 bits unpacked, transparency made alpha
    // (which the reducer then premultiplies). A palette's look-up costs nothing beside the pixel's own work,
    // a 16-bit sample's cut nothing beside its two bytes inflated, and grey made RGB less than the bytes an
    // RGB pixel brings: each is charged with what it comes with.
    const qint64 pixelUnits = kPngPixel + (depth < 8 ? kPngUnpackedPixel : 0) + (alpha ? kPngAlphaPixel : 0);
    // The reduced image is filled whole before the rows' sums are added to it, and each of its cells is
    // divided by its area once its rows are in (at the picture's own size each pixel is written once instead).
    const QSize reduced = plan.scaled.boundedTo(plan.clip.size());
    const qint64 cells = qint64(reduced.width()) * reduced.height();
    // (An interlaced picture's cells are charged with each pass's row that adds to them, below.)
    if (reduced != plan.clip.size() &&
        !read.meter.charge(perKiB(cells * 4, kPngImageFillKiB) + (passes ? 0 : cells * kPngReducedCell)))
        return false;
    if (!read.reducer.start(plan.clip, plan.scaled, alpha, passes, read.meter) ||
        !read.meter.hold(qint64(width) * 4))
        return false;
    read.row.resize(size_t(width) * 4);
    png_bytep row = read.row.data();

    // Without libpng's interlace handling each pass comes as its own smaller picture, and libpng
    // skips the passes that hold no pixel.
    const int passCount = passes ? 7 : 1;
    int lastPass = 0;
    for (int pass = 0; pass < passCount; ++pass) {
        if (!passes || (PNG_PASS_COLS(width, pass) > 0 && PNG_PASS_ROWS(height, pass) > 0))
            lastPass = pass;
    }
    for (int pass = 0; pass <= lastPass; ++pass) {
        const png_uint_32 rows = passes ? PNG_PASS_ROWS(height, pass) : height;
        const png_uint_32 cols = passes ? PNG_PASS_COLS(width, pass) : width;
        if (rows == 0 || cols == 0)
            continue;
        const int y0 = passes ? PNG_PASS_START_ROW(pass) : 0;
        const int yStep = passes ? PNG_PASS_ROW_OFFSET(pass) : 1;
        const int x0 = passes ? PNG_PASS_START_COL(pass) : 0;
        const int xStep = passes ? PNG_PASS_COL_OFFSET(pass) : 1;
        // A row of the pass as stored: its filter byte and samples.
        const qint64 inflated = 1 + (qint64(cols) * rawBits + 7) / 8;
        // Each later pass of an interlaced picture begins with libpng zeroing its previous row (the filters'
        // row above) as wide as the pass's rows.
        if (pass > 0 && !read.meter.charge(perKiB(inflated, kPngRowBufferKiB)))
            return false;
        for (png_uint_32 r = 0; r < rows; ++r) {
            const int y = y0 + int(r) * yStep;
            // Below the part kept, the last pass need not be read on.
            if (pass == lastPass && y >= read.reducer.endRow())
                break;
            // The row's pixels made, and the row of cells an interlaced pass's row adds to.
            if (!read.meter.charge(kPngRow + qint64(cols) * pixelUnits +
                                   (passes ? read.reducer.cellsPerRow() * kPngInterlacedCell : 0)))
                return false;
            const bool wanted = read.reducer.wantsRow(y);
            png_read_row(png, wanted ? row : nullptr, nullptr);
            if (wanted)
                addRow(read, y, x0, xStep, int(cols));
        }
    }
    return true;
}

} // namespace

namespace picturedecode::codec {

Result decodePng(QByteArrayView bytes, const PictureTarget &target, Meter &meter) {
    if (!meter.hold(ImageData::kBytes))
        return ended({}, meter, Refusal::cost);
    ImageData data(bytes, meter);
    PngRead read{bytes, target, meter, data, {}, {}};
    png_structp png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning, &meter,
                                               allocate, release);
    if (!png)
        return ended({}, meter, Refusal::cost);
    png_infop info = png_create_info_struct(png);
    const bool decoded = info && decodeRows(png, info, read);
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return ended(decoded ? read.reducer.finish() : QImage(), meter,
                 read.tooLarge ? Refusal::size : Refusal::damage);
}

} // namespace picturedecode::codec
