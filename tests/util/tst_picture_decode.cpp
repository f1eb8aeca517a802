// The one picture decoder: the size comes from the header first, a picture above the pixel bound is
// refused before it is decoded, and a picture is decoded at the size its view shows (contain, cover
// cut to the box's shape, fill), never enlarged.
#include "support/hostile_pictures.h"
#include "util/picture_decode.h"

#include <QBuffer>
#include <QImageWriter>
#include <QtTest>

using hostilepictures::sound;

class TestPictureDecode : public QObject {
    Q_OBJECT
private slots:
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
