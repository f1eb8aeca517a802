#include "ui/widgets/news_body/news_body_document.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QSet>
#include <QTextBlock>
#include <QVariant>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextObject>
#include <QTextObjectInterface>
#include <QTextTable>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>

#include "res/theme.h"
#include "ui/widgets/news_body/news_body_import.h"
#include "ui/widgets/news_body/news_body_reader.h"
#include "ui/widgets/news_body/news_body_structure.h"
#include "util/decode_budget.h"

namespace newsbodydocument {

namespace {
// The processor time one slice of a body's layout may take, measured apart from the UI thread, is the
// UI thread's goal for a turn (kLayoutBudgetMs). A build that runs slower than the one
// users run (the sanitizers, no optimisation) gives it the room it gives the decoders' clock.
constexpr qint64 kBuildRoom = picturedecode::kSlowBuild ? 8 : 1;
std::atomic<qint64> g_layoutBudget{0}; // test hook; 0: kLayoutBudgetMs
std::atomic<int> g_importsMade{0};
std::atomic<int> g_formsOver{0}; // test hook: the forms tried first taken as over the budget

qint64 threadNanos() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// What a block's characters cost Qt's shaping and line breaking, counted in plain characters: a run
// of its own (where the script, the direction or the format changes) is shaped apart, at about what
// kRunChars characters cost (a paragraph of `aب` or of `<sub>a</sub><sup>b</sup>` cost 20 times what
// as many letters do), and the scripts written without spaces are broken at words found in a
// dictionary (Thai without spaces: 8 times).
constexpr int kRunChars = 20;
constexpr int kDictionaryChars = 8;
// A character that goes on a cluster (a mark, a joiner, a tag character, a modifier: Qt shapes the cluster as
// one, kMaxClusterPoints at most) costs this many more; a colour glyph (an emoji, drawn from a colour font's
// pictures, scaled at each size) this many more again.
constexpr int kClusterChars = 4;
constexpr int kColourChars = 40;

// Whether Qt draws `c` from a colour font where one is installed: the emoji and pictographs' blocks.
bool isColourGlyph(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2B00 && c <= 0x2BFF);
}

// The cost of each of the block's first characters, summed: `prefix[i]` for the first i (when asked for),
// and the whole block's. A block of a few characters is counted alone.
int blockCost(const QTextBlock &block, const QString &text, std::vector<int> *prefix) {
    std::vector<bool> formatStarts(text.size() + 1, false);
    for (auto it = block.begin(); !it.atEnd(); ++it)
        formatStarts[std::clamp<qsizetype>(it.fragment().position() - block.position(), 0, text.size())] = true;
    if (prefix)
        prefix->assign(text.size() + 1, 0);
    int cost = 0;
    const std::vector<bool> clusters = newsbodystructure::clusterStarts(text);
    QChar::Script lastScript = QChar::Script_Unknown;
    int lastDirection = -1; // 0 left to right, 1 right to left
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        int own = 1;
        if (!clusters[size_t(i)])
            own += kClusterChars;
        if (isColourGlyph(c))
            own += kColourChars;
        // A picture is an item of its own whatever its format: a change of format next to one is none.
        if (i > 0 && formatStarts[i] && text.at(i) != QChar::ObjectReplacementCharacter &&
            text.at(i - 1) != QChar::ObjectReplacementCharacter)
            own += kRunChars;
        const QChar::Script script = QChar::script(c);
        if (script != QChar::Script_Common && script != QChar::Script_Inherited && script != QChar::Script_Unknown) {
            if (lastScript != QChar::Script_Unknown && script != lastScript)
                own += kRunChars;
            lastScript = script;
            if (script == QChar::Script_Thai || script == QChar::Script_Lao || script == QChar::Script_Khmer ||
                script == QChar::Script_Myanmar)
                own += kDictionaryChars;
        }
        const QChar::Direction direction = QChar::direction(c);
        const int strong = direction == QChar::DirL ? 0 : direction == QChar::DirR || direction == QChar::DirAL ? 1 : -1;
        if (strong >= 0) {
            if (lastDirection >= 0 && strong != lastDirection)
                own += kRunChars;
            lastDirection = strong;
        }
        cost += own;
        if (prefix) {
            (*prefix)[i + 1] = cost;
            if (pair)
                (*prefix)[i + 2] = cost;
        }
        if (pair)
            ++i;
    }
    return cost;
}

} // namespace

