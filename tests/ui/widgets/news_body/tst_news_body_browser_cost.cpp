// What a body costs the UI thread: bodies of allowed forms, within every bound of length and nesting,
// that Qt's layout makes costly (a table padded to its widest row, pictures whose places pass the height
// Qt lays out, floating pictures, a letter with hundreds of marks) are set, shown and laid out again at two
// widths without holding the UI thread, every word in its order; a body whose measured layout passes its
// budget is shown in a cheaper form with the reader told; an import no view wants is not made.
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QTimer>
#include <QtTest>

#include "config/build_config.h"
#include "support/loopback_platform.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/news_body/news_body_document.h"
#include "ui/widgets/news_body/news_body_fixtures.h"
#include "ui/widgets/news_body/news_body_structure.h"

namespace {
namespace bounds = newsbodystructure;

// The longest the UI thread went without turning its event loop while it lives.
class LongestTurn {
public:
    LongestTurn() {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(1);
        QObject::connect(&_timer, &QTimer::timeout, [this] {
            const qint64 now = _clock.elapsed();
            _longest = std::max(_longest, now - _last);
            _last = now;
        });
        _clock.start();
        _timer.start();
    }
    qint64 ms() const { return std::max(_longest, _clock.elapsed() - _last); }

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0, _longest = 0;
};

// The UI thread's longest turn a body may take here: far above the goal (100 ms, judged by the
// benchmark), so that a loaded two-core machine keeps under it, and far under what these bodies took.
constexpr qint64 kLongestTurnMs = 2000;

// Turns the event loop until the body is made and Qt's layout has reached its end (the scroll range
// stays put for a while); false when that does not come within `ms`, or once a turn has taken longer
// than kLongestTurnMs (a body that holds the UI thread for minutes fails in seconds).
bool laidOutToTheEnd(NewsBodyBrowser &body, const LongestTurn &turn, int ms = 60000) {
    QElapsedTimer clock;
    clock.start();
    if (!QTest::qWaitFor([&] { return !body.isLoading() || turn.ms() > kLongestTurnMs; }, ms) ||
        turn.ms() > kLongestTurnMs)
        return false;
    int steady = 0, last = -1;
    const bool done = QTest::qWaitFor(
        [&] {
            const int now = body.verticalScrollBar()->maximum();
            steady = now == last ? steady + 1 : 0;
            last = now;
            return steady >= 20 || turn.ms() > kLongestTurnMs;
        },
        std::max<int>(1, ms - int(clock.elapsed())));
    if (!done || turn.ms() > kLongestTurnMs)
        return false;
    body.verticalScrollBar()->setValue(body.verticalScrollBar()->maximum());
    body.viewport()->repaint();
    return turn.ms() <= kLongestTurnMs;
}

// The body shown 800 px wide; false when it is not exposed.
bool shownWide(NewsBodyBrowser &body) {
    body.resize(800, 600);
    body.show();
    return QTest::qWaitForWindowExposed(&body);
}

// The body resized to each of `widths` and laid out to its end there: empty, or what did not come.
QString laidOutAtEach(NewsBodyBrowser &body, std::initializer_list<int> widths, const LongestTurn &turn) {
    for (const int width : widths) {
        body.resize(width, 600);
        if (!laidOutToTheEnd(body, turn))
            return QStringLiteral("not laid out at %1; longest turn %2 ms").arg(width).arg(turn.ms());
    }
    return {};
}

using newsbodytest::cellsOf;
using newsbodytest::firstOutOfOrder;

int floatsOf(QTextFrame *frame) {
    int count = 0;
    for (QTextFrame *child : frame->childFrames())
        count += (child->frameFormat().position() != QTextFrameFormat::InFlow ? 1 : 0) + floatsOf(child);
    return count;
}

// The longest run of combining marks in the text.
int longestMarks(const QString &text) {
    int longest = 0, run = 0;
    for (const QChar c : text) {
        run = c.category() == QChar::Mark_NonSpacing ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The most code points of one cluster in the document, as Qt's shaping finds its clusters.
int longestCluster(QTextDocument *doc) {
    int longest = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype next = finder.toNextBoundary(); next >= 0; next = finder.toNextBoundary()) {
            longest = std::max(longest, int(QStringView(text).mid(start, next - start).toUcs4().size()));
            start = next;
        }
    }
    return longest;
}

// The fixture bodies: each within every bound of length and nesting, each costly to Qt's layout.
struct Fixture {
    QString html;
    QStringList words;
};

Fixture paddedTable(const QString &cell, int cells) {
    Fixture f;
    f.html = QStringLiteral("<table><tr>");
    for (int i = 0; i < cells; ++i) {
        f.words << QStringLiteral("〔%1〕").arg(i);
        f.html += cell.arg(f.words.last());
    }
    f.html += QStringLiteral("</tr>") + QStringLiteral("<tr></tr>").repeated(340) + QStringLiteral("</table>");
    f.words << QStringLiteral("〔后〕");
    f.html += QStringLiteral("<p>〔后〕</p>");
    return f;
}

Fixture paragraphs(const QString &unit, int count) {
    Fixture f;
    for (int i = 0; i < count; ++i) {
        f.words << QStringLiteral("〔%1〕").arg(i);
        f.html += unit.arg(f.words.last()).arg(i);
    }
    return f;
}

// 700 paragraphs of 40 px text at an 80 px line, each ending in a picture declared 1000 x 16000 that is
// never served: in a narrow view, with the blank line each lent the text before it, past 2^23 px.
Fixture tallPictureParagraphs() {
    return paragraphs(QStringLiteral("<p style=\"font-size:40px;line-height:80px\">%1") +
                          QStringLiteral("正文文字").repeated(25) +
                          QStringLiteral("<img src=\"/never/%2.png\" width=\"1000\" height=\"16000\"></p>"),
                      700);
}
} // namespace

