// PNG through libpng itself, bounded where libpng does the work: its own limits on the picture's
// size and on what a chunk may allocate, every chunk the client does not draw skipped unread, and
// the rows reduced to the target as libpng hands them over, 16-bit samples already cut to 8. The
// decode is charged for each read of its input by the bytes read (so that deflate data that inflates
// to nothing stops too) and for each row by the bytes inflated and the pixels made, before libpng
// does the work; the meter holds what libpng allocates, the row and the image.
#include <png.h>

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

struct PngRead {
    QByteArrayView bytes;
    qsizetype at = 0;
    const PictureTarget &target;
    picturedecode::Meter &meter;
    RowReducer reducer;
    std::vector<png_byte> row;
    bool tooLarge = false;
};

// The counted work (decode_budget.h): a read of the input and each byte of it, each byte inflated,
// and each pixel of a row made B, G, R, A and reduced.
constexpr qint64 kUnitsPerRead = 40;
constexpr qint64 kUnitsPerByte = 2;
constexpr qint64 kUnitsPerInflatedByte = 2;
constexpr qint64 kUnitsPerPixel = 4;

// The bytes from memory; asking past their end is an error, never a wait or a short read.
void readBytes(png_structp png, png_bytep out, size_t length) {
    auto *read = static_cast<PngRead *>(png_get_io_ptr(png));
    if (!read->meter.charge(kUnitsPerRead + qint64(length) * kUnitsPerByte))
        png_error(png, "past the budget");
    if (length > size_t(read->bytes.size() - read->at))
        png_error(png, "unexpected end of data");
    if (length > 0)
        std::memcpy(out, read->bytes.data() + read->at, length);
    read->at += qsizetype(length);
}

// libpng's allocations, each with its size ahead of it, held on the meter.
constexpr size_t kHead = alignof(std::max_align_t);

png_voidp allocate(png_structp png, png_alloc_size_t size) {
    auto *meter = static_cast<picturedecode::Meter *>(png_get_mem_ptr(png));
    if (size > png_alloc_size_t(1) << 40 || !meter->hold(qint64(size + kHead)))
        return nullptr;
    auto *block = static_cast<unsigned char *>(std::malloc(size + kHead));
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
    const qint64 rawBits = qint64(depth) * png_get_channels(png, info);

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
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4)
        return false;

    const bool passes = interlace == PNG_INTERLACE_ADAM7;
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
        for (png_uint_32 r = 0; r < rows; ++r) {
            const int y = y0 + int(r) * yStep;
            // Below the part kept, the last pass need not be read on.
            if (pass == lastPass && y >= read.reducer.endRow())
                break;
            // The row's filter byte and samples as stored, inflated, and its pixels made.
            const qint64 inflated = 1 + (qint64(cols) * rawBits + 7) / 8;
            if (!read.meter.charge(inflated * kUnitsPerInflatedByte + qint64(cols) * kUnitsPerPixel))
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
    PngRead read{bytes, 0, target, meter, {}, {}};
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
