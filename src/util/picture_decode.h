#pragma once
// The one way a picture's bytes become an image. The size is read from the header first: a picture
// of more than kMaxPixels, or one whose size its header does not tell, is refused (a null image)
// before anything is decoded. A picture within the bound is decoded at the size it is shown at, never
// larger than it is: a few bytes of a compressed picture can otherwise stand for hundreds of
// megabytes of pixels, kept for as long as the view lives.
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QIODevice;

// Where a picture is shown: the box in device pixels and how the picture fits it. An empty box keeps
// the picture's own size (still bounded by kMaxPixels).
//   contain (KeepAspectRatio): scaled down to fit inside the box;
//   cover (KeepAspectRatioByExpanding): scaled down to cover the box, and cut to the box's shape
//     with room for the view to change its shape by half (a 1 x 8000 strip shown in a 124 x 70 box
//     keeps a piece of it, not a 124 x 992000 image);
//   fill (IgnoreAspectRatio): at most the box in each direction.
struct PictureTarget {
    QSize box;
    Qt::AspectRatioMode fit = Qt::KeepAspectRatio;
};

namespace picturedecode {

// 40 megapixels: a photograph of any current camera, twice a 5K screen.
inline constexpr qint64 kMaxPixels = 40'000'000;

// The size the picture of `full` pixels is decoded at for `target`, and the part of it that is kept
// (in the picture's own pixels). An invalid size when the picture is refused.
struct Plan {
    QRect clip;
    QSize scaled;
};
Plan plan(QSize full, const PictureTarget &target);

QImage decode(QIODevice *device, const PictureTarget &target);
QImage decode(const QByteArray &bytes, const PictureTarget &target);
QImage decodeFile(const QString &path, const PictureTarget &target);

} // namespace picturedecode
