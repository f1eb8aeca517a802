// The body of a news article: every picture drawn whole at the body's width when the reader reaches
// it, at any screen scale; only the pictures near the view held decoded, within a bound, and each for
// the place it takes; the others let go and decoded again when they come back; an arriving picture
// costs the body its own place, never the whole body again; a picture that cannot be shown shows the
// error picture; the body's document is the one Qt's import makes of its HTML.
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QProcess>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObject>
#include <QVBoxLayout>
#include <QtTest>
#include <memory>

#include "config/build_config.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/widgets/news_body/news_body_fixtures.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/news_body/news_body_browser.h"

#include "view_model/model_test_support.h"

namespace {
using newsbodytest::Interests;
using newsbodytest::kBlue;
using newsbodytest::nearColour;
using newsbodytest::told;

// Each character's format in a block.
QStringList charFormats(const QTextBlock &block) {
    QStringList formats;
    for (auto it = block.begin(); !it.atEnd(); ++it)
        for (int i = 0; i < it.fragment().length(); ++i)
            formats.append(told(it.fragment().charFormat()));
    return formats;
}

// This program runs a test function again at a screen scale of 2, in a process of its own (Qt reads
// the scale once, when the application starts).
bool atScaleTwo() { return qgetenv("QT_SCALE_FACTOR") == "2"; }

bool runAtScaleTwo(const char *function, QString *output) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("%1:%2").arg(QLatin1String(function), QLatin1String(QTest::currentDataTag()))});
    const bool finished = child.waitForFinished(240000);
    *output = QString::fromLocal8Bit(child.readAll());
    return finished && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}
} // namespace