// Every block of the document within kMaxBlockChars characters and kMaxBlockLines lines: Qt lays a
// block out whole, at every width, and a longer one would hold the UI thread for each. A block past
// them goes on in blocks of its own, split at a line's end, a sentence's end or a space near the bound
// (anywhere, in a line without one), the parts as close as one block: no margin between them, the first's indent alone,
// one list item, one direction. A line past the bound wraps at the body's width, preformatted or not.
void boundBlocks(QTextDocument *doc) {
    const int maxChars = kMaxBlockChars;
    const int maxLines = kMaxBlockLines;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    // A character costs at most this many plain ones: a block this short is within the bound.
    const int mostPerChar = 1 + 3 * kRunChars + kDictionaryChars + kClusterChars + kColourChars;
    std::vector<int> prefix;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block.length() <= std::min(maxChars / mostPerChar, maxLines))
            continue;
        const QString text = block.text();
        // The bound counts what the characters cost Qt (blockCost), a plain one as one.
        if (blockCost(block, text, &prefix) <= maxChars && block.length() <= std::min(maxChars, maxLines))
            continue;
        const auto cost = [&prefix](int from, int to) { return prefix[to] - prefix[from]; };
        const std::vector<bool> clusters = newsbodystructure::clusterStarts(text);
        struct Split {
            int at;
            bool eats; // a line's end that the split takes the place of
        };
        std::vector<Split> splits;
        int start = 0, lines = 0, lastBreak = -1, lastSentence = -1, lineStart = 0;
        bool longLine = false;
        for (int i = 0; i < int(text.size()); ++i) {
            const QChar c = text.at(i);
            if (c == QChar::LineSeparator) {
                longLine = longLine || i - lineStart > maxChars;
                lineStart = i + 1;
                if (++lines >= maxLines) {
                    splits.push_back({i, true});
                    start = i + 1;
                    lines = 0;
                    lastBreak = -1;
                    continue;
                }
                lastBreak = i;
                continue;
            }
            // A sentence's end is where the split shows least; a space will do.
            if (c.isSpace() || QStringView(u"。！？；.!?;").contains(c))
                lastBreak = i + 1;
            if (QStringView(u"。！？；").contains(c))
                lastSentence = i + 1;
            if (cost(start, i + 1) < maxChars || i + 1 == int(text.size()))
                continue; // within the bound, or nothing after it
            if (lastSentence > start && cost(start, lastSentence) > maxChars / 2 && lastSentence > lastBreak - 40)
                lastBreak = lastSentence;
            const bool breakFar = lastBreak > start && cost(start, lastBreak) > maxChars / 2;
            if (breakFar && text.at(lastBreak) == QChar::LineSeparator) {
                splits.push_back({lastBreak, true});
                start = lastBreak + 1;
            } else {
                int at = breakFar ? lastBreak : i + 1;
                if (text.at(at - 1).isHighSurrogate())
                    --at;
                // Never inside a cluster: a part would begin with marks of no letter.
                int back = at;
                while (back > start && !clusters[size_t(back)])
                    --back;
                if (back > start)
                    at = back;
                splits.push_back({at, false});
                start = at;
            }
            lines = 0;
            lastBreak = -1;
        }
        longLine = longLine || int(text.size()) - lineStart > maxChars;
        if (splits.empty())
            continue;
        QTextBlockFormat format = block.blockFormat();
        if (longLine)
            format.setNonBreakableLines(false);
        // Qt gives a block that leaves its direction to the text the direction of its first strong letter:
        // a part would take its own, and one that begins with a letter of the other direction (or a first
        // part without any) would be set from the other side. Each part keeps the whole paragraph's, and
        // with it the side its alignment names.
        if (format.layoutDirection() == Qt::LayoutDirectionAuto)
            format.setLayoutDirection(block.textDirection());
        const qreal bottom = format.bottomMargin();
        QTextBlockFormat first = format;
        first.setBottomMargin(0);
        QTextBlockFormat rest = format;
        rest.setTopMargin(0);
        rest.setTextIndent(0);
        if (QTextList *list = block.textList()) {
            rest.clearProperty(QTextFormat::ObjectIndex); // one item: the parts go on beside its marker
            rest.setIndent(list->format().indent());
        }
        const int position = block.position();
        for (size_t k = splits.size(); k-- > 0;) {
            cursor.setPosition(position + splits[k].at);
            if (splits[k].eats) {
                // A selection of the one character: deleteChar() would find the next cursor position by
                // a look at the whole block's text, at each split.
                cursor.setPosition(position + splits[k].at + 1, QTextCursor::KeepAnchor);
                cursor.removeSelectedText();
            }
            QTextBlockFormat part = rest;
            part.setBottomMargin(k + 1 == splits.size() ? bottom : 0);
            cursor.insertBlock(part);
        }
        cursor.setPosition(position);
        cursor.setBlockFormat(first);
        // The parts follow: the loop goes on after the last of them.
        const int added = int(std::count_if(splits.begin(), splits.end(), [](const Split &s) { return !s.eats; }));
        block = doc->findBlock(position + int(text.size()) + added);
    }
    cursor.endEditBlock();
    // What each block costs, for the slices the body is laid out in (sliceEnd).
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        block.setUserState(block.length() <= maxChars / mostPerChar ? block.length()
                                                                     : blockCost(block, block.text(), nullptr) + 1);
}

