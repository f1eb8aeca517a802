// The one picture decoder: the size comes from the header first, a picture above the pixel bound is
// refused before it is decoded, and a picture is decoded at the size its view shows (contain, cover
// cut to the box's shape, fill), never enlarged. Only JPEG, PNG and BMP are decoded, told by their
// bytes; a JPEG whose scans or coefficients would cost far more than its pixels is refused.
#include "support/hostile_pictures.h"
#include "util/picture_decode.h"

#include <QBuffer>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>

using hostilepictures::declaring;
using hostilepictures::jpeg;
using hostilepictures::sound;
using hostilepictures::withScans;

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
    // decoded whole, the file it names read from this computer). A JPEG is refused before it is
    // decoded when it holds more scans than an encoder writes, or when a picture of several scans
    // would keep more coefficients than the budget; a picture of one scan of the same frame is still
    // decoded, at the size shown.
    void refusesWhatCostsMoreThanItsPixels_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected"); // in a 100 x 100 box, contained; invalid: refused
        const QByteArray progressive = jpeg({64, 48}, true, false);
        QTest::newRow("SVG wrapping a PNG")
            << hostilepictures::svgWrapping(hostilepictures::png({64, 64}), 2) << QSize();
        QTest::newRow("SVG naming a local file") << hostilepictures::svgNaming(_localPicture) << QSize();
        // One pixel (Qt writes no GIF).
        QTest::newRow("GIF") << QByteArray::fromHex("47494638396101000100800000ffffff00000021f90401000000002c000000"
                                                    "00010001000002024401003b")
                             << QSize();
        QTest::newRow("progressive JPEG") << progressive << QSize(64, 48);
        QTest::newRow("progressive grey JPEG") << jpeg({64, 48}, true) << QSize(64, 48);
        QTest::newRow("BMP") << sound({40, 30}, "BMP") << QSize(40, 30);
        const QByteArray noisy = jpeg({48, 48}, true, false, true);
        QTest::newRow("32 scans, stuffed data: the most decoded") << withScans(noisy, 32) << QSize(48, 48);
        QTest::newRow("33 scans, stuffed data") << withScans(noisy, 33) << QSize();
        QTest::newRow("1000 scans") << withScans(progressive, 1000) << QSize();
        // 792 x 50000 in full chroma: 226 MiB of coefficients, within the pixel bound.
        QTest::newRow("tall progressive frame") << declaring(progressive, {792, 50000}, true) << QSize();
        QTest::newRow("tall frame in one scan")
            << declaring(jpeg({64, 48}, false, false), {792, 50000}, true) << QSize(1, 100);
    }
    void refusesWhatCostsMoreThanItsPixels() {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const QImage image = picturedecode::decode(bytes, {QSize(100, 100), Qt::KeepAspectRatio});
        QCOMPARE(image.isNull() ? QSize() : image.size(), expected);
    }

    // A PNG's compressed text, which a reader inflates and keeps in the image, is left out: a few
    // kilobytes of it can stand for gigabytes.
    void compressedTextIsLeftOut() {
        const QByteArray png = hostilepictures::withCompressedText(sound({40, 30}, "PNG"), 3, 1000);
        const QImage image = picturedecode::decode(png, {QSize(100, 100), Qt::KeepAspectRatio});
        QCOMPARE(image.size(), QSize(40, 30));
        QCOMPARE(image.textKeys(), QStringList());
    }

    // A file's name does not choose its format either.
    void fileIsDecodedByItsBytes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("PNG named .svg") << "photo.svg" << sound({40, 30}, "PNG") << QSize(40, 30);
        QTest::newRow("JPEG named .gif") << "photo.gif" << sound({40, 30}, "JPG") << QSize(40, 30);
        QTest::newRow("SVG named .png") << "picture.png" << hostilepictures::svgNaming(_localPicture) << QSize();
        QTest::newRow("1000 scans named .jpg") << "picture.jpg" << withScans(jpeg({64, 48}, true), 1000) << QSize();
    }
    void fileIsDecodedByItsBytes() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, expected);
        const QString path = _dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QImage image = picturedecode::decodeFile(path, {QSize(100, 100), Qt::KeepAspectRatio});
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