class TestNewsBodyBrowser : public newsbodytest::BodyTest {
    Q_OBJECT

public:
    TestNewsBodyBrowser() {
        // The run at scale 2 keeps its settings and pictures apart from the run that started it.
        if (atScaleTwo())
            QCoreApplication::setApplicationName(QCoreApplication::applicationName() + QStringLiteral("-scale2"));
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
        QVERIFY(showBody(body, html));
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
            // Never asked for more than one decode affords on a slow machine: a picture refused for
            // its cost would stay refused, at any width.
            QVERIFY2(qint64(held.width()) * held.height() <= NewsBodyBrowser::kMaxDecodePixels,
                     qPrintable(QStringLiteral("%1: %2x%3").arg(s.path).arg(held.width()).arg(held.height())));
            // Drawn: its first and its last rows fill the width of its place, and no more. (A decode
            // that changed its size a little leaves it without a place until its paragraph is laid out.)
            QRectF place;
            QTRY_VERIFY(!(place = body.picturePlace(s.url)).isNull());
            for (const int row : {std::min(5, want.height() / 2), want.height() - std::min(5, want.height() / 2) - 2}) {
                body.verticalScrollBar()->setValue(int(place.top()) + row - 100);
                const int y = int(place.top()) + row - body.verticalScrollBar()->value();
                // A scroll may ask for the picture again (its whole decode after the first): drawn once it is.
                QImage screen;
                QTRY_VERIFY2_WITH_TIMEOUT(
                    (screen = body.viewport()->grab().toImage(),
                     nearColour(screen.pixel(int(place.left()) + want.width() - 2, y), kBlue)),
                    qPrintable(QStringLiteral("%1: held %2x%3 of %4 pixels held, place %5x%6 at %7, pixel %8")
                                   .arg(s.path)
                                   .arg(body.pictureSize(s.url).width())
                                   .arg(body.pictureSize(s.url).height())
                                   .arg(body.heldPixels())
                                   .arg(body.picturePlace(s.url).width())
                                   .arg(body.picturePlace(s.url).height())
                                   .arg(body.picturePlace(s.url).top())
                                   .arg(screen.pixel(int(place.left()) + want.width() - 2, y), 8, 16)),
                    60000);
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
        QVERIFY(newsbodytest::setBodyAndWait(body, QStringLiteral("<p>another article</p>")));
        QCOMPARE(body.heldPixels(), 0);
        for (const Shown &s : pictures)
            QVERIFY(!body.hasPicture(s.url));
        QVERIFY(!interests.anyAlive());
    }

    // A picture that takes its size as it arrives is drawn into the place its line was laid out
    // for until its paragraph is laid out again: never over the paragraph above it, in any paint
    // between the two. Then it stands below that paragraph, at its size.
    void arrivingPictureStaysInItsLine() {
        const QUrl url = serve(QStringLiteral("/pic/arriving.jpg"), hostilepictures::longJpeg({1600, 1200}, 75));
        NewsBodyBrowser body;
        QVERIFY(showBody(body, QStringLiteral("<p>前文</p><p><img src=\"/pic/arriving.jpg\"></p>")));
        const int above = int(body.document()->documentLayout()->blockBoundingRect(body.document()->begin()).bottom());
        const auto blueAbove = [&](const QImage &screen) {
            for (int y = 0; y < above; ++y)
                for (int x = 0; x < screen.width(); ++x)
                    if (nearColour(screen.pixel(x, y), kBlue))
                        return QPoint(x, y);
            return QPoint(-1, -1);
        };
        // The paint right after it arrived, before the event loop runs again (its paragraph is laid
        // out on a later turn).
        QVERIFY(QTest::qWaitFor([&] { return body.hasPicture(url); }, 60000));
        QVERIFY(body.picturePlace(url).isNull());
        QCOMPARE(blueAbove(body.viewport()->grab().toImage()), QPoint(-1, -1));

        QTRY_VERIFY(!body.picturePlace(url).isNull());
        const QRectF place = body.picturePlace(url);
        QCOMPARE(place.width(), double(body.pictureWidth()));
        QVERIFY(place.top() >= above);
        QImage screen;
        QTRY_VERIFY((screen = body.viewport()->grab().toImage(),
                     nearColour(screen.pixel(int(place.center().x()), int(place.top()) + 4), kBlue)));
        QCOMPARE(blueAbove(screen), QPoint(-1, -1));
    }

    // A wide picture after a paragraph stands right below its text, as a browser draws it: no blank
    // as tall as the picture between them (Qt's line breaking lends a picture that does not fit beside
    // the text its height, for the text's line).
    void pictureAfterAParagraphStandsBelowIt_data() {
        QTest::addColumn<QString>("html");
        QTest::newRow("after the paragraph") << QStringLiteral("<p>前文</p><img src=\"/pic/below.jpg\"><p>后文</p>");
        QTest::newRow("in a paragraph of its own")
            << QStringLiteral("<p>前文</p><p><img src=\"/pic/below.jpg\"></p><p>后文</p>");
    }
    void pictureAfterAParagraphStandsBelowIt() {
        QFETCH(QString, html);
        const QUrl url = serve(QStringLiteral("/pic/below.jpg"), hostilepictures::longJpeg({1600, 1200}, 75));
        NewsBodyBrowser body;
        QVERIFY(showBody(body, html));
        QTRY_VERIFY_WITH_TIMEOUT(body.picturePlace(url).width() == body.pictureWidth(), 60000);
        const QRectF place = body.picturePlace(url);
        const QFontMetricsF metrics(body.document()->defaultFont());
        QVERIFY2(place.top() < 3 * metrics.height(), qPrintable(QString::number(place.top())));
        // Drawn there, below the text.
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT((screen = body.viewport()->grab().toImage(),
                                  nearColour(screen.pixel(int(place.center().x()), int(place.top()) + 4), kBlue)),
                                 60000);
        for (int x = 0; x < screen.width(); ++x)
            QVERIFY(!nearColour(screen.pixel(x, int(place.top()) - 4), kBlue));
    }

    // A picture after text in its paragraph, too wide for what is left of the text's line, stands on a
    // line of its own right below the text, as a browser draws it: the text's line keeps the text's
    // height (Qt's line breaking lent it the picture's, the text drawn in the middle of a blank).
    void widePictureAfterTextStandsBelowIt() {
        const QUrl url = serve(QStringLiteral("/pic/after-text.jpg"), hostilepictures::longJpeg({2000, 300}, 75));
        NewsBodyBrowser body;
        QVERIFY(showBody(body, QStringLiteral("<p>文字<img src=\"/pic/after-text.jpg\"></p><p>后文</p>")));
        QTRY_VERIFY_WITH_TIMEOUT(body.picturePlace(url).width() == body.pictureWidth(), 60000);
        const QRectF place = body.picturePlace(url);
        const QFontMetricsF metrics(body.document()->defaultFont());
        QVERIFY2(place.top() < 2 * metrics.height(), qPrintable(QString::number(place.top())));
        const QTextLayout *layout = body.document()->begin().layout();
        QVERIFY(layout->lineCount() >= 2);
        QVERIFY2(layout->lineAt(0).height() < 2 * metrics.height(), qPrintable(QString::number(layout->lineAt(0).height())));
        // The picture's line is as tall as the picture, and it is drawn there.
        QVERIFY(qAbs(layout->lineAt(layout->lineCount() - 1).ascent() - place.height()) <= 1);
        QImage screen;
        QTRY_VERIFY_WITH_TIMEOUT((screen = body.viewport()->grab().toImage(),
                                  nearColour(screen.pixel(int(place.center().x()), int(place.top()) + 4), kBlue)),
                                 60000);
    }

    // A picture is drawn at the body's width, or its own if narrower, in the body's pixels, at a
    // screen scale of 2 as at 1; it is decoded at the screen's pixels (never above its own size).
    void pictureAtItsWidthAtScaleTwo_data() {
        QTest::addColumn<QSize>("own");
        QTest::newRow("narrower than twice the body") << QSize(600, 2000);
        QTest::newRow("wider than the body") << QSize(2400, 600);
    }
    void pictureAtItsWidthAtScaleTwo() {
        if (!atScaleTwo()) {
            QString output;
            QVERIFY2(runAtScaleTwo("pictureAtItsWidthAtScaleTwo", &output), qPrintable(output));
            return;
        }
        QFETCH(QSize, own);
        const QString path = QStringLiteral("/pic/scale2-%1x%2.jpg").arg(own.width()).arg(own.height());
        const QUrl url = serve(path, hostilepictures::longJpeg(own));
        NewsBodyBrowser body;
        body.resize(800, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QCOMPARE(body.devicePixelRatioF(), 2.0);
        QVERIFY(newsbodytest::setBodyAndWait(body, QStringLiteral("<p>文</p><img src=\"%1\"><p>文</p>").arg(path)));
        const auto width = [&] { return std::min(own.width(), body.pictureWidth()); };
        QTRY_VERIFY_WITH_TIMEOUT(body.hasPicture(url) && int(body.picturePlace(url).width()) == width(), 60000);
        const QRectF place = body.picturePlace(url);
        QVERIFY(qAbs(place.height() - own.height() * double(width()) / own.width()) <= 1);
        // Its pixels: its own when narrower, else twice the body's width.
        QCOMPARE(body.pictureSize(url).width(), std::min(own.width(), 2 * body.pictureWidth()));
        // Drawn to the right end of its place and no further.
        const QImage screen = body.viewport()->grab().toImage();
        const qreal dpr = screen.devicePixelRatio();
        const int y = int((place.top() + std::min<qreal>(20, place.height() / 2) - body.verticalScrollBar()->value()) * dpr);
        QVERIFY(nearColour(screen.pixel(int((place.right() - 3) * dpr), y), kBlue));
        if ((place.right() + 4) * dpr < screen.width())
            QVERIFY(!nearColour(screen.pixel(int((place.right() + 3) * dpr), y), kBlue));
    }

    // A place whose HTML gives both sizes is decoded for its box within the pixels one decode may ask,
    // however long the place and whatever the screen's scale: a long one is drawn widened into it.
    void sizedPlaceDecodedWithinTheBound_data() {
        QTest::addColumn<QSize>("sizes");
        QTest::newRow("796 x 12500 at scale 2") << QSize(796, 12500);
    }
    void sizedPlaceDecodedWithinTheBound() {
        if (!atScaleTwo()) {
            QString output;
            QVERIFY2(runAtScaleTwo("sizedPlaceDecodedWithinTheBound", &output), qPrintable(output));
            return;
        }
        QFETCH(QSize, sizes);
        const QString path = QStringLiteral("/pic/sized-%1x%2.jpg").arg(sizes.width()).arg(sizes.height());
        // The picture as large as the place's screen pixels (the decoder gives no more than a picture has).
        const QUrl url = serve(path, hostilepictures::longJpeg(sizes * 2));
        NewsBodyBrowser body;
        QVERIFY(showBody(body, QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\">")
                                   .arg(path)
                                   .arg(sizes.width())
                                   .arg(sizes.height())));
        QCOMPARE(body.devicePixelRatioF(), 2.0);
        QTRY_VERIFY_WITH_TIMEOUT(body.hasPicture(url) || body.pictureRefused(url), 60000);
        QVERIFY(body.hasPicture(url));
        const QSize held = body.pictureSize(url);
        QVERIFY2(qint64(held.width()) * held.height() <= NewsBodyBrowser::kMaxDecodePixels,
                 qPrintable(QStringLiteral("%1x%2").arg(held.width()).arg(held.height())));
        // Its place keeps the HTML's sizes (within the body's width), and it fills it.
        QTRY_VERIFY(!body.picturePlace(url).isNull());
        const QRectF place = body.picturePlace(url);
        QCOMPARE(int(place.width()), std::min(sizes.width(), body.pictureWidth()));
        QVERIFY(qAbs(held.width() / place.width() - held.height() / place.height()) < 0.01);
        const QImage screen = body.viewport()->grab().toImage();
        const qreal dpr = screen.devicePixelRatio();
        QVERIFY(nearColour(screen.pixel(int((place.right() - 3) * dpr), int((place.top() + 20) * dpr)), kBlue));
    }

    // The reader's place across resizes is the text at the top of the view, not its offset in pixels: the
    // same paragraph stands at the top at every new width.
    void resizeKeepsTheReadersPlace() {
        QString html;
        for (int i = 0; i < 400; ++i)
            html +=
                QStringLiteral("<p>〔段%1〕本公司受委托对该笔债务进行催收，债务人应于收到通知之日起十日内与我方联系。"
                               "The debtor shall contact us within ten days of receiving this notice.</p>")
                    .arg(i);
        NewsBodyBrowser body;
        QVERIFY(showBody(body, html));
        QAbstractTextDocumentLayout *layout = body.document()->documentLayout();
        const auto topParagraph = [&] {
            const int pos = layout->hitTest(QPointF(0, body.verticalScrollBar()->value()), Qt::FuzzyHit);
            return body.document()->findBlock(pos).blockNumber();
        };
        const qreal top = layout->blockBoundingRect(body.document()->findBlockByNumber(200)).top();
        QTRY_VERIFY(body.verticalScrollBar()->maximum() > top);
        body.verticalScrollBar()->setValue(int(top) + 2);
        QCOMPARE(topParagraph(), 200);
        for (const int width : {420, 1100, 800, 667}) {
            body.resize(width, 600);
            QTRY_COMPARE(body.width(), width);
            QTRY_COMPARE(topParagraph(), 200);
        }
        // The reader scrolls on: the new place is kept from there.
        body.verticalScrollBar()->setValue(
            int(layout->blockBoundingRect(body.document()->findBlockByNumber(50)).top()) + 2);
        QCOMPARE(topParagraph(), 50);
        body.resize(1000, 600);
        QTRY_COMPARE(body.width(), 1000);
        QTRY_COMPARE(topParagraph(), 50);
    }

    // Inside a tall picture the reader's place is the same share of its height at every width: the picture
    // scales with the body, and the same pixel offset into it would show another part of it.
    void resizeKeepsTheReadersPlaceInATallPicture() {
        QString html;
        for (int i = 0; i < 20; ++i)
            html += QStringLiteral("<p>〔段%1〕本公司受委托对该笔债务进行催收。</p>").arg(i);
        html += QStringLiteral("<p><img src=\"/pic/steps.jpg\" width=\"1600\" height=\"12800\"></p>");
        for (int i = 20; i < 40; ++i)
            html += QStringLiteral("<p>〔段%1〕本公司受委托对该笔债务进行催收。</p>").arg(i);
        const QUrl url(buildConfig().baseUrl() + QStringLiteral("/pic/steps.jpg"));
        NewsBodyBrowser body;
        body.resize(1400, 900);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        QRectF place;
        QTRY_VERIFY(!(place = body.picturePlace(url)).isNull() &&
                    body.verticalScrollBar()->maximum() > place.bottom() - 900);
        // Step four of eight stands at the top: a share of 0.4 into the picture.
        body.verticalScrollBar()->setValue(qRound(place.top() + 0.4 * place.height()));
        const auto share = [&] {
            const QRectF now = body.picturePlace(url);
            return now.isNull() ? -1 : (body.verticalScrollBar()->value() - now.top()) / now.height();
        };
        QVERIFY(qAbs(share() - 0.4) < 0.01);
        for (const int width : {900, 1200, 667}) {
            body.resize(width, 900);
            QTRY_COMPARE(body.width(), width);
            QTRY_VERIFY2_WITH_TIMEOUT(
                qAbs(share() - 0.4) < 0.01,
                qPrintable(QStringLiteral("at %1 px: %2 into the picture").arg(width).arg(share())), 30000);
        }
    }

    // A link that no program opens tells the reader so, as every other link of the client does.
    void linkNobodyOpensTellsTheReader() {
        modeltest::RecordingToastSink toasts;
        NewsBodyBrowser::setLinkOpenerForTesting({}); // the system's own opener: none, offscreen
        NewsBodyBrowser body;
        QVERIFY(showBody(body, QStringLiteral("<p><a href=\"http://x.test/page\">查看详情</a></p>")));
        QTextCursor link(body.document());
        link.setPosition(2);
        const QPoint at = body.cursorRect(link).center();
        QTest::mouseClick(body.viewport(), Qt::LeftButton, {}, at);
        QTRY_COMPARE(toasts.toasts, QStringList{QStringLiteral("打开链接失败！")});
    }

    // A picture that cannot be shown takes a place of its own (the HTML's sizes, else a small square)
    // and shows the image views' error picture there.
    void refusedPictureShowsTheErrorPicture_data() {
        QTest::addColumn<QString>("sizes");
        QTest::addColumn<QSize>("place");
        QTest::newRow("no size") << QString() << QSize(NewsBodyBrowser::kErrorPlace, NewsBodyBrowser::kErrorPlace);
        QTest::newRow("sizes of its own") << QStringLiteral("width=\"60\" height=\"40\"") << QSize(60, 40);
    }
    void refusedPictureShowsTheErrorPicture() {
        QFETCH(QString, sizes);
        QFETCH(QSize, place);
        const QString path = QStringLiteral("/pic/broken-%1.png").arg(place.width());
        const QUrl url = serve(path, QByteArray("no picture at all"), "image/png");
        NewsBodyBrowser body;
        QVERIFY(showBody(body, QStringLiteral("<p>前<img src=\"%1\" %2>后</p>").arg(path, sizes)));
        QTRY_VERIFY_WITH_TIMEOUT(body.pictureRefused(url), 30000);
        QTRY_COMPARE(body.picturePlace(url).size().toSize(), place);
        const QRect rect = body.picturePlace(url).toAlignedRect();
        // What the place should show: the error picture, centred, on the body's background (a
        // placeholder or an empty place shows something else).
        const int side = std::min({NewsBodyBrowser::kErrorPlace, place.width(), place.height()});
        const QRect mark(rect.center() - QPoint(side / 2, side / 2) + QPoint(1, 1), QSize(side, side));
        QImage screen;
        const auto matching = [&] {
            screen = body.viewport()->grab().toImage().scaled(body.viewport()->size());
            QImage want(screen.size(), QImage::Format_RGB32);
            want.fill(screen.pixel(rect.right() + 40, rect.center().y()));
            QPainter painter(&want);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QPixmap error = IconStore::pixmap(FileImages::imageError, QSize(side, side), 1.0);
            painter.drawPixmap(QRectF(body.picturePlace(url).center() - QPointF(side / 2.0, side / 2.0),
                                      QSizeF(side, side)),
                               error, QRectF(error.rect()));
            painter.end();
            int same = 0, coloured = 0;
            for (int y = mark.top(); y <= mark.bottom(); ++y) {
                for (int x = mark.left(); x <= mark.right(); ++x) {
                    const QColor a = QColor::fromRgb(screen.pixel(x, y)), b = QColor::fromRgb(want.pixel(x, y));
                    same += qAbs(a.red() - b.red()) < 40 && qAbs(a.green() - b.green()) < 40 &&
                                    qAbs(a.blue() - b.blue()) < 40
                                ? 1
                                : 0;
                    coloured += want.pixel(x, y) != want.pixel(rect.right() + 40, rect.center().y()) ? 1 : 0;
                }
            }
            // The picture has strokes of its own, and the place shows them.
            return coloured >= 20 && same * 10 >= mark.width() * mark.height() * 9;
        };
        QTRY_VERIFY2(matching(), qPrintable(QStringLiteral("the place at %1,%2 does not show the error picture")
                                                .arg(rect.left())
                                                .arg(rect.top())));
    }

    // The body's document is the one Qt's own import makes of the same HTML: the same paragraphs, the
    // same text, every picture with the same source, sizes and format (a link's, a style's) in the same
    // place; each inline picture set in place by the body, a floating one left to Qt.
    // The document is Qt's own import of the body, but that a picture Qt joins to the paragraph above
    // it stands on a line of its own (`joined` of them).
    void importKeepsQtsDocument_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("setInPlace");
        QTest::addColumn<int>("joined");
        QTest::newRow("pictures among text")
            << QStringLiteral("<p>前 <img src=\"/p/a.png\"> 中 <img src=\"/p/b.png\" width=\"30\"> 后</p>") << 2 << 0;
        QTest::newRow("a linked picture with alt and title")
            << QStringLiteral("<p><a href=\"http://x.test/y\"><img src=\"/p/c.png\" alt=\"图\" title=\"说明\"></a>链</p>")
            << 1 << 0;
        QTest::newRow("a picture between paragraphs")
            << QStringLiteral("<p>一</p><img src=\"/p/d.png\"><p>二</p><img src=\"/p/d.png\">") << 2 << 2;
        QTest::newRow("styled") << QStringLiteral("<p style=\"font-size:20px\"><b>粗<img src=\"/p/e.png\" "
                                                  "style=\"vertical-align:middle\" height=\"12\"></b></p>")
                                << 1 << 0;
        QTest::newRow("references, capitals, a closed tag")
            << QStringLiteral("<P><IMG SRC=\"/p/f.png?a=1&amp;b=2\" WIDTH=7 HEIGHT='9'/></P>") << 1 << 0;
        QTest::newRow("a value holding >") << QStringLiteral("<p><img alt=\"a>b\" src=\"/p/g.png\">x</p>") << 1 << 0;
        QTest::newRow("a comment and a style sheet")
            << QStringLiteral("<style>/*<img src=\"/no.png\">*/</style><p><!-- <img src=\"/no.png\"> -->"
                              "x<img src=\"/p/h.png\"></p>")
            << 1 << 0;
        QTest::newRow("a floating picture")
            << QStringLiteral("<p>x<img src=\"/p/i.png\" align=\"left\">y<img src=\"/p/j.png\"></p>") << 1 << 0;
        QTest::newRow("white space") << QStringLiteral("<p>  <img src=\"/p/l.png\">   <img src=\"/p/m.png\">  </p>")
                                     << 2 << 0;
        QTest::newRow("a table and a list")
            << QStringLiteral("<table><tr><td><img src=\"/p/n.png\"></td></tr></table><ul><li><img src=\"/p/o.png\">项"
                              "</li></ul>")
            << 2 << 0;
        QTest::newRow("pictures after a list, a heading and a table")
            << QStringLiteral("<ul><li>a</li></ul><img src=\"/p/p.png\"><h1>t</h1>\n<img src=\"/p/q.png\"> "
                              "<img src=\"/p/r.png\">x<table><tr><td>c</td></tr></table><img src=\"/p/s.png\">")
            << 4 << 2;
        QTest::newRow("a picture after a paragraph, in bold")
            << QStringLiteral("<p>a</p><b><img src=\"/p/t.png\"></b><div>d</div>e<img src=\"/p/u.png\">") << 2 << 1;
        QTest::newRow("unquoted values, a title alone, a fraction")
            << QStringLiteral("<p><img src=/p/v.png width=10 height=20.5><img title=\"题\" src=\"/p/w.png\"></p>") << 2
            << 0;
        QTest::newRow("values Qt reads its own way")
            << QStringLiteral("<p><img src=/p/x.png/><img src=\"/p/y.png\"><img src=\" /p/z.png\" "
                              "border=1></p>")
            << 3 << 0;
        QTest::newRow("an article of allowed forms")
            << QStringLiteral("<h1 align=\"center\" style=\"color:#333333\">题</h1><p style=\"font-size:14px; "
                              "text-align:justify; font-weight:bold\">段<span style=\"color:rgb(255, 0, 0); "
                              "background-color:yellow; font-style:italic; text-decoration:underline\">红</span>"
                              "<font color=\"blue\" size=\"+1\">蓝</font><a href=\"http://x.test/?a=1&amp;b=2\">链"
                              "</a></p><table border=\"1\" cellpadding=\"4\" width=\"100%\"><tr><th colspan=\"2\" "
                              "align=\"left\">头</th></tr><tr><td rowspan=\"2\" valign=\"top\">甲</td><td "
                              "bgcolor=\"#eeeeee\">乙</td></tr></table><ol type=\"a\"><li>一</li></ol><pre>  码  "
                              "</pre><p><img src=\"/p/a.png\" alt=\"图\" width=\"600\" height=\"400\" "
                              "style=\"vertical-align:middle\"></p>")
            << 1 << 0;
        QTest::newRow("no picture") << QStringLiteral("<p>a &lt;img&gt; b</p><p><imgx>c</p>") << 0 << 0;
        // Where Qt keeps no text: the pictures there are Qt's to place (or leave out), the others are
        // set in place still.
        QTest::newRow("a picture in the title")
            << QStringLiteral("<html><head><title>题<img src=\"/p/ta.png\">目</title></head><body><p>正<img "
                              "src=\"/p/tb.png\">文</p></body></html>")
            << 1 << 0;
        QTest::newRow("a picture in a table's frame")
            << QStringLiteral("<table><img src=\"/p/fa.png\"><tr><td>格<img src=\"/p/fb.png\"></td></tr></table>")
            << 1 << 0;
        QTest::newRow("pictures in the head and between cells")
            << QStringLiteral("<head><meta name=\"a\" content=\"b\"><img src=\"/p/ha.png\"></head><table><tr><td>a</td>"
                              "<img src=\"/p/fc.png\"></tr><tr><th>b<table><img src=\"/p/fd.png\"><tr><td><img "
                              "src=\"/p/fe.png\"></td></tr></table><img src=\"/p/ff.png\"></th></tr></table><p>x<img "
                              "src=\"/p/fg.png\"></p>")
            << 3 << 0;
    }
    void importKeepsQtsDocument() {
        QFETCH(QString, html);
        QFETCH(int, setInPlace);
        QFETCH(int, joined);
        NewsBodyBrowser body;
        body.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        QCOMPARE(body.picturesSetInPlace(), setInPlace);
        QTextDocument reference;
        reference.setHtml(html);
        QCOMPARE(body.document()->metaInformation(QTextDocument::DocumentTitle),
                 reference.metaInformation(QTextDocument::DocumentTitle));
        QCOMPARE(body.document()->blockCount(), reference.blockCount());
        QTextBlock mine = body.document()->begin();
        int lineEnds = 0;
        for (QTextBlock theirs = reference.begin(); theirs.isValid(); theirs = theirs.next(), mine = mine.next()) {
            // But for the line's end before each picture that Qt joins to the paragraph above it.
            QString text = mine.text();
            QStringList formats = charFormats(mine);
            for (qsizetype i = text.size() - 2; i >= 0; --i) {
                if (text.at(i) == QChar::LineSeparator && text.at(i + 1) == QChar::ObjectReplacementCharacter) {
                    text.remove(i, 1);
                    formats.removeAt(i);
                    ++lineEnds;
                }
            }
            QCOMPARE(text, theirs.text());
            QCOMPARE(told(mine.blockFormat()), told(theirs.blockFormat()));
            QCOMPARE(formats, charFormats(theirs));
        }
        QCOMPARE(lineEnds, joined);
    }

