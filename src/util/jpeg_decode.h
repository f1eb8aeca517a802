#pragma once
// The JPEG decoder behind picturedecode::codec::decodeJpeg, with what it did. The decode is bounded
// where libjpeg-turbo works: its own count of the scans it starts, the counted work of each row of
// blocks it decodes (charged before it does, by the scan's coding), of each piece of input it takes
// (64 KiB, charged by its bytes, so that a header of millions of empty segments stops too) and of
// each row it hands over, and the memory its pools, its coefficients and the image hold, their pages
// charged before they are touched. Bytes that libjpeg skips, resynchronises over or reads past are
// charged as they are handed to it.
//
// Arithmetic coding (frames SOF9 to SOF15) is refused once the header is read, before a block is
// decoded: no camera, phone or common browser writes or shows it, and its decoder spends on one
// input byte, or on none (a decision on a trained bin reads no bit), far more than anything the
// client can count beforehand bounds (docs/picture_budget.md).
#include <QByteArrayView>
#include <QImage>
#include <QSize>

#include "util/decode_budget.h"
#include "util/picture_decode.h"

namespace picturedecode::jpeg {

// At most this many scans are read: an encoder writes one (baseline) or about ten (progressive: ten in
// colour, six in grey, eighteen in four colours), while a few bytes repeated can make tens of thousands.
// What the scans cost is counted too: libjpeg reports each row of blocks it decodes, charged by the
// scan's coding before it is decoded, and the decode stops at the first row past its budget.
inline constexpr int kMaxScans = 32;

// The coefficients a decode may keep whole: a progressive (or multi-scan) JPEG keeps all of them, 128
// bytes a block, whatever size it is shown at. A 40-megapixel photo needs 114 MiB of them in the
// usual 4:2:0 chroma and 229 MiB in full chroma (4:4:4), with the blocks' padding at most this. They
// are mapped for the decode alone, charged by their pages and taken whole before libjpeg writes to
// them (codec::mapFresh), go back when it ends, and are held on its meter with everything else it
// allocates.
inline constexpr qint64 kMaxMemory = 240LL * 1024 * 1024;

// Beside the coefficients and the image, room is kept for libjpeg's rows and the decoder's own (a
// row, the scaler's sums, a band of rows being turned): the image is made smaller where the budget's
// memory would otherwise not hold all of it.
inline constexpr qint64 kRowRoom = 8LL * 1024 * 1024;

// The counted work (decode_budget.h): its weights and the worst shapes they were set on are in
// decode_weights.h. A block turned back into pixels at a DCT scale of `eighths`:
qint64 idctUnits(int eighths);

enum class Outcome {
    decoded,
    broken,        // libjpeg's error, or a corrupt-data warning
    tooLarge,      // above kMaxPixels, or no size
    tooManyScans,  // more than kMaxScans
    overBudget,    // past the meter's budget: its counted work, its memory or its guard
    tooMuchMemory, // coefficients past kMaxMemory, or no memory to be had
    unsupported,   // a colour space the client does not show, tables only, or arithmetic coding
};

struct Report {
    Outcome outcome = Outcome::broken;
    int scans = 0;          // the scans libjpeg started to read
    qint64 blockVisits = 0; // blocks the scans started visit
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
