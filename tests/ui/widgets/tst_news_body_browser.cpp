// The body of a news article: every picture drawn whole at the body's width when the reader reaches
// it; only the pictures near the view held decoded, the others let go and decoded again when they
// come back; an arriving picture costs the body its own place, never the whole body again.
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QtTest>
#include <memory>

#include "config/build_config.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/widgets/news_body_browser.h"

namespace {
const QColor kBlue(0x62, 0xB9, 0xF6); // the colour of hostilepictures::longJpeg

bool nearColour(QRgb pixel, const QColor &want) {
    const QColor c = QColor::fromRgb(pixel);
    return qAbs(c.red() - want.red()) < 12 && qAbs(c.green() - want.green()) < 12 && qAbs(c.blue() - want.blue()) < 12;
}

// The loads each address was given, kept as the body hands them out.
struct Interests {
    QMultiHash<QUrl, std::weak_ptr<const void>> made;
    Interests() {
        NewsBodyBrowser::setInterestObserverForTesting(
            [this](const QUrl &url, std::weak_ptr<const void> interest) { made.insert(url, std::move(interest)); });
    }
    ~Interests() { NewsBodyBrowser::setInterestObserverForTesting({}); }
    bool anyAlive(const QUrl &url) const {
        for (auto it = made.constFind(url); it != made.cend() && it.key() == url; ++it)
            if (!it.value().expired())
                return true;
        return false;
    }
    bool anyAlive() const {
        for (const auto &i : made)
            if (!i.expired())
                return true;
        return false;
    }
};
} // namespace

class TestNewsBodyBrowser : public QObject {
    Q_OBJECT
    PlatformServer _server;

    QUrl serve(const QString &path, const QByteArray &bytes, const QByteArray &type = "image/jpeg") {
        _server.setReply("GET", path, PlatformReply::raw(200, type, bytes));
        return QUrl(buildConfig().baseUrl() + path);
    }

    static void scrollTo(NewsBodyBrowser &body, const QUrl &url) {
        QTRY_VERIFY(!body.picturePlace(url).isNull());
        body.verticalScrollBar()->setValue(int(body.picturePlace(url).top()));
    }

private slots:
    void initTestCase() { QVERIFY(testsupport::startPlatformWithEmptyCache(_server)); }

    // A long body: each picture is drawn whole when the reader scrolls to it, at the body's width (a
    // narrower one at its own width, never enlarged). Those far above are let go, their loads'
    // interest with them, and come back when the reader scrolls up again.
    void everyPictureDrawnWholeAtTheBodysWidth() {
        struct Shown {
            QString path;
            QSize own;
            int quality;
            QUrl url;
        };
        QList<Shown> pictures{
            {QStringLiteral("/pic/long.jpg"), {792, 50000}, 75, {}},
            {QStringLiteral("/pic/notice.jpg"), {750, 10000}, 75, {}},
            {QStringLiteral("/pic/photo.jpg"), {1600, 1200}, 75, {}},
            {QStringLiteral("/pic/small.jpg"), {40, 30}, 75, {}},
        };
        QString html;
        for (Shown &s : pictures) {
            s.url = serve(s.path, hostilepictures::longJpeg(s.own, s.quality));
            html += QStringLiteral("<p>段落</p><img src=\"%1\">").arg(s.path);
        }
        Interests interests;
        NewsBodyBrowser body;
        body.resize(800, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        body.setBody(html);
        for (const Shown &s : pictures) {
            scrollTo(body, s.url);
            // Its place: the width it is shown at, its whole height (the body's width is settled once
            // the scroll bar shows).
            const auto wanted = [&] {
                const int width = body.pictureWidth();
                return s.own.width() <= width ? s.own
                                              : QSize(width, qRound(s.own.height() * double(width) / s.own.width()));
            };
            const auto placed = [&] {
                const QSize place = body.picturePlace(s.url).size().toSize();
                return place.width() == wanted().width() && qAbs(place.height() - wanted().height()) <= 1;
            };
            QTRY_VERIFY2_WITH_TIMEOUT(placed(),
                                      qPrintable(QStringLiteral("%1 placed %2x%3")
                                                     .arg(s.path)
                                                     .arg(body.picturePlace(s.url).width())
                                                     .arg(body.picturePlace(s.url).height())),
                                      60000);
            const QSize want = wanted();
            // Decoded from the top to the bottom, at the body's width where the decoder allows it (a
            // picture past what one decode may take is decoded narrower and drawn widened).
            QTRY_VERIFY_WITH_TIMEOUT(body.hasPicture(s.url) && body.pictureSize(s.url).width() * 2 >= want.width(),
                                     60000);
            const QSize held = body.pictureSize(s.url);
            QVERIFY2(qAbs(held.height() - qRound(held.width() * double(s.own.height()) / s.own.width())) <= 1,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(s.path).arg(held.width()).arg(held.height())));
            // Drawn: its first and its last rows fill the width of its place, and no more.
            const QRectF place = body.picturePlace(s.url);
            for (const int row : {std::min(5, want.height() / 2), want.height() - std::min(5, want.height() / 2) - 2}) {
                body.verticalScrollBar()->setValue(int(place.top()) + row - 100);
                const QImage screen = body.viewport()->grab().toImage();
                const int y = int(place.top()) + row - body.verticalScrollBar()->value();
                QVERIFY2(nearColour(screen.pixel(int(place.left()) + want.width() - 2, y), kBlue), qPrintable(s.path));
                if (place.left() + want.width() + 4 < screen.width())
                    QVERIFY2(!nearColour(screen.pixel(int(place.left()) + want.width() + 3, y), kBlue),
                             qPrintable(s.path));
            }
        }
        // The reader is at the last picture: the first is many screens above, let go, and nothing of
        // it is still asked for.
        const QUrl first = pictures.first().url;
        QTRY_VERIFY(!body.hasPicture(first));
        QVERIFY(!interests.anyAlive(first));
        QVERIFY(body.heldPixels() < 2 * 792 * 50000);
        // Back at the top it is decoded again, at the body's width.
        scrollTo(body, first);
        QTRY_VERIFY_WITH_TIMEOUT(body.hasPicture(first) && body.pictureSize(first).width() * 2 >= body.pictureWidth(),
                                 60000);

        // A new body holds none of the old one's pictures.
        body.setBody(QStringLiteral("<p>another article</p>"));
        QCOMPARE(body.heldPixels(), 0);
        for (const Shown &s : pictures)
            QVERIFY(!body.hasPicture(s.url));
        QVERIFY(!interests.anyAlive());
    }

