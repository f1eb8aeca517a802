#pragma once
// The JPEG decoder behind picturedecode::codec::decodeJpeg, with what it did. The decode is bounded
// where libjpeg-turbo works: its own count of the scans it starts, the processor time of the decode
// read at each row of blocks it reports and at each piece of input it takes (64 KiB, so that a header
// of millions of empty segments stops too), and the memory its pools, its coefficients and the image
// hold. Bytes that libjpeg skips, resynchronises over or reads past cost what they cost it.
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include "util/decode_budget.h"
#include "util/picture_decode.h"

namespace picturedecode::jpeg {

// At most this many scans are read: an encoder writes one (baseline) or about ten (progressive: ten in
// colour, six in grey, eighteen in four colours), while a few bytes repeated can make tens of thousands.
// What the scans cost is measured, not counted: libjpeg reports each row of blocks it decodes, and the
// decode stops at the first report past its budget, whatever coding or coefficients the scans hold.
inline constexpr int kMaxScans = 32;

// The coefficients a decode may keep whole: a progressive (or multi-scan) JPEG keeps all of them, 128
// bytes a block, whatever size it is shown at. A 40-megapixel photo needs 114 MiB of them in the
// usual 4:2:0 chroma and 229 MiB in full chroma (4:4:4), with the blocks' padding at most this. They
// are mapped for the decode alone and taken whole before libjpeg writes to them (codec::mapFresh: the
// kernel's zeroing of them is not the decode's work), go back when it ends, and are held on its meter
// with everything else it allocates.
inline constexpr qint64 kMaxMemory = 240LL * 1024 * 1024;

// The coefficients and the image are held together at the end of such a decode: where both would
// pass this, the image is made smaller than the target (never below kMinImageBytes), so that a 4:2:0
// photo of 40 megapixels previewed at twice a 4K screen is shown at 18 megapixels rather than 28.
inline constexpr qint64 kPeakBytes = 184LL * 1024 * 1024;
inline constexpr qint64 kMinImageBytes = 3840LL * 2160 * 4;

enum class Outcome {
    decoded,
    broken,         // libjpeg's error, or a corrupt-data warning
    tooLarge,       // above kMaxPixels, or no size
    tooManyScans,   // more than kMaxScans
    overBudget,     // past the meter's budget, in processor time or memory
    tooMuchMemory,  // coefficients past kMaxMemory, or no memory to be had
    unsupported,    // a colour space the client does not show, tables only
};

struct Report {
    Outcome outcome = Outcome::broken;
    int scans = 0;          // the scans libjpeg started to read
    qint64 blockVisits = 0; // blocks the scans started visited (weighted by the band for arithmetic coding)
    QSize full;             // the picture's size as its frame declares it
    int scaleEighths = 8;   // the DCT scale it was decoded at, in eighths
    QSize decoded;          // the part libjpeg decoded, at that scale (before the final smooth scale)
    qint64 keptBytes = 0;   // the coefficients it kept whole (0: decoded as it was read)
    int orientation = 1;    // EXIF orientation, 1 to 8
    bool cut = false;       // its data ended before its last scan did: the rest is grey
};

// decodeJpeg (see picture_codec.h) on `meter`, telling what was done in `report` when given.
QImage decode(QByteArrayView bytes, const PictureTarget &target, Meter &meter, Report *report);

} // namespace picturedecode::jpeg
