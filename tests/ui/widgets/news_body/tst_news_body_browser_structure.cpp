// The news body's structure: however deep its tables, lists and blocks nest and however many cells a
// table holds, the body is set with all of its text in its order, and what Qt lays out stays within the
// nesting a reader can follow (the rest set flat) and within the cells a table may take; a body within
// those bounds is imported as it is.
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/news_body/news_body_fixtures.h"
#include "ui/widgets/news_body/news_body_structure.h"

namespace {
using newsbodytest::NestedBody;
namespace bounds = newsbodystructure;

// How deep tables nest in the document.
int tableDepth(QTextFrame *frame, int depth = 0) {
    int most = depth;
    for (QTextFrame *child : frame->childFrames())
        most = std::max(most, tableDepth(child, depth + (qobject_cast<QTextTable *>(child) ? 1 : 0)));
    return most;
}

// How deep lists nest (Qt's import indents a list inside a list by one more level).
int listDepth(QTextDocument *doc) {
    int most = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        if (b.textList())
            most = std::max(most, b.textList()->format().indent());
    return most;
}

// The deepest quote: Qt's import gives each quote inside a quote its margins again.
qreal widestQuoteMargin(QTextDocument *doc) {
    qreal most = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        most = std::max(most, b.blockFormat().leftMargin());
    return most;
}

using newsbodytest::firstOutOfOrder;
using newsbodytest::cellsOf;
} // namespace

