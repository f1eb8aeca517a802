// The one picture decoder: the size comes from the header first, a picture above the pixel bound is
// refused before it is decoded, and a picture is decoded at the size its view shows (contain, cover
// cut to the box's shape, fill), never enlarged. Only JPEG, PNG and GIF are decoded, told by their
// bytes. A decode is bounded while it works by its budget of counted work and memory, charged on its
// meter; a JPEG also by the scans libjpeg reads and its corrupt-data warnings. What it did is read
// from the decoder's report and its meter.
#include "support/decoded_pixels.h"
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "util/decode_budget.h"
#include "util/jpeg_decode.h"
#include "util/picture_codec.h"
#include "util/picture_decode.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>
#include <thread>
#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

using hostilepictures::declaring;
using hostilepictures::jpeg;
using hostilepictures::sound;
using hostilepictures::withScans;

namespace {

// A budget of work far above any picture's here, and the full budget's memory: for the tests of what
// a decode gives.
picturedecode::Budget untimed() {
    return {qint64(600) * 1'000'000'000, picturedecode::Budget::full().memoryBytes, qint64(600) * 1'000'000'000};
}

// The JPEG with `bytes` of comments before its first segment after the start marker.
QByteArray paddedWithComments(const QByteArray &jpeg, qint64 bytes) {
    QByteArray out = jpeg.left(2);
    for (; bytes > 4; bytes -= 65537) {
        const int body = int(std::min<qint64>(65533, bytes - 4));
        out += jpegfixtures::segment(0xFE, QByteArray(body, 'x'));
    }
    return out + jpeg.mid(2);
}

// The exact area average of `whole`'s pixels in `clip` over a grid of `size` cells, each picture pixel
// weighted by the part of it a cell covers.
QImage boxAverage(const QImage &whole, const QRect &clip, QSize size) {
    QImage out(size, QImage::Format_RGB32);
    const double sx = double(clip.width()) / size.width(), sy = double(clip.height()) / size.height();
    for (int j = 0; j < size.height(); ++j) {
        const double y0 = clip.top() + j * sy, y1 = y0 + sy;
        for (int i = 0; i < size.width(); ++i) {
            const double x0 = clip.left() + i * sx, x1 = x0 + sx;
            double sum[3] = {}, area = 0;
            for (int y = int(y0); y < int(std::ceil(y1)); ++y) {
                const double wy = std::min(y1, y + 1.0) - std::max(y0, double(y));
                for (int x = int(x0); x < int(std::ceil(x1)); ++x) {
                    const double w = wy * (std::min(x1, x + 1.0) - std::max(x0, double(x)));
                    const QRgb p = whole.pixel(x, y);
                    sum[0] += w * qRed(p);
                    sum[1] += w * qGreen(p);
                    sum[2] += w * qBlue(p);
                    area += w;
                }
            }
            out.setPixel(i, j, qRgb(int(sum[0] / area + 0.5), int(sum[1] / area + 0.5), int(sum[2] / area + 0.5)));
        }
    }
    return out;
}

// The mean difference of two images of one size, a level a channel.
double meanDifference(const QImage &a, const QImage &b) {
    qint64 difference = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            difference += qAbs(qRed(p) - qRed(q)) + qAbs(qGreen(p) - qGreen(q)) + qAbs(qBlue(p) - qBlue(q));
        }
    return double(difference) / (3.0 * a.width() * a.height());
}

// A busy loop on every core of the machine for as long as it lives.
class BusyEveryCore {
public:
    BusyEveryCore() {
        for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i)
            _threads.emplace_back([this] {
                volatile quint64 x = 0;
                while (!_stop.load(std::memory_order_relaxed))
                    x = x * 6364136223846793005ULL + 1;
            });
    }
    ~BusyEveryCore() {
        _stop = true;
        for (std::thread &t : _threads)
            t.join();
    }

private:
    std::atomic<bool> _stop{false};
    std::vector<std::thread> _threads;
};

QImage decodeJpeg(const QByteArray &bytes, const PictureTarget &target, picturedecode::jpeg::Report *report) {
    picturedecode::Meter meter(untimed());
    return picturedecode::jpeg::decode(bytes, target, meter, report);
}

// The grey libjpeg gives blocks without data: their samples at the middle level.
bool grey(QRgb pixel) {
    return qAbs(qRed(pixel) - 128) <= 2 && qAbs(qGreen(pixel) - 128) <= 2 && qAbs(qBlue(pixel) - 128) <= 2;
}

} // namespace

class TestPictureDecode : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;
    QString _localPicture; // a picture of this computer that a picture from elsewhere names

