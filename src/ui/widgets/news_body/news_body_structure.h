#pragma once
// The structure a news body may ask of Qt's HTML import and layout, bounded where it costs.
//
// Qt lays out a table's cells several times over to find its columns, and every table inside a cell
// again for each of those passes: each level of nesting about doubles the work of what it holds, a
// table is laid out whole in one turn of the event loop, and the importer's own work grows with the
// depth of whatever is open. The body's length alone (NewsBodyBrowser::kMaxBodyChars) does not
// bound that: a few hundred characters of nested tables hold the UI thread for seconds.
//
// bounded() reads the HTML as Qt's importer does (its tags, their implied ends) and rebuilds it from an
// allowlist: the elements an article uses, each with the attributes and the style properties it may keep,
// every value bounded (news_body.md lists them). Whatever is not on the list is left out, its text kept in
// its order; nothing else reaches Qt, so no style sheet, no `display` and no size past a bound does. A
// body of allowed forms within the bounds passes on as it is. Past the bounds, the elements that would
// go deeper are set flat: their tags are left out, their text is kept in its order, a row or an item or a block
// beginning a line of its own (the lines in plain blocks of a few, so that Qt still lays them out a
// few blocks at a time) and the cells of a row apart by a space; pictures and line breaks are kept. A table whose
// contents pass the work one table may take is closed there, and what is left of it follows it flat; once the tables of
// the body have taken the work a body may take, later tables are set flat.
#include <QString>
#include <limits>

namespace newsbodystructure {

// Nesting a reader can follow: tables in tables, lists in lists, quotes and blocks in blocks, and
// any element at all (inline ones included).
inline constexpr int kMaxTableDepth = 4;
inline constexpr int kMaxListDepth = 8;
inline constexpr int kMaxBlockDepth = 16;
inline constexpr int kMaxDepth = 48;

// The work of laying out tables, in units of about what one character in a table's cell costs: a
// table, a row and a cell count more (kTableWork, kRowWork, kCellWork), and everything counts twice
// for each table around its own. Qt gives every row as many cells as its widest row: the cells it adds
// count as the cells written do (one row of 256 cells and 340 empty rows are 87,000 cells to Qt, and
// held the UI thread for seconds). kMaxTableWork is what one table (with the tables inside it) may
// take, kMaxBodyTableWork what all the tables of a body may take: both keep the turn that lays
// them out well under a tenth of a second.
inline constexpr int kTableWork = 10;
inline constexpr int kRowWork = 20;
inline constexpr int kCellWork = 20;
inline constexpr qint64 kMaxTableWork = 12'000;
inline constexpr qint64 kMaxBodyTableWork = 16'000;

// A cell spans at most this many columns and rows: Qt makes a column (or a row) of each one spanned.
inline constexpr int kMaxSpan = 16;
// Font sizes a reader reads: a size past them is set to the nearest of them.
inline constexpr double kMinFontPx = 9, kMaxFontPx = 40;
inline constexpr double kMinFontPt = 7, kMaxFontPt = 30;
// The sizes a picture's HTML may ask: no wider than any body, at most kMaxPicturePixels (a place is
// drawn at most at the body's width in any case, NewsBodyBrowser::placeSize).
inline constexpr int kMaxPictureWidth = 4096;
inline constexpr int kMaxPictureHeight = 16384;
inline constexpr qint64 kMaxPicturePixels = 16'000'000;
// The longest address, text or name an attribute keeps.
inline constexpr int kMaxAttributeChars = 4096;

// The most elements a body keeps: Qt's import takes about as long for an element as for a hundred
// characters of text, so a body of elements past this is cut as a long one is (its import, on a
// thread of its own, and its document take about what an article at the length bound does).
inline constexpr qsizetype kMaxBodyElements = 24'000;

// The items one list keeps: Qt's import marks every item of a list dirty as each one is added, a cost that
// grows with the square of the list's length (a list of 20,000 items took 13 s to import). The items past
// them are set flat, each a line of its own.
inline constexpr int kMaxListItems = 500;

// Floating pictures a body keeps (`<img align=left|right>`): Qt places each against the others on its
// page, at a cost that grows with the square of their count (2,810 of them held the UI thread for
// 1.3 s, 708 for 0.1 s; 32 cost well under a millisecond). A picture past them stands inline.
inline constexpr int kMaxFloatingPictures = 32;
// The combining marks a base character keeps: Unicode's Stream-Safe Text Format bounds a run of
// non-starters at 30. Qt shapes a character and its marks as one cluster, and a letter with 990 marks
// held the UI thread for over a second a body.
inline constexpr int kMaxCombiningMarks = 30;

// The line that stands where a table's structure ends and its rest is set flat: once a body.
QString flatTableNote();

struct Bounded {
    QString html;
    bool cut = false; // what is kept reached a bound of its length: what follows is left out
};

// Cheaper forms of a body, for one whose layout still costs too much within the bounds.
struct Options {
    bool flatTables = false;     // every table set flat, its text in its order
    bool inlinePictures = false; // no picture floats
};

// The HTML within the bounds and on the allowlist: `html` itself when it is within them already. What is
// kept ends before `maxChars` characters of the body as sent (what the allowlist leaves out whole, an
// element off the list, a comment, a script, not counted; what this adds, not either) and before
// kMaxBodyElements elements, never inside a tag or a character reference; the input read stops at four
// times `maxChars`, so that a long body costs what is kept of it.
Bounded bounded(const QString &html, qsizetype maxChars, const Options &options = {});
inline QString bounded(const QString &html) {
    return bounded(html, std::numeric_limits<qsizetype>::max() / 8).html;
}

// The first paragraph a reader sees in a body, as Qt's import reads it: the first `p` element (its tag in any case,
// with any attributes; comments, style sheets, scripts and attribute values are no tags) that holds text a reader
// sees, written from its `<p>` through where Qt's import ends it (its `</p>` included, or before the tag that ends
// it: a `<p>` standing in it, the end of an element it stands in, a cell of its table; or the body's end). An empty
// paragraph is passed over for the next; null when no paragraph holds any text.
QString firstParagraph(const QString &html);

} // namespace newsbodystructure
