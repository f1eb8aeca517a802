// The news body's allowlist: a form Qt's HTML import honours reaches Qt as Qt would read it (names, keywords
// and units in any case, `!important`, numbers with spaces, unquoted values and character references), a
// value Qt would draw is kept within its bound, and the page that documents the allowlist prints it as
// the code has it.
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QtTest>

#include "ui/widgets/news_body/news_body_allowlist.h"
#include "ui/widgets/news_body/news_body_fixtures.h"
#include "ui/widgets/news_body/news_body_structure.h"

namespace {
namespace bounds = newsbodystructure;
using newsbodytest::told;

// Appends the format of this frame, then of each frame nested in it, depth first. A QTextTable is
// itself a frame, so starting from the root frame reaches the tables, including a table inside
// another's cell.
void frames(QTextFrame *frame, QStringList *out) {
    *out << QStringLiteral("frame ") + told(frame->frameFormat());
    if (auto *table = qobject_cast<QTextTable *>(frame))
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                // cellAt() gives the same cell for every position a span covers, with row() and
                // column() naming its top left corner. With colspan 2 at 0,0, position 0,1 returns
                // the cell of 0,0 again and is skipped, so each cell is listed once, where it
                // starts.
                const QTextTableCell cell = table->cellAt(r, c);
                if (cell.row() == r && cell.column() == c)
                    *out << QStringLiteral("cell %1,%2 ").arg(r).arg(c) + told(cell.format());
            }
    for (QTextFrame *child : frame->childFrames())
        frames(child, out);
}

// Everything Qt's import made of some HTML: frames, tables and their cells, blocks, lists and every
// fragment's text and format.
QStringList imported(const QString &html) {
    QTextDocument doc;
    doc.setHtml(html);
    QStringList out;
    frames(doc.rootFrame(), &out);
    // Walks the blocks in document order, those inside table cells too; the frame lines added
    // before hold the structure that the blocks alone do not show.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        out << QStringLiteral("block ") + told(b.blockFormat()) + QStringLiteral(" | ") + told(b.charFormat());
        // Null for a block outside a list. A list's format is repeated for each of its items, so
        // an item that moves out of its list shows up as a difference.
        if (b.textList())
            out << QStringLiteral("list ") + told(b.textList()->format());
        // A fragment is a run of characters sharing one format, so the comparison sees where the
        // formats change as well as what the text is.
        for (auto it = b.begin(); !it.atEnd(); ++it)
            out << QStringLiteral("'%1' ").arg(it.fragment().text()) + told(it.fragment().charFormat());
    }
    return out;
}
} // namespace

// Each test with a _data function runs once per row of it. One test compares documents, one
// compares the HTML passed on, one measures the imported document, and one reads the
// documentation.
class TestNewsBodyAllowlist : public QObject {
    Q_OBJECT

private slots:
    // Unusual but legal forms: what the allowlist passes on makes the document Qt's own import makes of
    // the body as sent.
    void formsAreReadAsQtReadsThem_data() {
        QTest::addColumn<QString>("html");
        const auto row = [](const char *name, const QString &html) { QTest::newRow(name) << html; };
        row("an upper-case keyword", QStringLiteral("<p style=\"font-weight:BOLD\">粗</p>"));
        row("an upper-case unit",
            QStringLiteral("<p style=\"font-size:20PX\">大</p><p style=\"font-size:12PT\">中</p>"));
        row("an upper-case alignment", QStringLiteral("<p style=\"text-align:CENTER\">中</p>"));
        row("an upper-case tag and style", QStringLiteral("<P STYLE=\"FONT-WEIGHT:BOLD; COLOR:#FF0000\">粗</P>"));
        row("upper-case decoration and colour",
            QStringLiteral("<span style=\"text-decoration:UNDERLINE; background-color:YELLOW\">下</span>"));
        row("!important", QStringLiteral("<p style=\"font-size:20px !important; font-weight:bold!important\">重</p>"));
        row("a padded font size", QStringLiteral("<font size=\" 5\">大</font><font size=\"+2 \">大</font>"));
        // Both spans change where cells land: the first cell covers two columns, and the rowspan
        // pushes 丁 into the second column of the third row. A span lost to its space would move
        // the cells listed by frames().
        row("a padded span",
            QStringLiteral("<table><tr><td colspan=\"2 \">甲</td></tr><tr><td rowspan=\" 2\">乙</td><td>丙</td></tr>"
                           "<tr><td>丁</td></tr></table>"));
        row("padded table numbers",
            QStringLiteral("<table border=\" 1 \" cellpadding=\"4 \" width=\" 100% \"><tr><td>甲</td></tr></table>"));
        row("unquoted values",
            QStringLiteral("<p align=CENTER>中</p><font color=red size=4>红</font><table border=1><tr><td "
                           "colspan=2 valign=TOP>甲</td></tr><tr><td>乙<td>丙</table><a href=http://x.test/a>链</a>"));
        // &#99; is c and &#114; is r, so the values are "center" and "red" only once the
        // references are resolved; checking the raw text against the known keywords would drop
        // them.
        row("values with character references",
            QStringLiteral("<p align=\"&#99;enter\" style=\"color:&#114;ed\">中</p><a "
                           "href=\"http://x.test/?a=1&amp;b=2\" title=\"甲&amp;乙\">链</a>"));
        row("<p/>", QStringLiteral("<p>甲<p/>乙"));
        row("an unclosed cell", QStringLiteral("<table><tr><td>甲<td>乙<tr><td>丙</table>"));
        row("line heights", QStringLiteral("<p style=\"line-height:30px\">甲</p><p style=\"line-height:150%\">乙</p>"
                                           "<p style=\"line-height:1.5\">丙</p><p style=\"LINE-HEIGHT:24PX\">丁</p>"));
        row("a text indent", QStringLiteral("<p style=\"text-indent:32px\">首行缩进</p>"));
        // The second family is quoted with &quot; because the attribute already uses double
        // quotes, so the reference has to be resolved before the style is split into declarations.
        row("font families", QStringLiteral("<p style=\"font-family:'Microsoft YaHei', SimSun\">甲</p><span "
                                            "style=\"font-family:&quot;宋体&quot;\">乙</span><font "
                                            "face=\"SimSun,Arial\">丙</font>"));
        row("table and cell widths",
            QStringLiteral("<table width=\"600\" style=\"border-collapse:collapse\"><tr><td width=\"200\">甲</td>"
                           "<td width=\"30%\">乙</td></tr></table>"));
        // The type keeps its case here: A numbers a list with capitals, a with small letters.
        row("list types", QStringLiteral("<ol type=\"A\"><li>甲</ol><ul type=\"square\"><li>乙</ul>"));
    }
    void formsAreReadAsQtReadsThem() {
        QFETCH(QString, html);
        const QString kept = bounds::bounded(html);
        // The expected document is Qt's import of the untouched HTML, not a result written by
        // hand. Rows must therefore stay inside the bounds: a value that bounded() lowers would
        // make the two documents differ.
        QCOMPARE(imported(kept), imported(html));
    }

