#pragma once
// The one way a picture's bytes become an image. The format is told by the picture's first bytes,
// and only the formats the client shows are decoded (see below); the size is read from the header
// before anything is decoded, and a picture of more than kMaxPixels, or one whose size its header
// does not tell, is refused. A picture within the bound is decoded at the size it is shown at, never
// larger than it is: a few bytes of a compressed picture can otherwise stand for hundreds of
// megabytes of pixels, kept for as long as the view lives. (A large progressive JPEG shown very
// large comes out smaller still: see jpeg_decode.h.)
//
// A null image always means "not shown": no picture, or a picture refused by one of the bounds
// here. A caller keeps nothing of a picture that decodes to a null image.
#include <QByteArray>
#include <QByteArrayView>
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
// JPEG, PNG and GIF (its first frame), the pictures and photos the client takes and shows and the
// sign-in code the platform sends. Anything else is refused; SVG above all, whose embedded pictures and
// file references would be decoded whole and read from this computer's disk. The client's own vector
// icons are drawn from its resources elsewhere, never through this decoder. Each format is decoded by
// its own library directly, bounded from inside where that library works (picture_codec.h), and the
// image carries the picture's pixels only: no text, profile or comment of the picture.

// The format the first bytes tell; Format::other for anything the client does not decode.
enum class Format { other, jpeg, png, gif };
Format formatOf(QByteArrayView head);

// 40 megapixels: a photograph of any current camera, twice a 5K screen.
inline constexpr qint64 kMaxPixels = 40'000'000;

// The most bytes a picture is read from: above the picture loader's cap, so a photo picked from this
// computer (up to 40 megapixels at a camera's finest quality) is read too.
inline constexpr qint64 kMaxBytes = 48LL * 1024 * 1024;

// The size the picture of `full` pixels is decoded at for `target`, and the part of it that is kept
// (in the picture's own pixels). An invalid size when the picture is refused.
struct Plan {
    QRect clip;
    QSize scaled;
};
Plan plan(QSize full, const PictureTarget &target);

// What one decode may spend, measured while it works (never predicted from the header): the decoding
// thread's own processor time, read each time the library reports progress, and the
// memory the decode holds. One budget for every format.
struct Budget {
    qint64 cpuNanos;
    qint64 memoryBytes;
    // The bound of every decode: two and a half seconds of one core and 300 MiB. The same in every
    // build: only the decoders' own loops, slower in a sanitized or unoptimised build, are charged
    // at what they cost in the build users run (decode_budget.h).
    static Budget full();
    // The share a decode on the quick lane may spend before it is stopped and handed to the costly
    // lane: 50 milliseconds, 64 MiB.
    static Budget quick();
};

enum class Status {
    decoded,
    refused,    // no picture, broken, past a cap, or past the full budget: not worth a second try
    overBudget, // stopped for passing a budget smaller than the full one: may be tried with the full one
};

// Why a picture was not decoded, for a message that tells the user what is accepted.
enum class Refusal {
    none,
    format, // not a JPEG, PNG or GIF, or a kind of one the client does not show (a JPEG in a colour
            // space other than grey, YCbCr, RGB or four colours)
    size,   // past kMaxBytes or kMaxPixels (a GIF's screen: past 16 megapixels)
    damage, // broken bytes (a PNG or GIF cut short; a JPEG cut short is shown, what it lacks grey)
    cost,   // past the budget: the processor time, the memory, or the coefficients libjpeg may keep. Only
            // the time depends on the machine (a busy one charges the same work more); the memory
            // refusals are the picture's own, and are refused again at once
};

struct Result {
    QImage image;
    Status status = Status::refused;
    Refusal why = Refusal::none;
};

// The picture decoded for `target` within `budget`. Past a budget smaller than the full one the
// decode stops as soon as it passes it (Status::overBudget, Refusal::cost); past the full one the
// picture is refused for its cost.
Result decodeWithin(QByteArrayView bytes, const PictureTarget &target, const Budget &budget);

// The picture decoded for `target` within the full budget, or a null image (see above). The device is
// read from where it stands, at most kMaxBytes of it; a picture longer than that is refused.
QImage decode(QIODevice *device, const PictureTarget &target);
QImage decode(const QByteArray &bytes, const PictureTarget &target);
QImage decodeFile(const QString &path, const PictureTarget &target);

} // namespace picturedecode
