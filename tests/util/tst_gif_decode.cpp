// GIF decoded by giflib itself: the first frame only, placed on its screen (clear where the frame
// does not cover it, or where its colour is the transparent one), interlaced rows in their places,
// reduced to the target; broken or truncated bytes give no image, and a screen past the GIF bound is
// refused before any pixel is decoded.
#include <QtTest>

#include "util/picture_codec.h"

namespace {

// ---- GIFs written here, record by record.

QByteArray le16(int v) {
    const char bytes[] = {char(v & 0xFF), char(v >> 8 & 0xFF)};
    return QByteArray(bytes, 2);
}

// Bits for a palette of `colours`: the table holds 2^bits entries.
int bitsFor(qsizetype colours) {
    int bits = 1;
    while ((qsizetype(1) << bits) < colours)
        ++bits;
    return bits;
}

QByteArray colourTable(const QList<QRgb> &colours) {
    QByteArray out;
    for (qsizetype i = 0; i < (qsizetype(1) << bitsFor(colours.size())); ++i) {
        const QRgb c = i < colours.size() ? colours[i] : 0;
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    }
    return out;
}

// Data in sub-blocks of up to 255 bytes, and the empty block that ends them.
QByteArray subBlocks(const QByteArray &data) {
    QByteArray out;
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size()) + block;
    }
    return out + '\0';
}

// LZW data that holds every index as its own code: a clear code comes before the table would grow
// past the first code width, so every code has the same width.
QByteArray lzw(const QList<uchar> &indices, int codeSize) {
    const int clear = 1 << codeSize, width = codeSize + 1;
    QByteArray out;
    quint32 bits = 0;
    int count = 0;
    const auto put = [&](int code) {
        bits |= quint32(code) << count;
        for (count += width; count >= 8; count -= 8, bits >>= 8)
            out += char(bits & 0xFF);
    };
    put(clear);
    int run = 0;
    for (const uchar index : indices) {
        if (run == clear - 2) {
            put(clear);
            run = 0;
        }
        put(index);
        ++run;
    }
    put(clear + 1); // the end
    if (count > 0)
        out += char(bits & 0xFF);
    return out;
}

struct Frame {
    Frame(QRect rect, QList<uchar> indices = {}) : rect(rect), indices(std::move(indices)) {}
    QRect rect;
    QList<uchar> indices; // row by row, top to bottom
    int transparent = -1;
    bool interlaced = false;
    QList<QRgb> local; // its own colours; empty: the screen's
};

// Rows in the order an interlaced frame sends them.
QList<uchar> interlacedOrder(const Frame &frame) {
    QList<uchar> out;
    const int w = frame.rect.width(), h = frame.rect.height();
    for (const auto &[first, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
        for (int y = first; y < h; y += step)
            out += frame.indices.mid(qsizetype(y) * w, w);
    return out;
}

QByteArray frameRecords(const Frame &frame, const QList<QRgb> &global) {
    QByteArray out;
    if (frame.transparent >= 0)
        out += QByteArray("\x21\xF9\x04\x01\0\0", 6) + char(frame.transparent) + '\0';
    const QList<QRgb> &colours = frame.local.isEmpty() ? global : frame.local;
    const int bits = bitsFor(colours.size());
    out += '\x2C' + le16(frame.rect.x()) + le16(frame.rect.y()) + le16(frame.rect.width()) +
           le16(frame.rect.height()) +
           char((frame.local.isEmpty() ? 0 : 0x80 | (bits - 1)) | (frame.interlaced ? 0x40 : 0));
    if (!frame.local.isEmpty())
        out += colourTable(frame.local);
    const int codeSize = std::max(2, bits);
    return out + char(codeSize) + subBlocks(lzw(frame.interlaced ? interlacedOrder(frame) : frame.indices, codeSize));
}

QByteArray screenRecords(QSize screen, const QList<QRgb> &global) {
    const QByteArray head = "GIF89a" + le16(screen.width()) + le16(screen.height());
    if (global.isEmpty())
        return head + QByteArray(3, '\0');
    return head + char(0xF0 | (bitsFor(global.size()) - 1)) + '\0' + '\0' + colourTable(global);
}

QByteArray gif(QSize screen, const QList<QRgb> &global, const QList<Frame> &frames) {
    QByteArray out = screenRecords(screen, global);
    for (const Frame &frame : frames)
        out += frameRecords(frame, global);
    return out + '\x3B';
}

// A frame of one index.
Frame plain(QRect rect, uchar index) {
    return {rect, QList<uchar>(qsizetype(rect.width()) * rect.height(), index)};
}

// A frame whose index at (x, y) is index(x, y).
template <typename Index>
Frame drawn(QRect rect, Index index, bool interlaced = false) {
    Frame frame(rect);
    frame.indices.reserve(qsizetype(rect.width()) * rect.height());
    frame.interlaced = interlaced;
    for (int y = 0; y < rect.height(); ++y)
        for (int x = 0; x < rect.width(); ++x)
            frame.indices += uchar(index(x, y));
    return frame;
}

const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), white = qRgb(255, 255, 255);
const QList<QRgb> kColours{red, green, blue, white};

PictureTarget box(int w, int h, Qt::AspectRatioMode fit = Qt::KeepAspectRatio) {
    return {QSize(w, h), fit};
}

bool near(QRgb a, QRgb b, int tolerance) {
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance &&
           qAbs(qBlue(a) - qBlue(b)) <= tolerance && qAbs(qAlpha(a) - qAlpha(b)) <= tolerance;
}

} // namespace

Q_DECLARE_METATYPE(PictureTarget)

class TestGifDecode : public QObject {
    Q_OBJECT
private slots:
    void decodesTheFirstFrame_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("opaque");
        QTest::addColumn<QList<QPoint>>("points");
        QTest::addColumn<QList<QRgb>>("colours"); // premultiplied, at each point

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
        QFETCH(QSize, size);
        QFETCH(bool, opaque);
        QFETCH(QList<QPoint>, points);
        QFETCH(QList<QRgb>, colours);
        const QImage image = picturedecode::codec::decodeGif(bytes, target);
        QCOMPARE(image.size(), size);
        QCOMPARE(image.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        QVERIFY(image.textKeys().isEmpty() && !image.colorSpace().isValid());
        for (qsizetype i = 0; i < points.size(); ++i) {
            const QRgb got = image.pixel(points[i]); // premultiplied as it is stored
            QVERIFY2(near(got, colours[i], 1), qPrintable(QStringLiteral("(%1, %2): %3 where %4 was expected")
                                                              .arg(points[i].x())
                                                              .arg(points[i].y())
                                                              .arg(got, 8, 16)
                                                              .arg(colours[i], 8, 16)));
        }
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
        QCOMPARE(a.size(), b.size());
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                if (!near(a.pixel(x, y), b.pixel(x, y), 3))
                    QFAIL(qPrintable(QStringLiteral("(%1, %2): %3 where %4 was expected")
                                         .arg(x)
                                         .arg(y)
                                         .arg(a.pixel(x, y), 8, 16)
                                         .arg(b.pixel(x, y), 8, 16)));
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
        // Clear codes without end (3 bits each, 0b100), 300 KB of them: no pixel ever comes.
        QTest::newRow("nothing but clear codes")
            << head + descriptor + '\x02' + subBlocks(QByteArray("\x24\x49\x92", 3).repeated(100'000)) + '\x3B' << false;
    }
    void brokenBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QCOMPARE(!picturedecode::codec::decodeGif(bytes, box(10, 10)).isNull(), decodes);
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
