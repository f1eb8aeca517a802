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

// The counted work (decode_budget.h), in units of about a nanosecond of one core in the build users
// run, each an upper bound of its work on the worst shape the coding allows (docs/picture_budget.md).
// Entropy decoding, by the block a scan visits and by its coding:
inline constexpr qint64 kSequentialBlock = 60;   // a block of a sequential Huffman scan
inline constexpr qint64 kProgressiveBlock = 32;  // a block visited by a progressive Huffman scan
inline constexpr qint64 kRefinedCoefficient = 1; // each coefficient of a refinement's band, a block
// Each row of blocks a scan decodes, whatever its width: libjpeg's own work around the blocks.
inline constexpr qint64 kBlockRow = 300;
// The input, as it is handed to libjpeg: each piece, and each byte by the picture's coding (a
// progressive Huffman byte is read a bit at a time where it refines).
inline constexpr qint64 kUnitsPerPiece = 2000;
inline constexpr qint64 kUnitsPerByte = 11;
inline constexpr qint64 kUnitsPerProgressiveByte = 30;
// The output: a block turned back into pixels at a DCT scale of 1, 2, 4 or 8 eighths, each pixel
// upsampled and converted, each pixel of the decoder's own loops (reduced, turned, four colours
// converted), and each pixel of a row skipped above the part kept.
inline constexpr qint64 kIdctBlock1 = 6, kIdctBlock2 = 10, kIdctBlock4 = 18, kIdctBlock8 = 45;
qint64 idctUnits(int eighths);
inline constexpr qint64 kOutputPixel = 3;
inline constexpr qint64 kOwnPixel = 3;
inline constexpr qint64 kSkippedPixel = 1;
// Each row handed over or skipped, whatever its width: libjpeg's call, its upsampler's and colour
// converter's set-up, and the decoder's own.
inline constexpr qint64 kOutputRow = 300;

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
