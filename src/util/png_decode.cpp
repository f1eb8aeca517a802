// PNG through libpng itself, bounded where libpng does the work: its own limits on the picture's
// size and on what a chunk may allocate, every chunk the client does not draw skipped unread, and
// the rows reduced to the target as libpng hands them over, 16-bit samples already cut to 8. The
// decode is charged for the bytes of its input read, for each deflate block of the image
// data, each byte of it, each byte it inflates to (those that repeat the byte before them more) and each
// row's unfiltering by its filter (DeflateBlocks: deflate data that inflates to nothing stops too), for
// each chunk, for libpng's row buffers as it takes and zeroes them, and for each row by the bytes
// inflated and the pixels made (by what libpng's transforms do to them), before libpng does the work;
// the meter holds what libpng allocates, the row and the image.
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <cstddef>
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

// The chunks and the deflate blocks of the image data, counted as libpng is handed its bytes: each
// chunk is charged as its header is handed over; libpng inflates the image data with zlib where
// nothing can count its blocks, so it is inflated once more here, a piece ahead of libpng, each byte as
// sent, each block and each byte it makes charged on the meter before libpng is given the piece. The
// image data is followed through the chunks as they are read (libpng reads them in order, each chunk's
// header, its data and its checksum in reads of their own).
class DeflateBlocks {
public:
    // What it holds: zlib's state and window, and the bytes each step inflates to.
    static constexpr qint64 kBytes = 64 * 1024;

    explicit DeflateBlocks(QByteArrayView bytes) : _bytes(bytes) { readHeader(); }
    ~DeflateBlocks() {
        if (_started)
            inflateEnd(&_z);
    }
    DeflateBlocks(const DeflateBlocks &) = delete;
    DeflateBlocks &operator=(const DeflateBlocks &) = delete;

    // The blocks counted so far.
    qint64 blocks() const { return _blocks; }

    // The bytes [from, to) of the picture, about to be handed to libpng: the image data among them
    // inflated and charged. False once the meter has passed its budget.
    bool feed(qsizetype from, qsizetype to, picturedecode::Meter &meter) {
        while (from < to && !_lost) {
            while (from >= _dataEnd + 4) {
                if (!nextChunk())
                    return true;
                if (!meter.charge(kPngChunk))
                    return false;
            }
            const qsizetype start = std::max(from, _dataStart), end = std::min(to, _dataEnd);
            if (_idat && start < end && !inflatePiece(start, end, meter))
                return false;
            from = std::min(to, _dataEnd + 4); // past the chunk's data and its checksum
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
        const auto word = [p](int at) {
            return quint32(p[at]) << 24 | quint32(p[at + 1]) << 16 | quint32(p[at + 2]) << 8 | p[at + 3];
        };
        const int colour = p[9];
        const int channels = colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 1;
        _width = qint64(word(0));
        _height = qint64(word(4));
        _bits = qint64(p[8]) * channels;
        _interlaced = p[12] == 1;
        // libpng unfilters a Paeth row in one of two loops, one for pixels of a byte and one for the rest, a byte
        // at a time, each byte's choice among its neighbours made by branches and waiting on the byte a pixel
        // before it: pixels of up to three bytes keep too few such chains going at once to hide a wrong guess.
        _paethKiB = (_bits + 7) / 8 < 4 ? kPngPaethNarrowKiB : kPngPaethKiB;
        _pass = -1;
        nextPass();
    }

    // Steps to the next pass that has rows (the only one of a picture not interlaced); false past the last.
    bool nextPass() {
        while (++_pass < (_interlaced ? 7 : 1)) {
            const qint64 cols = _interlaced ? qint64(PNG_PASS_COLS(png_uint_32(_width), _pass)) : _width;
            const qint64 rows = _interlaced ? qint64(PNG_PASS_ROWS(png_uint_32(_height), _pass)) : _height;
            if (cols > 0 && rows > 0) {
                _rowBytes = (cols * _bits + 7) / 8;
                _rowsLeft = rows;
                return true;
            }
        }
        _rowsLeft = 0;
        return false;
    }

    // The bytes of the rows whose filter byte is among the `made` bytes just inflated and is Paeth: libpng
    // undoes the filter a row at a time, each byte from its neighbours. Paeth, which chooses among the left,
    // upper and upper-left ones, costs more than a flat row's other work; the other filters do not
    // (decode_weights.h).
    qint64 paethBytes(const Bytef *out, qint64 made) {
        qint64 bytes = 0;
        for (qint64 at = 0; at < made;) {
            if (_rowLeft == 0) {
                if (_rowsLeft == 0 && !nextPass())
                    break; // past the last row: libpng finds that for itself
                --_rowsLeft;
                if (out[at] == PNG_FILTER_VALUE_PAETH)
                    bytes += _rowBytes;
                _rowLeft = _rowBytes + 1;
            }
            const qint64 step = std::min(_rowLeft, made - at);
            _rowLeft -= step;
            at += step;
        }
        return bytes;
    }

    // The bytes among the `made` just inflated that equal the byte before them. A match one byte back (a run
    // of one value, a flat picture's whole data) is copied a byte at a time, each byte waiting for the one
    // just written: about three times what a byte of any other match or a literal costs each inflate. Every
    // byte such a match makes equals the one before it, so counting them charges every such match.
    qint64 repeats(const Bytef *out, qint64 made) {
        if (made <= 0)
            return 0;
        qint64 count = out[0] == _last ? 1 : 0;
        for (qint64 i = 1; i < made; ++i)
            count += out[i] == out[i - 1] ? 1 : 0;
        _last = out[made - 1];
        return count;
    }

    // Steps to the chunk after the present one; false when the bytes end or break first (libpng
    // finds that for itself).
    bool nextChunk() {
        const qsizetype at = _dataEnd + 4;
        if (at + 8 > _bytes.size()) {
            _lost = true;
            return false;
        }
        const auto *p = reinterpret_cast<const uchar *>(_bytes.data() + at);
        const quint32 length = quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3];
        if (length > 0x7FFFFFFFu) {
            _lost = true;
            return false;
        }
        _idat = std::memcmp(p + 4, "IDAT", 4) == 0;
        _dataStart = at + 8;
        _dataEnd = _dataStart + qsizetype(length);
        return true;
    }