private slots:
    void initTestCase() {
        QVERIFY(_dir.isValid());
        _localPicture = _dir.filePath(QStringLiteral("local.png"));
        QFile file(_localPicture);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(sound({100, 100}, "PNG"));
    }

    void decodesAtTheShownSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("expected"); // an invalid size: refused
        const int contain = Qt::KeepAspectRatio, cover = Qt::KeepAspectRatioByExpanding, fill = Qt::IgnoreAspectRatio;
        QTest::newRow("bomb, banner box: cut to twice the box's shape")
            << hostilepictures::bomb() << QSize(400, 100) << cover << QSize(400, 200);
        QTest::newRow("bomb, thumbnail box") << hostilepictures::bomb() << QSize(248, 140) << cover << QSize(248, 248);
        QTest::newRow("bomb, contained") << hostilepictures::bomb() << QSize(800, 600) << contain << QSize(600, 600);
        QTest::newRow("thin strip, covered: a piece, not 248 x 1984000")
            << hostilepictures::thinStrip() << QSize(248, 140) << cover << QSize(1, 2);
        QTest::newRow("thin strip, contained") << hostilepictures::thinStrip() << QSize(248, 140) << contain
                                               << QSize(1, 140);
        QTest::newRow("wide strip, contained") << hostilepictures::png({8000, 1}) << QSize(248, 140) << contain
                                               << QSize(248, 1);
        QTest::newRow("100 megapixels refused") << hostilepictures::hundredMegapixels() << QSize(248, 140) << cover
                                                << QSize();
        QTest::newRow("100 megapixels refused at its own size") << hostilepictures::hundredMegapixels() << QSize()
                                                                << contain << QSize();
        QTest::newRow("jpeg contained") << sound({600, 400}, "JPG") << QSize(300, 300) << contain << QSize(300, 200);
        QTest::newRow("filled, at most the box") << sound({600, 400}, "PNG") << QSize(300, 500) << fill
                                                 << QSize(300, 400);
        QTest::newRow("small picture never enlarged") << sound({40, 30}, "PNG") << QSize(400, 100) << cover
                                                      << QSize(40, 20);
        QTest::newRow("no box: its own size") << sound({600, 400}, "PNG") << QSize() << contain << QSize(600, 400);
        QTest::newRow("no picture") << QByteArray("not a picture") << QSize(10, 10) << contain << QSize();
    }
    void decodesAtTheShownSize() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, box);
        QFETCH(int, fit);
        QFETCH(QSize, expected);
        const QImage image = picturedecode::decode(bytes, {box, Qt::AspectRatioMode(fit)});
        QCOMPARE(image.isNull() ? QSize() : image.size(), expected);
    }

    // Told by the bytes, never by Qt's guess: an SVG is not read at all (the PNG it embeds would be
    // decoded whole, the file it names read from this computer), nor a BMP, which no view shows.
    void onlyThePicturesShown_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected"); // in a 100 x 100 box, contained; invalid: refused
        QTest::newRow("SVG wrapping a PNG")
            << hostilepictures::svgWrapping(hostilepictures::png({64, 64}), 2) << QSize();
        QTest::newRow("SVG naming a local file") << hostilepictures::svgNaming(_localPicture) << QSize();
        QTest::newRow("BMP") << sound({40, 30}, "BMP") << QSize();
        // One pixel, the first frame of a GIF (Qt writes none).
        QTest::newRow("GIF") << QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c000000"
                                                    "00010001000002024401003b")
                             << QSize(1, 1);
        QTest::newRow("progressive JPEG") << jpeg({64, 48}, true, false) << QSize(64, 48);
        QTest::newRow("progressive grey JPEG") << jpeg({64, 48}, true) << QSize(64, 48);
    }
    void onlyThePicturesShown() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const QImage image = picturedecode::decode(bytes, {QSize(100, 100), Qt::KeepAspectRatio});
        QCOMPARE(image.isNull() ? QSize() : image.size(), expected);
    }

    // Each way round the scan bound that a second parser of the markers left open: libjpeg's own count
    // of the scans it starts stops it, or its warning of corrupt data does, before it has read more
    // than a bound's worth. None of them is a picture.
    void hostileJpegStopsWhereLibjpegWorks_data() {
        using namespace jpegfixtures;
        using picturedecode::jpeg::Outcome;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("mostScans"); // the scans libjpeg may have started
        const QByteArray progressive = write({{2000, 2000}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false});
        const int bound = picturedecode::jpeg::kMaxScans;
        for (const auto &[name, marker, length] :
             {std::tuple{"COM", uchar(0xFE), 0}, {"COM", uchar(0xFE), 1}, {"APP5", uchar(0xE5), 0},
              {"APP1", uchar(0xE1), 1}, {"DNL", uchar(0xDC), 0}, {"DNL", uchar(0xDC), 1}})
            QTest::addRow("%s of length %d after the first scan, then 1000 empty scans", name, length)
                << emptySegmentThenScans(progressive, marker, length, 1000) << int(Outcome::broken) << 2;
        QByteArray hidden;
        for (int i = 0; i < 1000; ++i)
            hidden += emptyScan(0, 1, 63);
        QTest::newRow("FF 02 in place of a restart marker, hiding 1000 scans")
            << restartHidingScans(write({{2000, 2000}, Chroma::grey, true, false, 75, 0, 1, {}, 0, false}), hidden)
            << int(Outcome::broken) << 1;
        QTest::newRow("64 valid scans of one band each")
            << write({{256, 256}, Chroma::grey, false, false, 90, 0, 0, manyBandsScript(64), 0, true})
            << int(Outcome::tooManyScans) << bound + 1;
        QTest::newRow("1000 copies of the last scan") << hostilepictures::withScans(jpeg({64, 48}, true), 1000)
                                                      << int(Outcome::broken) << 7;
        QTest::newRow("no frame") << QByteArray("\xFF\xD8\xFF\xD9", 4) << int(Outcome::broken) << 0;
        QTest::newRow("only tables") << segment(0xDB, QByteArray(1, '\0') + QByteArray(64, char(1)))
                                            .prepend(QByteArray("\xFF\xD8", 2))
                                            .append(QByteArray("\xFF\xD9", 2))
                                     << int(Outcome::broken) << 0;
    }
    void hostileJpegStopsWhereLibjpegWorks() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, outcome);
        QFETCH(int, mostScans);
        picturedecode::jpeg::Report report;
        const QImage image = decodeJpeg(bytes, {QSize(1200, 800), Qt::KeepAspectRatio}, &report);
        QVERIFY(image.isNull());
        QCOMPARE(int(report.outcome), outcome);
        QVERIFY2(report.scans <= mostScans, qPrintable(QString::number(report.scans)));
        // And through the one decoder, by its bytes, as damage.
        const picturedecode::Result result =
            picturedecode::decodeWithin(bytes, {QSize(1200, 800), Qt::KeepAspectRatio}, picturedecode::Budget::full());
        QVERIFY(result.image.isNull());
        QCOMPARE(int(result.status), int(picturedecode::Status::refused));
        QCOMPARE(int(result.why), int(picturedecode::Refusal::damage));
    }

    // Arithmetic coding is refused once the header is read, before a block is decoded or a coefficient
    // kept, at every target: its decoder spends on a byte, or on none, far more than anything the client
    // can count beforehand bounds, and no camera, phone or common browser writes or shows it. The
    // refusal is the picture's own (its format), so it is remembered like any other.
    void arithmeticCodingIsRefusedBeforeItsBlocks_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("a photo, baseline 4:4:4") << camera({640, 480}, Chroma::yuv444, false, true);
        QTest::newRow("a photo, progressive 4:2:0") << camera({640, 480}, Chroma::yuv420, true, true);
        QTest::newRow("progressive grey, 2048 x 19531, fifteen empty scans")
            << emptyArithmeticProgressive({2048, 19531}, 14);
        QTest::newRow("progressive grey, 2048 x 19531, noisy scans")
            << emptyArithmeticProgressive({2048, 19531}, 4, 28'000);
        QTest::newRow("every coefficient set, 4:2:0 progressive") << busyArithmetic({1024, 768}, Chroma::yuv420, true);
        QTest::newRow("every coefficient set, grey, one scan") << busyArithmetic({1024, 768}, Chroma::grey, false);
    }
    void arithmeticCodingIsRefusedBeforeItsBlocks() {
        QFETCH(QByteArray, bytes);
        picturedecode::jpeg::Report report;
        QVERIFY(decodeJpeg(bytes, {}, &report).isNull());
        QCOMPARE(int(report.outcome), int(picturedecode::jpeg::Outcome::unsupported));
        QCOMPARE(report.blockVisits, 0);
        QCOMPARE(report.keptBytes, 0);
        for (const PictureTarget &target :
             {PictureTarget{QSize(132, 132), Qt::KeepAspectRatioByExpanding}, PictureTarget{}}) {
            for (const picturedecode::Budget &budget :
                 {picturedecode::Budget::quick(), picturedecode::Budget::full()}) {
                const picturedecode::Result result = picturedecode::decodeWithin(bytes, target, budget);
                QCOMPARE(int(result.status), int(picturedecode::Status::refused));
                QCOMPARE(int(result.why), int(picturedecode::Refusal::format));
                QVERIFY(picturedecode::isDeterministic(result.why) && !picturedecode::dependsOnTarget(result.why));
                QVERIFY2(result.charged < 1'000'000, qPrintable(QString::number(result.charged)));
            }
        }
    }

    // What a picture costs is counted while libjpeg works, at each row of blocks, whatever its header
    // or its count of coefficients predicts: a Huffman script that visits every block of a large
    // picture 32 times stops as soon as it passes its budget. Within a smaller budget than the full
    // one the picture may be tried again with the full one; past the full one it is refused for its
    // cost.
    void costIsCountedWhileLibjpegWorks_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("Huffman, 32 scans of successive approximation over 40 megapixels in full chroma")
            << write({{7740, 5160}, Chroma::yuv444, false, false, 75, 0, 0, successiveApproximationScript(), 0, false});
    }
    void costIsCountedWhileLibjpegWorks() {
        QFETCH(QByteArray, bytes);
        const PictureTarget preview{QSize(1200, 800), Qt::KeepAspectRatio};
        // The quick lane's share: stopped, to be tried with the full budget.
        const picturedecode::Result quick = picturedecode::decodeWithin(bytes, preview, picturedecode::Budget::quick());
        QCOMPARE(int(quick.status), int(picturedecode::Status::overBudget));
        QCOMPARE(int(quick.why), int(picturedecode::Refusal::cost));
        QVERIFY(quick.image.isNull());
        // On its own meter: stopped before the row of blocks that would pass its budget.
        const picturedecode::Budget budget{100'000'000, picturedecode::Budget::full().memoryBytes,
                                           qint64(600) * 1'000'000'000};
        picturedecode::Meter meter(budget);
        picturedecode::jpeg::Report report;
        QVERIFY(picturedecode::jpeg::decode(bytes, preview, meter, &report).isNull());
        QCOMPARE(int(report.outcome), int(picturedecode::jpeg::Outcome::overBudget));
        QVERIFY(meter.passed());
        QCOMPARE(int(meter.stop()), int(picturedecode::Stop::work));
        QVERIFY2(meter.charged() <= budget.work + 1, qPrintable(QString::number(meter.charged())));
    }

    // The memory a decode holds is counted as it is taken: the coefficients libjpeg keeps of a
    // progressive picture (mapped for the decode, never taken from the heap) and the image beside them.
    // A budget they would pass stops the decode before a block is decoded.
    void memoryIsHeldOnTheMeter() {
        const QByteArray bytes =
            jpegfixtures::write({{2000, 1500}, jpegfixtures::Chroma::yuv444, true, false, 90, 0, 0, {}, 0, true});
        const PictureTarget preview{QSize(1200, 800), Qt::KeepAspectRatio};
        decodedpixels::HeapWatch heap;
        heap.start();
        picturedecode::Meter meter(untimed());
        picturedecode::jpeg::Report report;
        const QImage image = picturedecode::jpeg::decode(bytes, preview, meter, &report);
        heap.stop();
        QVERIFY(!image.isNull());
        QCOMPARE(report.keptBytes, qint64(250 * 188 * 3 * 128)); // the blocks of three components
        QVERIFY(meter.peakBytes() >= report.keptBytes + image.sizeInBytes());
        if (decodedpixels::HeapWatch::available())
            QVERIFY2(decodedpixels::HeapWatch::peak < report.keptBytes / 4,
                     qPrintable(QString::number(decodedpixels::HeapWatch::peak)));

        picturedecode::Meter small({qint64(600) * 1'000'000'000, report.keptBytes, qint64(600) * 1'000'000'000});
        picturedecode::jpeg::Report stopped;
        QVERIFY(picturedecode::jpeg::decode(bytes, preview, small, &stopped).isNull());
        QCOMPARE(int(stopped.outcome), int(picturedecode::jpeg::Outcome::tooMuchMemory));
        QCOMPARE(stopped.blockVisits, 0);
        const picturedecode::Result quick = picturedecode::decodeWithin(
            jpegfixtures::write({{6000, 4000}, jpegfixtures::Chroma::yuv420, true, false, 75, 0, 0, {}, 0, false}),
            preview, picturedecode::Budget::quick());
        QCOMPARE(int(quick.status), int(picturedecode::Status::overBudget)); // 69 MiB of coefficients
    }

    // Past the full budget a picture is refused for its cost, never handed on: here the coefficients a
    // progressive picture in four colours would keep, past what libjpeg may keep, are refused before a
    // block is decoded.
    void pastTheFullBudgetIsRefused() {
        using namespace jpegfixtures;
        const QByteArray cmyk = hostilepictures::declaring(
            write({{64, 48}, Chroma::cmyk, true, false, 90, 0, 0, {}, 0, true}), {7740, 5160});
        const picturedecode::Result result = picturedecode::decodeWithin(
            cmyk, {QSize(1200, 800), Qt::KeepAspectRatio}, picturedecode::Budget::full());
        QCOMPARE(int(result.status), int(picturedecode::Status::refused));
        QCOMPARE(int(result.why), int(picturedecode::Refusal::cost));
        picturedecode::jpeg::Report report;
        QVERIFY(decodeJpeg(cmyk, {QSize(1200, 800), Qt::KeepAspectRatio}, &report).isNull());
        QCOMPARE(int(report.outcome), int(picturedecode::jpeg::Outcome::tooMuchMemory));
        QCOMPARE(report.blockVisits, 0);
    }

    // A JPEG cut short (a cut upload, a camera that stopped writing) shows what it holds, the rows its
    // data did not reach grey, as other viewers show it; padding between the header's segments, or
    // between two scans, is read past. A scan that runs into another marker stays broken (above).
    void cutPicturesShowWhatTheyHold_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("cut");        // its data ended before its last scan did
        QTest::addColumn<bool>("greyBottom"); // its last rows grey
        const QByteArray baseline = write({{320, 240}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true});
        const QByteArray progressive = write({{320, 240}, Chroma::yuv420, true, false, 90, 0, 0, {}, 0, true});
        QTest::newRow("baseline without its end marker") << cutShort(baseline, 0) << false << false;
        QTest::newRow("baseline cut halfway through its scan") << cutShort(baseline, baseline.size() / 2) << true
                                                               << true;
        QTest::newRow("progressive without its end marker") << cutShort(progressive, 0) << false << false;
        QTest::newRow("progressive cut in its last scan") << cutShort(progressive, 200) << true << false;
        QTest::newRow("a frame declaring more rows than its data")
            << hostilepictures::declaring(baseline, {320, 480}) << true << true;
        QTest::newRow("two padding bytes between header segments") << paddedHeader(baseline, 2) << false << false;
        QTest::newRow("two stray bytes between two scans")
            << beforeScan(progressive, 1, QByteArray("\x00\x01", 2)) << false << false;
    }
    void cutPicturesShowWhatTheyHold() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, cut);
        QFETCH(bool, greyBottom);
        picturedecode::jpeg::Report report;
        const QImage image = decodeJpeg(bytes, {}, &report);
        QCOMPARE(int(report.outcome), int(picturedecode::jpeg::Outcome::decoded));
        QVERIFY(!image.isNull());
        QCOMPARE(report.cut, cut);
        // Its first rows are the picture's.
        unsigned char rgb[3];
        jpegfixtures::photoPixel(8, 8, {320, 240}, rgb);
        const QRgb top = image.pixel(8, 8);
        QVERIFY(qAbs(qRed(top) - rgb[0]) + qAbs(qGreen(top) - rgb[1]) + qAbs(qBlue(top) - rgb[2]) < 40);
        QCOMPARE(grey(image.pixel(image.width() / 2, image.height() - 4)), greyBottom);
        QVERIFY(!picturedecode::decode(bytes, {QSize(100, 100), Qt::KeepAspectRatio}).isNull());
    }

    // Everyday photos, with a camera's detail, decode whatever their chroma, Huffman coding, scan script
    // or orientation, up to the pixel bound, within the full budget's work: the costliest at its full
    // size (a progressive one in four colours) at a list's tile, where the
    // work is nearly all libjpeg's; photos of 2 megapixels of every kind at every target, and every
    // orientation. The charge is counted, the same in every build, so what is checked here is what
    // users get; every kind at its full size at every target (minutes under the sanitizers) is in
    // bench_pictures, in the build users run.
    void everydayPhotosDecode_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        const PictureTarget tile{QSize(132, 132), Qt::KeepAspectRatioByExpanding};
        const QList<std::pair<const char *, PictureTarget>> targets{
            {"list", tile},
            {"cover", {QSize(496, 280), Qt::KeepAspectRatioByExpanding}},
            {"4K", {QSize(3840, 2160), Qt::KeepAspectRatio}},
            {"own size", {QSize(), Qt::KeepAspectRatio}},
        };
        const QSize mp30(6700, 4480);
        QTest::newRow("progressive CMYK 30 MP, list") << jpegfixtures::camera(mp30, Chroma::cmyk, true) << tile;
        const QSize mp2(1728, 1152);
        const QList<std::pair<const char *, QByteArray>> photos{
            {"progressive 4:2:0", jpegfixtures::camera(mp2, Chroma::yuv420, true)},
            {"baseline 4:2:0", jpegfixtures::camera(mp2, Chroma::yuv420, false)},
            {"progressive 4:4:4", jpegfixtures::camera(mp2, Chroma::yuv444, true)},
            {"baseline 4:4:4", jpegfixtures::camera(mp2, Chroma::yuv444, false)},
            {"progressive CMYK", jpegfixtures::camera(mp2, Chroma::cmyk, true)},
            {"PNG, 16 bits", hostilepictures::photoPng(mp2, true)},
        };
        for (const auto &[name, bytes] : photos)
            for (const auto &[at, target] : targets)
                QTest::addRow("%s 2 MP, %s", name, at) << bytes << target;
        for (int o = 2; o <= 8; ++o)
            for (const auto &[at, target] : targets)
                QTest::addRow("orientation %d, %s", o, at)
                    << jpegfixtures::camera({1200, 800}, Chroma::yuv444, true, false, o) << target;
    }
    void everydayPhotosDecode() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        const picturedecode::Budget full = picturedecode::Budget::full();
        const picturedecode::Result result = picturedecode::decodeWithin(bytes, target, full);
        QVERIFY2(result.status == picturedecode::Status::decoded,
                 qPrintable(QStringLiteral("refused (%1) after %2 units").arg(int(result.why)).arg(result.charged)));
        QVERIFY(result.peakBytes <= full.memoryBytes);
        QVERIFY(!result.cut);
    }

    // The same picture gets the same verdict and the same charge on an idle machine and beside a busy
    // loop on every core: the charge is counted work, not the time the decoding thread was given.
    void sameVerdictOnABusyMachine_data() {
        using namespace jpegfixtures;
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        const PictureTarget tile{QSize(132, 132), Qt::KeepAspectRatioByExpanding};
        const PictureTarget preview{QSize(1200, 800), Qt::KeepAspectRatio};
        QTest::newRow("everyday progressive 4:4:4")
            << jpegfixtures::camera({3008, 2000}, Chroma::yuv444, true) << preview;
        QTest::newRow("everyday progressive 4:2:0") << jpegfixtures::camera({3008, 2000}, Chroma::yuv420, true) << tile;
        QTest::newRow("everyday PNG, 16 bits") << hostilepictures::photoPng({2000, 1500}, true) << preview;
        QTest::newRow("PNG, empty dynamic deflate blocks") << hostilepictures::emptyDynamicDeflateBlocks(1024) << tile;
        QTest::newRow("Huffman, 32 scans over 40 megapixels in full chroma")
            << write({{7740, 5160}, Chroma::yuv444, false, false, 75, 0, 0, successiveApproximationScript(), 0, false})
            << tile;
        QTest::newRow("PNG, 20 MiB of empty deflate blocks") << hostilepictures::emptyDeflateBlocks(20) << tile;
    }
    void sameVerdictOnABusyMachine() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        // A budget the pictures here reach, so that some of them stop at it.
        const picturedecode::Budget budget{1'000'000'000, picturedecode::Budget::full().memoryBytes,
                                           qint64(600) * 1'000'000'000};
        const picturedecode::Result idle = picturedecode::decodeWithin(bytes, target, budget);
        picturedecode::Result busy;
        {
            const BusyEveryCore loops;
            busy = picturedecode::decodeWithin(bytes, target, budget);
        }
        QCOMPARE(int(busy.status), int(idle.status));
        QCOMPARE(int(busy.why), int(idle.why));
        QCOMPARE(busy.charged, idle.charged);
        QCOMPARE(busy.image.size(), idle.image.size());
        QVERIFY(idle.charged > 0);
    }

    // Fresh memory is charged as work before anything touches it: a header of a 40-megapixel
    // progressive picture in full chroma, which asks libjpeg for 229 MiB of coefficients before a byte
    // of its scans, passes a small budget of work before the coefficients are mapped, and on the full
    // budget every page it held was charged.
    void freshMemoryIsChargedBeforeItIsTouched() {
        const QByteArray header =
            jpegfixtures::write({{7744, 5160}, jpegfixtures::Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false})
                .left(700);
        const PictureTarget tile{QSize(132, 132), Qt::KeepAspectRatioByExpanding};
        const picturedecode::Budget small{20'000'000, picturedecode::Budget::full().memoryBytes,
                                          qint64(600) * 1'000'000'000};
        const picturedecode::Result stopped = picturedecode::decodeWithin(header, tile, small);
        QCOMPARE(int(stopped.why), int(picturedecode::Refusal::cost));
        QCOMPARE(int(stopped.status), int(picturedecode::Status::overBudget));
        QVERIFY2(stopped.peakBytes < 16 * 1024 * 1024, qPrintable(QString::number(stopped.peakBytes)));
        const picturedecode::Result full = picturedecode::decodeWithin(header, tile, picturedecode::Budget::full());
        QVERIFY(full.peakBytes > 200 * 1024 * 1024);
        QVERIFY2(full.charged >= picturedecode::Meter::pageUnits(full.peakBytes - header.size()),
                 qPrintable(QStringLiteral("%1 units for %2 bytes").arg(full.charged).arg(full.peakBytes)));
    }

    // Fresh memory is mapped from a huge page's boundary (the kernel gives huge pages only to whole aligned
    // 2 MiB of a mapping), zeroed and writable to its last byte, and maps nothing past the page that holds it:
    // a whole huge page there would hold memory the meter does not count.
    void freshMappingsStartOnAHugePage_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("4 MiB") << qint64(4) * 1024 * 1024;
        QTest::newRow("4 MiB and a byte") << qint64(4) * 1024 * 1024 + 1;
        QTest::newRow("a 2000 x 2000 image and a ragged tail") << qint64(2000) * 2000 * 4 + 12345;
    }
    void freshMappingsStartOnAHugePage() {
        QFETCH(qint64, bytes);
        auto *memory = static_cast<uchar *>(picturedecode::codec::mapFresh(size_t(bytes)));
        QVERIFY(memory);
#if defined(Q_OS_LINUX)
        QCOMPARE(quintptr(memory) % (quintptr(2) << 20), quintptr(0));
        const quintptr past = (quintptr(memory) + quintptr(bytes) + 4095) / 4096 * 4096;
        unsigned char resident = 0;
        QCOMPARE(mincore(reinterpret_cast<void *>(past), 4096, &resident), -1); // nothing mapped there
#endif
        QCOMPARE(int(memory[0]), 0);
        QCOMPARE(int(memory[bytes - 1]), 0);
        memory[bytes - 1] = 1;
        picturedecode::codec::unmapFresh(memory, size_t(bytes));
    }

    // The picture's bytes are held on the budget with everything else, and no target takes the decode
    // past it: a 40-megapixel progressive picture in full chroma (229 MiB of coefficients) padded to
    // near the byte bound is shown smaller, never past 300 MiB.
    void peakHoldsTheInputAndStaysWithinTheBudget_data() {
        QTest::addColumn<PictureTarget>("target");
        QTest::newRow("list") << PictureTarget{QSize(132, 132), Qt::KeepAspectRatioByExpanding};
        QTest::newRow("cover") << PictureTarget{QSize(496, 280), Qt::KeepAspectRatioByExpanding};
        QTest::newRow("4K") << PictureTarget{QSize(3840, 2160), Qt::KeepAspectRatio};
        QTest::newRow("own size") << PictureTarget{};
    }
    void peakHoldsTheInputAndStaysWithinTheBudget() {
        QFETCH(PictureTarget, target);
        static const QByteArray bytes = paddedWithComments(
            jpegfixtures::write({{7744, 5160}, jpegfixtures::Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}),
            46LL * 1024 * 1024);
        const picturedecode::Budget full = picturedecode::Budget::full();
        const picturedecode::Result result = picturedecode::decodeWithin(bytes, target, full);
        QVERIFY(result.peakBytes >= bytes.size());
        QVERIFY2(result.peakBytes <= full.memoryBytes, qPrintable(QString::number(result.peakBytes)));
        QVERIFY2(result.status == picturedecode::Status::decoded, qPrintable(QString::number(int(result.why))));
    }

    // A thumbnail is the average of the picture's pixels it covers: the last block of a picture whose
    // size is not a multiple of eight stands at an eighth for the pixels it has, not for a whole
    // pixel, and a cover cut of a narrow strip is decoded at the scale its own pixels need.
    void thumbnailsAreTheAverageOfWhatTheyCover_data() {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<int>("down"); // the height of a stripe across
        QTest::newRow("1001 x 601, contain")
            << QSize(1001, 601) << PictureTarget{QSize(125, 125), Qt::KeepAspectRatio} << 24;
        QTest::newRow("1007 x 1003, list tile")
            << QSize(1007, 1003) << PictureTarget{QSize(124, 124), Qt::KeepAspectRatioByExpanding} << 24;
        QTest::newRow("1009 x 7, fill") << QSize(1009, 7) << PictureTarget{QSize(126, 1), Qt::IgnoreAspectRatio} << 24;
        QTest::newRow("a strip 1 x 8000, cover")
            << QSize(1, 8000) << PictureTarget{QSize(124, 70), Qt::KeepAspectRatioByExpanding} << 3;
    }
    void thumbnailsAreTheAverageOfWhatTheyCover() {
        QFETCH(QSize, full);
        QFETCH(PictureTarget, target);
        QFETCH(int, down);
        // Stripes of three blocks across, of a few rows down, in full chroma: a thumbnail pixel out of
        // place by a fraction, or a row averaged with its block's neighbours, shows.
        QImage source(full, QImage::Format_RGB32);
        for (int y = 0; y < full.height(); ++y)
            for (int x = 0; x < full.width(); ++x)
                source.setPixel(
                    x, y, qRgb((x / 24) % 2 ? 230 : 20, (y / down) % 2 ? 220 : 30, ((x + y) / 40) % 2 ? 200 : 60));
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setQuality(100);
        writer.setSubType("4:4:4");
        QVERIFY(writer.write(source));
        const QImage whole = picturedecode::decode(bytes, {});
        QCOMPARE(whole.size(), full);
        const QImage thumb = picturedecode::decode(bytes, target);
        const picturedecode::Plan p = picturedecode::plan(full, target);
        QCOMPARE(thumb.size(), p.scaled);
        const double mean = meanDifference(thumb, boxAverage(whole, p.clip, p.scaled));
        QVERIFY2(mean < 4.0, qPrintable(QString::number(mean)));
    }

    // A panorama in a cover box is cut to the box's shape and decoded at the DCT scale that fits it:
    // libjpeg decodes the cut part, aligned to its blocks, at one eighth, never the whole panorama.
    // A 40-megapixel one was refused.
    void panoramaCoverIsCutAndScaledByLibjpeg_data() {
        QTest::addColumn<QSize>("full");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("36 MP in the news thumbnail") << QSize(12000, 3000) << QSize(248, 140) << QSize(496, 140);
        QTest::newRow("40 MP in the news thumbnail") << QSize(16000, 2500) << QSize(248, 140) << QSize(496, 140);
        QTest::newRow("36 MP in a 400 x 200 box") << QSize(12000, 3000) << QSize(400, 200) << QSize(800, 200);
    }
    void panoramaCoverIsCutAndScaledByLibjpeg() {
        QFETCH(QSize, full);
        QFETCH(QSize, box);
        QFETCH(QSize, expected);
        const QByteArray bytes =
            jpegfixtures::write({full, jpegfixtures::Chroma::yuv420, false, false, 85, 0, 0, {}, 0, false});
        picturedecode::jpeg::Report report;
        const QImage image = decodeJpeg(bytes, {box, Qt::KeepAspectRatioByExpanding}, &report);
        QCOMPARE(image.size(), expected);
        QCOMPARE(report.scaleEighths, 1);
        // The cut part at one eighth, widened to whole blocks at most.
        const QSize clip = picturedecode::plan(full, {box, Qt::KeepAspectRatioByExpanding}).clip.size();
        QVERIFY(report.decoded.width() <= clip.width() / 8 + 2 && report.decoded.height() <= clip.height() / 8 + 2);
    }

    // The decoder's own scaling and cutting show what Qt shows of the same picture scaled smoothly:
    // the DCT scale, the cut aligned to the blocks and the last smooth reduction (of up to about two)
    // put the right part of the picture in the right place.
    void scaledLikeTheWholePictureScaled_data() {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("fit");
        QTest::newRow("contain, an eighth and a bit") << QSize(190, 190) << int(Qt::KeepAspectRatio);
        QTest::newRow("contain, just under the whole") << QSize(1500, 1500) << int(Qt::KeepAspectRatio);
        QTest::newRow("contain, seven eighths") << QSize(1300, 1300) << int(Qt::KeepAspectRatio);
        QTest::newRow("contain, five eighths") << QSize(990, 990) << int(Qt::KeepAspectRatio);
        QTest::newRow("cover, cut at an odd offset") << QSize(333, 91) << int(Qt::KeepAspectRatioByExpanding);
        QTest::newRow("fill") << QSize(501, 77) << int(Qt::IgnoreAspectRatio);
    }
    void scaledLikeTheWholePictureScaled() {
        QFETCH(QSize, box);
        QFETCH(int, fit);
        const QByteArray bytes =
            jpegfixtures::write({{1601, 1203}, jpegfixtures::Chroma::yuv420, true, false, 95, 0, 0, {}, 0, true});
        const PictureTarget target{box, Qt::AspectRatioMode(fit)};
        picturedecode::jpeg::Report report;
        const QImage image = decodeJpeg(bytes, target, &report);
        const picturedecode::Plan p = picturedecode::plan({1601, 1203}, target);
        QCOMPARE(image.size(), p.scaled);
        // Only at a scale libjpeg decodes with SIMD: at 3/8, 5/8, 6/8 and 7/8 its IDCT is plain C, and
        // 7/8 cost twice 8/8.
        QVERIFY2(QList<int>({1, 2, 4, 8}).contains(report.scaleEighths),
                 qPrintable(QString::number(report.scaleEighths)));
        const QImage whole = QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
        const QImage expected = whole.copy(p.clip).scaled(p.scaled, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        qint64 difference = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                difference += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
            }
        const double mean = double(difference) / (3.0 * image.width() * image.height());
        // One eighth keeps each block's average only: close to, not the same as, an average over the
        // whole picture's pixels.
        QVERIFY2(mean < 5.0, qPrintable(QString::number(mean)));
    }

    // Each EXIF orientation turns the picture upright as Qt turns it; the orientation is read from the
    // segment as it passes, nothing of it kept.
    // A quarter turn takes the stored rows in bands: one whose last band is partial shows every row too.
    void orientationAsQtShowsIt_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        for (int o = 1; o <= 8; ++o) {
            QTest::addRow("%d", o) << o << QSize(96, 48);
            QTest::addRow("%d, 203 x 37", o) << o << QSize(203, 37);
        }
    }
    void orientationAsQtShowsIt() {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        const QByteArray bytes =
            jpegfixtures::write({size, jpegfixtures::Chroma::yuv444, false, false, 100, 0, 0, {}, orientation, true});
        QByteArray copy = bytes;
        QBuffer buffer(&copy);
        QImageReader reader(&buffer, "jpeg");
        reader.setAutoTransform(true);
        const QImage expected = reader.read().convertToFormat(QImage::Format_RGB32);
        picturedecode::jpeg::Report report;
        const QImage image = decodeJpeg(bytes, {}, &report);
        QCOMPARE(report.orientation, orientation);
        QCOMPARE(image.size(), expected.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb a = image.pixel(x, y), b = expected.pixel(x, y);
                QVERIFY2(qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) <= 6,
                         qPrintable(QStringLiteral("at %1, %2").arg(x).arg(y)));
            }
    }

    // A picture stored turned is turned as its rows arrive, into the one image: the decode holds no
    // second image of it, whichever way it is turned, at its own size or reduced.
    void orientationTurnsNoSecondImage_data() {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("box");
        for (const int o : {2, 3, 5, 6, 8}) {
            QTest::addRow("%d, its own size", o) << o << QSize();
            QTest::addRow("%d, reduced", o) << o << QSize(1500, 1500);
        }
    }
    void orientationTurnsNoSecondImage() {
        QFETCH(int, orientation);
        QFETCH(QSize, box);
        if (!decodedpixels::HeapWatch::available())
            QSKIP("the allocations are watched through the address sanitizer");
        const QByteArray bytes =
            jpegfixtures::write({{3000, 2000}, jpegfixtures::Chroma::yuv420, false, false, 75, 0, 0, {}, orientation, false});
        decodedpixels::HeapWatch heap;
        heap.start();
        picturedecode::Meter meter(untimed());
        picturedecode::jpeg::Report report;
        const QImage image = picturedecode::jpeg::decode(bytes, {box, Qt::KeepAspectRatio}, meter, &report);
        heap.stop();
        QCOMPARE(report.orientation, orientation);
        QCOMPARE(image.size().width() > image.size().height(), orientation < 5);
        // The image is mapped for itself; the heap holds libjpeg's rows and the decoder's.
        QVERIFY2(decodedpixels::HeapWatch::peak < image.sizeInBytes() / 4,
                 qPrintable(QString::number(decodedpixels::HeapWatch::peak)));
        QVERIFY2(meter.peakBytes() < image.sizeInBytes() + 4 * 1024 * 1024, qPrintable(QString::number(meter.peakBytes())));
    }

    // A JPEG's comments, text and colour profile stay out of the image, and a hundred thousand empty
    // segments in its header (which Qt had libjpeg keep, each appended to a list walked from its start)
    // are read past one by one.
    void keepsNothingButPixels() {
        QImage source(QSize(64, 64), QImage::Format_RGB32);
        source.fill(QColor(0x62, 0xB9, 0xF6));
        source.setText(QStringLiteral("Description"), QString(4000, QLatin1Char('x')));
        source.setColorSpace(QColorSpace::SRgb);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "JPG").write(source));
        const QByteArray crowded = jpegfixtures::emptySegmentsInHeader(bytes, {0xFE, 0xE1, 0xE2}, 100'000);
        for (const QByteArray &picture : {bytes, crowded}) {
            const QImage image = picturedecode::decode(picture, {QSize(100, 100), Qt::KeepAspectRatio});
            QCOMPARE(image.size(), QSize(64, 64));
            QCOMPARE(image.textKeys(), QStringList());
            QVERIFY(!image.colorSpace().isValid());
        }
    }

    // A PNG's compressed text, which a reader inflates and keeps in the image, is left out: a few
    // kilobytes of it can stand for gigabytes.
    void compressedTextIsLeftOut() {
        const QByteArray png = hostilepictures::withCompressedText(sound({40, 30}, "PNG"), 3, 1000);
        const QImage image = picturedecode::decode(png, {QSize(100, 100), Qt::KeepAspectRatio});
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(image.textKeys(), QStringList());
    }

    // A picture's name does not choose its format either: its bytes do.
    void pictureIsDecodedByItsBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("PNG") << sound({40, 30}, "PNG") << QSize(40, 30);
        QTest::newRow("JPEG") << sound({40, 30}, "JPG") << QSize(40, 30);
        QTest::newRow("SVG naming a picture of this computer") << hostilepictures::svgNaming(_localPicture) << QSize();
        QTest::newRow("1000 scans") << withScans(jpeg({64, 48}, true), 1000) << QSize();
    }
    void pictureIsDecodedByItsBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const QImage image = picturedecode::decode(bytes, {QSize(100, 100), Qt::KeepAspectRatio});
        QCOMPARE(image.isNull() ? QSize() : image.size(), expected);
    }

    // A picture turned upright by its EXIF orientation is cut and scaled the way it is shown.
    void uprightPictureFitsItsBox() {
        QImage image(QSize(400, 200), QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "JPG");
        writer.setTransformation(QImageIOHandler::TransformationRotate90);
        QVERIFY(writer.write(image));
        const QImage shown = picturedecode::decode(bytes, {QSize(100, 100), Qt::KeepAspectRatio});
        QCOMPARE(shown.size(), QSize(50, 100));
    }
};

QTEST_GUILESS_MAIN(TestPictureDecode)
#include "tst_picture_decode.moc"
