// The weights of the decoders' counted work, each on the worst shape of its work: the shape is charged at
// least what it costs (its units in the calibration, decode_calibration.h: bench_pictures' time of the shape over
// the most a unit may cost, 1.2 times the everyday JPEG median of its run), and the weight carries the shape, so
// that a third less of it charges the shape under its cost. Counted work only: no clock is read here
// (docs/picture_budget.md). And the page that lists the weights lists them as the code has them.
#include "decode_calibration.h"
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "util/decode_budget.h"
#include "util/decode_weights.h"
#include "util/picture_decode.h"

#include <QFile>
#include <QtTest>
#include <cmath>
#include <tuple>

namespace {

namespace w = picturedecode::weights;

// The units `shape` costs in the calibration, at the most a unit may cost; NaN where the calibration does not hold
// it, which fails the row that asks.
double calibrated(const char *shape) {
    for (const decodecalibration::Cost &cost : decodecalibration::kCosts)
        if (qstrcmp(cost.shape, shape) == 0)
            return cost.units;
    return qQNaN();
}

// What `shape` adds beside `beside` in the calibration.
double added(const char *shape, const char *beside) {
    return calibrated(shape) - calibrated(beside);
}

// The pixels of the calibration's 40 MP pictures.
constexpr double kCameraPixels = 7744.0 * 5160;

picturedecode::Budget untimed() {
    return {qint64(600) * 1'000'000'000, picturedecode::Budget::full().memoryBytes, qint64(600) * 1'000'000'000};
}

const PictureTarget kTile{QSize(132, 132), Qt::KeepAspectRatioByExpanding};

// The JPEG up to its first scan's header and `extra` bytes of its data.
QByteArray toFirstScan(const QByteArray &jpeg, int extra) {
    for (const hostilepictures::JpegSegment &s : hostilepictures::jpegSegments(jpeg))
        if (s.marker == 0xDA)
            return jpeg.left(s.start + 4 + (uchar(jpeg[s.start + 2]) << 8 | uchar(jpeg[s.start + 3])) + extra);
    return jpeg;
}

// A GIF of a 4 x 4 frame after `records`.
QByteArray gifAfter(const QByteArray &records) {
    using namespace giffixtures;
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    return screenRecords({4, 4}, colours) + records + frameRecords(plain({0, 0, 4, 4}, 1), colours).append('\x3B');
}

QByteArray gifComment(const QByteArray &subBlocks) {
    return gifAfter(QByteArray("\x21\xFE", 2) + subBlocks + '\0');
}

// What is wrong with `charged` units for work that costs `cost` units, `share` of them one weight's (empty where
// nothing is): the work is charged at least its cost, and where the weight carries it, a third less of the
// weight charges it under its cost. A cost the calibration does not hold is a fault.
QString chargeFault(double charged, double share, double cost, bool carries = true) {
    if (!std::isfinite(cost))
        return QStringLiteral("a shape of this row is not in decode_calibration.h");
    if (charged < cost)
        return QStringLiteral("%1 units charged for a cost of %2").arg(charged, 0, 'f', 0).arg(cost, 0, 'f', 0);
    if (carries && charged - share / 3 >= cost)
        return QStringLiteral("%1 units charged, %2 of them this weight's, for a cost of %3")
            .arg(charged, 0, 'f', 0)
            .arg(share, 0, 'f', 0)
            .arg(cost, 0, 'f', 0);
    return {};
}

// The markdown rows of the weights' table, as docs/picture_budget.md prints it.
QStringList tableRows() {
    QStringList rows{QStringLiteral("| work | units | worst shape |"), QStringLiteral("|---|---|---|")};
    for (const w::Weight &weight : w::kTable)
        rows << QStringLiteral("| %1 | %2 | %3 |")
                    .arg(QString::fromUtf8(weight.work))
                    .arg(weight.units)
                    .arg(QString::fromUtf8(weight.worstShape));
    return rows;
}

} // namespace

class TestDecodeWeights : public QObject {
    Q_OBJECT

private slots:
    // One row a weight: its worst shape, the target it is decoded for, the weight, the pieces of its work the
    // shape is made of, the units the shape costs (its calibration shape's, in the share the row's shape is of it:
    // the same picture, or a smaller one of the same work), and whether the weight carries the shape. A weight that
    // does not is far above what its pieces cost wherever they are measured (a unit is the least it can be charged,
    // or it is set for a busier machine than this one) or shares its shape's every piece with another weight (a PNG
    // pixel's transforms with the pixel's own work).
    void eachWeightHoldsOnItsWorstShape_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("pieces");
        QTest::addColumn<double>("cost"); // units
        QTest::addColumn<bool>("carries");
        const PictureTarget own{};
        const PictureTarget screen{QSize(3840, 2160), Qt::KeepAspectRatio};

