#pragma once
// The one way a picture's bytes become an image. The format is told by the picture's first bytes,
// and only the formats the client shows are decoded (see below); the size is read from the header
// before anything is decoded, and a picture of more than kMaxPixels, or one whose size its header
// does not tell, is refused. A picture within the bound is decoded at the size it is shown at, never
// larger than it is: a few bytes of a compressed picture can otherwise stand for hundreds of
// megabytes of pixels, kept for as long as the view lives.
//
// A null image always means "not shown": no picture, or a picture refused by one of the bounds
// here. A caller keeps nothing of a picture that decodes to a null image.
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

// The formats decoded, told by their first bytes (never by a name, a reply's type or Qt's guess):
// JPEG and PNG, the pictures and photos the client takes and shows, and BMP, which holds nothing but
// its pixels. Anything else is refused; SVG above all, whose embedded pictures and file references
// would be decoded whole and read from this computer's disk. The client's own vector icons are drawn
// from its resources elsewhere, never through this decoder. A PNG's compressed text is left out: the
// image carries no text of the picture.

// 40 megapixels: a photograph of any current camera, twice a 5K screen.
inline constexpr qint64 kMaxPixels = 40'000'000;

// A JPEG is decoded once per scan, each scan over all the blocks of its components: an encoder
// writes one scan (baseline) or about ten (progressive: ten in colour, six in grey, eighteen in four
// colours), while a few bytes repeated can make tens of thousands. A scan of 40 megapixels costs up
// to about 30 ms, so a JPEG of more than 32 scans is refused before it is decoded: at most about a
// second of work, three times the scans of a progressive colour photo.
inline constexpr int kMaxJpegScans = 32;

// A JPEG of several scans (progressive) keeps every 8 x 8 block's 64 coefficients of the whole
// picture (2 bytes each) while it is decoded, whatever size it is decoded at, and outside Qt's own
// allocation limit. Above this many bytes it is refused: the same 128 MiB Qt allows one decoded
// picture, which passes every colour photo of the usual 4:2:0 chroma within kMaxPixels (at most
// 114 MiB), and full-chroma ones up to 22 megapixels. With kMaxJpegScans it also bounds the work:
// every scan visits at most these blocks.
inline constexpr qint64 kMaxJpegCoefficientBytes = 128LL * 1024 * 1024;

// The size the picture of `full` pixels is decoded at for `target`, and the part of it that is kept
// (in the picture's own pixels). An invalid size when the picture is refused.
struct Plan {
    QRect clip;
    QSize scaled;
};
Plan plan(QSize full, const PictureTarget &target);

// The picture decoded for `target`, or a null image (see above). The device is read from where it
// stands; one that cannot seek is read whole first.
QImage decode(QIODevice *device, const PictureTarget &target);
QImage decode(const QByteArray &bytes, const PictureTarget &target);
QImage decodeFile(const QString &path, const PictureTarget &target);

} // namespace picturedecode
