#pragma once
// The JPEG decoder behind picturedecode::codec::decodeJpeg, with what it did: libjpeg-turbo itself
// counts the scans it reads and the blocks it decodes, and the decode stops at the first bound it
// passes. The bounds are counted where libjpeg works, so bytes that libjpeg skips, resynchronises
// over or reads past (empty segments, stray markers, scans with no data) are counted as it counts
// them.
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include "util/picture_decode.h"

namespace picturedecode::jpeg {

// At most this many scans are read: an encoder writes one (baseline) or about ten (progressive: ten in
// colour, six in grey, eighteen in four colours), while a few bytes repeated can make tens of thousands.
inline constexpr int kMaxScans = 32;

// The blocks (8 x 8 samples of one component) that all the scans together may visit: every scan
// visits every block of its components, even when its data has run out. The usual progressive script
// of a 40-megapixel photo in full chroma visits 8.75 million (4:2:0: 5 million) and decodes in about
// a second; twice that is allowed, where 32 scans of successive approximation over all three
// components of such a picture would visit 60 million and take three seconds.
inline constexpr qint64 kMaxBlockVisits = 16'000'000;

// An arithmetic-coded scan decodes every coefficient of its spectral band in every block, data or no
// data (a Huffman scan whose data has run out skips its blocks): its blocks count once per
// coefficient of the band, and this many may be decoded. A 40-megapixel photo in one scan of full
// chroma needs 120 million, in the usual progressive script with 4:2:0 chroma 159 million.
inline constexpr qint64 kMaxArithmeticCoefficients = 160'000'000;

// libjpeg's own memory limit for what a decode keeps whole: a progressive (or multi-scan) JPEG keeps
// all its coefficients, 128 bytes a block, whatever size it is shown at. A 40-megapixel photo needs
// 114 MiB of them in the usual 4:2:0 chroma and 229 MiB in full chroma (4:4:4); above the limit
// libjpeg fails, as it has no backing store. Everything else a decode allocates is a few rows and the
// image.
inline constexpr long kMaxMemory = 240L * 1024 * 1024;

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
    tooMuchWork,    // past kMaxBlockVisits or kMaxArithmeticCoefficients
    tooMuchMemory,  // past kMaxMemory
    unsupported,    // a colour space the client does not show, tables only
};

struct Report {
    Outcome outcome = Outcome::broken;
    int scans = 0;          // the scans libjpeg started to read
    qint64 blockVisits = 0; // blocks the scans visited (weighted by the band for arithmetic coding)
    QSize full;             // the picture's size as its frame declares it
    int scaleEighths = 8;   // the DCT scale it was decoded at, in eighths
    QSize decoded;          // the part libjpeg decoded, at that scale (before the final smooth scale)
    qint64 keptBytes = 0;   // the coefficients it kept whole (0: decoded as it was read)
    int orientation = 1;    // EXIF orientation, 1 to 8
};

// decodeJpeg (see picture_codec.h), telling what was done in `report` when given.
QImage decode(QByteArrayView bytes, const PictureTarget &target, Report *report);

} // namespace picturedecode::jpeg