// What Qt's layout pays for a block whatever its text, in characters: its own layout, its items and its line. A
// body of 20,000 list items of a character each was 7,000 blocks a slice, counted by their characters alone.
constexpr int kBlockChars = 40;

// Where the slice of the layout that begins at `from` (a block's start) ends: past blocks that cost
// kLayoutSlice characters together, as boundBlocks counted them (each at least kBlockChars), and at least one block.
int sliceEnd(QTextDocument *doc, int from) {
    const int end = doc->characterCount() - 1;
    int cost = 0;
    for (QTextBlock b = doc->findBlock(from); b.isValid(); b = b.next()) {
        cost += std::max(kBlockChars, b.userState() > 0 ? b.userState() : b.length());
        if (cost >= kLayoutSlice)
            return std::clamp(b.position() + b.length(), from + 1, end);
    }
    return end;
}

namespace {

// The document cut at `pos`, `mark` in place of the rest. Qt's cursor would take a whole table into a
// selection that leaves it, so a cut inside tables goes from the outside in: what follows the outermost table
// goes, then in each table around the cut the rows below the cut's cell and the text of the cells after it, and
// last what follows the cut in its own cell.
void cutAt(QTextDocument *doc, int pos, const QString &mark) {
    constexpr char16_t kEndOfFrame = 0xFDD1; // a table's end mark: no place to cut at, the cut goes after it
    const int last = doc->characterCount() - 1;
    while (pos < last && doc->characterAt(pos) == QChar(kEndOfFrame))
        ++pos;
    QList<QTextTable *> tables; // around the cut, the outermost first
    for (QTextFrame *f = doc->frameAt(pos); f; f = f->parentFrame())
        if (auto *table = qobject_cast<QTextTable *>(f))
            tables.prepend(table);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    const auto remove = [&cursor](int from, int to) {
        if (to <= from)
            return;
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    };
    int end = doc->rootFrame()->lastPosition();
    for (QTextTable *table : std::as_const(tables)) {
        remove(table->lastPosition() + 1, end);
        QTextTableCell cell = table->cellAt(pos);
        if (!cell.isValid())
            break;
        const int below = cell.row() + cell.rowSpan();
        if (below < table->rows())
            table->removeRows(below, table->rows() - below);
        for (int r = cell.row(); r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell other = table->cellAt(r, c);
                if (other.row() == r && other.column() == c && other.firstPosition() > cell.lastPosition())
                    remove(other.firstPosition(), other.lastPosition());
            }
        cell = table->cellAt(pos);
        pos = std::max(pos, cell.firstPosition());
        end = cell.lastPosition();
    }
    remove(pos, end);
    cursor.setPosition(pos);
    if (!mark.isEmpty())
        cursor.insertText(mark);
    cursor.endEditBlock();
}

// The document's text cut after `chars` characters the reader sees (never inside one: a base and its marks, a
// pair of surrogates, visibleCut()), "..." in place of the rest; one more stays whole. Whether it was cut.
bool cutText(QTextDocument *doc, int chars) {
    if (chars <= 0 || doc->characterCount() - 1 <= chars + 1)
        return false;
    const qsizetype pos = newsbodystructure::visibleCut(doc->toRawText(), chars);
    if (pos < 0)
        return false;
    cutAt(doc, int(pos), QStringLiteral("..."));
    return true;
}

// The code points one cluster keeps: a base character and kMaxCombiningMarks more, however Qt's shaping joins
// them (marks of every class, joiners, tag characters, conjoining jamo, prepended marks, modifiers: Unicode's
// extended grapheme clusters, as Qt finds them). Qt shapes a cluster as one, at a cost that grows faster than
// its length (a letter and 990 marks held the UI thread for over a second a body). Counted on the document,
// the text as Qt reads it: a mark written as a character reference is a mark.
constexpr int kMaxClusterPoints = 1 + newsbodystructure::kMaxCombiningMarks;

void boundClusters(QTextDocument *doc) {
    std::vector<std::pair<int, int>> cuts; // from, length
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (text.size() <= kMaxClusterPoints)
            continue;
        const std::vector<bool> starts = newsbodystructure::clusterStarts(text);
        qsizetype start = 0;
        for (qsizetype next = 1; next <= text.size(); ++next) {
            if (!starts[size_t(next)])
                continue;
            if (next - start > kMaxClusterPoints) {
                // Its first code points and its last: a cluster's base stands first (a letter before its marks)
                // or last (after prepended marks), and what follows the cluster stays apart from it.
                qsizetype keep = start;
                for (int points = 0; keep < next && points < kMaxClusterPoints - 1; ++points)
                    keep += text.at(keep).isHighSurrogate() && keep + 1 < next && text.at(keep + 1).isLowSurrogate() ? 2 : 1;
                const qsizetype last = text.at(next - 1).isLowSurrogate() && next - 2 >= keep ? next - 2 : next - 1;
                if (keep < last)
                    cuts.emplace_back(block.position() + int(keep), int(last - keep));
            }
            start = next;
        }
    }
    if (cuts.empty())
        return;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (size_t i = cuts.size(); i-- > 0;) {
        cursor.setPosition(cuts[i].first);
        cursor.setPosition(cuts[i].first + cuts[i].second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    cursor.endEditBlock();
}

// A picture's place lends its height to the text's line before it when it does not fit beside that text: Qt
// moves it to the next line but makes the line it leaves as tall as it is. A place at a line's start (the
// block's or after a line's end) lends nothing; any other may, and takes two shares of the pictures' height.
int sharesOf(const QString &text, int at) {
    return at == 0 || text.at(at - 1) == QChar::LineSeparator ? 1 : 2;
}

// The shares of kMaxPicturesHeight the document's picture places divide (sharesOf).
int placeShares(QTextDocument *doc) {
    int shares = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QString text;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.charFormat().isImageFormat())
                continue;
            if (text.isNull())
                text = block.text();
            for (int i = 0; i < fragment.length(); ++i)
                shares += sharesOf(text, fragment.position() - block.position() + i);
        }
    }
    return shares;
}