    bool inflatePiece(qsizetype from, qsizetype to, picturedecode::Meter &meter) {
        if (_ended)
            return true;
        if (!_started) {
            _z = z_stream{};
            if (inflateInit(&_z) != Z_OK) {
                _lost = true;
                return true;
            }
            _started = true;
#if ZLIB_VERNUM >= 0x1290
            inflateValidate(&_z, 0); // as libpng is told: the checksum of the inflated bytes is not read
#endif
        }
        // The bytes as sent: a literal of a long code costs both inflates a second table's look-up.
        if (!meter.charge(qint64(to - from) * kPngDeflateByte))
            return false;
        _z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(_bytes.data() + from));
        _z.avail_in = uInt(to - from);
        while (_z.avail_in > 0) {
            _z.next_out = _out.data();
            _z.avail_out = uInt(_out.size());
            // Z_BLOCK: zlib returns at the end of each block (and of the stream's header), so that each
            // is charged before the next is read.
            const int status = inflate(&_z, Z_BLOCK);
            const qint64 made = qint64(_out.size() - _z.avail_out);
            const bool boundary = (_z.data_type & 128) != 0;
            if (boundary)
                ++_blocks;
            if (!meter.charge(perKiB(made, kPngInflatedKiB) + perKiB(repeats(_out.data(), made), kPngRepeatKiB) +
                              perKiB(paethBytes(_out.data(), made), _paethKiB) + (boundary ? kPngBlock : 0)))
                return false;
            if (status == Z_STREAM_END || (status != Z_OK && status != Z_BUF_ERROR)) {
                _ended = true; // the end, or broken data (libpng finds that for itself)
                break;
            }
            if (status == Z_BUF_ERROR && made == 0)
                break;
        }
        return true;
    }

    QByteArrayView _bytes;
    // The present chunk's data [_dataStart, _dataEnd), its checksum's four bytes after it; before the
    // first chunk, the signature's eight bytes stand in for them.
    qsizetype _dataStart = 0, _dataEnd = 4;
    bool _idat = false, _lost = false;
    z_stream _z{};
    bool _started = false, _ended = false;
    qint64 _blocks = 0;
    // The rows: the picture's width and height, the bits of a pixel as stored, the present pass, the bytes
    // of its rows (the filter byte left out), the rows of it still to come, and the bytes of the present
    // row (its filter byte in) still to come.
    qint64 _width = 0, _height = 0, _bits = 0;
    // The weight of a KiB of a row unfiltered by Paeth, by the bytes of its pixels.
    qint64 _paethKiB = kPngPaethKiB;
    bool _interlaced = false;
    int _pass = 0;
    qint64 _rowBytes = 0, _rowsLeft = 0, _rowLeft = 0;
    // The last byte inflated (before the first, none can equal it).
    int _last = -1;
    std::vector<Bytef> _out = std::vector<Bytef>(16 * 1024);
};

struct PngRead {
    QByteArrayView bytes;
    qsizetype at = 0;
    const PictureTarget &target;
    picturedecode::Meter &meter;
    DeflateBlocks &blocks;
    RowReducer reducer;
    std::vector<png_byte> row;
    bool tooLarge = false;
};

// The bytes from memory, charged by their length (each chunk's reads with the chunk, in
// DeflateBlocks); asking past their end is an error, never a wait or a short read.
void readBytes(png_structp png, png_bytep out, size_t length) {
    auto *read = static_cast<PngRead *>(png_get_io_ptr(png));
    if (!read->meter.charge(picturedecode::weights::perKiB(qint64(length), kPngKiB)))
        png_error(png, "past the budget");
    if (length > size_t(read->bytes.size() - read->at))
        png_error(png, "unexpected end of data");
    if (!read->blocks.feed(read->at, read->at + qsizetype(length), read->meter))
        png_error(png, "past the budget");
    if (length > 0)
        std::memcpy(out, read->bytes.data() + read->at, length);
    read->at += qsizetype(length);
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
    png_set_crc_action(png, PNG_CRC_DEFAULT, PNG_CRC_QUIET_USE);
    png_set_benign_errors(png, 1);
    // The image data's own checksum covers every inflated byte, a tenth of the work on a large
    // picture; the chunks' checksums still cover the compressed bytes.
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
        // A row of the pass as stored: its filter byte and samples, inflated.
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
            // The row's bytes inflated, its pixels made, and the row of cells an interlaced pass's row adds to.
            if (!read.meter.charge(kPngRow + perKiB(inflated, kPngInflatedKiB) + qint64(cols) * pixelUnits +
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
    if (!meter.hold(DeflateBlocks::kBytes))
        return ended({}, meter, Refusal::cost);
    DeflateBlocks blocks(bytes);
    PngRead read{bytes, 0, target, meter, blocks, {}, {}};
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