    // Values Qt would draw, kept within the bounds that keep its layout cheap; another form left out.
    void valuesAreKeptWithinTheirBounds_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("kept");
        // Numbers out of range move to the nearest bound: 10000px to 80px, 5000% to 300%, a bare 0
        // up to 0.5. The em form is dropped, and the style attribute goes with it as nothing else
        // is left in it.
        QTest::newRow("line heights past the bounds")
            << QStringLiteral("<p style=\"line-height:10000px\">甲</p><p style=\"line-height:5000%\">乙</p><p "
                              "style=\"line-height:0\">丙</p><p style=\"line-height:2em\">丁</p>")
            << QStringLiteral("<p style=\"line-height:80px\">甲</p><p style=\"line-height:300%\">乙</p><p "
                              "style=\"line-height:0.5\">丙</p><p>丁</p>");
        QTest::newRow("text indents")
            << QStringLiteral("<p style=\"text-indent:5000px\">甲</p><p style=\"text-indent:-40px\">乙</p><p "
                              "style=\"text-indent:2em\">丙</p>")
            << QStringLiteral("<p style=\"text-indent:80px\">甲</p><p style=\"text-indent:0px\">乙</p><p>丙</p>");
        // 100000 becomes 2000 and 250% becomes 100%, while 9e9 and 600px are not accepted forms of
        // the attribute and lose it altogether.
        QTest::newRow("table and cell widths")
            << QStringLiteral("<table width=\"100000\"><tr><td width=\"250%\">甲</td><td width=\"9e9\">乙</td>"
                              "</tr></table><table width=\"600px\"><tr><td>丙</td></tr></table>")
            << QStringLiteral("<table width=\"2000\"><tr><td width=\"100%\">甲</td><td>乙</td></tr></table>"
                              "<table><tr><td>丙</td></tr></table>");
        // The exception to keywords in any case: only the lower-case collapse is kept.
        QTest::newRow("border collapse in its own case")
            << QStringLiteral("<table style=\"border-collapse:collapse\"><tr><td>甲</td></tr></table><table "
                              "style=\"border-collapse:COLLAPSE\"><tr><td>乙</td></tr></table>")
            << QStringLiteral("<table style=\"border-collapse:collapse\"><tr><td>甲</td></tr></table><table>"
                              "<tr><td>乙</td></tr></table>");
        // A list of five names, a name of 100 characters and a name with a plus sign each lose the
        // whole value; none is shortened to an acceptable part. The element and its text stay.
        QTest::newRow("font families past the bounds")
            << QStringLiteral("<p style=\"font-family:a,b,c,d,e\">甲</p><font face=\"%1\">乙</font><span "
                              "style=\"font-family:a+b\">丙</span>")
                   .arg(QString(100, u'f'))
            << QStringLiteral("<p>甲</p><font>乙</font><span>丙</span>");
        // The names cycle through two more than the limit, and the loop runs two steps past that
        // cycle. If the limit were 8, Font0 to Font7 are kept, Font8 and Font9 are dropped, and
        // the final Font0 and Font1 are kept again: the limit counts distinct families, and one
        // already admitted stays usable after it is reached.
        QString families, keptFamilies;
        for (int i = 0; i < bounds::kMaxFontFamilies + 4; ++i) {
            families +=
                QStringLiteral("<span style=\"font-family:Font%1\">字</span>").arg(i % (bounds::kMaxFontFamilies + 2));
            keptFamilies += i % (bounds::kMaxFontFamilies + 2) < bounds::kMaxFontFamilies
                                ? QStringLiteral("<span style=\"font-family:Font%1\">字</span>")
                                      .arg(i % (bounds::kMaxFontFamilies + 2))
                                : QStringLiteral("<span>字</span>");
        }
        QTest::newRow("more font families than a body keeps") << families << keptFamilies;
        // Sizes 70 and -9 become 7 and -7, and a colspan of 99 becomes 16, its space gone. The
        // fractional rowspan and font size are dropped, not rounded.
        QTest::newRow("font sizes and spans past the bounds")
            << QStringLiteral("<font size=\"70\">甲</font><font size=\"-9\">乙</font><table><tr><td colspan=\" 99\" "
                              "rowspan=\"2.5\">丙</td></tr></table><p style=\"font-size:20.5px\">丁</p>")
            << QStringLiteral("<font size=\"7\">甲</font><font size=\"-7\">乙</font><table><tr><td colspan=\"16\">"
                              "丙</td></tr></table><p>丁</p>");
    }
    void valuesAreKeptWithinTheirBounds() {
        QFETCH(QString, html);
        QFETCH(QString, kept);
        // Compares the HTML as text, so a change in how bounded() spells or orders its output
        // fails here even if Qt would read it the same.
        QCOMPARE(bounds::bounded(html), kept);
        // What is kept is kept as it is.
        QCOMPARE(bounds::bounded(kept), kept);
    }

    // The bounds hold in the document Qt makes: no line taller, no indent deeper, no table wider.
    void documentStaysWithinTheBounds() {
        QTextDocument doc;
        doc.setHtml(bounds::bounded(
            QStringLiteral("<p style=\"line-height:99999px; text-indent:99999px\">甲</p><table width=\"99999\"><tr><td "
                           "width=\"99999\">乙</td></tr></table>")));
        const QTextBlockFormat first = doc.begin().blockFormat();
        // A line height in px is imported as a minimum height; checking the type first gives the
        // number below its meaning in pixels.
        QCOMPARE(first.lineHeightType(), int(QTextBlockFormat::MinimumHeight));
        // The lower limit matters as much as the upper: a height dropped instead of lowered would
        // be 0 and must not pass.
        QVERIFY(first.lineHeight() > 0 && first.lineHeight() <= 2 * bounds::kMaxFontPx);
        QVERIFY(first.textIndent() > 0 && first.textIndent() <= 2 * bounds::kMaxFontPx);
        // value(0) yields null when the root has no child frame, so a lost table fails the check
        // below instead of crashing.
        const auto *table = qobject_cast<QTextTable *>(doc.rootFrame()->childFrames().value(0));
        QVERIFY(table);
        // A table without a width has a variable length with a raw value of 0, which would pass
        // the limit below; the fixed type proves that the width was kept.
        QCOMPARE(table->format().width().type(), QTextLength::FixedLength);
        QVERIFY(table->format().width().rawValue() <= 2000);
        QVERIFY(table->format().columnWidthConstraints().value(0).rawValue() <= 2000);
    }

    // docs/news_body.md shows the allowlist as the code has it: each of its tables whole, from its header row to its
    // last row, so that a row added, left out or changed on either side fails.
    void documentationPrintsTheAllowlist() {
        QFile page(QStringLiteral(DOCS_DIR "/news_body.md"));
        QVERIFY(page.open(QIODevice::ReadOnly));
        // Lines are split at the line feed alone and compared exactly, so trailing spaces or
        // carriage returns in the page count as differences.
        const QStringList lines = QString::fromUtf8(page.readAll()).split(QLatin1Char('\n'));
        for (const QString &table : bounds::allowlistMarkdown().split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
            const QStringList rows = table.trimmed().split(QLatin1Char('\n'));
            QStringList printed;
            // Starts at the first line equal to the table's header row and takes lines while they
            // begin with a bar, which also picks up rows only the page has. A missing header gives
            // -1, leaves the list empty and fails the comparison. Each table needs a header row of
            // its own, since the first match is used.
            for (qsizetype at = lines.indexOf(rows.first()); at >= 0 && at < lines.size() && lines[at].startsWith(u'|');
                 ++at)
                printed << lines[at];
            // Printed before the comparison because QCOMPARE leaves the function when it fails;
            // the text can be pasted into the page.
            if (printed != rows)
                qInfo().noquote() << "docs/news_body.md should hold:\n" << table;
            QCOMPARE(printed, rows);
        }
    }
};

QTEST_MAIN(TestNewsBodyAllowlist)
#include "tst_news_body_allowlist.moc"
