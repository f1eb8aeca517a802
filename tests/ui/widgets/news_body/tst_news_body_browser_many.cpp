// The news body with many pictures: each decoded for the place it takes, the pixels held within a
// bound whatever is near the view, and each arriving picture costing the body its own place. A program
// of its own: on a loaded machine these bodies take minutes to arrive.
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>

#include "config/build_config.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/news_body/news_body_fixtures.h"

class TestNewsBodyBrowserMany : public newsbodytest::BodyTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(testsupport::startPlatformWithEmptyCache(_server)); }

    // Tall pictures in places the HTML makes tiny: each is decoded for its place, so the body holds a
    // few pixels of them, not their height at the body's width.
    void tallPicturesInTinyPlacesHoldTheirPlaces_data() {
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<QSize>("place");
        QTest::newRow("1 x 1 places") << QStringLiteral("width=\"1\" height=\"1\"") << QSize(1, 1);
        QTest::newRow("a width of 1 alone") << QStringLiteral("width=\"1\"") << QSize(1, 40);
    }
    void tallPicturesInTinyPlacesHoldTheirPlaces() {
        QFETCH(QString, sizes);
        QFETCH(QSize, place);
        const QString stem = QStringLiteral("/pic/tall-%1x%2-").arg(place.width()).arg(place.height());
        _server.setReply(
            "GET", stem + QLatin1Char('*'),
            PlatformReply::raw(200, "image/png", hostilepictures::png({1000, 40000}, QImage::Format_Grayscale8)));
        QList<QUrl> urls;
        const QString html = pictureParagraphs(stem, 6, QLatin1Char(' ') + sizes, 6, &urls);
        NewsBodyBrowser body;
        QVERIFY(showBody(body, html));
        const auto shown = [&] {
            int n = 0;
            for (const QUrl &u : urls)
                n += body.hasPicture(u) && !body.picturePlace(u).isNull() ? 1 : 0;
            return n;
        };
        QVERIFY(newsbodytest::waitWhileArriving([&] { return shown() == urls.size(); }, shown));
        for (const QUrl &u : urls) {
            QCOMPARE(body.picturePlace(u).size().toSize(), place);
            const QSize held = body.pictureSize(u);
            QVERIFY2(held.width() <= place.width() && held.height() <= place.height(),
                     qPrintable(QStringLiteral("%1x%2 held").arg(held.width()).arg(held.height())));
        }
        QVERIFY(body.heldPixels() <= urls.size() * place.width() * place.height());
    }

    // Whatever is near the view, the body holds at most its bound of pixels: the pictures nearest the
    // view are held, the farthest let go first, and they come back as the reader reaches them.
    void heldPixelsStayWithinTheBound() {
        const QUrl sample = serve(QStringLiteral("/pic/bound-0.jpg"), hostilepictures::longJpeg({700, 300}));
        _server.setReply("GET", QStringLiteral("/pic/bound-*"),
                         PlatformReply::raw(200, "image/jpeg", hostilepictures::longJpeg({700, 300})));
        QString html;
        QList<QUrl> urls;
        for (int i = 0; i < 8; ++i) {
            const QString path = QStringLiteral("/pic/bound-%1.jpg").arg(i);
            html += QStringLiteral("<p>第%1段</p><img src=\"%2\">").arg(i).arg(path);
            urls << QUrl(buildConfig().baseUrl() + path);
        }
        QCOMPARE(urls.first(), sample);
        const qint64 bound = 3 * 700 * 300; // three pictures, of the more near the view
        NewsBodyBrowser::setMaxHeldPixelsForTesting(bound);
        const auto restore = qScopeGuard([] { NewsBodyBrowser::setMaxHeldPixelsForTesting(0); });
        NewsBodyBrowser body;
        body.resize(800, 600); // two pictures in view, others within a screen of it
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        const auto held = [&] {
            int n = 0;
            for (const QUrl &u : urls)
                n += body.hasPicture(u) ? 1 : 0;
            return n;
        };
        // Every picture near the view is asked for; those past the bound, the farthest from the view's
        // centre, are let go as they come.
        QTRY_VERIFY_WITH_TIMEOUT(body.requestedPictures().size() == urls.size() && held() >= 2, 60000);
        QTRY_VERIFY(body.heldPixels() <= bound);
        QVERIFY(held() <= 3);
        // At the end of the body the last pictures are held, the first let go. (A picture let go
        // before it came still has no size: the end moves as those near it arrive.)
        QTRY_VERIFY_WITH_TIMEOUT((body.verticalScrollBar()->setValue(body.verticalScrollBar()->maximum()),
                                  body.hasPicture(urls.last()) && !body.hasPicture(urls.first())),
                                 60000);
        QTRY_COMPARE(body.picturePlace(urls.last()).size().toSize(), QSize(700, 300));
        QVERIFY(body.heldPixels() <= bound);
    }

    // Many small pictures: each arriving one is painted into its place. The body is parsed once and
    // never laid out again as a whole: pictures that change their places' size lay out their
    // paragraphs again, those that keep it cost no layout at all.
    void manySmallPicturesCostTheirOwnPlace_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("perParagraph");
        QTest::newRow("1000 dots in one paragraph") << 1000 << QSize(1, 1) << 1000;
        QTest::newRow("300 icons, ten to a paragraph") << 300 << QSize(16, 16) << 10;
    }
    void manySmallPicturesCostTheirOwnPlace() {
        QFETCH(int, count);
        QFETCH(QSize, size);
        QFETCH(int, perParagraph);
        const QString stem = QStringLiteral("/pic/small%1x%2-").arg(size.width()).arg(size.height());
        _server.setReply("GET", stem + QLatin1Char('*'),
                         PlatformReply::raw(200, "image/png", hostilepictures::png(size)));
        QList<QUrl> urls;
        const QString html = pictureParagraphs(stem, count, QString(), perParagraph, &urls);
        NewsBodyBrowser body;
        body.resize(800, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        struct Change {
            int at, removed, added;
        };
        QList<Change> changes;
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        connect(body.document(), &QTextDocument::contentsChange, this, [&changes](int at, int removed, int added) {
            changes.append({at, removed, added});
        });
        const auto shown = [&] {
            int n = 0;
            for (const QUrl &u : urls)
                n += body.hasPicture(u) ? 1 : 0;
            return n;
        };
        QVERIFY(newsbodytest::waitWhileArriving([&] { return shown() == urls.size(); }, shown));
        // Each change lies in one paragraph and adds or removes nothing: a layout of places, never a
        // new parse of the body.
        for (const Change &c : std::as_const(changes)) {
            const QTextBlock block = body.document()->findBlock(c.at);
            QVERIFY2(c.removed == c.added && c.at + c.added <= block.position() + block.length(),
                     qPrintable(QStringLiteral("%1 characters laid out again at %2").arg(c.added).arg(c.at)));
        }
        QVERIFY(changes.size() <= count);
        QCOMPARE(body.pictureRelayouts(), size == QSize(1, 1) ? 0 : count);
    }
};

QTEST_MAIN(TestNewsBodyBrowserMany)
#include "tst_news_body_browser_many.moc"
