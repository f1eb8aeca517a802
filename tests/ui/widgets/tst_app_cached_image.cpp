// The network picture view keeps its picture at the size it shows it, never at the size it was sent
// at: a picture of a few kilobytes that decodes to a hundred megabytes is kept small, and one above
// the decoder's pixel bound shows the view's error picture.
#include "net/api/http_environment.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/my_image_widget.h"
#include "util/file_util.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestAppCachedImage : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatformWithEmptyCache(_server));
        _server.setReply("GET", "/file-service/file/preview/bomb",
                         PlatformReply::raw(200, "image/png", hostilepictures::bomb()));
        _server.setReply("GET", "/file-service/file/preview/strip",
                         PlatformReply::raw(200, "image/png", hostilepictures::thinStrip()));
        _server.setReply("GET", "/file-service/file/preview/huge",
                         PlatformReply::raw(200, "image/png", hostilepictures::hundredMegapixels()));
    }

    // A sized view keeps at most twice its box in pixels (cover keeps room for the view's shape);
    // a view without a size keeps at most what twice the screen shows.
    void keepsThePictureAtTheShownSize_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("box"); // empty: the view takes the space it is given
        QTest::newRow("bomb in a 124 x 70 cover box")
            << "bomb" << int(Qt::KeepAspectRatioByExpanding) << QSize(124, 70);
        QTest::newRow("bomb in a 124 x 70 contain box") << "bomb" << int(Qt::KeepAspectRatio) << QSize(124, 70);
        QTest::newRow("thin strip in a 124 x 70 cover box")
            << "strip" << int(Qt::KeepAspectRatioByExpanding) << QSize(124, 70);
        QTest::newRow("bomb in an unsized viewer") << "bomb" << int(Qt::KeepAspectRatio) << QSize();
    }
    void keepsThePictureAtTheShownSize() {
        QFETCH(QString, id);
        QFETCH(int, fit);
        QFETCH(QSize, box);
        const std::optional<int> w = box.isEmpty() ? std::nullopt : std::optional<int>(box.width());
        const std::optional<int> h = box.isEmpty() ? std::nullopt : std::optional<int>(box.height());
        std::unique_ptr<AppCachedImage> view(
            buildAPPNetImageWidget(Qt::AspectRatioMode(fit), id, nullptr, h, nullptr, w));
        view->resize(box.isEmpty() ? QSize(600, 400) : box);
        view->show();
        QTRY_VERIFY_WITH_TIMEOUT(view->state() != AppCachedImage::State::loading, 30000);
        QCOMPARE(view->state(), AppCachedImage::State::loaded);
        const double ratio = std::max(1.0, qApp->devicePixelRatio());
        QSize screen(1920, 1080);
        for (const QScreen *s : QGuiApplication::screens())
            screen = screen.expandedTo(s->size());
        const QSize bound = box.isEmpty() ? screen * 2 : box * 2;
        const qint64 kept = qint64(view->image().width()) * view->image().height();
        QVERIFY2(kept <= qint64(bound.width() * ratio) * qint64(bound.height() * ratio),
                 qPrintable(QStringLiteral("kept %1 x %2").arg(view->image().width()).arg(view->image().height())));
    }

    // A picture above the pixel bound is refused: the view shows its error picture (the default
    // avatar of MyImageWidget), not a blank box.
    void pictureAboveTheBoundShowsTheErrorPicture() {
        MyImageWidget w(70, QStringLiteral("huge"), 124);
        w.resize(124, 70);
        w.show();
        QTRY_VERIFY_WITH_TIMEOUT(w.image()->state() != AppCachedImage::State::loading, 30000);
        QCOMPARE(w.image()->state(), AppCachedImage::State::failed);
        QVERIFY(w.image()->image().isNull());
        const QImage shot = w.grab().toImage();
        QVERIFY(shot.pixelColor(62, 35).alpha() > 0); // the error picture is painted
    }
};

QTEST_MAIN(TestAppCachedImage)
#include "tst_app_cached_image.moc"
