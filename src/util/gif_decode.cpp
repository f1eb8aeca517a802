// GIF through giflib itself: the first frame only, composed on the picture's screen and reduced to
// the target as its rows are decoded. Records after the first frame (the rest of an animation, its
// comments and application blocks) are never read. The decode is charged for each read giflib makes
// of the picture's bytes, by its bytes, for each LZW code as it is read and for each pixel of a row:
// the records before the first frame (millions of empty comments or sub-blocks of a byte) and a
// frame's codes that make no pixel at all (clear codes) stop at the budget too.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "util/picture_codec.h"
#include "util/row_reducer.h"

namespace {

using picturedecode::codec::RowReducer;

// A GIF holds 256 colours and compresses poorly: it is an animation, a drawing or a code, a few
// megapixels at the most in practice. Its LZW data can stand for thousands of pixels a byte, and
// giflib decodes every pixel of a frame whatever part of it is kept, so its screen is bounded well
// below the photos' kMaxPixels: 16 megapixels (4000 x 4000) decode in about a tenth of a second
// and take at most 64 MB at full size.
constexpr qint64 kMaxGifPixels = 16'000'000;

struct GifSource {
    QByteArrayView bytes;
    picturedecode::Meter &meter;
    qsizetype at = 0;
};

// The counted work (decode_budget.h; its weights in decode_weights.h): each read giflib makes (a
// record's parts come a byte or a sub-block at a time) and each byte of it, each LZW code as it is read,
// each row (the decoder's own work for a row, whatever its width) and each pixel made and reduced.
using namespace picturedecode::weights;

// The bytes from memory; a short read at their end, which giflib takes as an error, and none once the
// decode has passed its budget.
int readBytes(GifFileType *gif, GifByteType *out, int length) {
    auto *source = static_cast<GifSource *>(gif->UserData);
    if (!source->meter.charge(kGifRead + perKiB(qint64(std::max(length, 0)), kGifKiB)))
        return 0;
    const int n = int(std::min<qsizetype>(std::max(length, 0), source->bytes.size() - source->at));
    if (n > 0)
        std::memcpy(out, source->bytes.data() + source->at, size_t(n));
    source->at += n;
    return n;
}

// The first frame's indices, a row at a time, from the LZW data giflib hands over block by block.
// Decoded here rather than by giflib's DGifGetLine, which clears its whole table of 4096 codes at
// every clear code: a frame's data of nothing but clear codes (three bits each, and no pixel) would
// cost it a second for each megabyte. Here a clear code costs what any other code costs, and each
// code is charged as it is read, in batches ahead of the codes: a frame's data of clear codes alone
// makes no pixel, and stops at the budget however few pixels its frame has.
class LzwRows {
public:
    explicit LzwRows(picturedecode::Meter &meter) : _meter(meter) {}

    // False when the frame's data does not start.
    bool start(GifFileType *gif) {
        int codeSize = 0;
        GifByteType *block = nullptr;
        if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR || codeSize < 1 || codeSize > 8)
            return false;
        _gif = gif;
        _clear = 1 << codeSize;
        _codeSize = codeSize;
        restart();
        take(block);
        return true;
    }

    // The next `n` indices; false when the data is broken or ends before them.
    bool read(GifPixelType *out, int n) {
        for (int i = 0; i < n;) {
            if (_pending > 0) {
                out[i++] = _stack[--_pending];
                continue;
            }
            int code = 0;
            if (!nextCode(code) || code == _clear + 1) // the end before the frame's last pixel
                return false;
            if (code == _clear) {
                restart();
                continue;
            }
            if (_last < 0) { // the first code after a clear: an index
                if (code > _clear)
                    return false;
                _stack[_pending++] = GifPixelType(code);
                _first = code;
            } else {
                if (code > _next)
                    return false;
                int c = code;
                if (code == _next) { // the code being defined: the last string and its own first index
                    _stack[_pending++] = GifPixelType(_first);
                    c = _last;
                }
                // Each code's prefix is an earlier code, so the walk ends within the table's size.
                while (c > _clear) {
                    _stack[_pending++] = _suffix[c];
                    c = _prefix[c];
                }
                _stack[_pending++] = GifPixelType(c);
                _first = c;
                if (_next < kCodes) {
                    _prefix[_next] = quint16(_last);
                    _suffix[_next] = GifPixelType(_first);
                    ++_next;
                }
            }
            _last = code;
            if (_next >= 1 << _width && _width < 12)
                ++_width;
        }
        return true;
    }

private:
    static constexpr int kCodes = 4096;
    // The codes charged at once, before they are read.
    static constexpr int kCodesCharged = 256;

    void restart() {
        _width = _codeSize + 1;
        _next = _clear + 2;
        _last = -1;
    }
    void take(const GifByteType *block) {
        _at = block ? block + 1 : nullptr;
        _blockEnd = block ? _at + block[0] : nullptr;
    }
    bool nextCode(int &code) {
        if (_credit == 0) {
            if (!_meter.charge(kCodesCharged * kGifCode))
                return false;
            _credit = kCodesCharged;
        }
        --_credit;
        while (_bitCount < _width) {
            if (_at == _blockEnd) {
                GifByteType *block = nullptr;
                if (!_at || DGifGetCodeNext(_gif, &block) == GIF_ERROR || !block)
                    return false;
                take(block);
                continue;
            }
            _bits |= quint32(*_at++) << _bitCount;
            _bitCount += 8;
        }
        code = int(_bits & ((1u << _width) - 1));
        _bits >>= _width;
        _bitCount -= _width;
        return true;
    }