        const QByteArray header =
            toFirstScan(hostilepictures::declaring(
                            write({{16, 16}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), {7744, 5160}, true),
                        8);
        // 58,533 pages mapped at once: a page written with a picture's pixels costs up to 1.7 us with them, and the
        // page carries what a picture's image adds at its own size (below).
        QTest::newRow("a fresh page: a header mapping 229 MiB of coefficients")
            << header << kTile << w::kPage << qint64(968) * 645 * 3 * 128 / picturedecode::Meter::kPageBytes
            << calibrated("page: a header mapping 229 MiB of coefficients") << false;

        const QSize grey(1024, 2048);
        const QSize mp40(7744, 5160);
        QTest::newRow("JPEG sequential block: flat grey, 40 MP")
            << write({mp40, Chroma::grey, false, false, 75, 0, 0, {}, 0, false}) << kTile << w::kJpegSequentialBlock
            << qint64(968) * 645 << calibrated("sequential block: flat grey 40 MP, list") << true;
        QTest::newRow("JPEG progressive block: flat grey, 40 MP, 32 scans of one band")
            << write({mp40, Chroma::grey, false, false, 75, 0, 0, manyBandsScript(32), 0, false}) << kTile
            << w::kJpegProgressiveBlock << qint64(32) * 968 * 645
            << calibrated("progressive block: flat grey 40 MP, 32 bands") << true;
        const QByteArray oneBit = oneBitCoefficients(mp40);
        QTest::newRow("JPEG byte: 63 one-bit coefficients a block, 40 MP")
            << oneBit << kTile << w::kJpegByte << qint64(oneBit.size())
            << calibrated("sequential byte: 63 one-bit coefficients a block, grey 40 MP, list") << true;
        const QByteArray oneBitProgressive = oneBitCoefficients(grey, true);
        QTest::newRow("JPEG progressive byte: 63 one-bit coefficients a block")
            << oneBitProgressive << kTile << w::kJpegProgressiveByte << qint64(oneBitProgressive.size())
            << calibrated("progressive byte: 63 one-bit coefficients a block, progressive grey 1024x2048, list")
            << false;
        // A progressive photo's scans are decoded whole whatever the target: at a list tile its bytes are
        // nearly all of the work.
        const QByteArray photo = camera({2048, 1536}, Chroma::yuv420, true);
        QTest::newRow("JPEG progressive byte: a progressive 4:2:0 photo, a list tile")
            << photo << kTile << w::kJpegProgressiveByte << qint64(photo.size())
            << calibrated("progressive byte: progressive 4:2:0 photo 2048x1536") << true;
        // Refinements of blocks with nothing to refine walk the band all the same, charged by the 1024
        // coefficients.
        QTest::newRow("JPEG refined coefficients: 20 refinements of flat 4:4:4, 40 MP")
            << write({mp40, Chroma::yuv444, false, false, 75, 0, 0, refinementsScript(), 0, false}) << kTile
            << w::kJpegRefinedCoefficients << qint64(2) * 10 * 63 * 968 * 645 / 1024
            << calibrated("refined coefficient: 20 refinements, flat 4:4:4 40 MP") << true;
        // Scans that leave the first coefficients coarse: every block is smoothed before it is turned (at a
        // cover, 2/8, half the weight).
        QTest::newRow("JPEG smoothed block: DC values alone, 4:2:0, 20 MP, a cover")
            << write({{5472, 3648}, Chroma::yuv420, true, false, 75, 0, 0, {{{0, 1, 2}, 0, 0, 0, 0}}, 0, false})
            << PictureTarget{QSize(496, 280), Qt::KeepAspectRatioByExpanding} << w::kJpegSmoothedBlock / 2
            << qint64(684) * 456 + 2 * 342 * 228 << calibrated("smoothed block: flat 4:2:0 20 MP, DC only, cover")
            << true;
        // 2000 x 2000 reduced by a pixel each way: most of it the scaler's.
        QTest::newRow("JPEG scaled pixel: flat 4:4:4 2000 x 2000, reduced by a pixel each way")
            << write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 0, false})
            << PictureTarget{QSize(1999, 1999), Qt::IgnoreAspectRatio} << w::kJpegScaledPixel << qint64(1999) * 1999
            << calibrated("output: flat 4:4:4 2000x2000 to 1999x1999") << false;
        // The same decoded at 8/8 and reduced by half: each pixel libjpeg hands over goes through the decoder's row
        // and its scaler. Both carried by what they add (below).
        QTest::newRow("JPEG own pixel: flat 4:4:4 2000 x 2000, reduced by half from 8/8")
            << write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 0, false})
            << PictureTarget{QSize(1001, 1001), Qt::IgnoreAspectRatio} << w::kJpegOwnPixel << qint64(2000) * 2000
            << calibrated("output: flat 4:4:4 2000x2000 to 1001x1001 (8/8)") << false;
        const QByteArray segments =
            emptySegmentsInHeader(write({{64, 64}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}),
                                  {0xFE, 0xE1, 0xE2}, 1'000'000);
        QTest::newRow("JPEG header byte: 1,000,000 empty segments before the frame")
            << segments << kTile << w::kJpegHeaderByte << qint64(segments.size())
            << calibrated("header byte: 1,000,000 empty segments before the frame, list") << true;
        QTest::newRow("JPEG grey pixel: progressive grey photo, its own size")
            << camera({1024, 768}, Chroma::grey, true) << own << w::kJpegGreyPixel << qint64(1024) * 768
            << calibrated("grey pixel: progressive grey photo 1024x768, own") << false;
        // Its row of blocks (480 units, a row in eight) comes with each row: the rows of blocks carry it.
        QTest::newRow("JPEG output row: a strip of one pixel, its own size")
            << write({{1, 65500}, Chroma::grey, false, false, 75, 0, 0, {}, 0, false}) << own << w::kJpegOutputRow
            << qint64(65500) << calibrated("output row: 1x65500 grey, own") << false;
        // Sixteen rows a row of blocks in 4:2:0, each of 16 pixels written straight into the image.
        QTest::newRow("JPEG output row: a 4:2:0 strip 16 pixels wide, its own size")
            << write({{16, 65500}, Chroma::yuv420, false, false, 75, 0, 0, {}, 0, false}) << own << w::kJpegOutputRow
            << qint64(65500) << calibrated("output: 16x65500 4:2:0, own") << true;
        // A flat picture's blocks turned at each scale, all told (their decoding, rows and pixels with them: each
        // scale's weight carries what the scale adds, below); the same of 4:2:0 at its own size, its pixels written
        // into its image's pages; and turned a quarter, the decoder's own loops.
        const QByteArray flat444 = write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 0, false});
        const qint64 blocks444 = qint64(3) * 250 * 250;
        // Each reduced on by the scaler as the 40 MP picture its cost is of: to a list tile at 1/8, to 1500 x 1000
        // at 2/8, to a 4K screen at 4/8; at its own size at 8/8.
        const double blocksOf40Mp = 3.0 * 968 * 645;
        for (const auto &[eighths, side, weight, shape] :
             {std::tuple{1, 51, w::kJpegIdct1, "idct 1/8: flat 4:4:4 40 MP baseline"},
              {2, 387, w::kJpegIdct2, "idct 2/8: flat 4:4:4 40 MP baseline"},
              {4, 837, w::kJpegIdct4, "idct 4/8: flat 4:4:4 40 MP baseline"},
              {8, 2000, w::kJpegIdct8, "idct 8/8: flat 4:4:4 40 MP baseline"}})
            QTest::addRow("JPEG block turned at %d/8: flat 4:4:4 2000 x 2000", eighths)
                << flat444 << PictureTarget{QSize(side, side), Qt::IgnoreAspectRatio} << weight << blocks444
                << calibrated(shape) * double(blocks444) / blocksOf40Mp << false;
        // Its pixels written straight into the image are charged with the image's pages.
        const qint64 pages = qint64(2000) * 2000 * 4 / picturedecode::Meter::kPageBytes;
        QTest::newRow("a fresh page with its pixels: flat 4:2:0 2000 x 2000, its own size")
            << write({{2000, 2000}, Chroma::yuv420, false, false, 75, 0, 0, {}, 0, false}) << own << w::kPage << pages
            << calibrated("output pixel: flat 4:2:0 40 MP baseline, own") * double(pages) * 1024 / kCameraPixels
            << false;
        QTest::newRow("JPEG own pixel: flat 4:4:4 2000 x 2000 turned a quarter, its own size")
            << write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 6, false}) << own
            << w::kJpegOwnPixel << qint64(2000) * 2000
            << calibrated("own pixel: flat 4:4:4 40 MP turned, own") * 2000.0 * 2000 / kCameraPixels << false;
        const QByteArray strip = write({{8, 65500}, Chroma::grey, false, false, 75, 0, 0, {}, 0, false});
        // The rows skipped above the part kept are charged as their rows of blocks.
        QTest::newRow("JPEG block row: rows of one block skipped, the middle kept")
            << strip << kTile << w::kJpegBlockRow << qint64(65500 / 2 / 8)
            << calibrated("skipped row: 8x65500 grey, list (the middle kept)") << false;
        QTest::newRow("JPEG block row: rows of one block, progressive")
            << write({{8, 65500}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false}) << kTile << w::kJpegBlockRow
            << qint64(6) * (65500 / 8) << calibrated("block row: 8x65500 grey progressive, list") << true;

        QTest::newRow("PNG KiB read: an ancillary chunk skipped")
            << hostilepictures::largeAncillaryChunk(16LL << 20) << kTile << w::kPngKiB << qint64(16 * 1024)
            << calibrated("PNG, an ancillary chunk of 47 MiB") * 16 / 47 << true;
        QTest::newRow("PNG chunk: empty tRNS chunks")
            << hostilepictures::emptyTrnsChunks(200'000) << kTile << w::kPngChunk << qint64(200'000)
            << calibrated("PNG, 4.15 M empty tRNS chunks") * 200'000 / 4'150'000 << true;
        const qint64 largest = hostilepictures::emptyDynamicBlockCount(256, true),
                     smallest = hostilepictures::emptyDynamicBlockCount(256);
        QTest::newRow("PNG deflate block: empty blocks of the largest tables")
            << hostilepictures::emptyDynamicDeflateBlocks(256, true) << kTile << w::kPngBlock << largest
            << calibrated("PNG, 8 MiB of empty dynamic blocks, largest tables") * double(largest) /
                   double(hostilepictures::emptyDynamicBlockCount(8 * 1024, true))
            << true;
        QTest::newRow("PNG deflate block: empty blocks of the smallest tables")
            << hostilepictures::emptyDynamicDeflateBlocks(256) << kTile << w::kPngBlock << smallest
            << calibrated("PNG, 48 MiB of empty dynamic deflate blocks") * double(smallest) /
                   double(hostilepictures::emptyDynamicBlockCount(47 * 1024))
            << false;
        const QByteArray literals = hostilepictures::longLiterals({600, 600});
        QTest::newRow("PNG byte of image data: literals of 15-bit codes")
            << literals << kTile << w::kPngDeflateByte << qint64(literals.size())
            << calibrated("PNG 600x600, literals of 15-bit codes") << true;
        // Reduced to a 4K screen (the reducer's work a row).
        QTest::newRow("PNG row: a million rows of one pixel, on a 4K screen")
            << hostilepictures::pixelRows(1'000'000) << screen << w::kPngRow << qint64(1'000'000)
            << calibrated("PNG, a million rows of one pixel, 4K") << true;
        // The pixels' weights, each on a 1000 x 1000 picture of the shape measured at 40 MP (a list tile, the
        // whole decode's cost in the share of its pixels). A flat picture inflates from long matches, and sends
        // almost no bytes: its bytes inflated and its pixels are the whole of its charge.
        const QSize mp1(1000, 1000);
        const double shareOf40Mp = 1000.0 * 1000 / kCameraPixels;
        using hostilepictures::rawPng;
        // One level of 16-bit grey: matches two bytes back, no byte equal to the one before it; 40 MP is 5,160 rows
        // of 15,489 bytes inflated.
        const qint64 inflatedKiB = qint64(1000) * (1 + 1000 * 2) / 1024;
        QTest::newRow("PNG KiB inflated: flat 16-bit grey of one level")
            << rawPng(mp1, 16, 0, false, false, true, 0, QByteArray("\x01\x02", 2)) << kTile << w::kPngInflatedKiB
            << inflatedKiB
            << calibrated("PNG 40 MP, flat 16-bit grey of one level") * double(inflatedKiB) / (5160.0 * 15489 / 1024)
            << true;
        // Zeros, every row Sub: every byte but two a row equal to the one before it (40 MP: 5,160 rows of 15,487
        // repeats). What the repeats add carries their weight (below).
        const qint64 repeatKiB = qint64(1000) * 1999 / 1024;
        const double repeatKiBOf40Mp = 5160.0 * 15487 / 1024;
        QTest::newRow("PNG KiB of repeats: flat 16-bit grey of zeros, every row Sub")
            << rawPng(mp1, 16, 0, false, false, true, 1) << kTile << w::kPngRepeatKiB << repeatKiB
            << calibrated("PNG 40 MP, flat 16-bit grey, Sub") * double(repeatKiB) / repeatKiBOf40Mp << false;
        // 8 bytes a pixel, every byte a repeat (20 MP: 3,648 rows of 43,776).
        QTest::newRow("PNG KiB of repeats: flat 16-bit RGBA of zeros")
            << rawPng(mp1, 16, 6, false, false, true) << kTile << w::kPngRepeatKiB << qint64(1000) * 8000 / 1024
            << calibrated("PNG 20 MP, flat 16-bit RGBA unfiltered") * (1000.0 * 8000 / 1024) / (3648.0 * 43776 / 1024)
            << false;
        // Every row Paeth, pixels of two bytes (40 MP: 5,160 rows of 15,488 bytes). What Paeth adds to the same
        // rows unfiltered carries its weight (below).
        QTest::newRow("PNG KiB unfiltered by Paeth: flat 16-bit grey")
            << rawPng(mp1, 16, 0, false, false, true, 4) << kTile << w::kPngPaethNarrowKiB << qint64(1000) * 2000 / 1024
            << calibrated("PNG 40 MP, flat 16-bit grey, Paeth") * double(qint64(1000) * 2000 / 1024) /
                   (5160.0 * 15488 / 1024)
            << false;
        // Pixels of three bytes over a pattern, a pixel at a time.
        QTest::newRow("PNG pixel unfiltered by Paeth: 8-bit RGB over a pattern")
            << hostilepictures::patternPng(mp1, 8, 2, 4) << kTile << w::kPngPaethPixel << qint64(1000) * 1000
            << calibrated("PNG 40 MP, a pattern of 8-bit RGB, Paeth") * shareOf40Mp << false;
        // A header of 6324 x 6324 RGBA and a few bytes of data, reduced to a 4K screen: the image's 4,551 pages,
        // faulted in and filled, are the whole of its work. Its cells are charged as it starts, far past that.
        const qint64 filledKiB = qint64(2160) * 2160 * 4 / 1024;
        QTest::newRow("PNG image filled: a 6324 x 6324 RGBA header, on a 4K screen")
            << hostilepictures::png({6324, 6324}).left(63) << screen << w::kPngImageFillKiB << filledKiB
            << calibrated("PNG 6324x6324 RGBA, header only, 4K") << false;
        // The same in Adam7, whose cells are charged by its passes' rows, none of which come: the image's pages and
        // its fill are all of its charge.
        QTest::newRow("PNG image filled: a 6324 x 6324 RGBA header in Adam7, on a 4K screen")
            << hostilepictures::pngOf({6324, 6324}, 8, 6, true, {}, QByteArray("\x78\x01", 2)) << screen
            << w::kPngImageFillKiB << filledKiB << calibrated("PNG 6324x6324 RGBA, Adam7, header only, 4K") << true;
        // Its bytes repeat the one before them, and their weight carries it.
        QTest::newRow("PNG pixel: flat 8-bit RGB")
            << rawPng(mp1, 8, 2, false, false, true) << kTile << w::kPngPixel << qint64(1000) * 1000
            << calibrated("PNG 40 MP, flat 8-bit RGB, unfiltered") * shareOf40Mp << false;
        // A grey pixel made RGB is charged as a pixel.
        QTest::newRow("PNG pixel: flat 8-bit grey")
            << rawPng(mp1, 8, 0, false, false, true) << kTile << w::kPngPixel << qint64(1000) * 1000
            << calibrated("PNG 40 MP, flat 8-bit grey, unfiltered") * shareOf40Mp << false;
        // A palette's look-up is charged as a pixel: 0.99 times the median, the costliest a unit of the shapes the
        // pixel's weight is in. With the pixel at 5 units this shape would come to 1.14 times the median; at 7, a
        // third less of it or of the weight of samples under 8 bits still charges each of these shapes its cost.
        QTest::newRow("PNG pixel: flat 8-bit palette")
            << rawPng(mp1, 8, 3, false, false, true) << kTile << w::kPngPixel << qint64(1000) * 1000
            << calibrated("PNG 40 MP, flat 8-bit palette") * shareOf40Mp << false;
        // Half its pixels clear, at random. What transparency adds has a row of its own (below).
        const QByteArray palette = rawPng(mp1, 1, 3, false, true);
        for (const auto &[name, weight] :
             {std::pair{"under 8 bits", w::kPngUnpackedPixel}, {"made and reduced", w::kPngPixel}})
            QTest::addRow("PNG pixel %s: 1-bit palette noise with a tRNS", name)
                << palette << kTile << weight << qint64(1000) * 1000
                << calibrated("PNG 40 MP, 1-bit palette noise with a tRNS") * shareOf40Mp << false;
        // The same reduced 2.4 times each way, as 40 MP is to a 4K screen: each cell's sums divided as its row of
        // cells is left.
        QTest::newRow("PNG reduced cell: 1-bit palette noise with a tRNS, 2.4 times smaller")
            << palette << PictureTarget{QSize(419, 419), Qt::KeepAspectRatio} << w::kPngReducedCell
            << qint64(1000) * 1000 << calibrated("PNG 40 MP, 1-bit palette noise with a tRNS, 4K") * shareOf40Mp
            << false;
        // Every pass's row adds to a row of 999 cells of its own: 1,875 of them (40 MP: 9,675 rows of 7,743 cells).
        QTest::newRow("PNG interlaced cell: 1-bit palette noise with a tRNS, Adam7, a cell short")
            << rawPng(mp1, 1, 3, true, true) << PictureTarget{QSize(999, 999), Qt::IgnoreAspectRatio}
            << w::kPngInterlacedCell << qint64(1875) * 999
            << calibrated("PNG 40 MP, 1-bit palette noise with a tRNS, Adam7, filled") * (1875.0 * 999) /
                   (9675.0 * 7743)
            << true;

        // Five reads each (the calibration's 6 M of them: 30 M reads).
        QTest::newRow("GIF read: graphic control extensions")
            << gifAfter(QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8).repeated(500'000)) << kTile << w::kGifRead
            << qint64(5) * 500'000 << calibrated("GIF, 6 M graphic control extensions") * 500'000 / 6'000'000 << true;
        // Two reads each (the calibration's 25 M of them: 50 M reads).
        QTest::newRow("GIF read: a comment of one-byte sub-blocks")
            << gifComment(QByteArray("\x01x", 2).repeated(1'000'000)) << kTile << w::kGifRead << qint64(2'000'000)
            << calibrated("GIF, a comment of 25 M one-byte sub-blocks") * 1'000'000 / 25'000'000 << true;
        // A sub-block is two reads (its length, then its bytes), its bytes read from memory at its pace; the row's
        // pieces are their KiB, whose weight is what the reads' leave of that cost.
        QTest::newRow("GIF KiB read: a comment of 255-byte sub-blocks")
            << gifComment((QByteArray(1, char(255)) + QByteArray(255, 'x')).repeated(16'000)) << kTile << w::kGifKiB
            << qint64(16'000) * 256 / 1024
            << calibrated("GIF, a comment of 190,000 sub-blocks of 255 bytes") * 16'000 / 190'000 << true;
        QTest::newRow("GIF code: 4 MiB of 9-bit clear codes before a 1x1 frame's pixel")
            << giffixtures::clearCodes(8, 4LL << 20) << kTile << w::kGifCode
            << giffixtures::clearCodeCount(8, 4LL << 20)
            << calibrated("GIF, 47 MiB of 9-bit clear codes, a 1x1 frame") *
                   double(giffixtures::clearCodeCount(8, 4LL << 20)) /
                   double(giffixtures::clearCodeCount(8, 47LL << 20))
            << true;
        // Its pixel's weight and its code's come with each row.
        QTest::newRow("GIF row: 65,535 rows of one pixel")
            << giffixtures::gif({1, 65535}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                {giffixtures::drawn({0, 0, 1, 65535}, [](int, int y) { return y % 2; })})
            << own << w::kGifRow << qint64(65535) << calibrated("GIF, 65,535 rows of one pixel") << true;
        QTest::newRow("GIF pixel: a 1000 x 1000 frame of long strings")
            << giffixtures::gif(
                   {1, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                   {giffixtures::drawn({0, 0, 1000, 1000}, [](int x, int y) { return (x / 7 + y / 5) % 2; })})
            << kTile << w::kGifPixel << qint64(1'000'000)
            << calibrated("GIF, 4000x4000 frame of long strings") * 1'000'000 / 16'000'000 << true;
    }
    void eachWeightHoldsOnItsWorstShape() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(qint64, weight);
        QFETCH(qint64, pieces);
        QFETCH(double, cost);
        QFETCH(bool, carries);
        const picturedecode::Result result = picturedecode::decodeWithin(bytes, target, untimed());
        QVERIFY(result.why != picturedecode::Refusal::clock);
        // The weight carries its shape: a third less of it, and the shape is charged under its cost.
        const QString fault = chargeFault(double(result.charged), double(pieces * weight), cost, carries);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A weight whose work is what a picture adds beside another decode, the rest of their work alike: the
    // same picture at another target, or the same bytes filtered another way. The difference of the two
    // decodes' charges is at least the difference of their costs (their calibration shapes', in the share the
    // row's pictures are of them), and a third less of the weight charges the difference under that cost.
    void eachWeightHoldsOnWhatItAdds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<QByteArray>("besideBytes");
        QTest::addColumn<PictureTarget>("beside");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("pieces");
        QTest::addColumn<double>("cost"); // units of the difference
        using hostilepictures::rawPng;
        const QSize mp1(1000, 1000);
        const double shareOf40Mp = 1000.0 * 1000 / kCameraPixels;
        // 1-bit palette noise with a tRNS reduced 2.4 times each way, as 40 MP is to a 4K screen (3,242 x 2,160
        // cells), beside a list tile (198 x 132 cells at 40 MP, 132 x 132 here): each cell's sums divided by its
        // area as its row of cells is left.
        const QByteArray palette = rawPng(mp1, 1, 3, false, true);
        const qint64 cells = qint64(419) * 419 - qint64(132) * 132;
        QTest::newRow("PNG reduced cell: 1-bit palette noise with a tRNS, 2.4 times smaller, beside a list tile")
            << palette << PictureTarget{QSize(419, 419), Qt::KeepAspectRatio} << palette << kTile
            << w::kPngReducedCell << cells
            << added("PNG 40 MP, 1-bit palette noise with a tRNS, 4K", "PNG 40 MP, 1-bit palette noise with a tRNS") *
                   double(cells) / (3242.0 * 2160 - 198 * 132);
        // What transparency adds to a pixel: libpng makes the palette's entries B, G, R, A, and the reducer sums
        // four channels, premultiplied.
        QTest::newRow("PNG pixel given alpha: 1-bit palette noise with a tRNS, beside the same without")
            << palette << kTile << rawPng(mp1, 1, 3, false, false) << kTile << w::kPngAlphaPixel
            << qint64(1000) * 1000
            << added("PNG 40 MP, 1-bit palette noise with a tRNS", "PNG 40 MP, 1-bit palette noise") * shareOf40Mp;
        // Every row Paeth beside the same rows unfiltered, their inflate alike: the decoder's own unfiltering, its
        // choice among each byte's neighbours made by masks. Pixels of three bytes or more, a pixel at a time: 8-bit
        // RGB over a pattern.
        QTest::newRow("PNG pixel unfiltered by Paeth, pixels of 3 bytes: 8-bit RGB over a pattern, beside unfiltered")
            << hostilepictures::patternPng(mp1, 8, 2, 4) << kTile << hostilepictures::patternPng(mp1, 8, 2, 0) << kTile
            << w::kPngPaethPixel << qint64(1000) * 1000
            << added("PNG 40 MP, a pattern of 8-bit RGB, Paeth", "PNG 40 MP, a pattern of 8-bit RGB, unfiltered") *
                   shareOf40Mp;
        // Pixels of up to two bytes, a byte at a time, and Average: flat 8-bit grey (40 MP: 5,160 rows of 7,744
        // bytes).
        const qint64 greyKiB = qint64(1000) * 1000 / 1024;
        const double greyShare = double(greyKiB) / (5160.0 * 7744 / 1024);
        QTest::newRow("PNG KiB unfiltered by Paeth, pixels of 1 byte: flat 8-bit grey, beside it unfiltered")
            << rawPng(mp1, 8, 0, false, false, true, 4) << kTile << rawPng(mp1, 8, 0, false, false, true) << kTile
            << w::kPngPaethNarrowKiB << greyKiB
            << added("PNG 40 MP, flat 8-bit grey, Paeth", "PNG 40 MP, flat 8-bit grey, unfiltered") * greyShare;
        QTest::newRow("PNG KiB unfiltered by Average: flat 8-bit grey, beside it unfiltered")
            << rawPng(mp1, 8, 0, false, false, true, 3) << kTile << rawPng(mp1, 8, 0, false, false, true) << kTile
            << w::kPngAverageKiB << greyKiB
            << added("PNG 40 MP, flat 8-bit grey, Average", "PNG 40 MP, flat 8-bit grey, unfiltered") * greyShare;
        // Bytes each equal to the one before: flat 16-bit grey of zeros beside the same of one level, whose bytes
        // repeat every two (40 MP: 5,160 rows of 15,487 repeats).
        const qint64 repeatKiB = qint64(1000) * 1999 / 1024;
        QTest::newRow("PNG KiB of repeats: flat 16-bit grey of zeros, beside the same of one level")
            << rawPng(mp1, 16, 0, false, false, true) << kTile
            << rawPng(mp1, 16, 0, false, false, true, 0, QByteArray("\x01\x02", 2)) << kTile << w::kPngRepeatKiB
            << repeatKiB
            << added("PNG 40 MP, flat 16-bit grey, unfiltered", "PNG 40 MP, flat 16-bit grey of one level") *
                   double(repeatKiB) / (5160.0 * 15487 / 1024);

        // What a flat baseline picture's own size adds to its list tile: its image's pages, the pixels libjpeg
        // writes straight into them (no weight of their own: the page is charged for them), and its blocks turned
        // at 8/8 rather than 1/8. 4:2:0 (a block and a half to 64 pixels) sets the page, 4:4:4 (three) the block
        // turned at 8/8, grey what its pixels add. The calibration decodes these pictures themselves.
        using namespace jpegfixtures;
        const auto flat = [](QSize size, Chroma chroma) {
            return write({size, chroma, false, false, 75, 0, 0, {}, 0, false});
        };
        const QSize side(2000, 2000);
        const qint64 blocks444 = qint64(3) * 250 * 250;
        const QByteArray flat420 = flat(side, Chroma::yuv420), flat444 = flat(side, Chroma::yuv444),
                         flatGrey = flat(side, Chroma::grey);
        const auto square = [](int n) { return PictureTarget{QSize(n, n), Qt::IgnoreAspectRatio}; };
        QTest::newRow("a fresh page with its pixels: flat 4:2:0 2000 x 2000, its own size beside a list tile")
            << flat420 << PictureTarget{} << flat420 << kTile << w::kPage
            << qint64(2000) * 2000 * 4 / picturedecode::Meter::kPageBytes
            << added("output: flat 4:2:0 2000x2000, own", "output: flat 4:2:0 2000x2000, list");
        QTest::newRow("JPEG block turned at 8/8: flat 4:4:4 2000 x 2000, its own size beside a list tile")
            << flat444 << PictureTarget{} << flat444 << kTile << w::kJpegIdct8 << blocks444
            << added("output: flat 4:4:4 2000x2000, own", "output: flat 4:4:4 2000x2000, list");
        QTest::newRow("JPEG grey pixel: flat grey 2000 x 2000, its own size beside a list tile")
            << flatGrey << PictureTarget{} << flatGrey << kTile << w::kJpegGreyPixel
            << qint64(2000) * 2000 - qint64(250) * 250
            << added("output: flat grey 2000x2000, own", "output: flat grey 2000x2000, list");
        // A scale's blocks turned beside the scale below, each reduced on as a picture shown at that size would be:
        // 2/8 at 500 x 500 beside 1/8 at 250 x 250; 4/8 reduced to 837 x 837 beside 2/8 to 387 x 387.
        QTest::newRow("JPEG block turned at 2/8: flat 4:4:4 2000 x 2000, 500 x 500 beside 250 x 250")
            << flat444 << square(500) << flat444 << square(250) << w::kJpegIdct2 << blocks444
            << added("output: flat 4:4:4 2000x2000 to 500x500 (2/8)", "output: flat 4:4:4 2000x2000 to 250x250 (1/8)");
        QTest::newRow("JPEG block turned at 4/8: flat 4:4:4 2000 x 2000, 837 x 837 beside 387 x 387")
            << flat444 << square(837) << flat444 << square(387) << w::kJpegIdct4 << blocks444
            << added("output: flat 4:4:4 2000x2000 to 837x837 (4/8)", "output: flat 4:4:4 2000x2000 to 387x387 (2/8)");
        // What the decoder's row and its scaler add: 2000 x 2000 reduced by a pixel each way beside its own size (the
        // scaler making nearly as many pixels as it takes); reduced by half from 8/8 beside 1000 x 1000 at 4/8, its
        // pixels written straight (each of the 4,000,000 libjpeg hands over goes through the row).
        QTest::newRow("JPEG scaled pixel: flat 4:4:4 2000 x 2000, reduced by a pixel each way beside its own size")
            << flat444 << square(1999) << flat444 << PictureTarget{} << w::kJpegScaledPixel << qint64(1999) * 1999
            << added("output: flat 4:4:4 2000x2000 to 1999x1999", "output: flat 4:4:4 2000x2000, own");
        QTest::newRow("JPEG own pixel: flat 4:4:4 2000 x 2000, 1001 x 1001 from 8/8 beside 1000 x 1000 at 4/8")
            << flat444 << square(1001) << flat444 << square(1000) << w::kJpegOwnPixel << qint64(2000) * 2000
            << added("output: flat 4:4:4 2000x2000 to 1001x1001 (8/8)",
                     "output: flat 4:4:4 2000x2000 to 1000x1000 (4/8)");
        // A wide picture shown whole at 1/8 beside its list tile, which keeps a quarter of its width: libjpeg decodes
        // every block of its scan either way and turns only the columns kept.
        const QSize wide(16000, 2000);
        const QByteArray wideGrey = flat(wide, Chroma::grey), wide444 = flat(wide, Chroma::yuv444);
        const PictureTarget whole{QSize(2000, 250), Qt::IgnoreAspectRatio};
        QTest::newRow("JPEG block turned at 1/8: flat grey 16000 x 2000 whole, beside a list tile")
            << wideGrey << whole << wideGrey << kTile << w::kJpegIdct1 << qint64(2000) * 250 * 3 / 4
            << added("output: flat grey 16000x2000, to 2000x250 (1/8)", "output: flat grey 16000x2000, list");
        QTest::newRow("JPEG block turned at 1/8: flat 4:4:4 16000 x 2000 whole, beside a list tile")
            << wide444 << whole << wide444 << kTile << w::kJpegIdct1 << qint64(3) * 2000 * 250 * 3 / 4
            << added("output: flat 4:4:4 16000x2000, to 2000x250 (1/8)", "output: flat 4:4:4 16000x2000, list");
    }
    void eachWeightHoldsOnWhatItAdds() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(QByteArray, besideBytes);
        QFETCH(PictureTarget, beside);
        QFETCH(qint64, weight);
        QFETCH(qint64, pieces);
        QFETCH(double, cost);
        const picturedecode::Result there = picturedecode::decodeWithin(bytes, target, untimed());
        const picturedecode::Result here = picturedecode::decodeWithin(besideBytes, beside, untimed());
        QCOMPARE(int(there.status), int(picturedecode::Status::decoded));
        QCOMPARE(int(here.status), int(picturedecode::Status::decoded));
        const QString fault = chargeFault(double(there.charged - here.charged), double(pieces * weight), cost);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // libpng takes two row buffers as wide as the picture, and zeroes one, as it updates the picture's format,
    // before the decoder has allocated anything of its own: a picture a million pixels wide in 16-bit RGBA,
    // asked at its own size in the quick lane, stops at the lane's memory right after. Charged at least what
    // that costs (the calibration's quick share of the 1,000,000 x 40 picture, whose data is never reached), and
    // the row buffers' weight carries it.
    void wideRowBuffersAreChargedBeforeLibpngTakesThem() {
        const QByteArray wide =
            hostilepictures::pngOf({1'000'000, 40}, 16, 6, false, {}, qCompress(QByteArray(64, '\0')).mid(4));
        const picturedecode::Budget quick = picturedecode::Budget::quick();
        const picturedecode::Result result =
            picturedecode::decodeWithin(wide, {}, {quick.work, quick.memoryBytes, untimed().guardNanos});
        QCOMPARE(int(result.status), int(picturedecode::Status::overBudget));
        const double share = double(2 * 1'000'000 * 8 / 1024 * w::kPngRowBufferKiB);
        const double cost = calibrated("PNG 1000000x40, flat 16-bit RGBA, own size, the quick lane's share");
        const QString fault = chargeFault(double(result.charged), share, cost);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A frame of one pixel whose data is nothing but clear codes makes no pixel: each code is charged as
    // it is read, so the frame stops at the quick lane's share (handed on, its work never past the
    // share) and is refused at the full budget (its data ends before its pixel) charged past its cost.
    void clearCodesAreChargedAsTheyAreRead() {
        const QByteArray gif = giffixtures::clearCodes(1, 47LL << 20);
        const picturedecode::Budget quick = picturedecode::Budget::quick();
        const picturedecode::Result stopped = picturedecode::decodeWithin(gif, kTile, quick);
        QCOMPARE(int(stopped.status), int(picturedecode::Status::overBudget));
        QCOMPARE(int(stopped.why), int(picturedecode::Refusal::cost));
        QVERIFY(stopped.charged > quick.work);
        const picturedecode::Result full = picturedecode::decodeWithin(gif, kTile, picturedecode::Budget::full());
        QCOMPARE(int(full.status), int(picturedecode::Status::refused));
        QVERIFY(full.why == picturedecode::Refusal::damage || full.why == picturedecode::Refusal::cost);
        const QString fault =
            chargeFault(double(full.charged), 0, calibrated("GIF, 47 MiB of 2-bit clear codes, a 1x1 frame"), false);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // docs/picture_budget.md prints the table of decode_weights.h as it is: from its header row to its last row,
    // so that a row added, left out or changed on either side fails.
    void thePageListsTheWeightsAsTheCodeHasThem() {
        QFile page(QStringLiteral(DOCS_DIR "/picture_budget.md"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
        const QStringList rows = tableRows();
        QStringList printed;
        for (qsizetype at = lines.indexOf(rows.first()); at >= 0 && at < lines.size() && lines[at].startsWith(u'|');
             ++at)
            printed << lines[at];
        QCOMPARE(printed, rows);
    }
};

QTEST_GUILESS_MAIN(TestDecodeWeights)
#include "tst_decode_weights.moc"
