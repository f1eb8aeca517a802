// The weights of the decoders' counted work, each on the worst shape of its work: the shape is charged at
// least what it cost (the nanoseconds a piece of it took in the build users run, over the most a unit may
// cost: kMostNanosPerUnit), and the weight carries the shape, so that a third less of it charges the
// shape under its cost. Counted work only: no clock is read here, the costs are the benchmark's
// (bench_pictures, docs/picture_budget.md). And the page that lists the weights lists them as the code
// has them.
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "util/decode_budget.h"
#include "util/decode_weights.h"
#include "util/picture_decode.h"

#include <QFile>
#include <QtTest>
#include <tuple>

namespace {

namespace w = picturedecode::weights;

// The median nanoseconds a unit of the everyday JPEG photos in the runs of bench_pictures the rows' costs
// were measured in: the run the weights were first set on (the best of runs idle and beside a busy loop on
// every core), the run they were set on again (the best of two runs on the machine as it was, beside
// other builds), and the run the PNG pixels' weights were set on. A piece's cost in units is its nanoseconds over 1.2
// times its run's median, the most a unit of any picture may cost as bench_pictures judges it.
constexpr double kEverydayNanos = 0.56;
constexpr double kEverydayNanosRecalibrated = 0.48;
// The runs the page and the JPEG output's weights were set again in, together (each shape's decodes in turn
// with an everyday photo, the best of three or five rounds; a mode of bench_pictures since folded into its
// calibration).
constexpr double kPagesMedian = 0.634;
// The run the PNG pixels' weights were set on, each shape decoded in turn with the everyday photo nearest
// the median (bench_pictures' calibration).
constexpr double kEverydayNanosPng = 0.493;
// The run the GIF rows' weight was set on (bench_pictures' calibration).
constexpr double kGifMedian = 0.421;
// The runs the JPEG block visits, refinements, output rows and pixels and the page were set again in, each shape
// decoded in turn with the everyday photo nearest the median (bench_pictures' calibration), on two machines'
// loads minutes apart.
constexpr double kJpegCalibrationMedian = 0.511;
constexpr double kJpegCalibrationMedianAgain = 0.428;
// The whole table's run (bench_pictures 2 decoder '' --idle) the smoothed blocks were set again in.
constexpr double kJpegFullRunMedian = 0.50;
constexpr double kJpegFullRunMedianAgain = 0.51;
// The calibration the output's weights were measured in (the 40 MP shapes of bench/jpeg_calibration.h; the blocks
// at 4/8 reduced to a 4K screen, the scaler's work with them).
constexpr double kJpegOutputMedian = 0.440;
constexpr double kJpegOutputMedianAgain = 0.428;
// The two calibrations the page and the output's weights were set together on (the flat 2000 x 2000 shapes of
// bench/jpeg_calibration.h at each target, seven rounds in the second): where a pixel written straight into the
// image is charged with its page, and the blocks turned at each scale carry what their scale adds.
constexpr double kOutputMedianFlat = 0.489;
constexpr double kOutputMedianFlatAgain = 0.416;
constexpr double kMostNanosPerUnit = 1.2 * kEverydayNanos;
// A reduced cell beyond what the same picture costs at a list tile, at the most, and its run's median: 40 MP of
// 1-bit palette noise with a tRNS on a 4K screen (7.0 M cells) beside the same at a list tile (488 ms against
// 398, in the run of kPixelsMedian below).
constexpr double kReducedCellNanos = 12.8;
constexpr double kReducedCellMedian = 0.471;
// The run the reduced image's fill alone was measured in (bench_pictures' calibration).
constexpr double kFillMedian = 0.411;
// The runs the PNG rows were measured in once the decoder inflated and unfiltered them before libpng
// (bench_pictures' calibration, three rounds): before and after its Paeth took a pixel at a time.
constexpr double kRowsMedian = 0.528;
constexpr double kRowsMedianAgain = 0.405;
// The run the PNG pixels were measured in again once the reducer premultiplied every pixel without a branch
// (bench_pictures' calibration, five rounds).
constexpr double kPixelsMedian = 0.471;
// What a clear code of two bits cost at the most.
constexpr double kClearCodeNanos = 2.6;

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

// The units `pieces` pieces cost at `nanos` a piece, at the most a unit may cost in a run whose everyday median
// was `median`: 1.2 times it.
double unitsCosting(qint64 pieces, double nanos, double median) {
    return double(pieces) * nanos / (1.2 * median);
}

// What is wrong with `charged` units for work that cost `cost`, `share` of them one weight's (empty where
// nothing is): the work is charged at least its cost, and where the weight carries it, a third less of the
// weight charges it under its cost.
QString chargeFault(double charged, double share, double cost, bool carries = true) {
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
    // One row a weight: its worst shape, the target it is decoded for, the weight, the pieces of its
    // work the shape is made of, the nanoseconds one of them took at the most (release build, the whole
    // decode's time over its pieces: bench_pictures), and whether the weight carries the shape. A weight
    // that does not is far above what its pieces cost wherever they are measured (a unit is the least it
    // can be charged, or it is set for a busier machine than this one) or shares its shape's every piece
    // with another weight (a PNG pixel's transforms with the pixel's own work).
    void eachWeightHoldsOnItsWorstShape_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("pieces");
        QTest::addColumn<double>("nanos"); // a piece, at the most
        QTest::addColumn<double>("median"); // the everyday median of the run that measured it
        QTest::addColumn<bool>("carries");
        const PictureTarget own{};
        const PictureTarget screen{QSize(3840, 2160), Qt::KeepAspectRatio};

        const QByteArray header =
            toFirstScan(hostilepictures::declaring(
                            write({{16, 16}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), {7744, 5160}, true),
                        8);
        // 58,533 pages mapped at once in 35.1 ms at the most (545 ns a page in a later run, beside a median of
        // 0.511): a page written with a picture's pixels costs up to 1.7 us with them, and the page carries what a
        // picture's image adds at its own size (below).
        QTest::newRow("a fresh page: a header mapping 229 MiB of coefficients")
            << header << kTile << w::kPage << qint64(968) * 645 * 3 * 128 / picturedecode::Meter::kPageBytes << 599.7
            << kPagesMedian << false;

        const QSize grey(1024, 2048);
        const QSize mp40(7744, 5160);
        QTest::newRow("JPEG sequential block: flat grey, 40 MP")
            << write({mp40, Chroma::grey, false, false, 75, 0, 0, {}, 0, false}) << kTile << w::kJpegSequentialBlock
            << qint64(968) * 645 << 34.0 << kEverydayNanos << true;
        // 8.44 ns a visit with its pages and rows at the most (5.79 in the run after).
        QTest::newRow("JPEG progressive block: flat grey, 40 MP, 32 scans of one band")
            << write({mp40, Chroma::grey, false, false, 75, 0, 0, manyBandsScript(32), 0, false}) << kTile
            << w::kJpegProgressiveBlock << qint64(32) * 968 * 645 << 8.44 << kJpegCalibrationMedian << true;
        const QByteArray oneBit = oneBitCoefficients(mp40);
        // 19.1 ns a byte all told, decoded in turn with an everyday photo in the whole table's run.
        QTest::newRow("JPEG byte: 63 one-bit coefficients a block, 40 MP")
            << oneBit << kTile << w::kJpegByte << qint64(oneBit.size()) << 19.1 << kJpegFullRunMedianAgain << true;
        const QByteArray oneBitProgressive = oneBitCoefficients(grey, true);
        QTest::newRow("JPEG progressive byte: 63 one-bit coefficients a block")
            << oneBitProgressive << kTile << w::kJpegProgressiveByte << qint64(oneBitProgressive.size()) << 22.8
            << kEverydayNanos << false;
        // A progressive photo's scans are decoded whole whatever the target: at a list tile its bytes are
        // nearly all of the work (40 MP: 668 ms for 17.3 MB).
        const QByteArray photo = camera({2048, 1536}, Chroma::yuv420, true);
        QTest::newRow("JPEG progressive byte: a progressive 4:2:0 photo, a list tile")
            << photo << kTile << w::kJpegProgressiveByte << qint64(photo.size()) << 38.5 << kEverydayNanosRecalibrated
            << true;
        // Refinements of blocks with nothing to refine walk the band all the same, charged by the 1024
        // coefficients: 40 MP in 592 ms at the most, 0.753 ns a coefficient.
        QTest::newRow("JPEG refined coefficients: 20 refinements of flat 4:4:4, 40 MP")
            << write({mp40, Chroma::yuv444, false, false, 75, 0, 0, refinementsScript(), 0, false}) << kTile
            << w::kJpegRefinedCoefficients << qint64(2) * 10 * 63 * 968 * 645 / 1024 << 0.753 * 1024
            << kJpegCalibrationMedianAgain << true;
        // Scans that leave the first coefficients coarse: every block is smoothed before it is turned (at a
        // cover, 2/8, half the weight). 467,856 blocks in 69 ms at the most (the whole table's run).
        QTest::newRow("JPEG smoothed block: DC values alone, 4:2:0, 20 MP, a cover")
            << write({{5472, 3648}, Chroma::yuv420, true, false, 75, 0, 0, {{{0, 1, 2}, 0, 0, 0, 0}}, 0, false})
            << PictureTarget{QSize(496, 280), Qt::KeepAspectRatioByExpanding} << w::kJpegSmoothedBlock / 2
            << qint64(684) * 456 + 2 * 342 * 228 << 147.5 << kJpegFullRunMedian << true;
        // 2000 x 2000 reduced by a pixel each way: 28.3 ms, most of it the scaler's.
        QTest::newRow("JPEG scaled pixel: flat 4:4:4 2000 x 2000, reduced by a pixel each way")
            << write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 0, false})
            << PictureTarget{QSize(1999, 1999), Qt::IgnoreAspectRatio} << w::kJpegScaledPixel << qint64(1999) * 1999
            << 28.33e6 / (1999.0 * 1999) << kOutputMedianFlatAgain << false;
        // The same decoded at 8/8 and reduced by half: each pixel libjpeg hands over goes through the decoder's row
        // and its scaler (19.0 ms). Both carried by what they add (below).
        QTest::newRow("JPEG own pixel: flat 4:4:4 2000 x 2000, reduced by half from 8/8")
            << write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 0, false})
            << PictureTarget{QSize(1001, 1001), Qt::IgnoreAspectRatio} << w::kJpegOwnPixel << qint64(2000) * 2000
            << 18.97e6 / (2000.0 * 2000) << kOutputMedianFlat << false;
        // 5,000,000 of them (20 MB) in 76 ms at the most.
        const QByteArray segments =
            emptySegmentsInHeader(write({{64, 64}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}),
                                  {0xFE, 0xE1, 0xE2}, 1'000'000);
        QTest::newRow("JPEG header byte: 1,000,000 empty segments before the frame")
            << segments << kTile << w::kJpegHeaderByte << qint64(segments.size()) << 3.8
            << kEverydayNanosRecalibrated << true;
        QTest::newRow("JPEG grey pixel: progressive grey photo, its own size")
            << camera({1024, 768}, Chroma::grey, true) << own << w::kJpegGreyPixel << qint64(1024) * 768 << 17.0
            << kEverydayNanos << false;
        // 37.5 ns a row all told, its row of blocks (480 units, a row in eight) with it: the rows of blocks carry it.
        QTest::newRow("JPEG output row: a strip of one pixel, its own size")
            << write({{1, 65500}, Chroma::grey, false, false, 75, 0, 0, {}, 0, false}) << own << w::kJpegOutputRow
            << qint64(65500) << 37.5 << kJpegCalibrationMedian << false;
        // Sixteen rows a row of blocks in 4:2:0, each of 16 pixels written straight into the image: 3.96 ms.
        QTest::newRow("JPEG output row: a 4:2:0 strip 16 pixels wide, its own size")
            << write({{16, 65500}, Chroma::yuv420, false, false, 75, 0, 0, {}, 0, false}) << own << w::kJpegOutputRow
            << qint64(65500) << 3.96e6 / 65500 << kOutputMedianFlatAgain << true;
        // A flat picture's blocks turned at each scale, all told (their decoding, rows and pixels with them: each
        // scale's weight carries what the scale adds, below); the same of 4:2:0 at its own size, its pixels written
        // into its image's pages; and turned a quarter, the decoder's own loops.
        const QByteArray flat444 = write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 0, false});
        const qint64 blocks444 = qint64(3) * 250 * 250;
        // Each reduced on by the scaler as the 40 MP picture its figure was measured on: to a list tile at 1/8, to
        // 1500 x 1000 at 2/8, to a 4K screen at 4/8; at its own size at 8/8.
        for (const auto &[eighths, side, weight, nanos, median] :
             {std::tuple{1, 51, w::kJpegIdct1, 11.4, kJpegOutputMedian},
              {2, 387, w::kJpegIdct2, 26.2, kJpegOutputMedianAgain},
              {4, 837, w::kJpegIdct4, 46.0, kJpegOutputMedian},
              {8, 2000, w::kJpegIdct8, 47.1, kJpegOutputMedian}})
            QTest::addRow("JPEG block turned at %d/8: flat 4:4:4 2000 x 2000", eighths)
                << flat444 << PictureTarget{QSize(side, side), Qt::IgnoreAspectRatio} << weight << blocks444
                << double(nanos) << double(median) << false;
        // Its pixels written straight into the image are charged with the image's pages (1.42 ns a pixel all told).
        QTest::newRow("a fresh page with its pixels: flat 4:2:0 2000 x 2000, its own size")
            << write({{2000, 2000}, Chroma::yuv420, false, false, 75, 0, 0, {}, 0, false}) << own << w::kPage
            << qint64(2000) * 2000 * 4 / picturedecode::Meter::kPageBytes << 1.42 * 1024 << kJpegOutputMedian << false;
        QTest::newRow("JPEG own pixel: flat 4:4:4 2000 x 2000 turned a quarter, its own size")
            << write({{2000, 2000}, Chroma::yuv444, false, false, 75, 0, 0, {}, 6, false}) << own
            << w::kJpegOwnPixel << qint64(2000) * 2000 << 3.58 << kJpegOutputMedian << false;
        const QByteArray strip = write({{8, 65500}, Chroma::grey, false, false, 75, 0, 0, {}, 0, false});
        // The rows skipped above the part kept are charged as their rows of blocks: 5.1 ns a row skipped, all
        // told, 40.5 a row of blocks.
        QTest::newRow("JPEG block row: rows of one block skipped, the middle kept")
            << strip << kTile << w::kJpegBlockRow << qint64(65500 / 2 / 8) << 40.5 << kJpegCalibrationMedian << false;
        QTest::newRow("JPEG block row: rows of one block, progressive")
            << write({{8, 65500}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false}) << kTile << w::kJpegBlockRow
            << qint64(6) * (65500 / 8) << 305.0 << kEverydayNanosRecalibrated << true;

        // 47 MiB in 5.3 ms at the most: 0.108 ns a byte.
        QTest::newRow("PNG KiB read: an ancillary chunk skipped")
            << hostilepictures::largeAncillaryChunk(16LL << 20) << kTile << w::kPngKiB << qint64(16 * 1024)
            << 0.108 * 1024 << kEverydayNanosRecalibrated << true;
        QTest::newRow("PNG chunk: empty tRNS chunks")
            << hostilepictures::emptyTrnsChunks(200'000) << kTile << w::kPngChunk << qint64(200'000) << 97.0
            << kEverydayNanos << true;
        QTest::newRow("PNG deflate block: empty blocks of the largest tables")
            << hostilepictures::emptyDynamicDeflateBlocks(256, true) << kTile << w::kPngBlock
            << hostilepictures::emptyDynamicBlockCount(256, true) << 7'200.0 << kEverydayNanos << true;
        QTest::newRow("PNG deflate block: empty blocks of the smallest tables")
            << hostilepictures::emptyDynamicDeflateBlocks(256) << kTile << w::kPngBlock
            << hostilepictures::emptyDynamicBlockCount(256) << 3'200.0 << kEverydayNanos << false;
        // 4800 x 4800 (43.2 MB) in 435 ms at the most.
        const QByteArray literals = hostilepictures::longLiterals({600, 600});
        QTest::newRow("PNG byte of image data: literals of 15-bit codes")
            << literals << kTile << w::kPngDeflateByte << qint64(literals.size()) << 10.07 << kEverydayNanosRecalibrated
            << true;
        // Reduced to a 4K screen (the reducer's work a row): 141 ms at the most.
        QTest::newRow("PNG row: a million rows of one pixel, on a 4K screen")
            << hostilepictures::pixelRows(1'000'000) << screen << w::kPngRow << qint64(1'000'000) << 141.0
            << kEverydayNanosRecalibrated << true;
        // The pixels' weights, each on a 1000 x 1000 picture of the shape measured at 40 MP (a list tile, the
        // whole decode's time over its pieces). A flat picture inflates from long matches, and sends almost no
        // bytes: its bytes inflated and its pixels are the whole of its charge.
        const QSize mp1(1000, 1000);
        using hostilepictures::rawPng;
        // One level of 16-bit grey: matches two bytes back, no byte equal to the one before it; 40 MP (5,160 rows
        // of 15,489 bytes) in 312 ms, its pixels' work with it.
        QTest::newRow("PNG KiB inflated: flat 16-bit grey of one level")
            << rawPng(mp1, 16, 0, false, false, true, 0, QByteArray("\x01\x02", 2)) << kTile << w::kPngInflatedKiB
            << qint64(1000) * (1 + 1000 * 2) / 1024 << 311.74e6 / (5160.0 * 15489 / 1024) << kRowsMedianAgain
            << true;
        // Zeros, every row Sub: every byte but two a row equal to the one before it; 40 MP (5,160 rows of
        // 15,487 repeats) in 420 ms. What the repeats add carries their weight (below).
        QTest::newRow("PNG KiB of repeats: flat 16-bit grey of zeros, every row Sub")
            << rawPng(mp1, 16, 0, false, false, true, 1) << kTile << w::kPngRepeatKiB << qint64(1000) * 1999 / 1024
            << 419.83e6 / (5160.0 * 15487 / 1024) << kRowsMedianAgain << false;
        // 8 bytes a pixel, every byte a repeat: 20 MP in 446 ms.
        QTest::newRow("PNG KiB of repeats: flat 16-bit RGBA of zeros")
            << rawPng(mp1, 16, 6, false, false, true) << kTile << w::kPngRepeatKiB << qint64(1000) * 8000 / 1024
            << 445.72e6 / (3648.0 * 43776 / 1024) << kRowsMedian << false;
        // Every row Paeth, pixels of two bytes: 40 MP (5,160 rows of 15,488 bytes) in 575 ms. What Paeth adds to
        // the same rows unfiltered carries its weight (below).
        QTest::newRow("PNG KiB unfiltered by Paeth: flat 16-bit grey")
            << rawPng(mp1, 16, 0, false, false, true, 4) << kTile << w::kPngPaethNarrowKiB << qint64(1000) * 2000 / 1024
            << 574.78e6 / (5160.0 * 15488 / 1024) << kRowsMedianAgain << false;
        // Pixels of three bytes over a pattern, a pixel at a time: 40 MP in 430 ms.
        QTest::newRow("PNG pixel unfiltered by Paeth: 8-bit RGB over a pattern")
            << hostilepictures::patternPng(mp1, 8, 2, 4) << kTile << w::kPngPaethPixel << qint64(1000) * 1000
            << 430.35e6 / (5160.0 * 7744) << kRowsMedianAgain << false;
        // A header of 6324 x 6324 RGBA and a few bytes of data, reduced to a 4K screen: the image's 4,551 pages,
        // faulted in and filled, are the whole of its work, 8.1 ms (at the median of its run, judged in turn). Its
        // cells are charged as it starts, far past that.
        QTest::newRow("PNG image filled: a 6324 x 6324 RGBA header, on a 4K screen")
            << hostilepictures::png({6324, 6324}).left(63) << screen << w::kPngImageFillKiB
            << qint64(2160) * 2160 * 4 / 1024 << 8.1e6 / (2160.0 * 2160 * 4 / 1024) << 0.51 << false;
        // The same in Adam7, whose cells are charged by its passes' rows, none of which come: the image's pages and
        // its fill are all of its charge, 6.29 ms.
        QTest::newRow("PNG image filled: a 6324 x 6324 RGBA header in Adam7, on a 4K screen")
            << hostilepictures::pngOf({6324, 6324}, 8, 6, true, {}, QByteArray("\x78\x01", 2)) << screen
            << w::kPngImageFillKiB << qint64(2160) * 2160 * 4 / 1024 << 6.29e6 / (2160.0 * 2160 * 4 / 1024)
            << kFillMedian << true;
        // 40 MP in 734 ms: its bytes repeat the one before them, and their weight carries it.
        QTest::newRow("PNG pixel: flat 8-bit RGB")
            << rawPng(mp1, 8, 2, false, false, true) << kTile << w::kPngPixel << qint64(1000) * 1000 << 18.36
            << kEverydayNanosPng << false;
        // A grey pixel made RGB is charged as a pixel: 40 MP in 317 ms.
        QTest::newRow("PNG pixel: flat 8-bit grey")
            << rawPng(mp1, 8, 0, false, false, true) << kTile << w::kPngPixel << qint64(1000) * 1000 << 7.93
            << kEverydayNanosPng << false;
        // A palette's look-up is charged as a pixel: 40 MP in 291 ms, 0.99 times the median, the costliest a unit
        // of the shapes the pixel's weight is in. That weight and the one of samples under 8 bits were set on the
        // 1-bit palette noise with a tRNS below while the reducer branched on each pixel's alpha (541 ms): now a
        // third less of either still charges each of these shapes its cost. They are kept, not lowered: with the
        // pixel at 5 units this shape would come to 1.14 times the median.
        QTest::newRow("PNG pixel: flat 8-bit palette")
            << rawPng(mp1, 8, 3, false, false, true) << kTile << w::kPngPixel << qint64(1000) * 1000
            << 290.94e6 / (5160.0 * 7744) << kPixelsMedian << false;
        // Half its pixels clear, at random: 40 MP in 398 ms (0.90 times the median), 541 ms while the reducer
        // branched on each pixel's alpha. What transparency adds has a row of its own (below).
        const QByteArray palette = rawPng(mp1, 1, 3, false, true);
        for (const auto &[name, weight] :
             {std::pair{"under 8 bits", w::kPngUnpackedPixel}, {"made and reduced", w::kPngPixel}})
            QTest::addRow("PNG pixel %s: 1-bit palette noise with a tRNS", name)
                << palette << kTile << weight << qint64(1000) * 1000 << 398.22e6 / (5160.0 * 7744) << kPixelsMedian
                << false;
        // The same reduced 2.4 times each way, as 40 MP is to a 4K screen: each cell's sums divided as its row of
        // cells is left (40 MP in 488 ms).
        QTest::newRow("PNG reduced cell: 1-bit palette noise with a tRNS, 2.4 times smaller")
            << palette << PictureTarget{QSize(419, 419), Qt::KeepAspectRatio} << w::kPngReducedCell
            << qint64(1000) * 1000 << 487.84 / 40 << kPixelsMedian << false;
        // Every pass's row adds to a row of 999 cells of its own: 1,875 of them (40 MP, 9,675 rows of 7,743
        // cells, in 1,133 ms).
        QTest::newRow("PNG interlaced cell: 1-bit palette noise with a tRNS, Adam7, a cell short")
            << rawPng(mp1, 1, 3, true, true) << PictureTarget{QSize(999, 999), Qt::IgnoreAspectRatio}
            << w::kPngInterlacedCell << qint64(1875) * 999 << 1132.87e6 / (9675.0 * 7743) << kPixelsMedian << true;

        // 6 M of them (30 M reads) in 359 ms at the most.
        QTest::newRow("GIF read: graphic control extensions")
            << gifAfter(QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8).repeated(500'000)) << kTile << w::kGifRead
            << qint64(5) * 500'000 << 12.0 << kEverydayNanosRecalibrated << true;
        // 25 M of them (50 M reads) in 508 ms at the most.
        QTest::newRow("GIF read: a comment of one-byte sub-blocks")
            << gifComment(QByteArray("\x01x", 2).repeated(1'000'000)) << kTile << w::kGifRead << qint64(2'000'000)
            << 10.2 << kEverydayNanosRecalibrated << true;
        // A sub-block is two reads (its length, then its bytes): 190,000 of them in 6.05 ms at the most, 31.8 ns
        // each, its bytes read from memory at its pace; the row's pieces are their KiB, whose weight is what the
        // reads' leave of that cost.
        QTest::newRow("GIF KiB read: a comment of 255-byte sub-blocks")
            << gifComment((QByteArray(1, char(255)) + QByteArray(255, 'x')).repeated(16'000)) << kTile << w::kGifKiB
            << qint64(16'000) * 256 / 1024 << 31.8 * 1024 / 256 << kEverydayNanosRecalibrated << true;
        // 47 MiB of them (43.8 M codes) in 210 ms at the most.
        QTest::newRow("GIF code: 4 MiB of 9-bit clear codes before a 1x1 frame's pixel")
            << giffixtures::clearCodes(8, 4LL << 20) << kTile << w::kGifCode
            << giffixtures::clearCodeCount(8, 4LL << 20) << 4.8 << kEverydayNanosRecalibrated << true;
        // 1.35 ms at its own size, 20.6 ns a row: its pixel's weight and its code's are 25 of its 47 units.
        QTest::newRow("GIF row: 65,535 rows of one pixel")
            << giffixtures::gif({1, 65535}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                {giffixtures::drawn({0, 0, 1, 65535}, [](int, int y) { return y % 2; })})
            << own << w::kGifRow << qint64(65535) << 20.6 << kGifMedian << true;
        QTest::newRow("GIF pixel: a 1000 x 1000 frame of long strings")
            << giffixtures::gif(
                   {1, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                   {giffixtures::drawn({0, 0, 1000, 1000}, [](int x, int y) { return (x / 7 + y / 5) % 2; })})
            << kTile << w::kGifPixel << qint64(1'000'000) << 8.0 << kEverydayNanos << true;
    }
    void eachWeightHoldsOnItsWorstShape() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(qint64, weight);
        QFETCH(qint64, pieces);
        QFETCH(double, nanos);
        QFETCH(double, median);
        QFETCH(bool, carries);
        const picturedecode::Result result = picturedecode::decodeWithin(bytes, target, untimed());
        QVERIFY(result.why != picturedecode::Refusal::clock);
        // The weight carries its shape: a third less of it, and the shape is charged under its cost.
        const QString fault =
            chargeFault(double(result.charged), double(pieces * weight), unitsCosting(pieces, nanos, median), carries);
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // A weight whose work is what a picture adds beside another decode, the rest of their work alike: the
    // same picture at another target, or the same bytes filtered another way. The difference of the two
    // decodes' charges is at least the difference of their costs (the nanoseconds a piece of the difference
    // took at the most, over the most a unit may cost in its run), and a third less of the weight charges the
    // difference under that cost.
    void eachWeightHoldsOnWhatItAdds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<QByteArray>("besideBytes");
        QTest::addColumn<PictureTarget>("beside");
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<qint64>("pieces");
        QTest::addColumn<double>("nanos"); // a piece of the difference, at the most
        QTest::addColumn<double>("median");
        using hostilepictures::rawPng;
        const QSize mp1(1000, 1000);
        // 1-bit palette noise with a tRNS reduced 2.4 times each way, as 40 MP is to a 4K screen, beside a list
        // tile (132 x 132 cells): each cell's sums divided by its area as its row of cells is left.
        const QByteArray palette = rawPng(mp1, 1, 3, false, true);
        QTest::newRow("PNG reduced cell: 1-bit palette noise with a tRNS, 2.4 times smaller, beside a list tile")
            << palette << PictureTarget{QSize(419, 419), Qt::KeepAspectRatio} << palette << kTile
            << w::kPngReducedCell << qint64(419) * 419 - qint64(132) * 132 << kReducedCellNanos << kReducedCellMedian;
        // What transparency adds to a pixel: libpng makes the palette's entries B, G, R, A, and the reducer sums
        // four channels, premultiplied (40 MP of 1-bit palette noise: 398 ms with a tRNS making one of its two
        // colours clear, 218 ms without).
        QTest::newRow("PNG pixel given alpha: 1-bit palette noise with a tRNS, beside the same without")
            << palette << kTile << rawPng(mp1, 1, 3, false, false) << kTile << w::kPngAlphaPixel
            << qint64(1000) * 1000 << (398.22 - 217.52) * 1e6 / (5160.0 * 7744) << kPixelsMedian;
        // Every row Paeth beside the same rows unfiltered, their inflate alike: the decoder's own unfiltering, its
        // choice among each byte's neighbours made by masks. Pixels of three bytes or more, a pixel at a time: 8-bit
        // RGB over a pattern (40 MP: 430 ms against 177).
        QTest::newRow("PNG pixel unfiltered by Paeth, pixels of 3 bytes: 8-bit RGB over a pattern, beside unfiltered")
            << hostilepictures::patternPng(mp1, 8, 2, 4) << kTile << hostilepictures::patternPng(mp1, 8, 2, 0) << kTile
            << w::kPngPaethPixel << qint64(1000) * 1000 << (430.35 - 177.14) * 1e6 / (5160.0 * 7744)
            << kRowsMedianAgain;
        // Pixels of up to two bytes, a byte at a time: flat 8-bit grey (40 MP, 40 MB: 389 ms against 221).
        QTest::newRow("PNG KiB unfiltered by Paeth, pixels of 1 byte: flat 8-bit grey, beside it unfiltered")
            << rawPng(mp1, 8, 0, false, false, true, 4) << kTile << rawPng(mp1, 8, 0, false, false, true) << kTile
            << w::kPngPaethNarrowKiB << qint64(1000) * 1000 / 1024 << (388.94 - 221.39) * 1e6 / (5160.0 * 7744 / 1024)
            << kRowsMedianAgain;
        // Average: the same flat 8-bit grey (267 ms against 221).
        QTest::newRow("PNG KiB unfiltered by Average: flat 8-bit grey, beside it unfiltered")
            << rawPng(mp1, 8, 0, false, false, true, 3) << kTile << rawPng(mp1, 8, 0, false, false, true) << kTile
            << w::kPngAverageKiB << qint64(1000) * 1000 / 1024 << (267.38 - 221.39) * 1e6 / (5160.0 * 7744 / 1024)
            << kRowsMedianAgain;
        // Bytes each equal to the one before: flat 16-bit grey of zeros beside the same of one level, whose bytes
        // repeat every two (40 MP, 80 MB: 397 ms against 312).
        QTest::newRow("PNG KiB of repeats: flat 16-bit grey of zeros, beside the same of one level")
            << rawPng(mp1, 16, 0, false, false, true) << kTile
            << rawPng(mp1, 16, 0, false, false, true, 0, QByteArray("\x01\x02", 2)) << kTile << w::kPngRepeatKiB
            << qint64(1000) * 1999 / 1024 << (396.75 - 311.74) * 1e6 / (5160.0 * 15487 / 1024) << kRowsMedianAgain;

        // What a flat baseline picture's own size adds to its list tile: its image's pages, the pixels libjpeg
        // writes straight into them (no weight of their own: the page is charged for them), and its blocks turned
        // at 8/8 rather than 1/8. 4:2:0 (a block and a half to 64 pixels) sets the page, 4:4:4 (three) the block
        // turned at 8/8, grey what its pixels add. Each pair in one run, the figures of the run.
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
            << qint64(2000) * 2000 * 4 / picturedecode::Meter::kPageBytes << (7.98 - 1.33) * 1e6 / 3906
            << kOutputMedianFlatAgain;
        QTest::newRow("JPEG block turned at 8/8: flat 4:4:4 2000 x 2000, its own size beside a list tile")
            << flat444 << PictureTarget{} << flat444 << kTile << w::kJpegIdct8 << blocks444
            << (11.61 - 2.78) * 1e6 / double(blocks444) << kOutputMedianFlat;
        QTest::newRow("JPEG grey pixel: flat grey 2000 x 2000, its own size beside a list tile")
            << flatGrey << PictureTarget{} << flatGrey << kTile << w::kJpegGreyPixel
            << qint64(2000) * 2000 - qint64(250) * 250 << (8.67 - 1.45) * 1e6 / (2000.0 * 2000 - 250 * 250)
            << kOutputMedianFlatAgain;
        // A scale's blocks turned beside the scale below, each reduced on as a picture shown at that size would be:
        // 2/8 at 500 x 500 beside 1/8 at 250 x 250; 4/8 reduced to 837 x 837 beside 2/8 to 387 x 387.
        QTest::newRow("JPEG block turned at 2/8: flat 4:4:4 2000 x 2000, 500 x 500 beside 250 x 250")
            << flat444 << square(500) << flat444 << square(250) << w::kJpegIdct2 << blocks444
            << (3.66 - 2.54) * 1e6 / double(blocks444) << kOutputMedianFlat;
        QTest::newRow("JPEG block turned at 4/8: flat 4:4:4 2000 x 2000, 837 x 837 beside 387 x 387")
            << flat444 << square(837) << flat444 << square(387) << w::kJpegIdct4 << blocks444
            << (7.87 - 4.04) * 1e6 / double(blocks444) << kOutputMedianFlatAgain;
        // What the decoder's row and its scaler add: 2000 x 2000 reduced by a pixel each way beside its own size (the
        // scaler making nearly as many pixels as it takes); reduced by half from 8/8 beside 1000 x 1000 at 4/8, its
        // pixels written straight (each of the 4,000,000 libjpeg hands over goes through the row).
        QTest::newRow("JPEG scaled pixel: flat 4:4:4 2000 x 2000, reduced by a pixel each way beside its own size")
            << flat444 << square(1999) << flat444 << PictureTarget{} << w::kJpegScaledPixel
            << qint64(1999) * 1999 << (28.33 - 9.62) * 1e6 / (1999.0 * 1999) << kOutputMedianFlatAgain;
        QTest::newRow("JPEG own pixel: flat 4:4:4 2000 x 2000, 1001 x 1001 from 8/8 beside 1000 x 1000 at 4/8")
            << flat444 << square(1001) << flat444 << square(1000) << w::kJpegOwnPixel << qint64(2000) * 2000
            << (18.97 - 3.92) * 1e6 / (2000.0 * 2000) << kOutputMedianFlat;
        // A wide picture shown whole at 1/8 beside its list tile, which keeps a quarter of its width: libjpeg decodes
        // every block of its scan either way and turns only the columns kept.
        const QSize wide(16000, 2000);
        const QByteArray wideGrey = flat(wide, Chroma::grey), wide444 = flat(wide, Chroma::yuv444);
        const PictureTarget whole{QSize(2000, 250), Qt::IgnoreAspectRatio};
        QTest::newRow("JPEG block turned at 1/8: flat grey 16000 x 2000 whole, beside a list tile")
            << wideGrey << whole << wideGrey << kTile << w::kJpegIdct1 << qint64(2000) * 250 * 3 / 4
            << (8.44 - 6.62) * 1e6 / (2000.0 * 250 * 3 / 4) << kOutputMedianFlatAgain;
        QTest::newRow("JPEG block turned at 1/8: flat 4:4:4 16000 x 2000 whole, beside a list tile")
            << wide444 << whole << wide444 << kTile << w::kJpegIdct1 << qint64(3) * 2000 * 250 * 3 / 4
            << (16.56 - 12.78) * 1e6 / (3.0 * 2000 * 250 * 3 / 4) << kOutputMedianFlatAgain;
    }
    void eachWeightHoldsOnWhatItAdds() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(QByteArray, besideBytes);
        QFETCH(PictureTarget, beside);
        QFETCH(qint64, weight);
        QFETCH(qint64, pieces);
        QFETCH(double, nanos);
        QFETCH(double, median);
        const picturedecode::Result there = picturedecode::decodeWithin(bytes, target, untimed());
        const picturedecode::Result here = picturedecode::decodeWithin(besideBytes, beside, untimed());
        QCOMPARE(int(there.status), int(picturedecode::Status::decoded));
        QCOMPARE(int(here.status), int(picturedecode::Status::decoded));
        const QString fault = chargeFault(double(there.charged - here.charged), double(pieces * weight),
                                          unitsCosting(pieces, nanos, median));
        QVERIFY2(fault.isEmpty(), qPrintable(fault));
    }

    // libpng takes two row buffers as wide as the picture, and zeroes one, as it updates the picture's format,
    // before the decoder has allocated anything of its own: a picture a million pixels wide in 16-bit RGBA,
    // asked at its own size in the quick lane, stops at the lane's memory right after. Charged at least what
    // that took (the benchmark's quick share of the 1,000,000 x 40 picture, whose data is never reached:
    // 18 ms, 20.8 ms at the median of its run, judged in turn), and the row buffers' weight carries it.
    void wideRowBuffersAreChargedBeforeLibpngTakesThem() {
        const QByteArray wide =
            hostilepictures::pngOf({1'000'000, 40}, 16, 6, false, {}, qCompress(QByteArray(64, '\0')).mid(4));
        const picturedecode::Budget quick = picturedecode::Budget::quick();
        const picturedecode::Result result =
            picturedecode::decodeWithin(wide, {}, {quick.work, quick.memoryBytes, untimed().guardNanos});
        QCOMPARE(int(result.status), int(picturedecode::Status::overBudget));
        const double share = double(2 * 1'000'000 * 8 / 1024 * w::kPngRowBufferKiB);
        const QString fault = chargeFault(double(result.charged), share, unitsCosting(1, 20.8e6, 0.51));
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
        QVERIFY(double(full.charged) >=
                double(giffixtures::clearCodeCount(1, 47LL << 20)) * kClearCodeNanos / kMostNanosPerUnit);
    }


    // docs/picture_budget.md prints the table of decode_weights.h as it is.
    void thePageListsTheWeightsAsTheCodeHasThem() {
        QFile page(QStringLiteral(DOCS_DIR "/picture_budget.md"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(page.readAll());
        const QString table = tableRows().join(QLatin1Char('\n'));
        QVERIFY2(text.contains(table), qPrintable(QStringLiteral("docs/picture_budget.md should hold:\n") + table));
    }
};

QTEST_GUILESS_MAIN(TestDecodeWeights)
#include "tst_decode_weights.moc"