    picturedecode::Meter &_meter;
    int _credit = 0; // codes charged and not yet read
    GifFileType *_gif = nullptr;
    const GifByteType *_at = nullptr, *_blockEnd = nullptr;
    quint32 _bits = 0;
    int _bitCount = 0;
    int _codeSize = 0, _clear = 0, _width = 0, _next = 0, _last = -1, _first = 0;
    std::array<quint16, kCodes> _prefix{};
    std::array<GifPixelType, kCodes> _suffix{};
    std::array<GifPixelType, kCodes + 1> _stack{};
    int _pending = 0;
};

// The first frame's descriptor read, and its transparent colour (-1 for none) from the graphic
// control extension before it. False when the records end, or break, before any frame.
bool toFirstFrame(GifFileType *gif, int &transparent) {
    transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE)
            return DGifGetImageDesc(gif) == GIF_OK;
        if (type != EXTENSION_RECORD_TYPE)
            return false; // the end, or a record GIF does not define
        int code = 0;
        GifByteType *block = nullptr;
        if (DGifGetExtension(gif, &code, &block) == GIF_ERROR)
            return false;
        if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4) {
            GraphicsControlBlock control;
            if (DGifExtensionToGCB(block[0], block + 1, &control) == GIF_OK)
                transparent = control.TransparentColor;
        }
        while (block) {
            if (DGifGetExtensionNext(gif, &block) == GIF_ERROR)
                return false;
        }
    }
}

QImage decodeFirstFrame(GifFileType *gif, const PictureTarget &target, picturedecode::Meter &meter,
                        picturedecode::Refusal &why) {
    int transparent = NO_TRANSPARENT_COLOR;
    if (!toFirstFrame(gif, transparent))
        return {};
    const GifImageDesc &frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0)
        return {};
    // The screen grows to hold a first frame that lies outside it, as browsers show it.
    const QRect frameRect(frame.Left, frame.Top, frame.Width, frame.Height);
    const QSize screen(std::max(gif->SWidth, frameRect.x() + frameRect.width()),
                       std::max(gif->SHeight, frameRect.y() + frameRect.height()));
    const picturedecode::Plan plan = picturedecode::plan(screen, target);
    if (qint64(screen.width()) * screen.height() > kMaxGifPixels || !plan.scaled.isValid()) {
        why = picturedecode::Refusal::size;
        return {};
    }
    const ColorMapObject *map = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!map || !map->Colors)
        return {};

    // B, G, R, A of each index; one the map lacks is black, the transparent one clear.
    using Bgra = std::array<uchar, 4>;
    std::array<Bgra, 256> colours;
    colours.fill(Bgra{0, 0, 0, 255});
    for (int i = 0; i < std::min(map->ColorCount, 256); ++i) {
        const GifColorType &c = map->Colors[i];
        colours[size_t(i)] = Bgra{c.Blue, c.Green, c.Red, 255};
    }
    const bool clear = transparent >= 0 && transparent < 256;
    if (clear)
        colours[size_t(transparent)] = Bgra{0, 0, 0, 0};
    const bool alpha = clear || frameRect.size() != screen;

    RowReducer reducer;
    LzwRows lzw(meter);
    if (!reducer.start(plan.clip, plan.scaled, alpha, frame.Interlace, meter, frameRect.size() == screen) ||
        !meter.hold(qint64(frame.Width) * qint64(sizeof(GifPixelType) + 4)) || !lzw.start(gif))
        return {};
    std::vector<GifPixelType> indices(size_t(frame.Width));
    std::vector<Bgra> pixels(size_t(frame.Width));

    // An interlaced frame sends every eighth row from the first, every eighth from the fifth,
    // every fourth from the third, then the odd rows.
    struct Pass {
        int first, step;
    };
    static constexpr Pass interlaced[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
    static constexpr Pass sequential[] = {{0, 1}};
    const Pass *passes = frame.Interlace ? interlaced : sequential;
    const int passCount = frame.Interlace ? 4 : 1;
    for (int p = 0; p < passCount; ++p) {
        const bool last = p == passCount - 1;
        for (int r = passes[p].first; r < frame.Height; r += passes[p].step) {
            const int y = frame.Top + r;
            if (last && y >= reducer.endRow())
                break;
            // A row's pixels are charged before they are made; its codes as they are read.
            if (!meter.charge(kGifRow + qint64(frame.Width) * kGifPixel) || !lzw.read(indices.data(), frame.Width))
                return {};
            if (!reducer.wantsRow(y))
                continue;
            for (size_t x = 0; x < indices.size(); ++x)
                pixels[x] = colours[indices[x]];
            reducer.addRow(y, reinterpret_cast<const uchar *>(pixels.data()), frame.Left, 1, frame.Width);
        }
    }
    return reducer.finish();
}

} // namespace

namespace picturedecode::codec {

Result decodeGif(QByteArrayView bytes, const PictureTarget &target, Meter &meter) {
    GifSource source{bytes, meter};
    int error = 0;
    GifFileType *gif = DGifOpen(&source, readBytes, &error);
    if (!gif)
        return ended({}, meter, Refusal::damage);
    Refusal why = Refusal::damage;
    QImage image = decodeFirstFrame(gif, target, meter, why);
    DGifCloseFile(gif, &error);
    return ended(std::move(image), meter, why);
}

} // namespace picturedecode::codec
