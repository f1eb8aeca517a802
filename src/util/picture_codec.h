#pragma once
// The decoders behind picturedecode::decode, one per format, each bounded from inside by its own
// library's limits: the work and the memory a picture may cost are counted where the library does the
// work, never predicted by reading the bytes a second time. Each takes the whole picture in memory
// (at most the loader's byte cap), decodes it for `target` (see picturedecode::plan) and hands back
// only its pixels, in Format_RGB32, or Format_ARGB32_Premultiplied where the picture has transparency:
// no text, profile or other metadata of the picture stays with the image. A null image when the bytes
// are broken, or the picture passes one of the bounds.
#include <QByteArrayView>
#include <QImage>

#include "util/picture_decode.h"

namespace picturedecode::codec {

QImage decodeJpeg(QByteArrayView bytes, const PictureTarget &target);
QImage decodePng(QByteArrayView bytes, const PictureTarget &target);
// The first frame only.
QImage decodeGif(QByteArrayView bytes, const PictureTarget &target);

// The image a decoder writes its rows into, of `size` in `format` (four bytes a pixel): a large one is
// mapped for itself, so it goes back to the system as it is freed. A null image when it cannot be had.
QImage newImage(QSize size, QImage::Format format);

} // namespace picturedecode::codec
