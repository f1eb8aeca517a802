#pragma once
// Every weight of the decoders' counted work and every limit of the decode budget, in one table, each
// beside the worst shape that sets it. A unit is an upper bound of what it stands for on any input:
// each weight is set on the shape of its work that costs the most a piece (as bench_pictures
// measures it in the build users run, beside the everyday JPEG photos of the same run), so that no
// picture, whatever its coding, costs much more a unit than an everyday photo does, and the budget's
// 3.3 billion units stay within three seconds of one core. docs/picture_budget.md prints this table
// (tst_decode_weights checks that the two agree), and tst_decode_weights decodes each shape.
#include <QtGlobal>

namespace picturedecode::weights {

// ---- The limits (picture_decode.h: Budget).

// The full budget: three seconds of one core where a unit costs the most it may on the slowest machine the
// everyday photos were measured on, 1.2 times their median of 0.76 ns. The costliest everyday photos at their
// own size, a progressive CMYK 30 MP (2,961 million units) and a 16-bit RGB 40 MP PNG every row Paeth (2.8
// billion at 4K), are charged their bytes most of it. 300 MiB holds the largest photo's input, the coefficients
// of a 40-megapixel progressive photo in full chroma (229 MiB) and the image beside them. The guard, ten
// seconds of the decoding thread, stops only work the count misses.
inline constexpr qint64 kFullWork = 3'300'000'000;
inline constexpr qint64 kFullMemoryBytes = 300LL * 1024 * 1024;
inline constexpr qint64 kFullGuardNanos = 10'000'000'000;
// The quick lane's share: the pictures of lists and avatars decode within it; a stop at its guard hands
// the picture on like a stop at its count.
inline constexpr qint64 kQuickWork = 80'000'000;
inline constexpr qint64 kQuickMemoryBytes = 64LL * 1024 * 1024;
inline constexpr qint64 kQuickGuardNanos = 200'000'000;

// ---- Fresh memory (decode_budget.h: Meter::hold).
// A 4 KiB page faulted in and zeroed by the kernel, and the pixels libjpeg upsamples and converts straight
// into it where a picture is decoded at the size it is shown (they have no weight of their own): mapped whole
// at once about half a microsecond (a JPEG header of a few hundred bytes mapping 229 MiB of coefficients, which
// it does not carry), with its 1,024 pixels written up to about 1.7 microseconds. Worst shape: a flat baseline
// 4:2:0 picture at its own size beside the same at a list tile (what its own size adds: its image's pages and
// pixels, its blocks turned at 8/8 rather than 1/8). What other pixels cost beyond their pages is charged by the
// decoders' own weights (the smoothed blocks, grey, the decoder's own loops and scaler, libpng's row buffers
// zeroed, the reduced image filled), not here.
inline constexpr qint64 kPage = 2200;

// ---- JPEG (jpeg_decode.cpp).
// A block of a sequential Huffman scan, before libjpeg decodes its row (its coefficients are in the
// bytes below), with its MCU's share of the scan's loop. Worst shape: a flat grey picture at a list tile, each
// block nothing but its end and an MCU of its own (its block turned at 1/8 and its pixel beside it).
inline constexpr qint64 kJpegSequentialBlock = 44;
// A block visited by a progressive Huffman scan (its coefficients are in the bytes below). Worst
// shape: a flat grey picture in 32 scans of one band each (6 to 8.5 ns a visit with its pages and rows).
inline constexpr qint64 kJpegProgressiveBlock = 12;
// The coefficients of a refinement scan's band, a block, by the 1024 (perKiB): the refinement walks the
// band to find the coefficients it corrects, whether or not there are any, well under a unit each. Worst
// shape: 20 refinements of the AC bands of a flat 4:4:4 picture, 40 MP (every block's band walked,
// nothing read: 0.75 ns a coefficient all told); a photo's 32 scans of successive approximation cost as much
// a coefficient with their bytes.
inline constexpr qint64 kJpegRefinedCoefficients = 1150;
// A row of blocks of a scan, whatever its width: libjpeg's own work for a row (its coefficient rows
// fetched, the row's start and end, the progress it reports). Worst shape: rows of one block,
// progressive (six scans of 8,188 rows). The rows skipped above the part of a picture kept are charged
// as their rows of blocks and their blocks: skipping decodes a picture of one scan's blocks and turns none,
// and moves past a picture of several scans' rows; a row skipped, its pixels whatever their number, is a
// sliver beside its row of blocks.
inline constexpr qint64 kJpegBlockRow = 480;
// A byte before the frame's header is read: libjpeg reads the segments of the header (and skips what it
// does not keep). Worst shape: 5,000,000 empty segments before the frame. The bytes are handed to libjpeg
// in pieces of 64 KiB, each charged as its bytes at the weight of the coding they are read by, the end
// marker past the data as its two bytes: a piece's own call and check is a sliver beside its bytes' work.
inline constexpr qint64 kJpegHeaderByte = 9;
// A byte of a sequential Huffman picture: each coefficient is decoded from it. Worst shape: blocks
// of 63 coefficients of one bit each (the most coefficients a byte holds: 16 to 19 ns a byte all told).
inline constexpr qint64 kJpegByte = 31;
// A byte of a progressive Huffman picture (read a bit at a time where it refines): the most of a
// progressive photo's work, its blocks and pages a small part of it. Worst shape: the everyday
// progressive photos themselves, a list tile (their scans decoded whole, their pixels hardly made).
inline constexpr qint64 kJpegProgressiveByte = 60;
// A block turned back into pixels at a DCT scale of 1, 2, 4 and 8 eighths, with its share of the pixels it
// makes upsampled and converted: what a scale adds to the same picture beside another target (a flat picture's
// blocks decode for the same at both). Worst shapes: at 1/8 a wide flat picture shown whole beside its list tile
// (libjpeg turns only the columns kept); at 2/8 flat 4:4:4 at 500 x 500 beside 250 x 250 (1/8); at 4/8 the same
// reduced to 837 x 837 beside 387 x 387 (2/8); at 8/8 flat 4:4:4 at its own size beside a list tile.
inline constexpr qint64 kJpegIdct1 = 9;
inline constexpr qint64 kJpegIdct2 = 18;
inline constexpr qint64 kJpegIdct4 = 24;
inline constexpr qint64 kJpegIdct8 = 64;
// What a block adds where libjpeg smooths it before it is turned (a progressive picture whose scans left
// its first coefficients unknown or coarse, a cut one say): its first coefficients estimated from its
// neighbours' DC values, at 8/8; at 4/8 three quarters of it, at 2/8 and 1/8 half (about 190, 140 and 80 to 150
// ns a block). Worst shape: a 20 MP 4:2:0 picture of DC values alone, at a cover (2/8).
inline constexpr qint64 kJpegSmoothedBlock = 380;
// What a grey picture's pixel adds: libjpeg makes each grey sample B, G, R, X in a loop of its own.
// Worst shape: flat grey at its own size beside a list tile.
inline constexpr qint64 kJpegGreyPixel = 1;
// A pixel of the decoder's own loops: four colours converted, a pixel libjpeg hands over through the
// decoder's row (its conversion with it) and reduced, turned a quarter. Worst shape: flat 4:4:4 decoded at
// 8/8 and reduced by half, beside the same at 4/8 written straight into its image.
inline constexpr qint64 kJpegOwnPixel = 3;
// A pixel the decoder's row scaler makes (its sums of the rows it covers carried down, divided and
// handed on), beside the own pixel each decoded pixel it takes is charged. Worst shape: a picture reduced
// by a pixel each way, where it makes nearly as many pixels as it takes, beside the same at its own size.
inline constexpr qint64 kJpegScaledPixel = 7;
// A row handed over, whatever its width. Worst shape: a 4:2:0 strip 16 pixels wide at its own size (sixteen
// rows a row of blocks; a grey strip's eight are carried by its rows of blocks).
inline constexpr qint64 kJpegOutputRow = 20;

// ---- PNG (png_decode.cpp).
// A KiB read (copied, its chunk's checksum computed), each read charged by its bytes rounded up to a
// unit: a byte costs a tenth of a unit, too little for a weight of its own. Worst shape: one ancillary
// chunk of 47 MiB, skipped.
inline constexpr qint64 kPngKiB = 240;
// A chunk, whatever its length: libpng's reads of its header and checksum and its handling of it (a
// chunk it finds wrong is a warning it formats). Worst shape: 4.2 million empty tRNS chunks.
inline constexpr qint64 kPngChunk = 150;
// A deflate block of the image data. Worst shape: empty blocks of the largest tables of their own.
inline constexpr qint64 kPngBlock = 14000;
// A byte of the image data as sent (inflated once, by the decoder: libpng is handed the rows as stored
// blocks). Worst shape: literals of 15-bit codes, each read through a second table.
inline constexpr qint64 kPngDeflateByte = 12;
// A KiB inflated (charged by its bytes, as perKiB): a literal's byte or a match's of any distance but one,
// with the row it makes handed to libpng, which copies it. Worst shape: a flat picture whose bytes repeat
// every two (16-bit grey of one level), matches two bytes back, each byte copied from one just written
// (4.0 ns a KiB all told, its pixels' weight with it).
inline constexpr qint64 kPngInflatedKiB = 5632;
// What a KiB of bytes each equal to the byte before it adds: a match one byte back is copied a byte at a
// time, each waiting for the one before, and libpng's transforms of a flat row run no faster. Worst shape:
// flat 16-bit grey of zeros beside the same of one level (1.1 ns a byte).
inline constexpr qint64 kPngRepeatKiB = 2816;
// What a KiB of a row unfiltered by Average adds: each byte the mean of the one a pixel to its left and the
// one above it, waiting on the byte a pixel before it. Worst shape: flat 8-bit grey, every row Average,
// beside it unfiltered (1.15 ns a byte). Sub and Up cost less than a third of it: no weight of their own.
inline constexpr qint64 kPngAverageKiB = 2560;
// A row unfiltered by Paeth (charged as the row is inflated, before it is unfiltered): each byte the
// nearest of its neighbours to the left, above and above-left, chosen by masks, not by branches, so that
// its cost is the same whatever the bytes, and waiting on the byte a pixel before it. Pixels of three bytes
// and more (8-bit RGB and RGBA, 16-bit grey with alpha, RGB and RGBA) are unfiltered a pixel at a time, the
// bytes side by side in one register: a pixel, whatever its bytes. Worst shape: 8-bit RGB over a pattern,
// every row Paeth, beside the same rows unfiltered (6.3 ns a pixel). Pixels of up to two bytes a byte at a
// time: a KiB. Worst shape: flat 8-bit grey, every row Paeth, beside it unfiltered (4.2 ns a byte).
inline constexpr qint64 kPngPaethPixel = 14;
inline constexpr qint64 kPngPaethNarrowKiB = 9216;
// A KiB of libpng's row buffers, beyond their pages' charge: both taken and the previous row zeroed as
// libpng updates the picture's format, and that row zeroed again at each later pass. Worst shape: a flat
// 16-bit RGBA picture a million pixels wide at its own size, the quick lane's share (stopped at the lane's
// memory right after libpng took its 16 MB of them).
inline constexpr qint64 kPngRowBufferKiB = 2048;
// A KiB of the reduced image filled before the rows' sums are added to it (at the picture's own size each
// pixel is written once instead), beside its pages' charge. Worst shape: the header of a 6324 x 6324 RGBA
// picture in Adam7, reduced to a 4K screen, whose cells are charged by its passes' rows, none of which come:
// its image's pages and their fill are all of its work (the same not interlaced is charged its cells first).
inline constexpr qint64 kPngImageFillKiB = 160;
// A cell of the reduced image, its sums divided by its area as its row of cells is left (a division a
// channel). Worst shape: 1-bit palette noise with a tRNS reduced to a 4K screen (2.4 pixels a cell each
// way; 12.8 ns a cell beyond what the same picture costs at a list tile). An interlaced picture's cells are
// charged by its passes' rows instead.
inline constexpr qint64 kPngReducedCell = 28;
// A row (libpng's own work for a row, whatever its width, and the reducer's), and a pass's row of an
// interlaced picture. Worst shape: a million rows of one pixel, reduced to a 4K screen.
inline constexpr qint64 kPngRow = 240;
// A pixel made B, G, R, A and reduced, the reducer premultiplying every pixel by one formula whatever its alpha.
// Worst shape: 1-bit palette noise with a tRNS, reduced to a list tile (with the weight below). The weight carries
// no shape: the costliest a unit of the pixels' shapes is flat 8-bit palette (0.99 times the everyday median),
// which a third less of the weight still charges its cost and the weight at 5 would take to 1.14 times the median.
// Flat 8-bit RGB (libpng adds the filler, the reducer sums three channels) is carried by its bytes, each a repeat
// of the one before it.
inline constexpr qint64 kPngPixel = 7;
// What libpng's transforms add to a pixel: samples of fewer than 8 bits unpacked (set with the pixel's weight
// above); transparency made alpha and summed premultiplied by the reducer. Worst shape of the alpha: 1-bit
// palette noise with a tRNS beside the same without (half its pixels clear, at random: 4.5 ns a pixel more).
// A palette's look-up costs nothing beside the pixel's own work (flat 8-bit palette: 7.3 ns a pixel), a
// 16-bit sample's cut nothing beside its two bytes inflated, and a grey pixel made RGB less than an RGB
// pixel's own bytes: each is charged with the pixel or the bytes it comes with.
inline constexpr qint64 kPngUnpackedPixel = 5;
inline constexpr qint64 kPngAlphaPixel = 9;
// Each cell of the reduced row a pass's row of an interlaced picture adds to: the reducer takes each
// pass's share of a row of cells into the image as the pass leaves it. Worst shape: 1-bit palette noise
// with a tRNS in Adam7, reduced to a cell short of its own size (each pass's row a row of cells of its own).
// (A byte of a row far past the processor's cache, a million pixels of 16-bit RGBA, costs what a byte of a
// photo's row does: it is charged as any other.)
inline constexpr qint64 kPngInterlacedCell = 16;

// ---- GIF (gif_decode.cpp).
// A read giflib makes, and each KiB of it (the read's bytes rounded up to a unit). Worst shapes: 6 million
// graphic control extensions (five reads each); a comment of 190,000 sub-blocks of 255 bytes, whose bytes
// come from memory at its pace (a sub-block up to about 32 ns, two reads and its 255 bytes: the reads' weight
// is most of its charge, and the KiB's is set so that the two together come to its cost).
inline constexpr qint64 kGifRead = 22;
inline constexpr qint64 kGifKiB = 48;
// An LZW code, charged as it is read: a clear code makes no pixel. Worst shape: a frame of one pixel
// whose data is nothing but clear codes of nine bits (the largest a clear code is; codes of two bits cost
// two thirds of it).
inline constexpr qint64 kGifCode = 10;
// A row, whatever its width, and each pixel of it made and reduced. Worst shapes: a frame of 65,535
// rows of one pixel at its own size (a row of one pixel costs about 41 units, its pixel's and its code's
// weights 25 of them); a 4000 x 4000 frame of long strings.
inline constexpr qint64 kGifRow = 22;
inline constexpr qint64 kGifPixel = 17;

// The units of `bytes` at `units` a KiB, rounded up: a read of a few bytes is charged a unit.
constexpr qint64 perKiB(qint64 bytes, qint64 units) {
    return (bytes * units + 1023) / 1024;
}

// The table docs/picture_budget.md prints: the work, its weight in units, the worst shape it is
// calibrated on.
struct Weight {
    const char *work;
    qint64 units;
    const char *worstShape;
};

inline constexpr Weight kTable[] = {
    {"fresh memory: a 4 KiB page (and the JPEG pixels written straight into it)", kPage,
     "flat 4:2:0 2000 x 2000 at its own size, beside a list tile"},
    {"JPEG: a block of a sequential Huffman scan", kJpegSequentialBlock, "flat grey 40 MP, baseline, a list tile"},
    {"JPEG: a block visited by a progressive Huffman scan", kJpegProgressiveBlock,
     "flat grey 40 MP, 32 scans of one band"},
    {"JPEG: 1024 coefficients of a refinement's bands", kJpegRefinedCoefficients,
     "20 refinements of flat 40 MP 4:4:4"},
    {"JPEG: a row of blocks of a scan", kJpegBlockRow, "rows of one block (8 x 65,500 grey), progressive"},
    {"JPEG: a byte before the frame", kJpegHeaderByte, "5,000,000 empty segments before the frame"},
    {"JPEG: a byte, sequential Huffman", kJpegByte, "blocks of 63 one-bit coefficients"},
    {"JPEG: a byte, progressive Huffman", kJpegProgressiveByte, "everyday progressive photos, a list tile"},
    {"JPEG: a block turned to pixels at 1/8", kJpegIdct1, "flat 16000 x 2000 shown whole, beside a list tile"},
    {"JPEG: a block turned to pixels at 2/8", kJpegIdct2, "flat 4:4:4 2000 x 2000 at 500 x 500, beside 250 x 250"},
    {"JPEG: a block turned to pixels at 4/8", kJpegIdct4, "flat 4:4:4 2000 x 2000 at 837 x 837, beside 387 x 387"},
    {"JPEG: a block turned to pixels at 8/8", kJpegIdct8, "flat 4:4:4 2000 x 2000 at its own size, beside a list tile"},
    {"JPEG: a block smoothed before it is turned, at 8/8", kJpegSmoothedBlock,
     "DC values alone, 20 MP 4:2:0, a cover"},
    {"JPEG: what a grey pixel adds", kJpegGreyPixel, "flat grey 2000 x 2000 at its own size, beside a list tile"},
    {"JPEG: a pixel of the decoder's own loops", kJpegOwnPixel,
     "flat 4:4:4 2000 x 2000 reduced by half from 8/8, beside 1000 x 1000 at 4/8"},
    {"JPEG: a pixel the row scaler makes", kJpegScaledPixel,
     "flat 4:4:4 2000 x 2000 reduced by a pixel, beside its own size"},
    {"JPEG: a row handed over", kJpegOutputRow, "a 4:2:0 strip 16 x 65,500 at its own size"},
    {"PNG: a KiB read", kPngKiB, "an ancillary chunk of 47 MiB, skipped"},
    {"PNG: a chunk", kPngChunk, "4.2 M empty tRNS chunks (a warning formatted for each)"},
    {"PNG: a deflate block", kPngBlock, "empty blocks of the largest tables of their own"},
    {"PNG: a byte of image data as sent", kPngDeflateByte, "literals of 15-bit codes"},
    {"PNG: a KiB inflated", kPngInflatedKiB, "flat 16-bit grey of one level"},
    {"PNG: a KiB of bytes equal to the byte before", kPngRepeatKiB,
     "flat 16-bit grey of zeros, beside the same of one level"},
    {"PNG: a KiB of a row unfiltered by Average", kPngAverageKiB,
     "flat 8-bit grey, every row Average, beside it unfiltered"},
    {"PNG: a pixel of 3 bytes or more unfiltered by Paeth", kPngPaethPixel,
     "8-bit RGB, every row Paeth over a pattern, beside it unfiltered"},
    {"PNG: a KiB of a row unfiltered by Paeth, pixels of 1 or 2 bytes", kPngPaethNarrowKiB,
     "flat 8-bit grey, every row Paeth, beside it unfiltered"},
    {"PNG: a KiB of libpng's row buffers zeroed", kPngRowBufferKiB,
     "1,000,000 x 40 16-bit RGBA at its own size, the quick lane's share"},
    {"PNG: a KiB of the reduced image filled", kPngImageFillKiB, "a 6324 x 6324 RGBA header in Adam7, on a 4K screen"},
    {"PNG: a cell of the reduced image", kPngReducedCell, "1-bit palette noise with a tRNS, on a 4K screen"},
    {"PNG: a row or a pass's row", kPngRow, "a million rows of one pixel, on a 4K screen"},
    {"PNG: a pixel made and reduced", kPngPixel, "1-bit palette noise with a tRNS, a list tile"},
    {"PNG: a pixel of samples under 8 bits", kPngUnpackedPixel, "1-bit palette noise with a tRNS"},
    {"PNG: a pixel given alpha", kPngAlphaPixel, "1-bit palette noise with a tRNS, beside the same without"},
    {"PNG: a cell of a reduced row, by a pass's row", kPngInterlacedCell,
     "1-bit palette noise with a tRNS in Adam7, a cell short of its own size"},
    {"GIF: a read", kGifRead, "6 M graphic control extensions"},
    {"GIF: a KiB read", kGifKiB, "a comment of 190,000 sub-blocks of 255 bytes"},
    {"GIF: an LZW code", kGifCode, "47 MiB of clear codes of nine bits before a 1x1 frame's pixel"},
    {"GIF: a row", kGifRow, "65,535 rows of one pixel"},
    {"GIF: a pixel", kGifPixel, "a 4000 x 4000 frame of long strings"},
};

} // namespace picturedecode::weights
