// The news body's structure: however deep its tables, lists and blocks nest and however many cells a
// table holds, the body is set with all of its text in its order, and what Qt lays out stays within the
// nesting a reader can follow (the rest set flat) and within the cells a table may take; a body within
// those bounds is imported as it is.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include "ui/widgets/news_body_browser.h"
#include "ui/widgets/news_body_fixtures.h"
#include "ui/widgets/news_body_structure.h"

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

// Every cell of every table in the document.
int cells(QTextFrame *frame) {
    int count = 0;
    if (auto *table = qobject_cast<QTextTable *>(frame))
        count += table->rows() * table->columns();
    for (QTextFrame *child : frame->childFrames())
        count += cells(child);
    return count;
}

// The first of `words` missing from `text` in their order, or none.
QString firstOutOfOrder(const QString &text, const QStringList &words) {
    qsizetype at = 0;
    for (const QString &w : words) {
        const qsizetype found = text.indexOf(w, at);
        if (found < 0)
            return w;
        at = found + w.size();
    }
    return {};
}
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
        browser.setBody(body.html);
        QTextDocument *doc = browser.document();
        QCOMPARE(tableDepth(doc->rootFrame()), tables);
        QCOMPARE(listDepth(doc), lists);
        if (kind == QLatin1String("blockquote")) {
            // As deep as the bound, no deeper: the margin of the quote that deep.
            const NestedBody bound = newsbodytest::nestedBody(kind, bounds::kMaxBlockDepth);
            NewsBodyBrowser within;
            within.setBody(bound.html);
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
        browser.setBody(row.html);
        QTextDocument *doc = browser.document();
        const int kept = cells(doc->rootFrame());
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
        browser.setBody(html);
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
        QTest::newRow("stray ends and odd tags")
            << QStringLiteral("</div></td>a < b <3> c <!-- <table> --> <!doctype html> <x/> <'q'>d</'q'>");
    }
    void bodyWithinTheBoundsIsUnchanged() {
        QFETCH(QString, html);
        QCOMPARE(bounds::bounded(html), html);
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
};

QTEST_MAIN(TestNewsBodyBrowserStructure)
#include "tst_news_body_browser_structure.moc"