    // A resized window: once it settles, the pictures near the view are decoded again at the new width.
    void resizedBodyRedrawsAtItsNewWidth() {
        const QUrl photo = serve(QStringLiteral("/pic/resize.jpg"), hostilepictures::longJpeg({1600, 1200}));
        NewsBodyBrowser body;
        body.resize(800, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        body.setBody(QStringLiteral("<p>文</p><img src=\"/pic/resize.jpg\"><p>文</p>"));
        QTRY_VERIFY_WITH_TIMEOUT(body.hasPicture(photo) && body.pictureSize(photo).width() == body.pictureWidth(),
                                 30000);
        body.resize(500, 600);
        QTRY_VERIFY_WITH_TIMEOUT(body.pictureWidth() < 500 && body.pictureSize(photo).width() == body.pictureWidth(),
                                 30000);
        QVERIFY(qAbs(body.pictureSize(photo).height() - 1200 * body.pictureWidth() / 1600.0) <= 1);
    }

    // A closed article leaves no load of its pictures wanted: what was not decoded yet never is.
    void closedBodyLeavesNoLoadWanted() {
        _server.setReply("GET", QStringLiteral("/pic/slow-*"),
                         PlatformReply::raw(200, "image/jpeg", hostilepictures::longJpeg({600, 400})).delayed(300));
        QString html;
        for (int i = 0; i < 20; ++i)
            html += QStringLiteral("<img src=\"/pic/slow-%1.jpg\">").arg(i);
        Interests interests;
        auto body = std::make_unique<NewsBodyBrowser>();
        body->resize(800, 600);
        body->show();
        QVERIFY(QTest::qWaitForWindowExposed(body.get()));
        body->setBody(html);
        QTRY_VERIFY(!body->requestedPictures().isEmpty());
        QVERIFY(interests.anyAlive());
        body.reset();
        QVERIFY(!interests.anyAlive());
        QVERIFY(_server.waitUntilAnswered(10000));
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
        QString html = QStringLiteral("<p>");
        QList<QUrl> urls;
        for (int i = 0; i < count; ++i) {
            if (i > 0 && i % perParagraph == 0)
                html += QStringLiteral("</p><p>");
            const QString path = stem + QString::number(i) + QStringLiteral(".png");
            html += QStringLiteral("<img src=\"%1\">").arg(path);
            urls << QUrl(buildConfig().baseUrl() + path);
        }
        html += QStringLiteral("</p>");
        NewsBodyBrowser body;
        body.resize(800, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        struct Change {
            int at, removed, added;
        };
        QList<Change> changes;
        body.setBody(html);
        connect(body.document(), &QTextDocument::contentsChange, this, [&changes](int at, int removed, int added) {
            changes.append({at, removed, added});
        });
        const auto allShown = [&] {
            for (const QUrl &u : urls)
                if (!body.hasPicture(u))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(allShown(), 120000);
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

QTEST_MAIN(TestNewsBodyBrowser)
#include "tst_news_body_browser.moc"