class TestNewsBodyBrowserStructure : public QObject {
    Q_OBJECT

private slots:
    // Tables, lists and quotes nested past what a reader follows: the outer levels keep their structure,
    // the deeper ones are set flat, and every word is shown in its order.
    void deepNestingIsSetFlatWithItsText_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("tables");
        QTest::addColumn<int>("lists");
        QTest::newRow("tables 4 deep, within the bound") << "table" << 4 << 4 << 0;
        QTest::newRow("tables 20 deep") << "table" << 20 << bounds::kMaxTableDepth << 0;
        QTest::newRow("tables 50 deep") << "table" << 50 << bounds::kMaxTableDepth << 0;
        QTest::newRow("tables 2,000 deep") << "table" << 2000 << bounds::kMaxTableDepth << 0;
        QTest::newRow("lists 8 deep, within the bound") << "list" << 8 << 0 << 8;
        QTest::newRow("lists 10,000 deep") << "list" << 10000 << 0 << bounds::kMaxListDepth;
        QTest::newRow("quotes 8,000 deep") << "blockquote" << 8000 << 0 << 0;
        QTest::newRow("divisions 10,000 deep") << "div" << 10000 << 0 << 0;
    }
    void deepNestingIsSetFlatWithItsText() {
        QFETCH(QString, kind);
        QFETCH(int, depth);
        QFETCH(int, tables);
        QFETCH(int, lists);
        const NestedBody body = newsbodytest::nestedBody(kind, depth);
        NewsBodyBrowser browser;
        browser.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(browser, body.html));
        QTextDocument *doc = browser.document();
        QCOMPARE(tableDepth(doc->rootFrame()), tables);
        QCOMPARE(listDepth(doc), lists);
        if (kind == QLatin1String("blockquote")) {
            // As deep as the bound, no deeper: the margin of the quote that deep.
            const NestedBody bound = newsbodytest::nestedBody(kind, bounds::kMaxBlockDepth);
            NewsBodyBrowser within;
            QVERIFY(newsbodytest::setBodyAndWait(within, bound.html));
            QCOMPARE(widestQuoteMargin(doc), widestQuoteMargin(within.document()));
        }
        const QString text = doc->toPlainText();
        const QString missing = firstOutOfOrder(text, body.words);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing or out of order").arg(missing)));
        QVERIFY(!text.contains(u'<'));
        QVERIFY(!doc->toPlainText().contains(NewsBodyBrowser::cutNote()));
    }

    // A table past the work one table may take is closed there; the rest of its cells follow it, in their
    // order, one apart from the next.
    void tableOfManyCellsShowsTheRestAfterIt() {
        const NestedBody row = newsbodytest::cellRow(25000);
        NewsBodyBrowser browser;
        browser.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(browser, row.html));
        QTextDocument *doc = browser.document();
        const int kept = cellsOf(doc->rootFrame());
        QVERIFY2(kept > 100 && kept < 2000, qPrintable(QString::number(kept)));
        const QString text = doc->toPlainText();
        const QString missing = firstOutOfOrder(text, row.words);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("%1 missing or out of order").arg(missing)));
        QVERIFY(text.contains(QStringLiteral("〔格24998〕 〔格24999〕")));
        QVERIFY(!text.contains(NewsBodyBrowser::cutNote()));
    }

    // Many tables each within the bounds: once the tables of the body took the work a body may take, the
    // later ones are set flat; the text of all of them is shown.
    void manyTablesTakeTheBodysShareOfWork() {
        QString html;
        QStringList words;
        for (int t = 0; t < 3000; ++t) {
            words << QStringLiteral("〔表%1〕").arg(t);
            html += QStringLiteral("<table><tr><td>%1</td><td>值</td></tr></table>").arg(words.last());
        }
        NewsBodyBrowser browser;
        browser.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(browser, html));
        QTextDocument *doc = browser.document();
        int tables = 0;
        for (QTextFrame *f : doc->rootFrame()->childFrames())
            tables += qobject_cast<QTextTable *>(f) ? 1 : 0;
        QVERIFY2(tables > 100 && tables < 3000, qPrintable(QString::number(tables)));
        QVERIFY(firstOutOfOrder(doc->toPlainText(), words).isEmpty());
    }

    // A body within the bounds goes to Qt's import as it is, whatever its markup leaves implied.
    void bodyWithinTheBoundsIsUnchanged_data() {
        QTest::addColumn<QString>("html");
        QString cellsOfATable = QStringLiteral("<table border=1>");
        for (int r = 0; r < 40; ++r) {
            cellsOfATable += QStringLiteral("<tr>");
            for (int c = 0; c < 8; ++c)
                cellsOfATable += QStringLiteral("<td>第%1行第%2列</td>").arg(r).arg(c);
            cellsOfATable += QStringLiteral("</tr>");
        }
        cellsOfATable += QStringLiteral("</table>");
        QTest::newRow("an article") << QStringLiteral(
            "<html><head><title>公告</title></head><body><h2>标题</h2><p>第一段<b>加粗<a href=\"http://x.test\">链接"
            "</a></b></p><blockquote><p>引用</p></blockquote><ul><li>一<li>二<ol><li>甲</ol></ul>"
            "<img src=\"/pic/a.png\" width=\"10\" height=\"10\"><br/><hr></body></html>");
        QTest::newRow("a table of 320 cells") << cellsOfATable;
        QTest::newRow("cells without a table") << QStringLiteral("<td>一<td>二<tr><td>三");
        QTest::newRow("paragraphs left open") << QStringLiteral("<p>一<b>二<p>三<p><i>四<div>五<p>六");
        QTest::newRow("tables 4 deep") << newsbodytest::nestedBody(QStringLiteral("table"), 4).html;
        QTest::newRow("lists 8 deep") << newsbodytest::nestedBody(QStringLiteral("list"), 8).html;
        QTest::newRow("stray ends") << QStringLiteral("</div></td>a &lt; b &amp; c</b>");
        QTest::newRow("styles and attributes an article uses")
            << QStringLiteral("<h1 align=\"center\" style=\"color:#333333\">题</h1><p style=\"font-size:14px; "
                              "text-align:justify; font-weight:bold\">段<span style=\"color:rgb(255, 0, 0); "
                              "background-color:yellow; font-style:italic; text-decoration:underline\">红</span>"
                              "<font color=\"blue\" size=\"+1\">蓝</font><a href=\"http://x.test/?a=1&amp;b=2\" "
                              "title=\"说明\">链</a></p><table border=\"1\" cellpadding=\"4\" width=\"100%\">"
                              "<tr><th colspan=\"2\" align=\"left\">头</th></tr><tr><td rowspan=\"2\" "
                              "valign=\"top\">甲</td><td bgcolor=\"#eeeeee\">乙</td></tr></table><ol type=\"a\">"
                              "<li>一</li></ol><pre>  码  </pre><img src=\"/p/a.png\" alt=\"图\" width=\"600\" "
                              "height=\"400\" style=\"vertical-align:middle\">");
        // A sloppy body that names what a style sheet could do: nothing decides on its text.
        QString sloppy;
        for (int i = 0; i < 200; ++i)
            sloppy += QStringLiteral("<p><b>段%1 display: block; &lt;style&gt;").arg(i);
        QTest::newRow("paragraphs left open, mentioning display") << sloppy;
    }
    void bodyWithinTheBoundsIsUnchanged() {
        QFETCH(QString, html);
        QCOMPARE(bounds::bounded(html), html);
    }

    // Only forms on the allowlist reach Qt: every element, attribute and style property left out goes
    // with its tag, its text kept in its order; a value past its bound is set to the bound.
    void allowlistKeepsTheTextOnly_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");
        QTest::newRow("a font size past the bound")
            << QStringLiteral("<p style=\"font-size:10000px\">一</p><p style=\"font-size:1pt\">二</p>")
            << QStringLiteral("<p style=\"font-size:40px\">一</p><p style=\"font-size:7pt\">二</p>");
        QTest::newRow("spacing, heights and margins")
            << QStringLiteral("<p style=\"word-spacing:10000px; color:red; line-height:10000px\">一</p><h2 "
                              "style=\"margin:10000px;letter-spacing:999px\">二</h2>")
            << QStringLiteral("<p style=\"color:red; line-height:80px\">一</p><h2>二</h2>");
        QTest::newRow("display, white space and a style sheet")
            << QStringLiteral("<style>p{display:inline}</style><span style=\"display:block\">甲</span><pre "
                              "style=\"white-space:pre-wrap\">乙</pre><p style=\"white-space:nowrap\">丙</p>")
            << QStringLiteral("<span>甲</span><pre>乙</pre><p>丙</p>");
        QTest::newRow("a value Qt could read its own way")
            << QStringLiteral("<p style=\"color:red; /* ; */ font-size:99px !important\">一</p><b "
                              "style='font-size:\\31 0000px'>二</b>")
            << QStringLiteral("<p style=\"color:red\">一</p><b>二</b>");
        QTest::newRow("elements off the list")
            << QStringLiteral("<article><x-y>一</x-y><video src=\"v.mp4\">二</video><meta name=\"qrichtext\" "
                              "content=\"1\"><link rel=\"stylesheet\" href=\"s.css\">三<qt>四</qt></article>")
            << QStringLiteral("一二三四");
        QTest::newRow("a script, comments and declarations")
            << QStringLiteral("<!doctype html>一<script>document.write('<table>')</script>二<!-- <table> -->三")
            << QStringLiteral("一二三");
        QTest::newRow("attributes off the list")
            << QStringLiteral("<a href=\"http://x.test/?a=1&amp;b=2\" onclick=\"x()\" class=\"c\" "
                              "target=\"_blank\">链</a><p id=\"p\" dir=\"rtl\" align=\"center\">段</p><td "
                              "width=\"100000\" nowrap>格")
            << QStringLiteral("<a href=\"http://x.test/?a=1&amp;b=2\">链</a><p align=\"center\">段</p><td "
                              "width=\"2000\">格");
        QTest::newRow("spans past the bound")
            << QStringLiteral("<table><tr><td colspan=\"10000\">甲</td><td colspan=2147483647 "
                              "rowspan=\"99\">乙</td><td colspan=\"x\">丙</td></tr></table>")
            << QStringLiteral("<table><tr><td colspan=\"16\">甲</td><td colspan=\"16\" rowspan=\"16\">乙</td>"
                              "<td>丙</td></tr></table>");
        QTest::newRow("pictures past the bound, and one without a source")
            << QStringLiteral("<p>前<img width=100000 height=100000>中<img src=\"/p/a.png\" width=\"100000\" "
                              "height=\"100000\"><img src=\"/p/b.png\" height=\"99999\" "
                              "onerror=\"x\"><img src=\" /p/c.png \" width=\"50%\">后</p>")
            << QStringLiteral("<p>前中<img src=\"/p/a.png\" width=\"4000\" height=\"4000\"><img "
                              "src=\"/p/b.png\" height=\"16384\"><img src=\" /p/c.png \">后</p>");
        QTest::newRow("a tag Qt reads its own way")
            << QStringLiteral("a < b <3> c</B junk><font face=\"x\" size=\"70\" color=\"red\">字</font>")
            << QStringLiteral("a <b> c</b><font face=\"x\" size=\"7\" color=\"red\">字</font>");
    }
    void allowlistKeepsTheTextOnly() {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        QCOMPARE(bounds::bounded(html), kept);
        // What is kept is kept as it is.
        QCOMPARE(bounds::bounded(kept), kept);
    }

    // A table past the work one table may take keeps its structure up to there, and the reader is told
    // where its text goes on flat.
    void tableSetFlatTellsTheReader() {
        QString html = QStringLiteral("<table>");
        QStringList words;
        for (int r = 0; r < 100; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < 5; ++c) {
                words << QStringLiteral("格%1_%2").arg(r, 3, 10, QLatin1Char('0')).arg(c);
                html += QStringLiteral("<td>%1</td>").arg(words.last());
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table><p>后</p>");
        words << QStringLiteral("后");
        NewsBodyBrowser browser;
        browser.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(browser, html));
        QTextDocument *doc = browser.document();
        const QString text = doc->toPlainText();
        QCOMPARE(text.count(bounds::flatTableNote()), 1);
        QVERIFY(cellsOf(doc->rootFrame()) < 500);
        // The note stands after the last row kept and before the first set flat.
        const qsizetype note = text.indexOf(bounds::flatTableNote());
        QVERIFY(text.lastIndexOf(QStringLiteral("格"), note) > 0);
        QVERIFY(text.indexOf(QStringLiteral("格"), note) > note);
        QVERIFY(firstOutOfOrder(text, words).isEmpty());
        // A table within the bound says nothing.
        QVERIFY(newsbodytest::setBodyAndWait(browser, QStringLiteral("<table><tr><td>甲</td><td>乙</td></tr></table>")));
        QVERIFY(!browser.document()->toPlainText().contains(bounds::flatTableNote()));
    }

    // Every block within its bound: a line past it wraps in blocks of its own, preformatted and
    // unbroken text included, and a paragraph of many line breaks is set in blocks of a few; the text
    // is all there, in its order.
    void longBlocksAreSplit_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");
        const QString line = QStringLiteral("长行").repeated(100'000);
        QTest::newRow("a line of 200,000 characters in pre") << QStringLiteral("<pre>%1</pre>").arg(line) << line;
        QTest::newRow("in nobr") << QStringLiteral("<p><nobr>%1</nobr></p>").arg(line) << line;
        QString words;
        for (int i = 0; words.size() < 50'000; ++i)
            words += QStringLiteral("word%1 ").arg(i);
        QTest::newRow("words in a paragraph") << QStringLiteral("<p>%1</p>").arg(words) << words.trimmed();
        QTest::newRow("20,000 line breaks")
            << QStringLiteral("<p>%1</p>").arg(QStringLiteral("行<br>").repeated(20'000))
            << QStringLiteral("行\n").repeated(20'000);
    }
    void longBlocksAreSplit() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        NewsBodyBrowser browser;
        browser.resize(800, 600);
        QVERIFY(newsbodytest::setBodyAndWait(browser, html));
        QTextDocument *doc = browser.document();
        QString shown;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            QVERIFY2(b.length() <= NewsBodyBrowser::kMaxBlockChars + 1, qPrintable(QString::number(b.length())));
            QVERIFY(b.text().count(QChar::LineSeparator) < NewsBodyBrowser::kMaxBlockLines);
            QVERIFY(!b.blockFormat().nonBreakableLines() || b.length() < 200);
            shown += b.text();
        }
        // The splits take a line's end, or a space at most, and nothing else.
        shown.replace(QChar::LineSeparator, u'\n');
        QString want = text;
        QVERIFY(doc->blockCount() > 10);
        const auto squeezed = [](QString s) {
            s.remove(u' ');
            s.remove(u'\n');
            s.remove(QChar::Nbsp);
            return s;
        };
        QCOMPARE(squeezed(shown), squeezed(want));
    }

    // A paragraph set in several blocks is still one paragraph to the reader: every part takes the direction
    // Qt gives the whole of it (its own `dir`, or its first strong letter), and the side its lines are set
    // from, even where a part begins with a letter of the other direction (or with none). What each part
    // must take is asked of Qt, of the paragraph imported whole, laid out as Qt lays it out.
    void splitParagraphKeepsItsDirection_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("shown"); // the allowlist passes the paragraph on as it is: checked in a body too
        const QString arabic = QStringLiteral(" \u0643\u0644\u0645\u0629"); // a word, with the space before it
        const QString hebrew = QStringLiteral(" \u05de\u05d9\u05dc\u05d4");
        const QString latin = QStringLiteral(" word");
        QString numbers;
        for (int i = 0; numbers.size() < 1500; ++i)
            numbers += QStringLiteral("%1, ").arg(i);
        const auto p = [](const QString &attributes, const QString &text) {
            return QStringLiteral("<p%1>%2</p>").arg(attributes, text);
        };
        QTest::newRow("Latin first, then Arabic words")
            << p({}, QStringLiteral("Latin") + arabic.repeated(800)) << true << true;
        QTest::newRow("Chinese first, then Hebrew words")
            << p({}, QStringLiteral("中文") + hebrew.repeated(800)) << true << true;
        QTest::newRow("a Latin and an Arabic letter by turns")
            << p({}, QStringLiteral("〔1〕") + QStringLiteral("a\u0628").repeated(2000)) << true << true;
        QTest::newRow("Arabic first, then Latin words") << p({}, arabic.mid(1) + latin.repeated(800)) << true << true;
        QTest::newRow("no strong letter in the first part, then Arabic words")
            << p({}, numbers + arabic.repeated(400)) << true << true;
        QTest::newRow("Latin first, then Arabic words, centred")
            << p(QStringLiteral(" align=\"center\""), QStringLiteral("Latin") + arabic.repeated(800)) << true << true;
        QTest::newRow("Arabic first, then Latin words, aligned left")
            << p(QStringLiteral(" align=\"left\""), arabic.mid(1) + latin.repeated(800)) << true << true;
        QTest::newRow("Latin first, then Arabic words, text-align right")
            << p(QStringLiteral(" style=\"text-align:right\""), QStringLiteral("Latin") + arabic.repeated(800)) << true
            << true;
        QTest::newRow("a list item, Latin first, then Arabic words")
            << QStringLiteral("<ul><li>Latin%1</li></ul>").arg(arabic.repeated(800)) << true << true;
        QTest::newRow("dir rtl, Latin first")
            << p(QStringLiteral(" dir=\"rtl\""), QStringLiteral("Latin") + latin.repeated(800)) << true << false;
        QTest::newRow("dir ltr, Arabic first")
            << p(QStringLiteral(" dir=\"ltr\""), arabic.mid(1) + arabic.repeated(800)) << true << false;
        QTest::newRow("short, Latin first") << p({}, QStringLiteral("Latin") + arabic.repeated(20)) << false << true;
        QTest::newRow("short, Arabic first") << p({}, arabic.mid(1) + latin.repeated(20)) << false << true;
    }
    void splitParagraphKeepsItsDirection() {
        QFETCH(QString, html);
        QFETCH(bool, split);
        QFETCH(bool, shown);
        // The direction and the alignment Qt lays each block out with (after the side the alignment names
        // is turned for the block's direction).
        const auto look = [](QTextDocument *doc, const QTextBlock &block) {
            doc->documentLayout()->blockBoundingRect(block); // lays the document out up to the block
            const QTextOption option = block.layout()->textOption();
            return QStringLiteral("%1 %2")
                .arg(option.textDirection() == Qt::RightToLeft ? "right to left" : "left to right")
                .arg(int(option.alignment() & Qt::AlignHorizontal_Mask), 0, 16);
        };
        QTextDocument whole;
        whole.setHtml(html);
        whole.setTextWidth(600);
        QCOMPARE(whole.blockCount(), 1);
        const QString want = look(&whole, whole.begin());
        const auto check = [&](QTextDocument *doc) {
            QCOMPARE(doc->blockCount() > 1, split);
            if (!split)
                QCOMPARE(newsbodytest::told(doc->begin().blockFormat()),
                         newsbodytest::told(whole.begin().blockFormat()));
            bool partOtherwise = false; // a part that, a paragraph of its own, would take another direction
            for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
                QCOMPARE(look(doc, b), want);
                QTextDocument alone;
                alone.setPlainText(b.text());
                partOtherwise = partOtherwise || alone.begin().textDirection() != whole.begin().textDirection();
            }
            QCOMPARE(partOtherwise, split); // the body shows the fault it is here for
        };
        if (shown) {
            NewsBodyBrowser body;
            body.resize(600, 400);
            QVERIFY(newsbodytest::setBodyAndWait(body, html));
            check(body.document());
            if (QTest::currentTestFailed())
                return;
        }
        // A paragraph's own direction (which the allowlist does not pass on) is kept as it is.
        QTextDocument doc;
        doc.setHtml(html);
        doc.setTextWidth(600);
        NewsBodyBrowser::boundBlocksForTesting(&doc);
        check(&doc);
    }

    // Nesting that Qt's import ends by itself (a cell ends the cell before it and what is open in it, an
    // item the item before it, a paragraph the paragraph it stands in) is no nesting: such a body is
    // within the bounds however long.
    void impliedEndsAreNotNesting() {
        QString html = QStringLiteral("<table><tr>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<td><b><i>格%1").arg(i);
        html += QStringLiteral("</table><ul>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<li>项%1").arg(i);
        html += QStringLiteral("</ul>");
        for (int i = 0; i < 200; ++i)
            html += QStringLiteral("<p><b>段%1").arg(i);
        QCOMPARE(bounds::bounded(html), html);
    }

    // Each end Qt's import reads into a body, as its own document shows it (the same as the one of the ends
    // written out), is read so by the bounds too: the body, which would nest past a bound were the end not
    // taken, passes on whole.
    void impliedEndsAreReadAsQtReadsThem_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("written");
        const auto times = [](const QString &unit, int count) { return unit.repeated(count); };
        const QString quotes = times(QStringLiteral("<blockquote>"), 10);
        const QString quotesEnd = times(QStringLiteral("</blockquote>"), 10);
        QTest::newRow("a cell ends the cell before it and what is open in it")
            << QStringLiteral("<table><tr>") + times(QStringLiteral("<td>格<b>粗<i>斜"), 30) + QStringLiteral("</table>")
            << QStringLiteral("<table><tr>") + times(QStringLiteral("<td>格<b>粗<i>斜</i></b></td>"), 30) +
                   QStringLiteral("</tr></table>");
        QTest::newRow("a row ends the row before it")
            << QStringLiteral("<table>") + times(QStringLiteral("<tr><td>甲"), 30) + QStringLiteral("</table>")
            << QStringLiteral("<table>") + times(QStringLiteral("<tr><td>甲</td></tr>"), 30) + QStringLiteral("</table>");
        QTest::newRow("cells without a row are given a table and a row")
            << times(QStringLiteral("<td>甲"), 60)
            << QStringLiteral("<table><tr>") + times(QStringLiteral("<td>甲</td>"), 60) + QStringLiteral("</tr></table>");
        QTest::newRow("rows without a table are given a table")
            << times(QStringLiteral("<tr><td>甲"), 30)
            << QStringLiteral("<table>") + times(QStringLiteral("<tr><td>甲</td></tr>"), 30) + QStringLiteral("</table>");
        QTest::newRow("a header cell without a row stands at the root")
            << times(quotes + QStringLiteral("<th>甲"), 3) << times(quotes + quotesEnd + QStringLiteral("<th>甲</th>"), 3);
        QTest::newRow("sections of a table end the section before them")
            << QStringLiteral("<table><caption>题") + times(QStringLiteral("<thead><tr><th>头<tbody><tr><td>甲"), 15) +
                   QStringLiteral("</table>")
            << QStringLiteral("<table><caption>题</caption>") +
                   times(QStringLiteral("<thead><tr><th>头</th></tr></thead><tbody><tr><td>甲</td></tr></tbody>"), 15) +
                   QStringLiteral("</table>");
        QTest::newRow("a term ends the description before it")
            << QStringLiteral("<dl>") + times(QStringLiteral("<dt>词<dd>义"), 20) + QStringLiteral("</dl>")
            << QStringLiteral("<dl>") + times(QStringLiteral("<dt>词</dt><dd>义</dd>"), 20) + QStringLiteral("</dl>");
        QTest::newRow("a description ends the description before it")
            << QStringLiteral("<dl><dt>词") + times(QStringLiteral("<dd>义"), 20) + QStringLiteral("</dl>")
            << QStringLiteral("<dl><dt>词</dt>") + times(QStringLiteral("<dd>义</dd>"), 20) + QStringLiteral("</dl>");
        QTest::newRow("a paragraph ends the paragraph it stands in, with the inline elements since")
            << times(QStringLiteral("<p>段<b>粗<i>斜"), 30) << times(QStringLiteral("<p>段<b>粗<i>斜</i></b></p>"), 30);
        QTest::newRow("an item ends the item just around it")
            << QStringLiteral("<ul>") + times(QStringLiteral("<li>项"), 60) + QStringLiteral("</ul>")
            << QStringLiteral("<ul>") + times(QStringLiteral("<li>项</li>"), 60) + QStringLiteral("</ul>");
        QTest::newRow("the body ends the head")
            << QStringLiteral("<html><head><title>题</title><body>甲")
            << QStringLiteral("<html><head><title>题</title></head><body>甲</body></html>");
        QTest::newRow("a / ends its element at once")
            << times(QStringLiteral("<div/>甲<p/>乙"), 30) << times(QStringLiteral("<div></div>甲<p></p>乙"), 30);
    }
    void impliedEndsAreReadAsQtReadsThem() {
        QFETCH(QString, html);
        QFETCH(QString, written);
        QTextDocument asSent, asWritten;
        asSent.setHtml(html);
        asWritten.setHtml(written);
        QCOMPARE(asSent.toHtml(), asWritten.toHtml());
        QCOMPARE(bounds::bounded(html), html);
    }
};

QTEST_MAIN(TestNewsBodyBrowserStructure)
#include "tst_news_body_browser_structure.moc"
