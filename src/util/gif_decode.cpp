// GIF through giflib itself: the first frame only, composed on the picture's screen and reduced to
// the target as its rows are decoded. Records after the first frame (the rest of an animation, its
// comments and application blocks) are never read.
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
// below the photos' kMaxPixels: 16 megapixels (4096 x 4096) decode in about a tenth of a second
// and take at most 64 MB at full size.
constexpr qint64 kMaxGifPixels = 16'000'000;

struct GifSource {
    QByteArrayView bytes;
    qsizetype at = 0;
};

// The bytes from memory; a short read at their end, which giflib takes as an error.
int readBytes(GifFileType *gif, GifByteType *out, int length) {
    auto *source = static_cast<GifSource *>(gif->UserData);
    const int n = int(std::min<qsizetype>(std::max(length, 0), source->bytes.size() - source->at));
    std::memcpy(out, source->bytes.data() + source->at, size_t(n));
    source->at += n;
    return n;
}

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

QImage decodeFirstFrame(GifFileType *gif, const PictureTarget &target) {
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
    if (qint64(screen.width()) * screen.height() > kMaxGifPixels)
        return {};
    const picturedecode::Plan plan = picturedecode::plan(screen, target);
    if (!plan.scaled.isValid())
        return {};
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
    if (!reducer.start(plan.clip, plan.scaled, alpha, frame.Interlace))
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
            if (DGifGetLine(gif, indices.data(), frame.Width) == GIF_ERROR)
                return {};
            if (!reducer.wantsRow(y))
                continue;
            for (size_t x = 0; x < indices.size(); ++x)
                pixels[x] = colours[indices[x]];
            reducer.addRow(y, pixels.front().data(), frame.Left, 1, frame.Width);
        }
    }
    return reducer.finish();
}

} // namespace

namespace picturedecode::codec {

QImage decodeGif(QByteArrayView bytes, const PictureTarget &target) {
    GifSource source{bytes, 0};
    int error = 0;
    GifFileType *gif = DGifOpen(&source, readBytes, &error);
    if (!gif)
        return {};
    QImage image = decodeFirstFrame(gif, target);
    DGifCloseFile(gif, &error);
    return image;
}

} // namespace picturedecode::codec
