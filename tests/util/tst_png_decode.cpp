// PNG decoded by libpng itself: every format a PNG may hold comes out as 8-bit pixels, reduced to
// the target while its rows arrive (interlaced ones too), with nothing of the picture but its
// pixels; a chunk that declares more than its file holds costs nothing, and a picture of up to
// 40 megapixels decodes at a small target for little more than the image it gives.
#include <QBuffer>
#include <QColorSpace>
#include <QHash>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QtTest>
#include <algorithm>
#include <atomic>
#include <functional>
#include <png.h>

#include "support/decoded_pixels.h"
#include "support/hostile_pictures.h"
#include "util/picture_codec.h"

using decodedpixels::box;
using decodedpixels::firstDifference;

using decodedpixels::HeapWatch;

namespace {

// ---- PNGs written here, chunk by chunk, in every form the format allows.

quint32 crc32(QByteArrayView bytes) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = table[(crc ^ uchar(b)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray bigEndian(quint32 v) {
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray chunk(const QByteArray &type, const QByteArray &body) {
    const QByteArray typed = type + body;
    return bigEndian(quint32(body.size())) + typed + bigEndian(crc32(typed));
}

const QByteArray kSignature("\x89PNG\r\n\x1A\n", 8);

enum ColourType { Grey = 0, Rgb = 2, Palette = 3, GreyAlpha = 4, Rgba = 6 };

int channelsOf(int colour) {
    switch (colour) {
    case Rgb:
        return 3;
    case GreyAlpha:
        return 2;
    case Rgba:
        return 4;
    default:
        return 1;
    }
}

struct PngForm {
    PngForm(QSize size, int colour, int depth, bool interlaced = false)
        : size(size), colour(colour), depth(depth), interlaced(interlaced) {}
    QSize size;
    int colour;
    int depth;
    bool interlaced;
    QByteArray palette;      // PLTE's body
    QByteArray transparency; // tRNS's body
    QByteArray before;       // chunks between the header and the image data
    int rowPeriod = 0;       // when the rows repeat every so many: each made once
};

// The rows of each pass (one, or Adam7's seven), each behind its filter byte (none).
template <typename Sample>
QByteArray scanlines(const PngForm &form, Sample sample) {
    struct Pass {
        int x0, y0, dx, dy;
    };
    static constexpr Pass adam7[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    static constexpr Pass whole[] = {{0, 0, 1, 1}};
    const int channels = channelsOf(form.colour);
    const int w = form.size.width(), h = form.size.height();
    const QList<Pass> passes =
        form.interlaced ? QList<Pass>(std::begin(adam7), std::end(adam7)) : QList<Pass>{whole[0]};
    const auto rowBytesOf = [&](const Pass &pass) {
        const int cols = w > pass.x0 ? (w - pass.x0 + pass.dx - 1) / pass.dx : 0;
        return cols == 0 ? 0 : (qsizetype(cols) * channels * form.depth + 7) / 8;
    };
    qsizetype total = 0;
    for (const Pass &pass : passes)
        if (const qsizetype rowBytes = rowBytesOf(pass))
            total += (1 + rowBytes) * ((h - pass.y0 + pass.dy - 1) / pass.dy);
    QByteArray out;
    out.reserve(total);
    for (const Pass &pass : passes) {
        const qsizetype rowBytes = rowBytesOf(pass);
        if (rowBytes == 0)
            continue;
        QHash<int, QByteArray> made; // the row of each phase of the period
        for (int y = pass.y0; y < h; y += pass.dy) {
            if (form.rowPeriod > 0) {
                if (const auto it = made.constFind(y % form.rowPeriod); it != made.cend()) {
                    out += *it;
                    continue;
                }
            }
            const qsizetype at = out.size();
            out.append(1 + rowBytes, '\0');
            uchar *row = reinterpret_cast<uchar *>(out.data()) + at + 1;
            qsizetype bit = 0;
            for (int x = pass.x0; x < w; x += pass.dx) {
                for (int c = 0; c < channels; ++c, bit += form.depth) {
                    const uint v = sample(x, y, c);
                    if (form.depth == 16) {
                        row[bit / 8] = uchar(v >> 8);
                        row[bit / 8 + 1] = uchar(v);
                    } else {
                        row[bit / 8] |= uchar(v << (8 - form.depth - bit % 8));
                    }
                }
            }
            if (form.rowPeriod > 0)
                made.insert(y % form.rowPeriod, out.sliced(at));
        }
    }
    return out;
}

// The picture's chunks, its zlib stream as `alter` leaves it (qCompress's own by default) and its transparency's
// chunk as `alterTransparency` leaves it.
template <typename Sample>
QByteArray png(const PngForm &form, Sample sample, const std::function<QByteArray(QByteArray)> &alter = {},
               const std::function<QByteArray(QByteArray)> &alterTransparency = {}) {
    const QByteArray header = bigEndian(quint32(form.size.width())) + bigEndian(quint32(form.size.height())) +
                              char(form.depth) + char(form.colour) + '\0' + '\0' + char(form.interlaced ? 1 : 0);
    QByteArray out = kSignature + chunk("IHDR", header) + form.before;
    if (!form.palette.isEmpty())
        out += chunk("PLTE", form.palette);
    if (!form.transparency.isEmpty()) {
        const QByteArray transparency = chunk("tRNS", form.transparency);
        out += alterTransparency ? alterTransparency(transparency) : transparency;
    }
    const QByteArray stream = qCompress(scanlines(form, sample)).mid(4);
    return out + chunk("IDAT", alter ? alter(stream) : stream) + chunk("IEND", {});
}

// The chunk with the last byte of its checksum changed.
QByteArray wrongChecksum(QByteArray chunk) {
    chunk[chunk.size() - 1] = char(chunk[chunk.size() - 1] ^ 1);
    return chunk;
}

// The PNG with a header that declares `size` (its checksum made right).
QByteArray declaringSize(QByteArray png, QSize size) {
    png.replace(16, 8, bigEndian(quint32(size.width())) + bigEndian(quint32(size.height())));
    png.replace(29, 4, bigEndian(crc32(QByteArrayView(png).sliced(12, 17))));
    return png;
}

QByteArray rgbBytes(std::initializer_list<QRgb> colours) {
    QByteArray out;
    for (const QRgb c : colours)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    return out;
}

// The fixtures of a few megapixels take a moment to make; each is made once for the run.
template <typename Make>
QByteArray kept(const QString &key, Make make) {
    static QHash<QString, QByteArray> made;
    if (const auto it = made.constFind(key); it != made.cend())
        return *it;
    return *made.insert(key, make());
}

// A picture of `size` in 16-bit grey: two halves, black and white, a few bytes a row compressed.
QByteArray grey16Halves(QSize size, bool interlaced = false) {
    return kept(QStringLiteral("grey16 %1x%2 %3").arg(size.width()).arg(size.height()).arg(interlaced), [&] {
        PngForm form(size, Grey, 16, interlaced);
        form.rowPeriod = 1;
        return png(form, [w = size.width()](int x, int, int) { return x < w / 2 ? 0u : 0xFFFFu; });
    });
}

// 1-bit grey, a checkerboard of single pixels: every cell of two pixels or more averages to grey.
QByteArray checkerboard(QSize size, bool interlaced = false) {
    return kept(QStringLiteral("checker %1x%2 %3").arg(size.width()).arg(size.height()).arg(interlaced), [&] {
        PngForm form(size, Grey, 1, interlaced);
        form.rowPeriod = 2;
        return png(form, [](int x, int y, int) { return uint((x ^ y) & 1); });
    });
}

// A 4-bit palette picture: four vertical bands of red, green, blue and clear.
QByteArray paletteBands(QSize size, bool interlaced = false) {
    return kept(QStringLiteral("palette %1x%2 %3").arg(size.width()).arg(size.height()).arg(interlaced), [&] {
        PngForm form(size, Palette, 4, interlaced);
        form.rowPeriod = 1;
        form.palette = rgbBytes({qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)});
        form.transparency = QByteArray("\xFF\xFF\xFF\x00", 4);
        return png(form, [w = size.width()](int x, int, int) { return uint(x * 4 / w); });
    });
}

// The PNG (as rawPng makes it: its palette, if any, the first chunk after the header) with a palette of every
// colour its depth can index, each index a colour of its own.
QByteArray withFullPalette(const QByteArray &png, int depth) {
    const qsizetype at = 8 + 25;
    if (png.mid(at + 4, 4) != "PLTE")
        return png;
    const qsizetype length = qsizetype(uchar(png[at + 2])) << 8 | uchar(png[at + 3]); // under 769
    QByteArray colours;
    for (int i = 0; i < (1 << depth); ++i)
        colours.append(char(i * 37)).append(char(255 - i)).append(char(i * 91 + 7));
    return png.left(at) + chunk("PLTE", colours) + png.mid(at + 12 + length);
}

// A zlib stream whose header declares a window of 256 bytes (the smallest), its data as it was.
QByteArray smallestWindow(QByteArray stream) {
    stream[0] = char(0x08); // deflate, a window of 2^8 bytes
    stream[1] = char(0x1D); // no dictionary; the header's check bits
    return stream;
}

// The zlib stream with its Adler-32 wrong.
QByteArray wrongAdler(QByteArray stream) {
    stream[stream.size() - 1] = char(stream[stream.size() - 1] ^ 1);
    return stream;
}

// The picture as libpng reads it with its own defaults (its simplified reader), premultiplied as the decoder
// gives it; a null image where libpng refuses it.
QImage readByLibpng(const QByteArray &bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    image.format = PNG_FORMAT_BGRA; // QImage::Format_ARGB32's bytes
    QImage out(int(image.width), int(image.height), QImage::Format_ARGB32);
    if (!png_image_finish_read(&image, nullptr, out.bits(), int(out.bytesPerLine()), nullptr))
        return {};
    return out.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

constexpr qint64 MiB = 1024 * 1024;

} // namespace

class TestPngDecode : public QObject {
    Q_OBJECT
private slots:
    // At its own size, each form Qt writes decodes to the pixels Qt gives it (16 bits cut to 8 may
    // round the other way).
    void decodesEveryFormAsQtDraws_data() {
        QTest::addColumn<QImage>("source");
        QImage colours(37, 23, QImage::Format_ARGB32);
        QRandomGenerator random(60);
        for (int y = 0; y < colours.height(); ++y)
            for (int x = 0; x < colours.width(); ++x)
                colours.setPixel(x, y, random.generate() | (x % 3 == 0 ? 0xFF000000u : 0));
        QTest::newRow("RGB") << colours.convertToFormat(QImage::Format_RGB32);
        QTest::newRow("RGBA, every alpha") << colours;
        QTest::newRow("RGBA 16-bit") << colours.convertToFormat(QImage::Format_RGBA64);
        QTest::newRow("grey") << colours.convertToFormat(QImage::Format_Grayscale8);
        QTest::newRow("grey 16-bit") << colours.convertToFormat(QImage::Format_Grayscale16);
        QTest::newRow("palette with alpha") << colours.convertToFormat(QImage::Format_Indexed8);
        QTest::newRow("1-bit") << colours.convertToFormat(QImage::Format_Mono);
    }
    void decodesEveryFormAsQtDraws() {
        QFETCH(QImage, source);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "PNG").write(source));
        const QImage image = picturedecode::codec::decodePng(bytes, {});
        QVERIFY(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied);
        QCOMPARE(image.hasAlphaChannel(), source.hasAlphaChannel());
        const QString difference =
            firstDifference(image, source.convertToFormat(QImage::Format_ARGB32_Premultiplied), 1);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Each row's filter undone as libpng itself undoes it (Qt's own reader), for every size of pixel the
    // filters step by (under a byte, one to eight bytes), every row of noise filtered one way, in passes or not.
    // (Qt rounds 16-bit samples where the decoder cuts them: with alpha, premultiplied, two levels apart.)
    void undoesEachFilterAsLibpngDoes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tolerance");
        static constexpr struct {
            int depth, colour;
        } kForms[] = {{1, Grey},      {2, Grey},    {4, Grey},    {8, Grey},       {16, Grey},
                      {8, GreyAlpha}, {8, Rgb},     {8, Rgba},    {16, GreyAlpha}, {16, Rgb},
                      {16, Rgba},     {1, Palette}, {2, Palette}, {4, Palette},    {8, Palette}};
        static constexpr const char *kFilters[] = {"None", "Sub", "Up", "Average", "Paeth"};
        for (const auto &form : kForms)
            for (int filter = 1; filter <= 4; ++filter)
                for (const bool interlaced : {false, true})
                    QTest::addRow("%d-bit, colour type %d, %s%s", form.depth, form.colour, kFilters[filter],
                                  interlaced ? ", Adam7" : "")
                        << withFullPalette(hostilepictures::rawPng({37, 23}, form.depth, form.colour, interlaced, false,
                                                                   false, char(filter)),
                                           form.depth)
                        << (form.depth == 16 && (form.colour & 4) ? 2 : 1);
    }
    void undoesEachFilterAsLibpngDoes() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tolerance);
        const QImage expected = QImage::fromData(bytes, "PNG");
        QVERIFY(!expected.isNull());
        const QImage image = picturedecode::codec::decodePng(bytes, {});
        QVERIFY(!image.isNull());
        const QString difference =
            firstDifference(image, expected.convertToFormat(QImage::Format_ARGB32_Premultiplied), tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Reduced to the target: each cell the average of its pixels, in premultiplied alpha, within the
    // part a cover box keeps; an image with no clear pixel is opaque.
    void reducesToTheTarget_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        decodedpixels::addExpectedColumns();

        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255), grey = qRgb(128, 128, 128);
        QTest::newRow("16-bit grey halves") << grey16Halves({64, 32}) << box(16, 16) << QSize(16, 8) << true
                                            << QList<QPoint>{{0, 0}, {7, 7}, {8, 0}, {15, 7}}
                                            << QList<QRgb>{black, black, white, white};
        QTest::newRow("1-bit checkerboard averaged") << checkerboard({64, 64}) << box(8, 8) << QSize(8, 8) << true
                                                     << QList<QPoint>{{0, 0}, {7, 7}} << QList<QRgb>{grey, grey};
        QTest::newRow("1-bit at its own size") << checkerboard({9, 5}) << PictureTarget{} << QSize(9, 5) << true
                                               << QList<QPoint>{{0, 0}, {1, 0}, {8, 4}}
                                               << QList<QRgb>{black, white, black};
        QTest::newRow("palette bands, the clear one transparent")
            << paletteBands({40, 20}) << box(4, 4) << QSize(4, 2) << false
            << QList<QPoint>{{0, 0}, {1, 1}, {2, 0}, {3, 1}}
            << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), 0u};
        QTest::newRow("palette bands halved: colour and clear averaged")
            << paletteBands({40, 20}) << box(2, 2) << QSize(2, 1) << false << QList<QPoint>{{0, 0}, {1, 0}}
            << QList<QRgb>{qRgb(128, 128, 0), qRgba(0, 0, 128, 128)};
        // Red beside white that is fully clear: the clear pixel adds nothing to the colour.
        QTest::newRow("RGBA averaged premultiplied")
            << png({{2, 1}, Rgba, 8},
                   [](int x, int, int c) { return x == 0 ? (c == 1 || c == 2 ? 0u : 255u) : (c == 3 ? 0u : 255u); })
            << box(1, 1) << QSize(1, 1) << false << QList<QPoint>{{0, 0}} << QList<QRgb>{qRgba(128, 0, 0, 128)};
        QTest::newRow("grey and alpha, 16-bit")
            << png({{4, 2}, GreyAlpha, 16}, [](int x, int, int c) { return c == 0 ? 0xFFFFu : (x < 2 ? 0xFFFFu : 0u); })
            << box(2, 1) << QSize(2, 1) << false << QList<QPoint>{{0, 0}, {1, 0}} << QList<QRgb>{white, 0u};
        QTest::newRow("RGB with a clear colour") << [] {
            PngForm form{{4, 1}, Rgb, 8};
            form.transparency = QByteArray("\0\0\0\0\0\xFF", 6); // blue is clear
            return png(form, [](int x, int, int c) { return x % 2 && c == 2 ? 255u : 0u; });
        }() << box(2, 1) << QSize(2, 1) << false << QList<QPoint>{{0, 0}, {1, 0}}
                                                 << QList<QRgb>{qRgba(0, 0, 0, 128), qRgba(0, 0, 0, 128)};
        QTest::newRow("RGBA all opaque: an opaque image")
            << png({{4, 4}, Rgba, 8}, [](int, int, int c) { return c == 1 ? 0u : 255u; }) << box(2, 2) << QSize(2, 2)
            << true << QList<QPoint>{{1, 1}} << QList<QRgb>{qRgb(255, 0, 255)};
        // 400 x 100 of red, blue and green in a 50 x 50 cover box: the middle 200 x 100, all blue, at
        // half its size.
        const QByteArray bands = png({{400, 100}, Rgb, 8}, [](int x, int, int c) {
            const int band = x < 100 ? 0 : x < 300 ? 2 : 1;
            return c == band ? 255u : 0u;
        });
        QTest::newRow("cover keeps the middle") << bands << box(50, 50, Qt::KeepAspectRatioByExpanding)
                                                << QSize(100, 50) << true << QList<QPoint>{{0, 0}, {99, 49}, {50, 25}}
                                                << QList<QRgb>{qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 0, 255)};
        QTest::newRow("fill squeezes the whole")
            << bands << box(4, 2, Qt::IgnoreAspectRatio) << QSize(4, 2) << true
            << QList<QPoint>{{0, 0}, {1, 1}, {2, 0}, {3, 1}}
            << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255), qRgb(0, 255, 0)};
        QTest::newRow("interlaced 16-bit grey") << grey16Halves({64, 32}, true) << box(16, 16) << QSize(16, 8) << true
                                                << QList<QPoint>{{0, 0}, {7, 7}, {8, 0}, {15, 7}}
                                                << QList<QRgb>{black, black, white, white};
        QTest::newRow("interlaced palette bands")
            << paletteBands({40, 20}, true) << box(2, 2) << QSize(2, 1) << false << QList<QPoint>{{0, 0}, {1, 0}}
            << QList<QRgb>{qRgb(128, 128, 0), qRgba(0, 0, 128, 128)};
    }
    void reducesToTheTarget() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        const QImage image = picturedecode::codec::decodePng(bytes, target);
        const QString unexpected = decodedpixels::differsFromItsRow(image);
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected));
    }

    // An interlaced picture sends its pixels in seven passes, each a sparse grid of the whole: each
    // pixel still lands in the cell of its place, so it decodes as the same picture written row by
    // row, at its own size, reduced, and cut (a reduced image of many cells takes each pass into the
    // image as it goes, and may round a level or two apart).
    void interlacedAsSequential_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<int>("tolerance");
        QTest::newRow("own size") << QSize(33, 17) << PictureTarget{} << 0;
        QTest::newRow("reduced") << QSize(33, 17) << box(8, 8) << 0;
        QTest::newRow("cut") << QSize(90, 20) << box(10, 10, Qt::KeepAspectRatioByExpanding) << 0;
        QTest::newRow("smaller than a pass's grid") << QSize(3, 2) << PictureTarget{} << 0;
        QTest::newRow("one pixel") << QSize(1, 1) << box(10, 10) << 0;
        QTest::newRow("large image, taken pass by pass") << QSize(1700, 1300) << box(1100, 1100) << 3;
    }
    void interlacedAsSequential() {
        QFETCH(QSize, size);
        QFETCH(PictureTarget, target);
        QFETCH(int, tolerance);
        const auto sample = [](int x, int y, int c) {
            const uint alpha = (x * 7 + y * 3) % 256;
            return c == 3 ? alpha : (x * (c + 1) + y * 5 * c) % 256;
        };
        const QImage interlaced = picturedecode::codec::decodePng(png({size, Rgba, 8, true}, sample), target);
        const QImage sequential = picturedecode::codec::decodePng(png({size, Rgba, 8, false}, sample), target);
        QVERIFY(!sequential.isNull());
        const QString difference = firstDifference(interlaced, sequential, tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // The image carries nothing of the picture but its pixels: no text (plain or compressed), no
    // profile, none of the chunks libpng would keep for it.
    void leavesEverythingButThePixelsOut() {
        QImage source(20, 10, QImage::Format_RGB32);
        source.fill(qRgb(0x62, 0xB9, 0xF6));
        source.setText(QStringLiteral("Title"), QStringLiteral("a title"));
        source.setText(QStringLiteral("Comment"), QString(2000, QLatin1Char('c'))); // compressed by Qt
        source.setColorSpace(QColorSpace::DisplayP3);
        QByteArray written;
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        QVERIFY(QImageWriter(&buffer, "PNG").write(source));
        const QImage byQt = QImage::fromData(written);
        QVERIFY(!byQt.textKeys().isEmpty() && byQt.colorSpace().isValid()); // the picture holds both

        const QByteArray text = qCompress(QByteArray(100'000, 'x'), 9).mid(4);
        PngForm form{{20, 10}, Rgb, 8};
        form.before = chunk("zTXt", "Note" + QByteArray(2, '\0') + text) +
                      chunk("iTXt", "Note" + QByteArray(3, '\0') + '\0' + '\0' + QByteArray(5000, 'i')) +
                      chunk("iCCP", "icc" + QByteArray(2, '\0') + text) + chunk("eXIf", "MM" + QByteArray(500, '\0')) +
                      chunk("sPLT", "s" + QByteArray(1, '\0') + char(8) + QByteArray(600, '\1'));
        const QByteArray crafted = png(form, [](int, int, int c) { return c == 0 ? 255u : 0u; });

        for (const QByteArray &bytes : {written, crafted}) {
            const QImage image = picturedecode::codec::decodePng(bytes, {});
            QCOMPARE(image.size(), QSize(20, 10));
            QVERIFY(image.textKeys().isEmpty());
            QVERIFY(!image.colorSpace().isValid());
        }
    }

    // A 44-byte PNG whose chunk declares 2 GiB (or just more than the file holds) is refused at the
    // chunk's header: nothing of the declared length is allocated or read. Skipped chunks of any
    // size within the file are never kept.
    void chunksLongerThanTheirFileCostNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const QByteArray header =
            kSignature + chunk("IHDR", bigEndian(100) + bigEndian(100) + QByteArray("\x08\x02\0\0\0", 5));
        const QByteArray sound = png({{100, 100}, Rgb, 8}, [](int, int, int) { return 0x80u; });
        for (const char *type : {"tEXt", "zTXt", "iTXt", "sPLT", "pCAL", "sCAL", "iCCP", "eXIf", "prVt", "IDAT"}) {
            for (const quint32 declared : {0x7FFFFFFFu, 0x80000000u, 1000u}) {
                const QByteArray bytes = header + bigEndian(declared) + type + "abc";
                QTest::addRow("%s declaring %u in %lld bytes", type, declared, qlonglong(bytes.size()))
                    << bytes << false;
            }
        }
        // A chunk of a few megabytes within the file: skipped, not held.
        const QByteArray large = chunk("tEXt", "Comment" + QByteArray(1, '\0') + QByteArray(4 * MiB, 't'));
        QTest::newRow("4 MiB of text within the file") << sound.left(33) + large + sound.mid(33) << true;
    }
    void chunksLongerThanTheirFileCostNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        HeapWatch heap;
        const bool watched = HeapWatch::available();
        heap.start();
        const QImage image = picturedecode::codec::decodePng(bytes, box(50, 50));
        heap.stop();
        QCOMPARE(!image.isNull(), decodes);
        if (watched)
            QVERIFY2(HeapWatch::largest < 256 * 1024, qPrintable(QString::number(HeapWatch::largest)));
    }

    // What a PNG costs is counted while libpng works: deflate data that inflates to nothing (20 MiB of
    // empty blocks before a picture of one pixel, which cost zlib over a second) is charged by its
    // blocks and stops as soon as its budget is passed, and so do a large picture's rows; a picture
    // whose image would pass the budget's memory is stopped before a row is read. On the full budget
    // (its memory, and work without end) each of them decodes.
    void stopsAtItsBudget_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<qint64>("work");
        QTest::addColumn<qint64>("memoryBytes");
        const qint64 fullMemory = picturedecode::Budget::full().memoryBytes;
        QTest::newRow("20 MiB of empty deflate blocks")
            << hostilepictures::emptyDeflateBlocks(20) << PictureTarget{} << qint64(1'000'000) << fullMemory;
        QTest::newRow("40 megapixels, rows past the work")
            << checkerboard({8000, 5000}) << box(248, 140) << qint64(10'000'000) << fullMemory;
        QTest::newRow("40 megapixels at their own size, past the memory")
            << checkerboard({8000, 5000}) << PictureTarget{} << qint64(600'000'000'000)
            << picturedecode::Budget::quick().memoryBytes;
    }
    void stopsAtItsBudget() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(qint64, work);
        QFETCH(qint64, memoryBytes);
        picturedecode::Meter meter({work, memoryBytes, 600'000'000'000});
        const picturedecode::Result result = picturedecode::codec::decodePng(bytes, target, meter);
        QVERIFY(result.image.isNull());
        QCOMPARE(int(result.why), int(picturedecode::Refusal::cost));
        QVERIFY(meter.passed());
        // Stopped before the piece of input or the row that would pass its budget.
        QVERIFY2(meter.charged() <= work + 1, qPrintable(QString::number(meter.charged())));
        picturedecode::Meter untimed({600'000'000'000, picturedecode::Budget::full().memoryBytes, 600'000'000'000});
        QVERIFY(!picturedecode::codec::decodePng(bytes, target, untimed).image.isNull());
    }

    // Broken bytes give no image (and no crash); what libpng needs no more of does not matter.
    void brokenBytes_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        const QByteArray sound = png({{30, 30}, Rgb, 8}, [](int x, int y, int c) { return uint(x * y * c) % 256; });
        const qsizetype idat = sound.indexOf("IDAT") - 4, iend = sound.indexOf("IEND") - 4;
        const auto flipped = [](QByteArray bytes, qsizetype at) {
            bytes[at] = char(bytes[at] ^ 0x40);
            return bytes;
        };
        QTest::newRow("sound") << sound << true;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("half the signature") << sound.left(4) << false;
        QTest::newRow("only the header") << sound.left(33) << false;
        QTest::newRow("cut in the image data") << sound.left(idat + 8 + (iend - idat) / 2) << false;
        QTest::newRow("cut before its checksum") << sound.left(iend - 2) << false;
        QTest::newRow("without its end chunk") << sound.left(iend) << true;
        QTest::newRow("image data altered") << flipped(sound, idat + 20) << false;
        QTest::newRow("text with a wrong checksum: the text is skipped")
            << [&] {
                   QByteArray text = chunk("tEXt", "Title" + QByteArray(1, '\0') + "x");
                   text[text.size() - 1] = char(text[text.size() - 1] ^ 1);
                   return sound.left(33) + text + sound.mid(33);
               }()
            << true;
        QTest::newRow("no width") << declaringSize(sound, {0, 30}) << false;
        QTest::newRow("sides of 2^31 - 1: more bytes than a count holds")
            << declaringSize(sound, {0x7FFFFFFF, 0x7FFFFFFF}) << false;
        QTest::newRow("palette picture without its palette")
            << png({{4, 4}, Palette, 8}, [](int, int, int) { return 0u; }) << false;
        QTest::newRow("index past the palette") << [] {
            PngForm form{{4, 4}, Palette, 8};
            form.palette = rgbBytes({qRgb(1, 2, 3)});
            return png(form, [](int x, int, int) { return uint(x * 60); });
        }() << true;
    }
    void brokenBytes() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        QCOMPARE(!picturedecode::codec::decodePng(bytes, box(10, 10)).isNull(), decodes);
    }

    // What libpng refuses with its own defaults is refused, and what it draws is drawn as it draws it: a stream
    // whose matches reach further back than the window its header declares, or whose Adler-32 is wrong, is
    // refused; a transparency chunk with a wrong checksum is dropped and the picture drawn without it. (Qt's
    // reader tells libpng to take every stream as of the largest window, and draws the first.)
    void refusesWhatLibpngRefuses_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("decodes");
        // Rows of noise, each the same as the one before it: its matches reach a row (301 bytes) back.
        PngForm repeated{{100, 20}, Rgb, 8};
        repeated.rowPeriod = 1;
        const auto noise = [](int x, int, int c) { return uint(x * 7919 + c * 104729) % 251; };
        QTest::newRow("matches past the window the header declares") << png(repeated, noise, smallestWindow) << false;
        QTest::newRow("the same matches within a 32 KiB window") << png(repeated, noise) << true;
        const auto ramp = [](int x, int y, int) { return uint(x + y * 8); };
        QTest::newRow("the smallest window, no match past it") << png({{8, 4}, Grey, 8}, ramp, smallestWindow) << true;
        QTest::newRow("a wrong Adler-32") << png(repeated, noise, wrongAdler) << false;
        QTest::newRow("a wrong Adler-32, interlaced") << png({{100, 20}, Rgb, 8, true}, noise, wrongAdler) << false;
        PngForm clearRed{{4, 2}, Palette, 8};
        clearRed.palette = rgbBytes({qRgb(255, 0, 0), qRgb(0, 0, 255)});
        clearRed.transparency = QByteArray(1, '\0'); // red is clear
        const auto halves = [](int x, int, int) { return uint(x / 2); };
        QTest::newRow("a transparency with a wrong checksum: drawn without it")
            << png(clearRed, halves, {}, wrongChecksum) << true;
        QTest::newRow("a sound transparency") << png(clearRed, halves) << true;
    }
    void refusesWhatLibpngRefuses() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, decodes);
        const QImage byLibpng = readByLibpng(bytes);
        QCOMPARE(!byLibpng.isNull(), decodes);
        const QImage image = picturedecode::codec::decodePng(bytes, {});
        QCOMPARE(!image.isNull(), decodes);
        if (!decodes)
            return;
        const QString difference = firstDifference(image, byLibpng, 0);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Up to kMaxPixels decodes, one pixel more is refused before a row is read, whatever its shape;
    // 40 megapixels decode at their own size too (four bytes a pixel: 160 MB, past Qt's own limit).
    void boundsThePixels_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        QTest::addColumn<QSize>("size"); // invalid: refused
        QTest::newRow("40 megapixels, a thumbnail") << checkerboard({8000, 5000}) << box(248, 140) << QSize(224, 140);
        QTest::newRow("40 megapixels, its own size") << checkerboard({8000, 5000}) << PictureTarget{} << QSize(8000, 5000);
        QTest::newRow("a strip just under the bound") << checkerboard({754716, 53}) << box(248, 140) << QSize(248, 1);
        QTest::newRow("the bound and a pixel more") << checkerboard({754717, 53}) << box(248, 140) << QSize();
        QTest::newRow("100 megapixels declared") << declaringSize(checkerboard({100, 100}), {10000, 10000})
                                                 << box(248, 140) << QSize();
    }
    void boundsThePixels() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        QFETCH(QSize, size);
        const QImage image = picturedecode::codec::decodePng(bytes, target);
        QCOMPARE(image.isNull() ? QSize() : image.size(), size);
        if (!image.isNull()) // a checkerboard: grey when reduced, black and white at its own size
            QVERIFY(decodedpixels::near(image.pixel(0, 0), image.size() == QSize(8000, 5000) ? qRgb(0, 0, 0) : qRgb(128, 128, 128), 1));
    }

    // The pictures that cost 400 MB and more when decoded whole, then converted and scaled: decoded
    // at a small target, each costs the image it gives and a few rows; at its own size (interlaced,
    // the hardest), the image and the same few rows.
    void costsTheImageAndAFewRows_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureTarget>("target");
        const PictureTarget thumbnail = box(248, 140, Qt::KeepAspectRatioByExpanding);
        const PictureTarget preview = box(1920, 1080);
        QTest::newRow("16-bit grey, 33 MP, thumbnail") << grey16Halves({7000, 4800}) << thumbnail;
        QTest::newRow("palette, 40 MP, preview") << paletteBands({8000, 5000}) << preview;
        QTest::newRow("interlaced 1-bit, 40 MP, thumbnail") << checkerboard({8000, 5000}, true) << thumbnail;
        QTest::newRow("interlaced 16-bit grey, 33 MP, preview") << grey16Halves({7000, 4800}, true) << preview;
        QTest::newRow("interlaced 1-bit, 40 MP, its own size") << checkerboard({8000, 5000}, true) << PictureTarget{};
    }
    void costsTheImageAndAFewRows() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureTarget, target);
        if (!HeapWatch::available())
            QSKIP("the allocations are watched through the address sanitizer");
        HeapWatch heap;
        heap.start();
        const QImage image = picturedecode::codec::decodePng(bytes, target);
        heap.stop();
        QVERIFY(!image.isNull());
        const qint64 above = HeapWatch::peak - image.sizeInBytes();
        QVERIFY2(above < 6 * MiB, qPrintable(QStringLiteral("%1 bytes above the image").arg(above)));
    }
};

QTEST_GUILESS_MAIN(TestPngDecode)
#include "tst_png_decode.moc"
