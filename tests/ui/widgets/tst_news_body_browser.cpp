// The body of a news article: what its pictures hold is bounded, each picture in height and all of
// them together, and a new body lets go of the old one's pictures.
#include <QScrollBar>
#include <QtTest>

#include "config/build_config.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/widgets/news_body_browser.h"
#include "util/file_util.h"

class TestNewsBodyBrowser : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatformWithEmptyCache(_server));
    }

    // Each picture is shown at most as wide as the body and kMaxPictureHeight tall (a long one whole,
    // smaller); past the body's sum of pixels a picture shows nothing. A new body holds none of them.
    void picturesStayWithinTheBodysBounds_data() {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("someRefused");
        QTest::newRow("eight long pictures") << QSize(792, 30000) << 8 << false;
        QTest::newRow("fourteen large pictures, past the sum") << QSize(1600, 3200) << 14 << true;
    }
    void picturesStayWithinTheBodysBounds() {
        QFETCH(QSize, picture);
        QFETCH(int, count);
        QFETCH(bool, someRefused);
        const QString stem = QStringLiteral("/pic/%1x%2-").arg(picture.width()).arg(picture.height());
        _server.setReply("GET", stem + QLatin1Char('*'),
                         PlatformReply::raw(200, "image/jpeg", hostilepictures::longJpeg(picture)));
        QString html;
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            const QString path = stem + QString::number(i) + QStringLiteral(".jpg");
            html += QStringLiteral("<p>%1</p><img src=\"%2\">").arg(QString::number(i), path);
            urls << QUrl(buildConfig().baseUrl() + path);
        }
        NewsBodyBrowser body;
        body.resize(800, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        body.setBody(html);
        // The body lays out (and asks for) its pictures as the reader scrolls down to them.
        const auto settled = [&] {
            body.verticalScrollBar()->setValue(body.verticalScrollBar()->maximum());
            for (const QUrl &u : urls)
                if (!body.hasPicture(u) && !body.pictureRefused(u))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(settled(), 60000);
        qint64 pixels = 0;
        int refused = 0;
        for (const QUrl &u : urls) {
            if (body.pictureRefused(u)) {
                ++refused;
                continue;
            }
            const QSize shown = body.pictureSize(u);
            QVERIFY2(shown.height() <= NewsBodyBrowser::kMaxPictureHeight, qPrintable(u.toString()));
            QVERIFY(shown.width() <= body.width()); // the body narrows once its scroll bar shows
            // Whole, smaller: its shape kept, not cut.
            const double shape = double(shown.width()) / shown.height(),
                         own = double(picture.width()) / picture.height();
            QVERIFY2(qAbs(shape / own - 1) < 0.03,
                     qPrintable(QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height())));
            pixels += qint64(shown.width()) * shown.height();
        }
        QCOMPARE(body.heldPixels(), pixels);
        QVERIFY(pixels <= NewsBodyBrowser::kMaxBodyPixels);
        QCOMPARE(refused > 0, someRefused);
        QVERIFY(refused < count);

        body.setBody(QStringLiteral("<p>another article</p>"));
        QCOMPARE(body.heldPixels(), 0);
        for (const QUrl &u : urls)
            QVERIFY(!body.hasPicture(u));
    }
};

QTEST_MAIN(TestNewsBodyBrowser)
#include "tst_news_body_browser.moc"
