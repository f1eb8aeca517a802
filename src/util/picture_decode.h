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

// What one decode may spend, counted while it works (never predicted from the header): units of
// counted work (decode_budget.h), which are the same on every machine, and the memory the decode
// holds, the input included. The decoding thread's processor time is a last guard far above.
struct Budget {
    qint64 work;        // units of counted work
    qint64 memoryBytes; // held at once, the picture's bytes included
    qint64 guardNanos;  // the decoding thread's processor time, for work the count misses
    // The bound of every decode: 3.3 billion units (at most about three seconds of one core on any
    // picture; the costliest everyday photos are charged about 3 billion) and 300 MiB, the guard ten
    // seconds of one core (picture_decode.cpp).
    static Budget full();
    // The share a decode on the quick lane may spend before it is stopped and handed to the costly
    // lane: 80 million units (at most about 80 ms of one core), 64 MiB.
    static Budget quick();
};

enum class Status {
    decoded,
    refused,    // no picture, broken, past a cap, or past the full budget
    overBudget, // stopped for passing a budget smaller than the full one: may be tried with the full one
};

// Why a picture was not decoded, for a message that tells the user what is accepted.
enum class Refusal {
    none,
    format, // not a JPEG, PNG or GIF, or a kind of one the client does not show (a JPEG in a colour
            // space other than grey, YCbCr, RGB or four colours)
    size,   // past kMaxBytes or kMaxPixels (a GIF's screen: past 16 megapixels)
    damage, // broken bytes (a PNG or GIF cut short; a JPEG cut short is shown, what it lacks grey)
    cost,   // past the budget's counted work or memory, or the coefficients libjpeg may keep: the
            // picture's own, for the target it was decoded for, on every machine
    clock,  // stopped by the last guard, the decoding thread's processor time: the machine's verdict
};

// Whether a refusal is the picture's own, the same on any machine and at any time, so that the same
// bytes may be refused again without a decode. Refusal::cost holds for the target it was given at
// (a smaller target costs less; see dependsOnTarget); Refusal::clock never does.
inline constexpr bool isDeterministic(Refusal why) {
    return why == Refusal::format || why == Refusal::size || why == Refusal::damage || why == Refusal::cost;
}
// Whether the same bytes may be decoded for another target although refused for this one.
inline constexpr bool dependsOnTarget(Refusal why) {
    return why == Refusal::cost;
}

struct Result {
    QImage image;
    Status status = Status::refused;
    Refusal why = Refusal::none;
    qint64 charged = 0;   // the units of counted work the decode was charged
    qint64 peakBytes = 0; // the most memory it held, the input included
    bool cut = false;     // its data ended before the picture did (a JPEG shown with what it lacks grey)
};

// The picture decoded for `target` within `budget`, the bytes held on it from the start. Past a
// budget smaller than the full one the decode stops as soon as it passes it (Status::overBudget);
// past the full one the picture is refused for its cost (or, past the guard, Refusal::clock).
Result decodeWithin(QByteArrayView bytes, const PictureTarget &target, const Budget &budget);

// The picture decoded for `target` within the full budget, or a null image (see above).
QImage decode(const QByteArray &bytes, const PictureTarget &target);

} // namespace picturedecode
