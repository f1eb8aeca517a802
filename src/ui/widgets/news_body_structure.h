#pragma once
// The structure a news body may ask of Qt's HTML import and layout, bounded where it costs.
//
// Qt lays out a table's cells several times over to find its columns, and every table inside a cell
// again for each of those passes: each level of nesting about doubles the work of what it holds, a
// table is laid out whole in one turn of the event loop, and the importer's own work grows with the
// depth of whatever is open. The body's length alone (NewsBodyBrowser::kMaxBodyChars) does not
// bound that: a few hundred characters of nested tables hold the UI thread for seconds.
//
// bounded() reads the HTML as Qt's importer does (its tags, their implied ends) and passes it on as
// it is while it stays within these bounds. Past them, the elements that would go deeper are set
// flat: their tags are left out, their text is kept in its order, a row or an item or a block
// beginning a line of its own (the lines in plain blocks of a few, so that Qt still lays them out a
// few blocks at a time) and the cells of a row apart by a space; pictures and line breaks are kept. A table whose
// contents pass the work one table may take is closed there, and what is left of it follows it flat; once the tables of
// the body have taken the work a body may take, later tables are set flat.
#include <QString>

namespace newsbodystructure {

// Nesting a reader can follow: tables in tables, lists in lists, quotes and blocks in blocks, and
// any element at all (inline ones included).
inline constexpr int kMaxTableDepth = 4;
inline constexpr int kMaxListDepth = 8;
inline constexpr int kMaxBlockDepth = 16;
inline constexpr int kMaxDepth = 48;

// The work of laying out tables, in units of about what one character in a table's cell costs: a
// table, a row and a cell count more (kTableWork, kRowWork, kCellWork), and everything counts twice
// for each table around its own. kMaxTableWork is what one table (with the tables inside it) may
// take, kMaxBodyTableWork what all the tables of a body may take: both keep the turn that lays
// them out well under a tenth of a second.
inline constexpr int kTableWork = 10;
inline constexpr int kRowWork = 20;
inline constexpr int kCellWork = 20;
inline constexpr qint64 kMaxTableWork = 12'000;
inline constexpr qint64 kMaxBodyTableWork = 16'000;

// The HTML within the bounds: `html` itself when it is within them already.
QString bounded(const QString &html);

} // namespace newsbodystructure