// A picture whose HTML gives it this height or more, or more than half the narrowest width, stands on a line
// of its own: beside the text before it, it would lend that text's line its height at any width it does not
// fit at.
constexpr qreal kTallPlace = 64;

bool isFloat(QTextDocument *doc, const QTextFormat &format) {
    const auto *frame = qobject_cast<QTextFrame *>(doc->objectForFormat(format));
    return frame && frame->frameFormat().position() != QTextFrameFormat::InFlow;
}

// A line's end before each tall or wide picture (kTallPlace) that follows text on its line, as a browser
// draws it, made with the document: a picture that has not arrived (or never does) lends no blank line, and
// takes one share of the pictures' height, not two. A picture after a picture stays beside it.
void breakBeforeTallPictures(QTextDocument *doc) {
    std::vector<int> breaks;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        QString text;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!format.isImageFormat())
                continue;
            const qreal w = format.doubleProperty(QTextFormat::ImageWidth);
            const qreal h = format.doubleProperty(QTextFormat::ImageHeight);
            if (w <= 0 || h <= 0 || (w <= (kNarrowestWidth - 8) / 2 && h < kTallPlace) || isFloat(doc, format))
                continue;
            if (text.isNull())
                text = block.text();
            const int at = fragment.position() - block.position();
            if (at > 0 && text.at(at - 1) != QChar::LineSeparator && text.at(at - 1) != QChar::ObjectReplacementCharacter)
                breaks.push_back(fragment.position());
        }
    }
    if (breaks.empty())
        return;
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (size_t i = breaks.size(); i-- > 0;) {
        cursor.setPosition(breaks[i]);
        cursor.insertText(QString(QChar::LineSeparator), cursor.charFormat());
    }
    cursor.endEditBlock();
}

