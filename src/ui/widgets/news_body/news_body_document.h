#pragma once
// The making of a news body's document, apart from any view and any thread's widgets: the HTML read on
// the allowlist and bounded (news_body_structure.h), imported by Qt with its inline pictures set in place
// in one edit, its blocks bounded, its height bounded by count at every width a view shows it at, the
// reader told where it was cut or simplified, and its layout measured in the slices a view lays it out in.
// NewsBodyBrowser (news_body_browser.h) shows what is made here.
#include <QFont>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <QTextObjectInterface>
#include <atomic>
#include <memory>

class QTextDocument;

#ifdef Q_MOC_RUN
// moc reads this header alone, without Qt's: the interface's id as QtGui declares it.
Q_DECLARE_INTERFACE(QTextObjectInterface, "org.qt-project.Qt.QTextObjectInterface")
#endif

namespace newsbodydocument {

// The most of a body's HTML imported, in characters, as kept by the allowlist (what was left out does not
// count): an article many times longer than any written. A longer body is cut there (before a tag or a
// character reference the bound would split) and ends with cutNote(), so the reader knows the rest is not
// shown.
inline constexpr qsizetype kMaxBodyChars = 250'000;
// The most characters and lines one block of the body holds: Qt lays a block out whole, at every width, and
// one this long takes it a few milliseconds. A longer paragraph goes on in blocks of its own (a line past the
// bound wrapping, preformatted or not).
inline constexpr int kMaxBlockChars = 1000;
inline constexpr int kMaxBlockLines = 64;
// Qt 6.4's document layout stops making progress once a document passes 2^23 px (8,388,608) of height: a
// layout that reaches it never ends (documents of inline objects were laid out in milliseconds up to
// 8,268,000 px and did not end past 8,390,000). No body's
// document is ever that tall, at any width a view shows it at: its height is bounded by count before
// anything lays it out (heightBound()), within kMaxDocumentHeight, which leaves room for the notes added
// after.
inline constexpr qint64 kQtLayoutLimit = qint64(1) << 23;
inline constexpr qint64 kMaxDocumentHeight = 8'000'000;
// The height all of a body's picture places take together, in the body's pixels, at any width: each place is
// at most this over the body's count of places (a place that may lend its height to the text's line before it
// counted twice), drawn narrower, keeping its shape. The text has the rest of kMaxDocumentHeight.
inline constexpr qint64 kMaxPicturesHeight = 4'000'000;
// The narrowest width a view lays a body's text out at: a view narrower than this shows it at this width
// and scrolls across. The text's height is bounded at this width, where it takes the most lines; the
// pictures' at any width, where they are widest.
inline constexpr int kNarrowestWidth = 300;
// The measured guard. Before a view lays a body out, the body is laid out apart from the UI thread at
// kMeasureWidth, the narrowest a view lays it out at (a detail view of a 667 px window is about 307 px
// wide), or the view's minimum width when wider, in the slices the view lays it out in, and the
// thread's processor time for each slice is measured: a body whose costliest slice passes kLayoutBudgetMs
// is made again cheaper (its tables set flat, then its pictures inline, then its plain text) and shown with
// simplifiedNote(). Every shape known to cost is bounded by its count first; this is the last line, for what
// no bound names.
inline constexpr int kMeasureWidth = kNarrowestWidth;
inline constexpr int kLayoutBudgetMs = 100;
// The characters laid out per turn of the event loop after a body is set or resized, counted as what they
// cost Qt's shaping (the blocks' costs, boundBlocks()): a few milliseconds of layout (a block holds at most
// kMaxBlockChars, a table is bounded by its work).
inline constexpr int kLayoutSlice = 20'000;

QString cutNote();
QString simplifiedNote();

// What a view shows of a body: its pictures or not, its text whole or cut after so many characters.
struct Shape {
    bool pictures = true;
    int textCut = 0;
};

// What a made document carries to its view, as properties: how many pictures its import set in place, the
// share its picture places divide (placeCap()), and how cheap a form it is (0 as kept, 1 its tables flat,
// 2 its pictures inline too, 3 its plain text).
inline constexpr const char *kSetInPlaceProperty = "newsBodySetInPlace";
inline constexpr const char *kPlacesProperty = "newsBodyPlaces";
inline constexpr const char *kSimplifiedProperty = "newsBodySimplified";
// And the narrowest width its text is laid out at (0: any), kNarrowestWidth when its height is bounded there.
inline constexpr const char *kNarrowestProperty = "newsBodyNarrowest";
// And the fonts and scripts its text needs, a sample of each (a list of a font and a character): Qt loads a font's
// engines and finds its fallbacks for each script once per thread, and the UI thread meets them a few a turn
// before the body is shown.
inline constexpr const char *kFontsProperty = "newsBodyFonts";
inline constexpr int kMaxFontSamples = 256;

// The body's document, made in the cheapest form whose layout at `width` stays within the budget; null when
// no view wants it any longer (`wanted` moved past `generation`, looked at before each step and between the
// measured slices).
QTextDocument *make(const QString &html, const QFont &font, int width, const Shape &shape,
                    const std::shared_ptr<std::atomic<int>> &wanted, int generation);

// A picture's place: `size` brought within `width` and `cap` high, its shape kept.
QSizeF fitted(QSizeF size, qreal width, qreal cap);
// The most one place takes of kMaxPicturesHeight, for a body whose places count `places` shares.
qreal placeCap(int places);
// The place a picture takes at `width` before it is known, for the sizes its `<img>` gives.
QSizeF firstPlace(qreal width, qreal attrWidth, qreal attrHeight, qreal cap);
// A place whose picture's size is not known yet: a pixel, so that a body of small pictures does not move as
// they arrive.
inline constexpr QSizeF kUnknownPlace(1, 1);

// Where the slice of the layout that begins at `from` (a block's start) ends: past blocks that cost
// kLayoutSlice characters together, as boundBlocks() counted them, and at least one block.
int sliceEnd(QTextDocument *doc, int from);
// Every block within kMaxBlockChars (counted as Qt's shaping costs) and kMaxBlockLines, each block's cost
// kept in its user state.
void boundBlocks(QTextDocument *doc);
// An upper bound of the document's height, in pixels, at any width from kNarrowestWidth up, counted before
// any layout: its text at kNarrowestWidth, its picture places at most their share each (placeCap() for
// `places` shares).
qint64 heightBound(QTextDocument *doc, int places);

// Test hooks: the processor time a slice of the measured layout may take (0 restores kLayoutBudgetMs;
// negative: every body is over it); how many bodies' documents were made to the end.
void setLayoutBudgetForTesting(qint64 nanos);
int importsMadeForTesting();
// Test hook: the first `forms` forms tried are taken as over the budget at their first slice (0: none).
void setFormsOverBudgetForTesting(int forms);

// The picture places of a body's document laid out apart from the view, to measure what its layout costs:
// each the size the view gives it before its picture arrives.
class NewsBodyPlaces : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    NewsBodyPlaces(qreal width, qreal cap) : _width(width), _cap(cap) {}
    QSizeF intrinsicSize(QTextDocument *doc, int posInDocument, const QTextFormat &format) override;
    void drawObject(QPainter *, const QRectF &, QTextDocument *, int, const QTextFormat &) override {}

private:
    qreal _width;
    qreal _cap;
};

} // namespace newsbodydocument
