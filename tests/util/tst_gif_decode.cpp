// GIF decoded by giflib itself: the first frame only, placed on its screen (clear where the frame
// does not cover it, or where its colour is the transparent one), interlaced rows in their places,
// reduced to the target; broken or truncated bytes give no image, and a screen past the GIF bound is
// refused before any pixel is decoded.
#include <QColorSpace>
#include <QHash>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <limits>

#include "support/decoded_pixels.h"
#include "support/gif_fixtures.h"
#include "util/picture_codec.h"

using decodedpixels::box;
using namespace giffixtures;

namespace {

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
const QList<QRgb> kColours{red, green, blue, white};

} // namespace

class TestGifDecode : public QObject {
    Q_OBJECT
private slots:
    void decodesTheFirstFrame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        decodedpixels::addExpectedColumns();

        QTest::newRow("the first of two frames")
            << gif({4, 4}, kColours, {plain({0, 0, 4, 4}, 0), plain({0, 0, 4, 4}, 2)}) << PictureTarget{}
            << QSize(4, 4) << true << QList<QPoint>{{0, 0}, {3, 3}} << QList<QRgb>{red, red};
        QTest::newRow("its transparent colour clear") << [] {
            Frame frame = drawn({0, 0, 4, 2}, [](int x, int) { return x < 2 ? 3 : 1; });
            frame.transparent = 3;
            return gif({4, 2}, kColours, {frame});
        }() << PictureTarget{} << QSize(4, 2) << false << QList<QPoint>{{0, 0}, {1, 1}, {2, 0}}
                                                   << QList<QRgb>{0u, 0u, green};
        QTest::newRow("a frame at an offset, clear around it")
            << gif({8, 8}, kColours, {plain({4, 2, 4, 4}, 1)}) << PictureTarget{} << QSize(8, 8) << false
            << QList<QPoint>{{4, 2}, {7, 5}, {3, 2}, {4, 1}, {4, 6}, {0, 0}} << QList<QRgb>{green, green, 0u, 0u, 0u, 0u};
        QTest::newRow("a frame past the screen grows it")
            << gif({2, 2}, kColours, {plain({1, 0, 5, 3}, 2)}) << PictureTarget{} << QSize(6, 3) << false
            << QList<QPoint>{{5, 2}, {0, 0}} << QList<QRgb>{blue, 0u};
        QTest::newRow("its own colours") << [] {
            Frame frame = plain({0, 0, 2, 2}, 1);
            frame.local = {white, qRgb(10, 20, 30)};
            return gif({2, 2}, kColours, {frame});
        }() << PictureTarget{} << QSize(2, 2) << true << QList<QPoint>{{1, 1}} << QList<QRgb>{qRgb(10, 20, 30)};
        QTest::newRow("colours of the frame alone") << [] {
            Frame frame = plain({0, 0, 2, 2}, 0);
            frame.local = {white};
            return gif({2, 2}, {}, {frame});
        }() << PictureTarget{} << QSize(2, 2) << true << QList<QPoint>{{0, 0}} << QList<QRgb>{white};
        // Sixteen rows of sixteen colours, each row its own: every row sent in its pass lands in its place.
        QList<QRgb> sixteen;
        for (int i = 0; i < 16; ++i)
            sixteen += qRgb(i * 16, 255 - i * 16, i * 8);
        QList<QPoint> rows;
        for (int y = 0; y < 16; ++y)
            rows += QPoint(1, y);
        QTest::newRow("interlaced rows in their places")
            << gif({3, 16}, sixteen, {drawn({0, 0, 3, 16}, [](int, int y) { return y; }, true)}) << PictureTarget{}
            << QSize(3, 16) << true << rows << sixteen;
        const QByteArray checkered = gif({8, 8}, kColours, {drawn({0, 0, 8, 8}, [](int x, int y) { return (x ^ y) & 1 ? 2 : 0; })});
        QTest::newRow("reduced: red and blue averaged") << checkered << box(2, 2) << QSize(2, 2) << true
                                                        << QList<QPoint>{{0, 0}, {1, 1}}
                                                        << QList<QRgb>{qRgb(128, 0, 128), qRgb(128, 0, 128)};
        QTest::newRow("reduced: colour and clear averaged premultiplied") << [] {
            Frame frame = drawn({0, 0, 2, 1}, [](int x, int) { return x ? 3 : 0; });
            frame.transparent = 3; // white, clear
            return gif({2, 1}, kColours, {frame});
        }() << box(1, 1) << QSize(1, 1) << false << QList<QPoint>{{0, 0}} << QList<QRgb>{qRgba(128, 0, 0, 128)};
        QTest::newRow("reduced: an offset frame over half its screen")
            << gif({8, 4}, kColours, {plain({4, 0, 4, 4}, 2)}) << box(2, 2) << QSize(2, 1) << false
            << QList<QPoint>{{0, 0}, {1, 0}} << QList<QRgb>{0u, blue};
        const QByteArray bands = gif({40, 10}, kColours, {drawn({0, 0, 40, 10}, [](int x, int) {
                                         return x < 10 ? 0 : x < 30 ? 2 : 1;
                                     })});
        QTest::newRow("cover keeps the middle") << bands << box(5, 5, Qt::KeepAspectRatioByExpanding) << QSize(10, 5)
                                                << true << QList<QPoint>{{0, 0}, {9, 4}}
                                                << QList<QRgb>{blue, blue};
    }
    void decodesTheFirstFrame() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        const QImage image = picturedecode::codec::decodeGif(bytes, target);
        QVERIFY(image.textKeys().isEmpty() && !image.colorSpace().isValid());
        const QString unexpected = decodedpixels::differsFromItsRow(image);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // Every pixel of the frame at its own size is the colour of its index, whatever the LZW data's
    // shape: long strings of one index (each code one longer than the last, the code being defined
    // sent), noise that fills the table of 4096 codes again and again, few colours, or no
    // compression at all.
    void decodesEveryIndex_data() {
        QTest::addColumn<int>("colours");
        QTest::addColumn<QByteArray>("pattern"); // an index a pixel, row by row
        QTest::addColumn<bool>("compressed");
        const QSize size(123, 97);
        const auto pattern = [&size](auto index) {
            QByteArray out;
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    out += char(index(x, y));
            return out;
        };
        QRandomGenerator random(60);
        QTest::newRow("one index") << 4 << pattern([](int, int) { return 3; }) << true;
        QTest::newRow("long runs") << 16 << pattern([](int x, int y) { return (x / 17 + y / 5) % 16; }) << true;
        QTest::newRow("noise of 256 colours")
            << 256 << pattern([&random](int, int) { return random.bounded(256); }) << true;
        QTest::newRow("noise of 2 colours") << 2 << pattern([&random](int, int) { return random.bounded(2); }) << true;
        QTest::newRow("uncompressed, 4 colours")
            << 4 << pattern([](int x, int y) { return (x * y) % 4; }) << false;
        QTest::newRow("uncompressed, 256 colours")
            << 256 << pattern([](int x, int y) { return (x + 3 * y) % 256; }) << false;
    }
    void decodesEveryIndex() {
        QFETCH(int, colours);
        QFETCH(QByteArray, pattern);
        QFETCH(bool, compressed);
        QList<QRgb> palette;
        for (int i = 0; i < colours; ++i)
            palette += qRgb(i, 255 - i, (i * 37) % 256);
        Frame frame({0, 0, 123, 97}, QList<uchar>(pattern.cbegin(), pattern.cend()));
        frame.compressed = compressed;
        const QImage image = picturedecode::codec::decodeGif(gif(frame.rect.size(), palette, {frame}), {});
        QCOMPARE(image.size(), frame.rect.size());
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != palette[uchar(pattern[y * image.width() + x])])
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3").arg(x).arg(y).arg(image.pixel(x, y), 8, 16)));
    }

    // The same frame sent interlaced decodes as when sent row by row, at any target.
    void interlacedAsSequential_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QRect>("rect");
        QTest::addColumn<PictureTarget>("target");
        QTest::newRow("own size") << QSize(13, 21) << QRect(0, 0, 13, 21) << PictureTarget{};
        QTest::newRow("reduced") << QSize(13, 21) << QRect(0, 0, 13, 21) << box(5, 5);
        QTest::newRow("offset, reduced") << QSize(40, 40) << QRect(7, 9, 13, 21) << box(9, 9);
        QTest::newRow("cut") << QSize(20, 90) << QRect(0, 0, 20, 90) << box(8, 8, Qt::KeepAspectRatioByExpanding);
        QTest::newRow("large, taken pass by pass") << QSize(1500, 1400) << QRect(0, 0, 1500, 1400) << box(1200, 1200);
    }
    void interlacedAsSequential() {
        QFETCH(QSize, screen);
        QFETCH(QRect, rect);
        QFETCH(PictureTarget, target);
        QList<QRgb> colours;
        for (int i = 0; i < 256; ++i)
            colours += qRgb(i, (i * 7) % 256, 255 - i);
        const auto index = [](int x, int y) { return (x * 3 + y * 11) % 256; };
        Frame interlaced = drawn(rect, index, true), sequential = drawn(rect, index);
        interlaced.transparent = sequential.transparent = 5;
        const QImage a = picturedecode::codec::decodeGif(gif(screen, colours, {interlaced}), target);
        const QImage b = picturedecode::codec::decodeGif(gif(screen, colours, {sequential}), target);
        QVERIFY(!b.isNull());
        const QString difference = decodedpixels::firstDifference(a, b, 3);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Broken bytes give no image and never a crash; what follows the first frame is never read.
    void brokenBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const Frame frame = drawn({0, 0, 10, 10}, [](int x, int y) { return (x + y) % 4; });
        const QByteArray head = screenRecords({10, 10}, kColours);
        const QByteArray sound = head + frameRecords(frame, kColours) + '\x3B';
        const qsizetype frameEnd = sound.size() - 1;
        QTest::newRow("sound") << sound << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("the signature alone") << sound.left(6) << false;
        QTest::newRow("cut in the screen's colours") << sound.left(head.size() - 2) << false;
        QTest::newRow("no frame") << head + '\x3B' << false;
        QTest::newRow("cut in the frame's data") << sound.left(head.size() + 20) << false;
        QTest::newRow("cut before its last pixels") << sound.left(frameEnd - 3) << false;
        QTest::newRow("cut after its last pixels: shown") << sound.left(frameEnd - 1) << true;
        QTest::newRow("without its trailer") << sound.left(frameEnd) << true;
        QTest::newRow("junk after the first frame") << sound.left(frameEnd) + QByteArray(100, '\xEE') << true;
        QTest::newRow("an unknown record before the frame") << head + '\x99' + sound.mid(head.size()) << false;
        QTest::newRow("a frame of no width") << gif({4, 4}, kColours, {Frame({0, 0, 0, 4})}) << false;
        QTest::newRow("no colours at all") << gif({2, 2}, {}, {plain({0, 0, 2, 2}, 0)}) << false;
        QTest::newRow("too few pixels for its frame") << [&] {
            Frame short_ = frame;
            short_.indices.resize(50);
            return head + frameRecords(short_, kColours) + '\x3B';
        }() << false;
        const QByteArray descriptor = '\x2C' + le16(0) + le16(0) + le16(10) + le16(10) + '\0';
        QTest::newRow("code size past 8 bits") << head + descriptor + '\x0C' + subBlocks(QByteArray(30, '\x55')) + '\x3B'
                                               << false;
        QTest::newRow("a code past the table") << head + descriptor + '\x02' + subBlocks(QByteArray("\x3C\x00", 2)) + '\x3B'
                                               << false;
    }
    void brokenBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QCOMPARE(!picturedecode::codec::decodeGif(bytes, box(10, 10)).isNull(), decodes);
    }

    // A clear code costs what any other code costs: 300 KB of nothing but clear codes (3 bits each,
    // 0b100; no pixel ever comes), which giflib's own loop answers by clearing its table of 4096 codes
    // each time (a second for each megabyte), cost no more on the decode's meter than as many codes
    // that each give a pixel.
    void clearCodesCostWhatOtherCodesCost() {
        const QByteArray clears = screenRecords({1000, 1000}, kColours) + '\x2C' + le16(0) + le16(0) + le16(1000) +
                                  le16(1000) + '\0' + '\x02' +
                                  subBlocks(QByteArray("\x24\x49\x92", 3).repeated(100'000)) + '\x3B';
        Frame pixels = plain({0, 0, 1000, 800}, 1); // 800,000 codes of a pixel each, and a clear every two
        pixels.compressed = false;
        const QByteArray coded = gif({1000, 1000}, kColours, {pixels});
        // The work a decode is charged, and what it gave.
        const auto cost = [](const QByteArray &bytes, picturedecode::Result &result) {
            picturedecode::Meter meter(picturedecode::Budget::full());
            result = picturedecode::codec::decodeGif(bytes, box(100, 100), meter);
            return meter.charged();
        };
        picturedecode::Result cleared, decoded;
        const qint64 clearing = cost(clears, cleared), decoding = cost(coded, decoded);
        QCOMPARE(int(cleared.why), int(picturedecode::Refusal::damage));
        QVERIFY(!decoded.image.isNull());
        QVERIFY2(clearing < 2 * decoding,
                 qPrintable(QStringLiteral("clear codes %1 units, pixels %2 units").arg(clearing).arg(decoding)));
    }

    // A frame much larger than the screen it claims is decoded at what it is, charged while its rows
    // are decoded: past a small budget it is stopped, before the row that would pass it.
    void largeFrameStopsAtItsBudget() {
        const QByteArray bytes = gif({1, 1}, kColours, {plain({0, 0, 4000, 4000}, 2)});
        picturedecode::Meter meter({1'000'000, picturedecode::Budget::full().memoryBytes, 600'000'000'000});
        const picturedecode::Result result = picturedecode::codec::decodeGif(bytes, box(248, 140), meter);
        QCOMPARE(int(result.why), int(picturedecode::Refusal::cost));
        QVERIFY2(meter.charged() <= 1'000'001, qPrintable(QString::number(meter.charged())));
        QCOMPARE(picturedecode::codec::decodeGif(bytes, box(248, 140)).size(), QSize(140, 140));
    }

    // The quick lane's budget holds for every record giflib reads before the first frame, not only for
    // the frame's rows: millions of empty comments, one comment of millions of one-byte sub-blocks, or
    // millions of graphic control extensions before a 4 x 4 frame each took most of a second.
    void recordsBeforeTheFrameStopAtTheBudget_data() {
        QTest::addColumn<QByteArray>("records");
        QTest::newRow("3 M empty comments") << QByteArray("\x21\xFE\x00", 3).repeated(3'000'000);
        QTest::newRow("a comment of 4 M one-byte sub-blocks")
            << QByteArray("\x21\xFE", 2) + QByteArray("\x01x", 2).repeated(4'000'000) + '\0';
        QTest::newRow("2 M graphic control extensions")
            << QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8).repeated(2'000'000);
    }
    void recordsBeforeTheFrameStopAtTheBudget() {
        QFETCH(QByteArray, records);
        const QByteArray bytes =
            screenRecords({4, 4}, kColours) + records + frameRecords(plain({0, 0, 4, 4}, 1), kColours) + '\x3B';
        const picturedecode::Budget quick = picturedecode::Budget::quick();
        picturedecode::Meter meter(quick);
        const picturedecode::Result result = picturedecode::codec::decodeGif(bytes, box(4, 4), meter);
        QVERIFY(result.image.isNull());
        QCOMPARE(int(result.why), int(picturedecode::Refusal::cost));
        QVERIFY2(meter.charged() <= quick.work + 1, qPrintable(QString::number(meter.charged())));
    }

    // Cut anywhere before its first frame's last pixels, a GIF gives no image (and the sanitizer
    // sees no read past the bytes); cut after them (in the code that ends the data, or later), the
    // frame is whole and shown.
    void truncatedAnywhere() {
        Frame frame = drawn({2, 1, 6, 7}, [](int x, int y) { return (x * y) % 4; }, true);
        frame.transparent = 1;
        const QByteArray bytes = gif({9, 9}, kColours, {frame, plain({0, 0, 9, 9}, 2)});
        // Its data ends with the last byte of codes (the end code's 3 bits at least) and an empty block.
        const qsizetype frameEnd = screenRecords({9, 9}, kColours).size() + frameRecords(frame, kColours).size();
        bool shown = false;
        for (qsizetype n = 0; n <= bytes.size(); ++n) {
            const bool decodes = !picturedecode::codec::decodeGif(bytes.left(n), {}).isNull();
            QVERIFY2(decodes || !shown, qPrintable(QStringLiteral("%1 bytes: no image").arg(n)));
            QVERIFY2(decodes == (n >= frameEnd) || n >= frameEnd - 2, qPrintable(QString::number(n)));
            shown = decodes;
        }
    }

    // A screen up to the GIF bound (16 megapixels) decodes, at a thumbnail or its own size; past it,
    // or past it with the frame's offset, it is refused before any pixel is decoded.
    void boundsTheScreen_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<QSize>("size"); // invalid: refused
        QTest::newRow("16 megapixels, a thumbnail")
            << gif({4000, 4000}, kColours, {plain({1000, 1000, 2, 2}, 0)}) << box(248, 140) << QSize(140, 140);
        QTest::newRow("16 megapixels, its own size")
            << gif({4000, 4000}, kColours, {plain({0, 0, 2, 2}, 0)}) << PictureTarget{} << QSize(4000, 4000);
        QTest::newRow("a pixel more") << gif({4000, 4000}, kColours, {plain({0, 4000, 1, 1}, 0)}) << box(248, 140)
                                      << QSize();
        QTest::newRow("65535 x 65535") << gif({65535, 65535}, kColours, {plain({0, 0, 1, 1}, 0)}) << box(248, 140)
                                       << QSize();
        QTest::newRow("a small screen, a frame far off")
            << gif({1, 1}, kColours, {plain({60000, 60000, 1, 1}, 0)}) << box(248, 140) << QSize();
        QTest::newRow("a frame of 16 megapixels decoded")
            << gif({4000, 4000}, kColours, {plain({0, 0, 4000, 4000}, 2)}) << box(248, 140) << QSize(140, 140);
    }
    void boundsTheScreen() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(QSize, size);
        const QImage image = picturedecode::codec::decodeGif(bytes, target);
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
    }
};

QTEST_GUILESS_MAIN(TestGifDecode)
#include "tst_gif_decode.moc"