// A text line is at most its font's line spacing this many times: room for what Qt adds (a fallback font's
// taller glyphs, rounding).
constexpr qreal kLineRoom = 1.25;
// Below this many pixels of room a block's text is counted a character a line.
constexpr qreal kNarrowestRoom = 2 * newsbodystructure::kMaxFontPx;

// The height of a line of text of `fontHeight` in a block of `format`'s line height.
qreal lineHeightOf(const QTextBlockFormat &format, qreal fontHeight) {
    const qreal asked = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        return fontHeight * std::max<qreal>(asked, 100) / 100;
    case QTextBlockFormat::FixedHeight:
        return std::max(asked, fontHeight);
    case QTextBlockFormat::MinimumHeight:
        return std::max(asked, fontHeight);
    case QTextBlockFormat::LineDistanceHeight:
        return fontHeight + std::max<qreal>(asked, 0);
    default:
        return fontHeight;
    }
}

// An upper bound of the document's height, counted block by block in its order, with its text at `width`
// (0: a character a line) and each picture place at most `cap` high (its HTML's height, when it gives one
// within it), its shares of it (sharesOf). `over`, when asked for: the first block's position at which the
// count passes `limit` (-1 when it does not).
qint64 countHeight(QTextDocument *doc, qreal cap, int width, qint64 limit, int *over) {
    // A line of text breaks at a word's boundary (or anywhere, in a word longer than the line): two lines
    // together hold more than the line's width, so a text of `advance` pixels takes at most 2 * advance /
    // room lines, and never more than its characters.
    struct Font {
        QFontMetricsF metrics;
        QHash<char32_t, qreal> advances;
    };
    QHash<int, Font> fonts;
    const auto fontOf = [&fonts](int index, const QTextCharFormat &format) -> Font & {
        auto found = fonts.find(index);
        if (found == fonts.end())
            found = fonts.insert(index, Font{QFontMetricsF(format.font()), {}});
        return *found;
    };
    if (over)
        *over = -1;
    const qreal indentWidth = doc->indentWidth();
    qint64 total = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        qreal room = width - format.leftMargin() - format.rightMargin() - format.indent() * indentWidth -
                     std::abs(format.textIndent());
        if (const QTextList *list = block.textList())
            room -= list->format().indent() * indentWidth;
        // The frames around the block: a table's cells share its width (a character a line, at the worst), and
        // every frame takes its margins, padding and border.
        qreal frames = 0;
        for (QTextFrame *f = doc->frameAt(block.position()); f && f != doc->rootFrame(); f = f->parentFrame()) {
            const QTextFrameFormat ff = f->frameFormat();
            frames += 2 * (ff.topMargin() + ff.bottomMargin() + ff.padding() + ff.border());
            if (const auto *table = qobject_cast<QTextTable *>(f)) {
                frames += 2 * (table->format().cellPadding() + table->format().cellSpacing());
                room = 0;
            }
        }
        const QString text = block.text();
        qreal advance = 0, pictures = 0, fontHeight = 0;
        int chars = 0, ends = 0, places = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            const int from = fragment.position() - block.position();
            if (cf.isImageFormat()) {
                const qreal h = cf.doubleProperty(QTextFormat::ImageHeight);
                const qreal one = h > 0 ? std::min(std::ceil(h), cap) : cap;
                for (int i = 0; i < fragment.length(); ++i)
                    pictures += one * sharesOf(text, from + i);
                places += fragment.length();
                continue;
            }
            Font &font = fontOf(fragment.charFormatIndex(), cf);
            fontHeight = std::max(fontHeight, font.metrics.lineSpacing());
            for (int i = from; i < from + fragment.length() && i < text.size(); ++i) {
                char32_t c = text.at(i).unicode();
                if (c == QChar::LineSeparator) {
                    ++ends;
                    continue;
                }
                if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                    ++i;
                }
                ++chars;
                if (room < kNarrowestRoom)
                    continue;
                auto found = font.advances.find(c);
                if (found == font.advances.end())
                    found = font.advances.insert(c, font.metrics.horizontalAdvance(QString::fromUcs4(&c, 1)));
                advance += std::max<qreal>(*found, 0);
            }
        }
        if (fontHeight == 0)
            fontHeight = QFontMetricsF(block.charFormat().font()).lineSpacing();
        const qreal line = lineHeightOf(format, fontHeight * kLineRoom);
        const qreal wrapped = room < kNarrowestRoom ? chars : std::min<qreal>(chars, std::ceil(2 * advance / room));
        // A picture may end a line of text beside it, and a line's end or the block's last line begins another.
        const qreal lines = wrapped + places + ends + 1;
        total += qint64(std::ceil(format.topMargin() + format.bottomMargin() + frames + lines * line + pictures));
        if (over && total > limit) {
            *over = block.position();
            return total;
        }
    }
    return total;
}

