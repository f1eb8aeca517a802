#pragma once
// The decoders behind picturedecode::decodeWithin, one per format, each bounded from inside where its
// own library works: the work and the memory a picture costs are charged on the decode's meter
// (decode_budget.h) as the library does them, and the decode stops at the first charge past the
// budget, never predicted from the header or by reading the bytes a second time. Each takes the whole
// picture in memory (at most the loader's byte cap), decodes it for `target` (see
// picturedecode::plan) and hands back only its pixels, in Format_RGB32, or
// Format_ARGB32_Premultiplied where the picture has transparency: no text, profile or other metadata
// of the picture stays with the image. A result without an image says why: Refusal::cost when the
// meter passed its budget (Refusal::clock past its guard), Refusal::size past the pixel bound, Refusal::format for a
// kind of picture of the format the client does not show, Refusal::damage for broken bytes.
#include <QByteArrayView>
#include <QImage>

#include "util/decode_budget.h"
#include "util/picture_decode.h"

namespace picturedecode::codec {

// The picture decoded by the decoder its first bytes tell, on `meter` (decodeWithin without its lanes:
// refused, never over a budget).
Result decodeOn(QByteArrayView bytes, const PictureTarget &target, Meter &meter);

Result decodeJpeg(QByteArrayView bytes, const PictureTarget &target, Meter &meter);
Result decodePng(QByteArrayView bytes, const PictureTarget &target, Meter &meter);
// The first frame only.
Result decodeGif(QByteArrayView bytes, const PictureTarget &target, Meter &meter);

// Each within the full budget, the image alone (null when refused).
QImage decodeJpeg(QByteArrayView bytes, const PictureTarget &target);
QImage decodePng(QByteArrayView bytes, const PictureTarget &target);
QImage decodeGif(QByteArrayView bytes, const PictureTarget &target);

// The result of a decode that ended: its image, or why there is none (`why` when the meter did not
// pass its budget).
inline Result ended(QImage image, const Meter &meter, Refusal why) {
    Result out;
    if (!image.isNull()) {
        out.image = std::move(image);
        out.status = Status::decoded;
    } else {
        out.why = meter.stop() == Stop::clock ? Refusal::clock : meter.passed() ? Refusal::cost : why;
    }
    return out;
}

// The image a decoder writes its rows into, of `size` in `format` (four bytes a pixel), held on
// `meter`: a large one is mapped for itself, so it goes back to the system as it is freed. A null
// image when it cannot be had or would pass the meter's budget.
QImage newImage(QSize size, QImage::Format format, Meter &meter);

// `bytes` of zeroed memory mapped for the decode alone (null when none is to be had), its pages taken
// whole before the decoder writes to it (charged when they were held on the meter); given back by
// unmapFresh.
void *mapFresh(size_t bytes);
void unmapFresh(void *memory, size_t bytes);

} // namespace picturedecode::codec