class TestNewsBodyBrowserCost : public newsbodytest::BodyTest {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(testsupport::startPlatformWithEmptyCache(_server)); }
    void cleanup() {
        NewsBodyBrowser::setLayoutBudgetForTesting(0);
        NewsBodyBrowser::setFormsOverBudgetForTesting(0);
    }

    // Each is set in a shown body, laid out to its end, then laid out again at a narrow and at a wide
    // width: the UI thread's longest turn stays far under what these held it for (seconds to minutes),
    // with a margin a loaded two-core machine keeps; every word is shown, in its order.
    void costlyLayoutsHoldTheUiThreadBriefly_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("words");
        Fixture f = paddedTable(QStringLiteral("<td>%1</td>"), 256);
        QTest::newRow("one row of 256 cells, then 340 empty rows") << f.html << f.words;
        f = paddedTable(QStringLiteral("<td colspan=\"16\">%1</td>"), 16);
        QTest::newRow("one row of 16 cells spanning 16, then 340 empty rows") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1<img src=\"/p/%2.png\" width=\"4096\" height=\"16384\"></p>"), 1550);
        QTest::newRow("1,550 paragraphs of pictures declared 4096 x 16384") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1<img align=\"left\" width=\"40\" height=\"40\" src=\"/f/%2.png\"></p>"),
                       2810);
        QTest::newRow("2,810 floating pictures") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1 a") + QString(990, QChar(0x301)) + QStringLiteral("%2</p>"), 240);
        QTest::newRow("paragraphs of a letter and 990 combining marks") << f.html << f.words;
        // Runs: a script and a direction that change at every letter, a format at every letter, a script
        // broken at words found in a dictionary.
        f = paragraphs(QStringLiteral("<p>%1") + QStringLiteral("aب").repeated(3000) + QStringLiteral("%2</p>"), 30);
        QTest::newRow("a and ب in turn") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1") + QStringLiteral("<sub>a</sub><sup>b</sup>").repeated(1000) +
                           QStringLiteral("%2</p>"),
                       8);
        QTest::newRow("sub and sup in turn") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1") + QStringLiteral("ภาษาไทยไม่มีช่องว่าง").repeated(300) +
                           QStringLiteral("%2</p>"),
                       30);
        QTest::newRow("Thai without spaces") << f.html << f.words;
        // Colour glyphs, drawn from the emoji font's pictures: paragraphs of them at a large size, and one among
        // every few characters of text.
        const QString emoji = QString::fromUcs4(U"\U0001F600", 1);
        f = paragraphs(QStringLiteral("<p style=\"font-size:40px\">%1") + emoji.repeated(60) + QStringLiteral("%2</p>"),
                       200);
        QTest::newRow("paragraphs of 60 emoji at 40 px") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1") + (QStringLiteral("正文文字正文文字正文") + emoji).repeated(100) +
                           QStringLiteral("%2</p>"),
                       100);
        QTest::newRow("an emoji every 11 characters") << f.html << f.words;
        // Qt's import marks every item of a list dirty as each one comes: 20,000 took seconds.
        f = Fixture();
        f.html = QStringLiteral("<ol>");
        for (int i = 0; i < 20000; ++i) {
            if (i % 100 == 0)
                f.words << QStringLiteral("〔%1〕").arg(i);
            f.html += QStringLiteral("<li>%1</li>").arg(i % 100 == 0 ? f.words.last() : QStringLiteral("项"));
        }
        f.html += QStringLiteral("</ol>");
        QTest::newRow("a list of 20,000 items") << f.html << f.words;
    }
    void costlyLayoutsHoldTheUiThreadBriefly() {
        QFETCH(QString, html);
        QFETCH(QStringList, words);
        NewsBodyBrowser body;
        QVERIFY(shownWide(body));
        LongestTurn turn;
        body.setBody(html);
        QVERIFY2(laidOutToTheEnd(body, turn), qPrintable(QStringLiteral("not laid out; longest turn %1 ms").arg(turn.ms())));
        // The picture places together stay within their bound, far under the height past which Qt's
        // layout no longer ends (which a wider window would pass).
        qreal placesHeight = 0;
        for (QTextBlock b = body.document()->begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().isImageFormat())
                    placesHeight += it.fragment().length() *
                                    body.picturePlace(QUrl(buildConfig().baseUrl() +
                                                           it.fragment().charFormat().toImageFormat().name()))
                                        .height();
        QVERIFY2(placesHeight <= NewsBodyBrowser::kMaxPicturesHeight, qPrintable(QString::number(placesHeight)));
        const QString notLaidOut = laidOutAtEach(body, {400, 1400}, turn);
        QVERIFY2(notLaidOut.isEmpty(), qPrintable(notLaidOut));
        QVERIFY2(turn.ms() <= kLongestTurnMs, qPrintable(QStringLiteral("the UI thread's longest turn: %1 ms").arg(turn.ms())));
        QTextDocument *doc = body.document();
        const QString missing = firstOutOfOrder(doc->toPlainText(), words);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing or out of order").arg(missing)));
        // What Qt lays out is what the bounds count: a table's cells as Qt pads them, the floats kept,
        // the marks of a character, the height of the pictures.
        QVERIFY2(cellsOf(doc->rootFrame()) * bounds::kCellWork <= bounds::kMaxTableWork,
                 qPrintable(QString::number(cellsOf(doc->rootFrame()))));
        QVERIFY2(floatsOf(doc->rootFrame()) <= bounds::kMaxFloatingPictures,
                 qPrintable(QString::number(floatsOf(doc->rootFrame()))));
        QVERIFY(longestMarks(doc->toPlainText()) <= bounds::kMaxCombiningMarks);
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
            if (b.textList())
                QVERIFY2(b.textList()->count() <= bounds::kMaxListItems, qPrintable(QString::number(b.textList()->count())));
        QVERIFY(doc->size().height() < 1 << 23);
        QVERIFY(doc->toPlainText().count(bounds::flatTableNote()) <= 1);
    }

    // Clusters of every kind Qt's shaping joins (UAX #29's extended grapheme clusters), written as characters or
    // as references: each keeps at most a base and kMaxCombiningMarks more, as Qt reads the text, and a body of
    // them is set, shown and laid out again at two widths briefly, every word in its order.
    void clustersAreBoundedAsQtShapesThem_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("words");
        const auto repeated = [](char32_t c, int n) { return QString::fromUcs4(&c, 1).repeated(n); };
        const auto cluster = [](const QString &cluster) {
            return paragraphs(QStringLiteral("<p>%1 ") + cluster + QStringLiteral(" %2</p>"), 30);
        };
        Fixture f = cluster(QStringLiteral("a") + QStringLiteral("&#x301;").repeated(990));
        QTest::newRow("990 marks as references") << f.html << f.words;
        f = cluster(repeated(0x1100, 999));
        QTest::newRow("999 conjoining jamo") << f.html << f.words;
        f = cluster(repeated(0x1F3F4, 1) + repeated(0xE0067, 990) + repeated(0xE007F, 1));
        QTest::newRow("a flag and 990 tag characters") << f.html << f.words;
        f = cluster(repeated(0x1F468, 1) + (QChar(0x200D) + repeated(0x1F469, 1)).repeated(300));
        QTest::newRow("a chain of 300 joiners") << f.html << f.words;
        f = cluster(repeated(0x0600, 500) + QStringLiteral("ب"));
        QTest::newRow("500 prepended marks") << f.html << f.words;
        f = cluster(repeated(0x1F44D, 1) + repeated(0x1F3FB, 500));
        QTest::newRow("500 skin-tone modifiers") << f.html << f.words;
        f = cluster(QStringLiteral("ｶ") + repeated(0xFF9E, 900));
        QTest::newRow("900 halfwidth voiced marks") << f.html << f.words;
        f = paragraphs(QStringLiteral("<p>%1") + (QStringLiteral("a") + repeated(0x301, 30)).repeated(300) +
                           QStringLiteral("%2</p>"),
                       20);
        QTest::newRow("30 marks a letter, without spaces") << f.html << f.words;
    }
    void clustersAreBoundedAsQtShapesThem() {
        QFETCH(QString, html);
        QFETCH(QStringList, words);
        NewsBodyBrowser body;
        QVERIFY(shownWide(body));
        LongestTurn turn;
        body.setBody(html);
        QVERIFY2(laidOutToTheEnd(body, turn), qPrintable(QStringLiteral("not laid out; longest turn %1 ms").arg(turn.ms())));
        const QString notLaidOut = laidOutAtEach(body, {360, 1400}, turn);
        QVERIFY2(notLaidOut.isEmpty(), qPrintable(notLaidOut));
        QVERIFY2(turn.ms() <= kLongestTurnMs, qPrintable(QStringLiteral("the UI thread's longest turn: %1 ms").arg(turn.ms())));
        QVERIFY2(longestCluster(body.document()) <= 1 + bounds::kMaxCombiningMarks,
                 qPrintable(QString::number(longestCluster(body.document()))));
        const QString missing = firstOutOfOrder(body.document()->toPlainText(), words);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing or out of order").arg(missing)));
    }

    // Bodies within every bound of length and value whose height at some width passes what Qt's layout ends
    // on (2^23 px): tall picture places with text before each, lines of a large font and line height. Each is
    // set at a width, shown, and laid out again at a narrow and at a wide one: it is shown within seconds, no
    // width's layout passes the limit, the UI thread's longest turn stays brief, and every word stands in its
    // order as far as the cut (when the reader is told of one).
    void tallBodiesStayWithinWhatQtLaysOut_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("width");
        QTest::addColumn<qreal>("mostHeight"); // 0: none beyond the limit
        Fixture f = tallPictureParagraphs();
        QTest::newRow("700 paragraphs of 40 px text, each before a picture 1000 x 16000") << f.html << f.words << 360
                                                                                          << 0.0;
        f = paragraphs(QStringLiteral("<p>%1<img src=\"/tall/%2.png\" width=\"4096\" height=\"16384\"></p>"), 1600);
        f.html += QStringLiteral("<pre style=\"font-size:40px;line-height:80px\">");
        for (int i = 0; i < 60000; ++i) {
            if (i % 1000 == 0) {
                f.words << QStringLiteral("〔行%1〕").arg(i);
                f.html += f.words.last();
            }
            f.html += QStringLiteral("ab\n");
        }
        f.html += QStringLiteral("</pre>");
        QTest::newRow("1,600 tall pictures, then 60,000 lines of pre at 80 px") << f.html << f.words << 800 << 0.0;
        f = paragraphs(QStringLiteral("<p>%1<img src=\"/square/%2.png\" width=\"4096\" height=\"4096\"></p>"), 2729);
        // Their share of the height, and a line of text each with its paragraph's margins.
        QTest::newRow("2,729 square pictures after text") << f.html << f.words << 800
                                                          << qreal(NewsBodyBrowser::kMaxPicturesHeight + 2729 * 60);
    }
    void tallBodiesStayWithinWhatQtLaysOut() {
        QFETCH(QString, html);
        QFETCH(QStringList, words);
        QFETCH(int, width);
        QFETCH(qreal, mostHeight);
        NewsBodyBrowser body;
        body.resize(width, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        LongestTurn turn;
        body.setBody(html);
        QVERIFY2(laidOutToTheEnd(body, turn, 120000),
                 qPrintable(QStringLiteral("not laid out; longest turn %1 ms").arg(turn.ms())));
        // A view narrower than the narrowest width the height is counted at lays the text out at that width.
        for (const int w : {360, 200, 1400}) {
            body.resize(w, 600);
            QVERIFY2(laidOutToTheEnd(body, turn, 120000),
                     qPrintable(QStringLiteral("not laid out at %1; longest turn %2 ms").arg(w).arg(turn.ms())));
            const int narrowest = body.document()->property(newsbodydocument::kNarrowestProperty).toInt();
            if (body.viewport()->width() < narrowest)
                QCOMPARE(qRound(body.document()->textWidth()), narrowest);
            const qreal height = body.document()->size().height();
            QVERIFY2(height < NewsBodyBrowser::kQtLayoutLimit, qPrintable(QString::number(height)));
            // The count made before any layout is an upper bound of what Qt laid out.
            const qint64 bound = newsbodydocument::heightBound(
                body.document(), body.document()->property(newsbodydocument::kPlacesProperty).toInt());
            QVERIFY2(height <= bound, qPrintable(QStringLiteral("%1 px laid out at %2, %3 counted").arg(height).arg(w).arg(bound)));
            if (mostHeight > 0)
                QVERIFY2(height <= mostHeight, qPrintable(QStringLiteral("%1 px at %2").arg(height).arg(w)));
        }
        QVERIFY2(turn.ms() <= kLongestTurnMs, qPrintable(QStringLiteral("the UI thread's longest turn: %1 ms").arg(turn.ms())));
        // Every word in its order, as far as the cut.
        const QString shown = body.document()->toPlainText();
        if (shown.contains(NewsBodyBrowser::cutNote())) {
            while (!words.isEmpty() && !shown.contains(words.last()))
                words.removeLast();
            QVERIFY(!words.isEmpty());
        }
        const QString missing = firstOutOfOrder(shown, words);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing or out of order").arg(missing)));
    }

    // A font change (the desktop's, a theme's, a style sheet's on an ancestor) is laid out again in slices: the
    // body is made again in the new font, its height counted and its layout measured apart from the UI thread,
    // and the UI thread's turns stay brief; every word in its order, as far as a cut.
    void fontChangeIsLaidOutInSlices_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixels");
        Fixture f = paragraphs(QStringLiteral("<p>%1") + QStringLiteral("ภาษาไทยไม่มีช่องว่าง").repeated(300) +
                                   QStringLiteral("%2</p>"),
                               30);
        QTest::newRow("Thai without spaces, given a 19 px font") << f.html << f.words << 800 << 19;
        // Within what Qt lays out in the view's font, past it in a font of 40 px.
        f = paragraphs(QStringLiteral("<p>%1<img src=\"/tall/%2.png\" width=\"4096\" height=\"16384\"></p>"), 1600);
        f.html += QStringLiteral("<pre style=\"line-height:200%\">");
        for (int i = 0; i < 60000; ++i) {
            if (i % 1000 == 0) {
                f.words << QStringLiteral("〔行%1〕").arg(i);
                f.html += f.words.last();
            }
            f.html += QStringLiteral("ab\n");
        }
        f.html += QStringLiteral("</pre>");
        QTest::newRow("1,600 tall pictures, then 60,000 lines of pre at 200 %, given a 40 px font")
            << f.html << f.words << 800 << 40;
    }
    void fontChangeIsLaidOutInSlices() {
        QFETCH(QString, html);
        QFETCH(QStringList, words);
        QFETCH(int, width);
        QFETCH(int, pixels);
        NewsBodyBrowser body;
        body.resize(width, 600);
        body.show();
        QVERIFY(QTest::qWaitForWindowExposed(&body));
        LongestTurn turn;
        body.setBody(html);
        QVERIFY2(laidOutToTheEnd(body, turn, 120000), qPrintable(QStringLiteral("longest turn %1 ms").arg(turn.ms())));
        QFont font = body.font();
        font.setPixelSize(pixels);
        body.setFont(font);
        QVERIFY(QTest::qWaitFor([&] { return body.document()->defaultFont().pixelSize() == pixels; }, 120000));
        QVERIFY2(laidOutToTheEnd(body, turn, 120000),
                 qPrintable(QStringLiteral("not laid out in the new font; longest turn %1 ms").arg(turn.ms())));
        QVERIFY2(turn.ms() <= kLongestTurnMs, qPrintable(QStringLiteral("the UI thread's longest turn: %1 ms").arg(turn.ms())));
        QVERIFY(body.document()->size().height() < NewsBodyBrowser::kQtLayoutLimit);
        const QString shown = body.document()->toPlainText();
        if (shown.contains(NewsBodyBrowser::cutNote()))
            while (!words.isEmpty() && !shown.contains(words.last()))
                words.removeLast();
        const QString missing = firstOutOfOrder(shown, words);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing or out of order").arg(missing)));
    }

    // The fonts and scripts a body needs are met on the UI thread, a few a turn, before it is shown: Qt loads a
    // font's engines and finds a script's fallbacks once per thread, and the first meeting of many scripts held the
    // UI thread for most of a second in the turn that laid them out.
    void fontsAreMetBeforeTheBodyIsShown() {
        const char32_t scripts[] = {0x41,   0x3B1,  0x430,  0x561,  0x5D0,  0x627,  0x915,  0x995,  0xA15,  0xA95,
                                    0xB15,  0xB95,  0xC15,  0xC95,  0xD15,  0xD85,  0xE01,  0xE81,  0xF40,  0x1000,
                                    0x10D0, 0xAC00, 0x1200, 0x13A0, 0x1780, 0x1820, 0x3042, 0x30A2, 0x4E00, 0xA000,
                                    0x1401, 0x16A0, 0x1681, 0x0710, 0x0780, 0x07C1, 0x2D30, 0xA500, 0x1B05, 0x1950};
        QString html;
        QStringList words;
        for (const char32_t c : scripts) {
            words << QStringLiteral("〔%1〕").arg(words.size());
            html += QStringLiteral("<p>%1 %2</p>").arg(words.last(), QString::fromUcs4(&c, 1).repeated(20));
        }
        NewsBodyBrowser body;
        QVERIFY(shownWide(body));
        LongestTurn turn;
        body.setBody(html);
        QVERIFY2(laidOutToTheEnd(body, turn), qPrintable(QStringLiteral("longest turn %1 ms").arg(turn.ms())));
        QVERIFY2(body.fontsMetForTesting() >= int(std::size(scripts)), qPrintable(QString::number(body.fontsMetForTesting())));
        QVERIFY2(turn.ms() <= kLongestTurnMs, qPrintable(QStringLiteral("the UI thread's longest turn: %1 ms").arg(turn.ms())));
        QVERIFY(firstOutOfOrder(body.document()->toPlainText(), words).isEmpty());
    }

    // No body waits behind another view's: the newest notice, opened while a long body is being made for
    // another view, is shown first (a thread of its own), and its text is all there.
    void noBodyWaitsBehindAnother() {
        const Fixture article = tallPictureParagraphs();
        NewsBodyBrowser news;
        news.resize(360, 600);
        news.show();
        QVERIFY(QTest::qWaitForWindowExposed(&news));
        NewsBodyBrowser notice;
        notice.setPicturesShown(false);
        notice.setTextCut(180);
        QStringList order;
        connect(&news, &NewsBodyBrowser::bodyShown, this, [&order] { order << QStringLiteral("article"); });
        connect(&notice, &NewsBodyBrowser::bodyShown, this, [&order] { order << QStringLiteral("notice"); });
        news.setBody(article.html);
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        notice.setBody(QStringLiteral("<p>〔通知〕系统将于今晚维护。</p>"));
        QVERIFY(QTest::qWaitFor([&order] { return order.contains(QStringLiteral("notice")); }, 60000));
        qInfo("the notice shown after %lld ms", clock.elapsed());
        QVERIFY(notice.document()->toPlainText().contains(QStringLiteral("〔通知〕系统将于今晚维护。")));
        QVERIFY(QTest::qWaitFor([&order] { return order.size() == 2; }, 120000));
        QCOMPARE(order, QStringList({QStringLiteral("notice"), QStringLiteral("article")}));
    }

    // A body whose measured layout passes its budget is shown in the next cheaper form that changes something
    // of it, its words in order and the reader told; a body within it is shown as it is; a body whose every
    // form passes it is cut before its first slice, the reader told of both. A body without a table is never
    // shown with its tables set flat, one without a floating picture never with its pictures set inline.
    void bodyOverItsBudgetIsSimplified_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("formsOver");
        QTest::addColumn<int>("form");
        QTest::addColumn<int>("tables"); // cells left
        QTest::addColumn<int>("floats");
        const QString both = QStringLiteral("<table><tr><td>〔甲〕</td><td>〔乙〕</td></tr></table><p>〔丙〕<img "
                                            "align=\"left\" src=\"/f/x.png\" width=\"10\" height=\"10\"></p>");
        const QString floatOnly = QStringLiteral("<p>〔甲〕〔乙〕</p><p>〔丙〕<img align=\"left\" src=\"/f/y.png\" "
                                                 "width=\"10\" height=\"10\"></p>");
        const QString neither = QStringLiteral("<p>〔甲〕<b>〔乙〕</b></p><p>〔丙〕</p>");
        QTest::newRow("within the budget: as kept") << both << 0 << 0 << 2 << 1;
        QTest::newRow("as kept over: tables flat") << both << 1 << 1 << 0 << 1;
        QTest::newRow("tables flat over too: pictures inline") << both << 2 << 2 << 0 << 0;
        QTest::newRow("pictures inline over too: plain text") << both << 3 << 3 << 0 << 0;
        QTest::newRow("no table: pictures inline next") << floatOnly << 1 << 2 << 0 << 0;
        QTest::newRow("neither a table nor a float: plain text next") << neither << 1 << 3 << 0 << 0;
        QTest::newRow("every form over: plain text, cut") << both << 4 << 3 << 0 << 0;
    }
    void bodyOverItsBudgetIsSimplified() {
        QFETCH(QString, html);
        QFETCH(int, formsOver);
        QFETCH(int, form);
        QFETCH(int, tables);
        QFETCH(int, floats);
        const QStringList words{QStringLiteral("〔甲〕"), QStringLiteral("〔乙〕"), QStringLiteral("〔丙〕")};
        NewsBodyBrowser::setFormsOverBudgetForTesting(formsOver);
        NewsBodyBrowser body;
        body.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(body, html));
        QCOMPARE(body.simplified(), form);
        const QString text = body.document()->toPlainText();
        QCOMPARE(text.startsWith(NewsBodyBrowser::simplifiedNote()), form > 0);
        QCOMPARE(text.count(NewsBodyBrowser::simplifiedNote()), form > 0 ? 1 : 0);
        QCOMPARE(cellsOf(body.document()->rootFrame()), tables);
        QCOMPARE(floatsOf(body.document()->rootFrame()), floats);
        if (formsOver > 3) {
            // Nothing of it is handed to the UI thread: the notes alone.
            QVERIFY(text.contains(NewsBodyBrowser::cutNote()));
            for (const QString &w : words)
                QVERIFY2(!text.contains(w), qPrintable(text));
        } else {
            QVERIFY(!text.contains(NewsBodyBrowser::cutNote()));
            QVERIFY2(firstOutOfOrder(text, words).isEmpty(), qPrintable(text));
        }
    }

    // Qt lays the body out on the UI thread in the slices that were measured apart from it: after the
    // body is set and after a resize, no turn lays out more than a few slices' worth of blocks. Qt's own
    // lazy layout, left to its timer, doubles its step every tick up to 200,000 characters, and took
    // over from the slices: one of its steps laid out thousands of these costly blocks in one turn.
    void qtLaysOutInTheMeasuredSlices() {
        const Fixture f =
            paragraphs(QStringLiteral("<p>%1") + QStringLiteral("a\u0628").repeated(50) + QStringLiteral("%2</p>"), 2000);
        NewsBodyBrowser body;
        QVERIFY(shownWide(body));
        QTextDocument *doc = body.document();
        // The blocks laid out so far: Qt lays a document out from its top, so they are its first ones.
        const auto laidBlocks = [&body] {
            QTextDocument *d = body.document();
            int laid = 0, unlaid = d->blockCount();
            while (laid < unlaid) {
                const int mid = (laid + unlaid) / 2;
                const QTextBlock b = d->findBlockByNumber(mid);
                if (b.layout() && b.layout()->lineCount() > 0)
                    laid = mid + 1;
                else
                    unlaid = mid;
            }
            return laid;
        };
        int last = 0, most = 0;
        QTimer turn;
        turn.setInterval(0);
        QObject::connect(&turn, &QTimer::timeout, [&] {
            if (body.isLoading() || body.document() != doc) {
                doc = body.document();
                last = 0;
                return;
            }
            const int now = laidBlocks();
            most = std::max(most, now - last);
            last = now;
        });
        turn.start();
        body.setBody(f.html);
        const auto laidToTheEnd = [&] {
            return QTest::qWaitFor([&] { return !body.isLoading() && last == body.document()->blockCount(); }, 120000);
        };
        QVERIFY(laidToTheEnd());
        const int blocks = body.document()->blockCount();
        QVERIFY2(blocks > 4000, qPrintable(QString::number(blocks))); // bounded into short blocks
        // A slice is a few dozen of these blocks; Qt goes on to the next of its marks, 2,000 px further.
        constexpr int kMostPerTurn = 600;
        QVERIFY2(most <= kMostPerTurn, qPrintable(QStringLiteral("%1 of %2 blocks in one turn").arg(most).arg(blocks)));
        body.resize(400, 600); // every block laid out anew, from the top
        last = 0;
        most = 0;
        QVERIFY(laidToTheEnd());
        QVERIFY2(most <= kMostPerTurn, qPrintable(QStringLiteral("%1 of %2 blocks in one turn after a resize").arg(most).arg(blocks)));
        // A new font, the reader at the body's end: every block laid out anew, in slices too, from the top; the
        // reader's place once they reach it.
        body.verticalScrollBar()->setValue(body.verticalScrollBar()->maximum());
        QFont font = body.font();
        font.setPixelSize(19);
        body.setFont(font);
        last = 0;
        most = 0;
        QVERIFY(QTest::qWaitFor([&] { return body.document()->defaultFont().pixelSize() == 19; }, 120000));
        QVERIFY(laidToTheEnd());
        QVERIFY2(most <= kMostPerTurn, qPrintable(QStringLiteral("%1 of %2 blocks in one turn after a font change").arg(most).arg(blocks)));
        QVERIFY(firstOutOfOrder(body.document()->toPlainText(), f.words).isEmpty());
    }

    // Twenty long articles set and their views closed at once: only what a view still wants is made,
    // so the next one is shown within about the time of one import, not twenty.
    void importsNoViewWantsAreNotMade() {
        QString article;
        for (int i = 0; article.size() < 200'000; ++i)
            article += QStringLiteral("<p>第%1段，<b>正文</b>内容，一段普通的文字。</p>").arg(i);
        QElapsedTimer clock;
        qint64 one = 0;
        {
            NewsBodyBrowser alone;
            clock.start();
            QVERIFY(newsbodytest::setBodyAndWait(alone, article + QStringLiteral("〔独〕")));
            one = clock.elapsed();
        }
        const int made = NewsBodyBrowser::importsMadeForTesting();
        for (int i = 0; i < 20; ++i) {
            auto *closed = new NewsBodyBrowser;
            closed->setBody(article + QString::number(i));
            QCoreApplication::processEvents();
            delete closed;
        }
        NewsBodyBrowser next;
        clock.restart();
        QVERIFY(newsbodytest::setBodyAndWait(next, article + QStringLiteral("〔后〕")));
        const qint64 waited = clock.elapsed();
        QVERIFY(next.document()->toPlainText().contains(QStringLiteral("〔后〕")));
        // The closed views' imports are abandoned between their steps: the next one alone is made.
        QCOMPARE(NewsBodyBrowser::importsMadeForTesting() - made, 1);
        QVERIFY2(waited < 6 * one + 1000, qPrintable(QStringLiteral("%1 ms against %2 ms alone").arg(waited).arg(one)));
    }
};

QTEST_MAIN(TestNewsBodyBrowserCost)
#include "tst_news_body_browser_cost.moc"