// What the measured layout found: the position of the first slice whose processor time passed the budget,
// kWithin when none did, kAbandoned when no view wanted the body any longer between two slices.
constexpr int kWithin = -1;
constexpr int kAbandoned = -2;

// Lays `doc` out at `width` as the view would, a slice at a time, each slice's processor time measured. A
// slice over the budget by less than as much again is laid out and measured once more before it counts
// (a machine's hiccup, a cache met first): one verdict for one body.
int layoutWithin(QTextDocument *doc, int width, int places, qint64 budget, const std::function<bool()> &wanted) {
    NewsBodyPlaces handler(std::max(1, width - 8), placeCap(places));
    QAbstractTextDocumentLayout *layout = doc->documentLayout();
    layout->registerHandler(QTextFormat::ImageObject, &handler);
    doc->setTextWidth(width);
    int found = kWithin;
    const int end = doc->characterCount() - 1;
    for (int laid = 0; found == kWithin && laid < end;) {
        if (!wanted()) {
            found = kAbandoned;
            break;
        }
        const int from = laid;
        laid = sliceEnd(doc, laid);
        qint64 start = threadNanos();
        layout->blockBoundingRect(doc->findBlock(laid));
        qint64 spent = threadNanos() - start;
        if (spent > budget && spent <= 2 * budget) {
            doc->markContentsDirty(from, laid - from);
            start = threadNanos();
            layout->blockBoundingRect(doc->findBlock(laid));
            spent = std::min(spent, threadNanos() - start);
        }
        if (spent > budget)
            found = from;
    }
    layout->unregisterHandler(QTextFormat::ImageObject, &handler);
    return found;
}

void prependNote(QTextDocument *doc, const QString &note) {
    // A paragraph of its own at the body's top, where the reader begins.
    QTextCursor cursor(doc);
    // The body's first block moves down as it was; the note takes an empty one of its own before it.
    cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
    cursor.movePosition(QTextCursor::Start);
    if (QTextList *list = cursor.currentList())
        list->remove(cursor.block());
    QTextBlockFormat block;
    block.setBottomMargin(12);
    cursor.setBlockFormat(block);
    QTextCharFormat text;
    text.setForeground(QColor::fromRgba(Colours::kTextSecondary));
    cursor.setBlockCharFormat(text);
    cursor.insertText(note, text);
}