    // A body past the bound is imported up to it, never into a tag or a character reference, and ends
    // with the note that the rest is not shown; one within the bound is shown whole.
    void longBodyIsCutAndSaysSo_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("cut");
        const qsizetype bound = NewsBodyBrowser::kMaxBodyChars;
        const auto repeated = [](const QString &unit, qsizetype chars) {
            QString html;
            while (html.size() < chars)
                html += unit;
            return html;
        };
        const QString text = QStringLiteral("<p>正文的一段文字，讲一件事。</p>");
        QTest::newRow("paragraphs of text") << repeated(text, bound + bound / 2) << true;
        QTest::newRow("within the bound") << repeated(text, bound - 100) << false;
        // Paragraphs up to a few characters before the bound (the unit divides it), then what crosses it.
        const QString before = repeated(text, bound - 60) + QStringLiteral("<p>");
        QTest::newRow("a tag across the bound")
            << before + QStringLiteral("<a href=\"http://x.test/%1\">链</a></p>").arg(QString(200, u'a')) + text << true;
        QTest::newRow("a reference across the bound")
            << before + QString(54, u'文') + QStringLiteral("&amp;&lt;</p>") + text << true;
        QTest::newRow("pictures and text")
            << repeated(QStringLiteral("<p>图<img src=\"/pic/cut.png\" width=\"2\" height=\"2\"></p>"), 2 * bound)
            << true;
    }
    void longBodyIsCutAndSaysSo() {
        QFETCH(QString, html);
        QFETCH(bool, cut);
        NewsBodyBrowser body;
        body.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        const QString shown = body.document()->toPlainText();
        const QString last = body.document()->lastBlock().text();
        QCOMPARE(last == NewsBodyBrowser::cutNote(), cut);
        QCOMPARE(shown.contains(NewsBodyBrowser::cutNote()), cut);
        if (!cut)
            return;
        QVERIFY(shown.size() < NewsBodyBrowser::kMaxBodyChars);
        QVERIFY2(!shown.contains(u'<') && !shown.contains(u'&'), qPrintable(shown.right(80)));
        // What comes before the cut is there, up to near the bound.
        QVERIFY(body.document()->blockCount() > 1000);
        if (html.contains(QLatin1String("<img")))
            QVERIFY(body.picturesSetInPlace() > 1000);
    }

    // The length bound counts the body as it was sent: an ordinary article of 2,000 short sections (a
    // heading, a paragraph, a list and a table of two cells each) within it is shown whole, whatever the
    // notes and end tags its tables set flat add.
    void articleWithinTheBoundIsShownWhole() {
        QString html;
        QStringList words;
        for (int i = 0; i < 2000; ++i) {
            words << QStringLiteral("〔节%1〕").arg(i) << QStringLiteral("〔项%1〕").arg(i)
                  << QStringLiteral("〔表%1〕").arg(i);
            html += QStringLiteral("<h3>%1</h3><p>本节说明案件办理的进度与注意事项，请各承办人员每月按时报送。</p><ul>"
                                   "<li>%2</li><li>二</li></ul><table><tr><td>%3<td>值</table>")
                        .arg(words.at(3 * i), words.at(3 * i + 1), words.at(3 * i + 2));
        }
        words << QStringLiteral("〔完〕");
        html += QStringLiteral("<p>〔完〕</p>");
        QVERIFY(html.size() > NewsBodyBrowser::kMaxBodyChars - 10'000 && html.size() <= NewsBodyBrowser::kMaxBodyChars);
        NewsBodyBrowser body;
        body.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        const QString shown = body.document()->toPlainText();
        QVERIFY(!shown.contains(NewsBodyBrowser::cutNote()));
        qsizetype at = 0;
        for (const QString &w : std::as_const(words)) {
            const qsizetype found = shown.indexOf(w, at);
            QVERIFY2(found >= 0, qPrintable(w + QStringLiteral(" missing or out of order")));
            at = found + w.size();
        }
    }

    // Many pictures in one paragraph are set in place after the import, in one edit: Qt's import never
    // walks the paragraph for each of them (which made it cost the square of their count).
    void manyPicturesInOneParagraphAreSetInPlace() {
        QString html = QStringLiteral("<p>");
        for (int i = 0; i < 3000; ++i)
            html += QStringLiteral("<img src=\"/pic/many-%1.png\">").arg(i);
        html += QStringLiteral("</p>");
        NewsBodyBrowser body;
        body.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        QCOMPARE(body.picturesSetInPlace(), 3000);
        // One paragraph, in blocks of at most the characters one block holds.
        QCOMPARE(body.document()->blockCount(), (3000 + NewsBodyBrowser::kMaxBlockChars - 1) / NewsBodyBrowser::kMaxBlockChars);
        int pictures = 0;
        for (QTextBlock block = body.document()->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                QVERIFY(format.isImageFormat());
                // No object of Qt's per-picture insertion behind it.
                QCOMPARE(format.objectIndex(), -1);
                QCOMPARE(format.toImageFormat().name(), QStringLiteral("/pic/many-%1.png").arg(pictures));
                pictures += it.fragment().length();
            }
        }
        QCOMPARE(pictures, 3000);
    }

    // A body's pictures are the body's own from its first layout on, short or long (made apart): none is
    // ever looked up as a resource (Qt's own picture handler did so at every layout and paint).
    void picturesAreNeverLookedUpAsResources_data() {
        QTest::addColumn<int>("count");
        QTest::newRow("a short body") << 20;
        QTest::newRow("a long body") << 2000;
    }
    void picturesAreNeverLookedUpAsResources() {
        QFETCH(int, count);
        struct Counting : NewsBodyBrowser {
            int looked = 0;
            QVariant loadResource(int type, const QUrl &name) override {
                looked += type == QTextDocument::ImageResource ? 1 : 0;
                return NewsBodyBrowser::loadResource(type, name);
            }
        } body;
        QString html = QStringLiteral("<p>");
        for (int i = 0; i < count; ++i)
            html += QStringLiteral("文<img src=\"/pic/resource-%1.png\" width=\"4\" height=\"4\">").arg(i);
        QVERIFY(showBody(body, html + QStringLiteral("</p>")));
        body.viewport()->repaint();
        QTRY_VERIFY(!body.requestedPictures().isEmpty());
        QCOMPARE(body.looked, 0);
    }

    // A resized window: once it settles, the pictures near the view are decoded again at the new width.
    void resizedBodyRedrawsAtItsNewWidth() {
        const QUrl photo = serve(QStringLiteral("/pic/resize.jpg"), hostilepictures::longJpeg({1600, 1200}));
        NewsBodyBrowser body;
        QVERIFY(showBody(body, QStringLiteral("<p>文</p><img src=\"/pic/resize.jpg\"><p>文</p>")));
        QTRY_VERIFY_WITH_TIMEOUT(body.hasPicture(photo) && body.pictureSize(photo).width() == body.pictureWidth(),
                                 30000);
        body.resize(500, 600);
        QTRY_VERIFY_WITH_TIMEOUT(body.pictureWidth() < 500 && body.pictureSize(photo).width() == body.pictureWidth(),
                                 30000);
        QVERIFY(qAbs(body.pictureSize(photo).height() - 1200 * body.pictureWidth() / 1600.0) <= 1);
    }

    // A table as wide as the body, with its border, padding and spacing, fits the body at every width: no
    // scroll across it, its right border inside the view.
    void fullWidthTableFitsTheBody_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("width");
        QString words;
        for (int i = 0; i < 60; ++i)
            words += QStringLiteral("<p>本公司受委托对该笔债务进行催收，债务人应于收到通知之日起十日内与我方联系。</p>");
        const QString bordered = QStringLiteral("<table width=\"100%\" border=\"1\" cellpadding=\"4\">");
        const QString twoCells = QStringLiteral("<tr><td>甲</td><td>乙</td></tr></table>");
        const QList<std::pair<const char *, QString>> tables = {
            {"border 1", bordered + twoCells},
            {"border 4, spacing",
             QStringLiteral("<table width=\"100%\" border=\"4\" cellpadding=\"16\" cellspacing=\"16\">") + twoCells},
            {"collapsed",
             QStringLiteral("<table width=\"100%\" border=\"2\" style=\"border-collapse:collapse\">") + twoCells},
            {"nested", QStringLiteral("<p>文</p><table width=\"100%\" border=\"4\" cellspacing=\"6\"><tr><td>") +
                           bordered + twoCells + QStringLiteral("</td><td>丙</td></tr></table><p>文</p>")},
            {"long body", bordered + twoCells + words},
            {"long cell", bordered + QStringLiteral("<tr><td>") + words + QStringLiteral("</td><td>乙</td></tr></table>")},
        };
        for (const auto &[name, html] : tables)
            for (const int width : {300, 667, 900, 1400})
                QTest::addRow("%s at %d", name, width) << html << width;
    }

    void fullWidthTableFitsTheBody() {
        QFETCH(QString, html);
        QFETCH(int, width);
        // Set before its page is shown (at a child's first, narrow size), then shown at other widths: each
        // new width lays the table out again to fit.
        QWidget page;
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(20, 16, 20, 16);
        auto *body = new NewsBodyBrowser;
        column->addWidget(body);
        QVERIFY(newsbodytest::setBodyAndWait(*body, html));
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        for (const int w : {250, 667, 1400, width}) {
            page.resize(w + 40, 400);
            QTRY_COMPARE(body->width(), w);
        }
        QTRY_VERIFY(body->document()->size().height() > 0);
        const int viewport = body->viewport()->width();
        QVERIFY2(body->document()->size().width() <= viewport,
                 qPrintable(QStringLiteral("%1 > %2").arg(body->document()->size().width()).arg(viewport)));
        QVERIFY(body->document()->idealWidth() <= viewport);
        QCOMPARE(body->horizontalScrollBar()->maximum(), 0);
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
        QVERIFY(newsbodytest::setBodyAndWait(*body, html));
        QTRY_VERIFY(!body->requestedPictures().isEmpty());
        QVERIFY(interests.anyAlive());
        body.reset();
        QVERIFY(!interests.anyAlive());
        QVERIFY(_server.waitUntilAnswered(10000));
    }

};

QTEST_MAIN(TestNewsBodyBrowser)
#include "tst_news_body_browser.moc"
