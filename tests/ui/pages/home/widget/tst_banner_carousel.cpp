// The banners keep their pictures at the size the carousel can show them (half the widest screen
// wide, an eighth of it high), never at the size they were sent at; a picture above the decoder's
// pixel bound shows the broken-picture sign on its page.
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/pages/home/widget/banner_carousel.h"
#include "util/file_util.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

class TestBannerCarousel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatformWithEmptyCache(_server));
    }

    // Three bombs of 125 MB each are kept as three small pictures; the refused one fails clearly and the
    // sound one beside it still shows.
    void picturesAreKeptAtTheCarouselsSize() {
        constexpr int kBombs = 3;
        QList<BannerInfo> banners;
        for (int i = 0; i < kBombs; ++i) {
            const QString id = QStringLiteral("bomb%1").arg(i);
            _server.setReply("GET", "/file-service/file/preview/" + id,
                             PlatformReply::raw(200, "image/png", hostilepictures::bomb()));
            banners.append({id, QString()});
        }
        _server.setReply("GET", "/file-service/file/preview/huge",
                         PlatformReply::raw(200, "image/png", hostilepictures::hundredMegapixels()));
        banners.append({QStringLiteral("huge"), QString()});
        _server.setReply("GET", "/file-service/file/preview/sound",
                         PlatformReply::raw(200, "image/png", hostilepictures::png({750, 300})));
        banners.append({QStringLiteral("sound"), QString()});

        BannerCarousel carousel(banners, false, {});
        carousel.resize(500, 160);
        carousel.show();
        QTRY_VERIFY_WITH_TIMEOUT(carousel.hasPicture(kBombs + 1), 30000);
        for (int i = 0; i < kBombs; ++i)
            QTRY_VERIFY_WITH_TIMEOUT(carousel.hasPicture(i), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(carousel.pictureFailed(kBombs), 30000);
        QVERIFY(!carousel.hasPicture(kBombs));

        int widest = 0;
        for (const QScreen *s : QGuiApplication::screens())
            widest = std::max(widest, s->size().width());
        const double ratio = std::max(1.0, qApp->devicePixelRatio());
        // The box, with the room a cover picture keeps for the carousel's shape (twice its height).
        const QSize bound = (QSizeF(widest / 2, widest / 8 * 2) * ratio).toSize();
        for (int i = 0; i < kBombs; ++i) {
            const QSize kept = carousel.pictureSize(i);
            QVERIFY2(kept.width() <= bound.width() && kept.height() <= bound.height(),
                     qPrintable(QStringLiteral("banner %1 kept %2 x %3").arg(i).arg(kept.width()).arg(kept.height())));
        }
    }

    // The refused banner's page shows the broken-picture sign on the placeholder, not the bare grey
    // of a picture still on its way.
    void refusedPictureShowsTheBrokenPictureSign() {
        _server.setReply("GET", "/file-service/file/preview/huge-alone",
                         PlatformReply::raw(200, "image/png", hostilepictures::hundredMegapixels()));
        BannerCarousel carousel({{QStringLiteral("huge-alone"), QString()}}, false, {});
        carousel.resize(400, 120);
        carousel.show();
        const QImage loading = carousel.grab().toImage();
        QTRY_VERIFY_WITH_TIMEOUT(carousel.pictureFailed(0), 30000);
        const QImage failed = carousel.grab().toImage();
        const QRect centre(QPoint(200 - 12, 60 - 12), QSize(24, 24));
        QVERIFY(failed.copy(centre) != loading.copy(centre));
    }
};

QTEST_MAIN(TestBannerCarousel)
#include "tst_banner_carousel.moc"