void appendCutNote(QTextDocument *doc) {
    // A paragraph of its own at the body's end, outside any table or list the cut left open.
    QTextCursor cursor = doc->rootFrame()->lastCursorPosition();
    QTextBlockFormat block;
    block.setTopMargin(12);
    QTextCharFormat text;
    text.setForeground(QColor::fromRgba(Colours::kTextSecondary));
    cursor.insertBlock(block, text);
    cursor.insertText(cutNote(), text);
}

// A sample of each font and script (and each block of the common characters, where the symbols and emoji are)
// the document's text is set in, at most kMaxFontSamples.
QVariantList fontSamples(QTextDocument *doc) {
    QVariantList out;
    QSet<QString> seen;
    for (QTextBlock block = doc->begin(); block.isValid() && out.size() < kMaxFontSamples; block = block.next()) {
        for (auto it = block.begin(); !it.atEnd() && out.size() < kMaxFontSamples; ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat())
                continue;
            const QFont font = format.font();
            const QString family = font.key();
            const QString text = fragment.text();
            for (qsizetype i = 0; i < text.size() && out.size() < kMaxFontSamples; ++i) {
                char32_t c = text.at(i).unicode();
                if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                    c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
                    ++i;
                }
                const QChar::Script script = QChar::script(c);
                if (c < 0x80 || script == QChar::Script_Inherited)
                    continue;
                const QString key = family + u'|' +
                                    QString::number(script == QChar::Script_Common ? 1000 + int(c >> 8) : int(script));
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                out.append(QVariant(QVariantList{QVariant::fromValue(font), QString::fromUcs4(&c, 1)}));
            }
        }
    }
    return out;
}

// What a cheaper form would change: whether the document holds a table (set flat in form 1) or a
// floating picture (inline in form 2).
void holds(QTextFrame *frame, bool *tables, bool *floats) {
    for (QTextFrame *child : frame->childFrames()) {
        *tables = *tables || qobject_cast<QTextTable *>(child);
        *floats = *floats || child->frameFormat().position() != QTextFrameFormat::InFlow;
        holds(child, tables, floats);
    }
}

} // namespace

QSizeF NewsBodyPlaces::intrinsicSize(QTextDocument *, int, const QTextFormat &format) {
    return firstPlace(_width, format.doubleProperty(QTextFormat::ImageWidth),
                      format.doubleProperty(QTextFormat::ImageHeight), _cap);
}

QTextDocument *make(const QString &html, const QFont &font, int width, const Shape &shape,
                    const std::shared_ptr<std::atomic<int>> &wanted, int generation) {
    const qint64 budget = g_layoutBudget.load() != 0 ? g_layoutBudget.load()
                                                     : qint64(kLayoutBudgetMs) * 1'000'000 * kBuildRoom;
    // The forms tried, each cheaper than the one before, and each only when it changes something of the one
    // before: its tables set flat, then its floating pictures inline, then its plain text (its blocks and
    // marks bounded by count). A form whose height passes what Qt lays out goes on to the next; the last form
    // is cut there, the reader told.
    const newsbodystructure::Options forms[] = {{}, {true, false}, {true, true}};
    QString plain;
    bool plainCut = false; // the plain text is of a body cut at its length
    bool tables = false, floats = false;
    int tried = 0;
    for (int form = 0; form <= 3; ++form) {
        if ((form == 1 && !tables) || (form == 2 && !floats))
            continue; // the same document again
        if (wanted->load() != generation)
            return nullptr; // checked before each step: a body set anew or a view gone makes nothing more
        auto *doc = new QTextDocument;
        doc->setUndoRedoEnabled(false); // a read-only body: no edit to undo, nothing kept for one
        doc->setDocumentMargin(0);
        doc->setDefaultFont(font);
        bool cut = false;
        int setInPlace = 0;
        if (form < 3) {
            // The import and the layout cost what the body's length and its structure ask: both are
            // bounded, and only forms on the allowlist reach Qt.
            const newsbodystructure::Bounded kept = newsbodystructure::bounded(html, kMaxBodyChars, forms[form]);
            setInPlace = importHtml(doc, shape.pictures ? kept.html : withoutPictures(kept.html));
            cut = kept.cut;
        } else {
            doc->setPlainText(plain);
            cut = plainCut;
        }
        boundClusters(doc);
        const bool shortened = cutText(doc, shape.textCut);
        breakBeforeTallPictures(doc);
        boundBlocks(doc);
        // Its height, counted before anything lays it out: within what Qt lays out at every width, or cut.
        const int shares = placeShares(doc);
        int over = -1;
        countHeight(doc, placeCap(shares), kNarrowestWidth, kMaxDocumentHeight, &over);
        if (form < 3) {
            tables = floats = false;
            holds(doc->rootFrame(), &tables, &floats);
            plain = doc->toPlainText();
            plain.remove(QChar::ObjectReplacementCharacter);
            plainCut = cut;
        }
        if (over >= 0 && form < 3) {
            delete doc;
            continue;
        }
        if (over >= 0) {
            cutAt(doc, over, QString());
            cut = true;
        }
        if (cut && !shortened)
            appendCutNote(doc);
        // A view narrower than the width the height was counted at lays the text out at that width, unless
        // the count holds at every width (a character a line).
        const bool anyWidth = countHeight(doc, placeCap(shares), 0, kMaxDocumentHeight, nullptr) <= kMaxDocumentHeight;
        doc->setProperty(kSetInPlaceProperty, setInPlace);
        doc->setProperty(kPlacesProperty, shares);
        doc->setProperty(kSimplifiedProperty, form);
        doc->setProperty(kNarrowestProperty, anyWidth ? 0 : kNarrowestWidth);
        const int slow = tried++ < g_formsOver.load()
                             ? 0
                             : layoutWithin(doc, width, shares, budget, [&] { return wanted->load() == generation; });
        if (slow == kAbandoned) {
            delete doc;
            return nullptr;
        }
        if (slow == kWithin || form == 3) {
            if (slow != kWithin) {
                // The last form is cut before the slice that passed the budget (all of it, when the first did):
                // never shown whatever it costs.
                cutAt(doc, slow, QString());
                appendCutNote(doc);
            }
            if (form > 0)
                prependNote(doc, simplifiedNote());
            doc->setProperty(kFontsProperty, fontSamples(doc));
            g_importsMade.fetch_add(1);
            return doc;
        }
        delete doc;
    }
    return nullptr;
}

qint64 heightBound(QTextDocument *doc, int places) {
    return countHeight(doc, placeCap(places), kNarrowestWidth, std::numeric_limits<qint64>::max(), nullptr);
}

QString simplifiedNote() { return QStringLiteral("正文版式过于复杂，已简化显示。"); }

QString cutNote() { return QStringLiteral("正文过长，其后的内容未显示。"); }

void setLayoutBudgetForTesting(qint64 nanos) { g_layoutBudget.store(nanos); }

void setFormsOverBudgetForTesting(int forms) { g_formsOver.store(forms); }

int importsMadeForTesting() { return g_importsMade.load(); }

QSizeF fitted(QSizeF size, qreal width, qreal cap) {
    if (size.width() > width)
        size = QSizeF(width, size.height() * width / size.width());
    if (size.height() > cap)
        size = QSizeF(size.width() * cap / size.height(), cap);
    return QSizeF(std::max<qreal>(1, std::floor(size.width())), std::max<qreal>(1, std::round(size.height())));
}

qreal placeCap(int places) { return std::floor(qreal(kMaxPicturesHeight) / std::max(1, places)); }

QSizeF firstPlace(qreal width, qreal attrWidth, qreal attrHeight, qreal cap) {
    // As the view places it before its picture arrives (placeSize): the sizes its HTML gives, or a
    // pixel until the picture tells its shape.
    if (attrWidth > 0 && attrHeight > 0)
        return fitted(QSizeF(attrWidth, attrHeight), width, cap);
    return kUnknownPlace;
}

} // namespace newsbodydocument
