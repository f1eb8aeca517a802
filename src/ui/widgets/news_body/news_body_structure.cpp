#include "ui/widgets/news_body/news_body_structure.h"

#include "ui/widgets/news_body/news_body_allowlist.h"
#include "ui/widgets/news_body/news_body_flat_text.h"
#include "ui/widgets/news_body/news_body_reader.h"

#include "res/theme.h"

#include <QColor>
#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace newsbodystructure {
namespace {

// The elements the bounds know, by number (each body numbers the others it holds after these).
enum Known : int {
    kTable,
    kTr,
    kTd,
    kTh,
    kThead,
    kTbody,
    kTfoot,
    kCaption,
    kUl,
    kOl,
    kLi,
    kDl,
    kDt,
    kDd,
    kP,
    kBody,
    kHead,
    kImg,
    kBr,
    kHr,
    kMeta,
    kKnownCount
};
const char *const kKnownNames[kKnownCount] = {"table",   "tr",   "td",   "th",  "thead", "tbody", "tfoot",
                                              "caption", "ul",   "ol",   "li",  "dl",    "dt",    "dd",
                                              "p",       "body", "head", "img", "br",    "hr",    "meta"};

using Flag = ElementFlag;

// Where Qt's import sets an element that a tag opens, ending elements open before it that it may not stand in
// (as its HTML parser resolves an element's parent): one table of rules, for the part of the body Qt sees and for
// the part set flat alike. A closing tag ends the nearest open element of its name with whatever is open inside
// it, or nothing when none is open; a `/` before a tag's `>` ends its element at once.
constexpr quint32 bit(int id) {
    return quint32(1) << id;
}
bool inMask(quint32 mask, int id) {
    return id >= 0 && id < kKnownCount && (mask & bit(id)) != 0;
}

enum class Ends : quint8 {
    // It stands in the nearest of `in` open, ending what is open inside that. With none of `unless` open, it
    // stands where it is written, in the elements `implied` that Qt opens for it first (a cell without a
    // row gets a table and a row); with none of `in` open and nothing implied, at the body's root.
    InParent,
    Own,       // it ends an element of its own name open just around it
    OwnInline, // it ends one of its own name that it stands in with only inline elements between
    NotIn,     // it ends one of `in` open just around it
};

struct ImpliedEnd {
    Known element;
    Ends ends;
    quint32 in = 0;
    std::array<int, 2> implied{-1, -1};
    quint32 unless = 0;
};

constexpr ImpliedEnd kImpliedEnds[] = {
    {kTd, Ends::InParent, bit(kTr), {kTable, kTr}, bit(kTr)},
    {kTh, Ends::InParent, bit(kTr)}, // a header cell without a row makes no table: it stands at the root
    {kTr, Ends::InParent, bit(kTable) | bit(kThead) | bit(kTbody) | bit(kTfoot), {kTable, -1}, bit(kTable)},
    {kThead, Ends::InParent, bit(kTable)},
    {kTbody, Ends::InParent, bit(kTable)},
    {kTfoot, Ends::InParent, bit(kTable)},
    {kCaption, Ends::InParent, bit(kTable)},
    {kDd, Ends::InParent, bit(kDt) | bit(kDl)},
    {kDt, Ends::InParent, bit(kDl)},
    {kP, Ends::OwnInline},
    {kLi, Ends::Own},
    {kBody, Ends::NotIn, bit(kHead)},
};

const ImpliedEnd *impliedEnd(int id) {
    static const auto byId = [] {
        std::array<const ImpliedEnd *, kKnownCount> all{};
        for (const ImpliedEnd &rule : kImpliedEnds)
            all[size_t(rule.element)] = &rule;
        return all;
    }();
    return id >= 0 && id < kKnownCount ? byId[size_t(id)] : nullptr;
}

// Where an element opened in `chain` (what is open, outermost first) stands.
struct Place {
    qsizetype keep = 0;   // what stays open of `chain`: the rest is ended
    bool implied = false; // the rule's `implied` elements are opened first, inside what stays open
    bool below = false;   // it stands below all of `chain`: in the parent `below` holds, or at the root
};

// `below` is what is open under `chain` (for the part set flat, the part Qt sees; else nothing). A chain
// answers size(), top(), nearest(mask) and nearestBlock() (the nearest element that is not inline): -1 for none.
template <typename Chain, typename Below>
Place place(int id, const Chain &chain, const Below &below) {
    const qsizetype depth = chain.size();
    const ImpliedEnd *rule = impliedEnd(id);
    if (!rule)
        return {depth};
    switch (rule->ends) {
    case Ends::InParent: {
        if (rule->implied[0] >= 0 && chain.nearest(rule->unless) < 0 && below.nearest(rule->unless) < 0)
            return {depth, true};
        const qsizetype k = chain.nearest(rule->in);
        return k >= 0 ? Place{k + 1} : Place{0, false, true};
    }
    case Ends::Own:
        return {depth > 0 && chain.top() == id ? depth - 1 : depth};
    case Ends::OwnInline: {
        const qsizetype k = chain.nearest(bit(id));
        return {k >= 0 && chain.nearestBlock() == k ? k : depth};
    }
    case Ends::NotIn:
        return {depth > 0 && inMask(rule->in, chain.top()) ? depth - 1 : depth};
    }
    return {depth};
}

template <typename Chain>
Place place(int id, const Chain &chain) {
    return place(id, chain, Chain{});
}

bool isCell(int id) {
    return id == kTd || id == kTh;
}

QString escapedValue(const QString &value) {
    QString out;
    out.reserve(value.size() + 8);
    for (const QChar c : value) {
        if (c == u'&')
            out += QLatin1String("&amp;");
        else if (c == u'"')
            out += QLatin1String("&quot;");
        else if (c == u'<')
            out += QLatin1String("&lt;");
        else if (c == u'>')
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// A number as Qt's import reads it; -1 for anything else.
double plainNumber(const QString &v) {
    double n = -1;
    return readNumber(v, &n) && n >= 0 ? n : -1;
}

// A picture's alignment that Qt makes a float of (to a side of the text).
bool isFloatAlignment(const QString &v) {
    const QString w = v.trimmed();
    return w.compare(QLatin1String("left"), Qt::CaseInsensitive) == 0 ||
           w.compare(QLatin1String("right"), Qt::CaseInsensitive) == 0;
}

// An element open in the body as Qt's import has it (what this passes on).
struct Open {
    int id = -1;
    bool bareInline = false;
    int tables = 0, lists = 0, blocks = 0; // how many of each are open up to and including it
    // A table's rows and columns as Qt lays them out: every row padded to its widest row's cells.
    qint64 rows = 0, rowColumns = 0, widest = 0, filled = 0, padCharged = 0;
    int items = 0; // a list's items kept
};

// What is open in the part Qt sees, as a chain for place(): never more than kMaxDepth.
class KeptChain {
public:
    KeptChain() = default;
    explicit KeptChain(const std::vector<Open> *open) : _open(open) {}
    qsizetype size() const { return _open ? qsizetype(_open->size()) : 0; }
    int top() const { return _open->back().id; }
    qsizetype nearest(quint32 mask) const {
        for (qsizetype k = size(); k-- > 0;)
            if (inMask(mask, (*_open)[size_t(k)].id))
                return k;
        return -1;
    }
    qsizetype nearestBlock() const {
        for (qsizetype k = size(); k-- > 0;)
            if (!(*_open)[size_t(k)].bareInline)
                return k;
        return -1;
    }

private:
    const std::vector<Open> *_open = nullptr;
};

// What is open in the part set flat, with the nearest of each element at hand: a body may hold
// thousands of them.
class FlatStack {
public:
    struct Element {
        int id = -1;
        bool bareInline = false;
    };

    bool isEmpty() const { return _open.empty(); }
    qsizetype size() const { return qsizetype(_open.size()); }
    int top() const { return _open.back().id; }
    void push(Element e) {
        if (e.id >= int(_at.size()))
            _at.resize(e.id + 1);
        _at[e.id].push_back(size());
        if (!e.bareInline)
            _blocks.push_back(size());
        _open.push_back(e);
    }
    qsizetype nearest(int id) const { return id < int(_at.size()) && !_at[id].empty() ? _at[id].back() : -1; }
    qsizetype nearest(quint32 mask) const {
        qsizetype best = -1;
        for (int id = 0; mask != 0; ++id, mask >>= 1)
            if (mask & 1)
                best = std::max(best, nearest(id));
        return best;
    }
    qsizetype nearestBlock() const { return _blocks.empty() ? -1 : _blocks.back(); }
    // Everything from `index` on is closed.
    void popFrom(qsizetype index) {
        while (size() > index) {
            _at[_open.back().id].pop_back();
            if (!_open.back().bareInline)
                _blocks.pop_back();
            _open.pop_back();
        }
    }
    void clear() { popFrom(0); }
    // `elements` go below what is open here (a table closed where it was, its rest set flat).
    void prepend(const std::vector<Element> &elements) {
        std::vector<Element> all = elements;
        all.insert(all.end(), _open.begin(), _open.end());
        clear();
        for (const Element &e : all)
            push(e);
    }

private:
    std::vector<Element> _open;
    std::vector<std::vector<qsizetype>> _at;
    std::vector<qsizetype> _blocks; // where the elements that are not inline stand
};

class Bounder {
public:
    Bounder(const QString &html, qsizetype maxChars, const Options &options)
        : _in(html), _n(html.size()), _max(maxChars), _options(options), _reader(html), _text(&_out) {
        for (const char *name : kKnownNames)
            _reader.intern(QString::fromLatin1(name));
    }

    Bounded run() {
        _out.reserve(std::min(_n + _n / 8, _max + 1024));
        // The input read is bounded too: a body of forms left out costs no more than one of text.
        const qsizetype readBound = _max > _n / 4 ? _n : 4 * _max;
        qsizetype at = 0;
        bool cut = false;
        // The length bound counts the body as it was sent, less what the allowlist leaves out whole: the
        // notes, line ends and end tags this adds never push a body within the bound past it.
        qsizetype sent = 0;
        while (at < _n) {
            if (at >= readBound || sent >= _max || _elements >= kMaxBodyElements) {
                cut = true;
                break;
            }
            const qsizetype lt = _in.indexOf(u'<', at);
            const qsizetype textEnd = lt < 0 ? _n : lt;
            if (textEnd > at) {
                const qsizetype room = _max - sent;
                if (textEnd - at > room) {
                    text(at, at + textCut(at, room));
                    cut = true;
                    break;
                }
                text(at, textEnd);
                sent += textEnd - at;
            }
            if (lt < 0)
                break;
            // A style sheet or a script is left out with its contents, as far as its end tag: it is off the list.
            const Tag t = _reader.tag(lt);
            tag(t);
            if (has(t.id, kAllowed))
                sent += t.to - t.from;
            at = _reader.after(t);
        }
        _text.closeBlock();
        return {_out, cut};
    }

    // How much of the text at `from` fits `room` characters: never a half of a pair of surrogates or a
    // part of a character reference.
    qsizetype textCut(qsizetype from, qsizetype room) const {
        qsizetype at = std::max<qsizetype>(0, room);
        if (at > 0 && _in.at(from + at - 1).isHighSurrogate())
            --at;
        const QStringView head = QStringView(_in).mid(from, at);
        const qsizetype amp = head.lastIndexOf(u'&');
        if (amp >= 0 && at - amp <= 32 && !head.mid(amp).contains(u';'))
            at = amp;
        return at;
    }

private:
    bool has(int id, Flag flag) const { return _reader.has(id, flag); }

    void copy(const Tag &t) {
        _out += tagText(t, false);
        _elements += t.closing ? 0 : 1;
    }

    // The tag as Qt is to read it: as written when that is a form on the allowlist, else rebuilt of the
    // attributes it keeps, each value bounded. Empty for a picture without a source (nothing to show). A
    // picture floats only when `keepFloat`: else its alignment to a side is left out and it stands inline.
    QString tagText(const Tag &t, bool keepFloat) const {
        const QStringView raw = QStringView(_in).mid(t.from, t.to - t.from);
        const QString &name = _reader.name(t.id);
        if (t.closing) {
            const bool plain = raw.size() == name.size() + 3 && raw.mid(2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
                               raw.back() == u'>';
            return plain ? raw.toString() : QLatin1String("</") + name + u'>';
        }
        bool same = true;
        std::vector<std::pair<QString, QString>> kept;
        const bool picture = t.id == kImg;
        double width = -1, height = -1;
        for (const Attr &a : t.attrs) {
            same = same && !a.unsure;
            if (picture && !keepFloat && a.name == QLatin1String("align") && isFloatAlignment(a.value)) {
                same = false;
                continue;
            }
            if (picture && (a.name == QLatin1String("width") || a.name == QLatin1String("height"))) {
                const double n = plainNumber(a.value);
                same = same && n >= 0;
                (a.name == QLatin1String("width") ? width : height) = n;
                continue;
            }
            bool valueSame = true;
            const QString value = attributeValue(name, a.name, a.value, &valueSame, &_allowlist);
            if (value.isEmpty()) {
                same = false;
                continue;
            }
            same = same && valueSame;
            const auto twin = std::find_if(kept.begin(), kept.end(), [&](const auto &k) { return k.first == a.name; });
            if (twin != kept.end()) {
                same = false; // the later one counts, as in Qt's import
                kept.erase(twin);
            }
            kept.emplace_back(a.name, value);
        }
        if (picture) {
            if (std::none_of(kept.begin(), kept.end(), [](const auto &k) { return k.first == QLatin1String("src"); }))
                return {};
            // No wider than a body is, no taller than a long picture, no more than a decode takes: the
            // place keeps the shape its HTML gives.
            const auto scale = [&](double f) {
                width = width >= 0 ? width * f : width;
                height = height >= 0 ? height * f : height;
                same = false;
            };
            if (width > kMaxPictureWidth)
                scale(kMaxPictureWidth / width);
            if (height > kMaxPictureHeight)
                scale(kMaxPictureHeight / height);
            if (width >= 0 && height >= 0 && width * height > double(kMaxPicturePixels))
                scale(std::sqrt(double(kMaxPicturePixels) / (width * height)));
            if (width >= 0)
                kept.emplace_back(QStringLiteral("width"), numberText(width));
            if (height >= 0)
                kept.emplace_back(QStringLiteral("height"), numberText(height));
        }
        // As written only in a plain form, whatever this reading of it: a tag Qt could read another way
        // is rebuilt.
        static const QRegularExpression plainForm(QStringLiteral(
            "^<[A-Za-z][A-Za-z0-9]*(?:\\s+[A-Za-z][A-Za-z0-9-]*\\s*=\\s*(?:\"[^\"<>]*\"|'[^'<>\\\\]*'|[^\\s\"'<>=`]+))*"
            "\\s*/?>$"));
        if (same && plainForm.match(raw).hasMatch())
            return raw.toString();
        QString out = u'<' + name;
        for (const auto &[key, value] : kept)
            out += u' ' + key + QLatin1String("=\"") + escapedValue(value) + u'"';
        out += t.selfClosed ? QLatin1String(" />") : QLatin1String(">");
        return out;
    }

    // Before text or a picture: the line or the space that a part set flat left owing. In a table a line set
    // flat costs what a row does.
    void separate() {
        _elements += _text.separate(!_flat.isEmpty(), [this] { charge(kRowWork * weight(tablesOpen())); });
    }

    void owe(int id) {
        if (has(id, kBreaks))
            _text.oweLine();
        else if (isCell(id))
            _text.oweSpace();
    }

    int tablesOpen() const { return _open.empty() ? 0 : _open.back().tables; }
    static qint64 weight(int tables) { return tables <= 0 ? 0 : qint64(1) << std::min(tables - 1, 30); }

    // Work inside the open tables: false when it passes what they may take (they are closed first).
    bool charge(qint64 work) {
        if (work <= 0)
            return true;
        if (_tableWork + work > kMaxTableWork || _bodyTableWork + work > kMaxBodyTableWork) {
            spill();
            return false;
        }
        _tableWork += work;
        _bodyTableWork += work;
        return true;
    }

    // The outermost open table is closed here, and what is left of it follows it flat.
    void spill() {
        qsizetype outer = 0;
        while (outer < qsizetype(_open.size()) && _open[outer].tables == 0)
            ++outer;
        _text.closeBlock();
        for (qsizetype k = qsizetype(_open.size()); k-- > outer;)
            _out += QLatin1String("</") + _reader.name(_open[k].id) + u'>';
        noteTableFlat();
        std::vector<FlatStack::Element> moved;
        for (qsizetype k = outer; k < qsizetype(_open.size()); ++k)
            moved.push_back({_open[k].id, _open[k].bareInline});
        _open.resize(outer);
        _flat.prepend(moved);
        _tableWork = 0;
        _text.newBlock();
    }

    qsizetype keptNearest(int id) const {
        for (qsizetype k = qsizetype(_open.size()); k-- > 0;)
            if (_open[k].id == id)
                return k;
        return -1;
    }

    void closeKeptFrom(qsizetype index) {
        _open.resize(index);
        if (tablesOpen() == 0)
            _tableWork = 0;
    }

    void endFlat() {
        _flat.clear();
        _text.endPart();
    }

    // The reader is told where a table's columns end and its text goes on flat: once for each table
    // kept, and once for the tables set flat because the body's tables took their share.
    void noteTableFlat() {
        if (_tableNoted)
            return;
        _tableNoted = true;
        _text.closeBlock();
        _out += QLatin1String("<div style=\"color:") + QColor::fromRgba(Colours::kTextSecondary).name() +
                QLatin1String("\">") + flatTableNote() + QLatin1String("</div>");
        _text.newBlock();
    }

    static bool isTablePart(int id) {
        return id == kTable || id == kTr || isCell(id) || id == kThead || id == kTbody || id == kTfoot || id == kCaption;
    }

    void text(qsizetype from, qsizetype to) {
        bool content = false;
        for (qsizetype i = from; i < to && !content; ++i)
            content = !_in.at(i).isSpace();
        if (content) {
            charge((to - from) * weight(tablesOpen()));
            separate();
            _text.wrote(to - from);
        }
        appendText(from, to);
    }

    // Text as written, a base character keeping at most kMaxCombiningMarks marks after it (as Unicode's
    // Stream-Safe Text Format bounds them): Qt shapes a character and its marks as one cluster, at a cost
    // that grows faster than their count.
    void appendText(qsizetype from, qsizetype to) {
        qsizetype copied = from;
        for (qsizetype i = from; i < to; ++i) {
            const QChar c = _in.at(i);
            if (c.unicode() < 0x300) {
                _marks = 0;
                continue;
            }
            char32_t code = c.unicode();
            qsizetype width = 1;
            if (c.isHighSurrogate() && i + 1 < to && _in.at(i + 1).isLowSurrogate()) {
                code = QChar::surrogateToUcs4(c, _in.at(i + 1));
                width = 2;
            }
            const auto category = QChar::category(code);
            const bool mark = QChar::combiningClass(code) != 0 || category == QChar::Mark_NonSpacing ||
                              category == QChar::Mark_SpacingCombining || category == QChar::Mark_Enclosing;
            if (!mark) {
                _marks = 0;
            } else if (++_marks > kMaxCombiningMarks) {
                _out += QStringView(_in).mid(copied, i - copied);
                copied = i + width;
            }
            i += width - 1;
        }
        _out += QStringView(_in).mid(copied, to - copied);
    }

    void tag(const Tag &t) {
        if (t.id < 0 || !has(t.id, kAllowed))
            return; // not on the allowlist: Qt never sees it, its text is kept

        if (t.closing) {
            close(t);
            return;
        }
        if (has(t.id, kVoid)) {
            voidTag(t);
            return;
        }
        if (!_flat.isEmpty() && openFlat(t))
            return;
        openKept(t);
    }

    void voidTag(const Tag &t) {
        if (t.id == kImg) {
            // Qt places each floating picture against every other one on its page: a few float, the
            // rest stand inline.
            bool floating = false;
            for (const Attr &a : t.attrs)
                if (a.name == QLatin1String("align"))
                    floating = isFloatAlignment(a.value);
            const bool keepFloat = floating && !_options.inlinePictures && _floats < kMaxFloatingPictures;
            const QString picture = tagText(t, keepFloat);
            if (picture.isEmpty())
                return;
            _floats += keepFloat ? 1 : 0;
            charge(kCellWork * weight(tablesOpen()));
            separate();
            _out += picture;
            ++_elements;
        } else if (t.id == kBr) {
            copy(t);
            _text.lineEnded();
        } else if (_flat.isEmpty()) {
            copy(t);
            if (t.id == kHr)
                _text.newBlock();
        } else {
            owe(t.id); // a rule set flat: a line's end
        }
    }

    // An element opened in the part set flat; false when it ends that part (it stands in an element open
    // outside it, or at the body's root), to be opened there.
    bool openFlat(const Tag &t) {
        const int x = t.id;
        const Place at = place(x, _flat, KeptChain(&_open));
        if (at.below) {
            endFlat();
            return false;
        }
        _flat.popFrom(at.keep);
        for (const int id : impliedOf(x, at))
            _flat.push({id, false});
        if (!t.selfClosed)
            _flat.push({x, has(x, kInline)});
        owe(x);
        if (_flat.isEmpty())
            endFlat();
        return true;
    }

    // The elements Qt's import opens first for `id` set at `at`.
    static std::vector<int> impliedOf(int id, const Place &at) {
        std::vector<int> out;
        if (at.implied)
            for (const int e : impliedEnd(id)->implied)
                if (e >= 0)
                    out.push_back(e);
        return out;
    }

    Open nest(const Open &parent, int id) const {
        Open o;
        o.id = id;
        o.tables = parent.tables + (id == kTable ? 1 : 0);
        o.lists = parent.lists + (id == kUl || id == kOl ? 1 : 0);
        o.blocks = parent.blocks + (has(id, kBlock) ? 1 : 0);
        return o;
    }

    // The columns and the rows a cell spans, as kept (at most kMaxSpan each).
    std::pair<qint64, qint64> spanOf(const Tag &t) const {
        qint64 columns = 1, rows = 1;
        for (const Attr &a : t.attrs) {
            bool same = true;
            if (a.name == QLatin1String("colspan") || a.name == QLatin1String("rowspan")) {
                const QString v = attributeValue(_reader.name(t.id), a.name, a.value, &same);
                (a.name == QLatin1String("colspan") ? columns : rows) = v.isEmpty() ? 1 : std::max(1, v.toInt());
            }
        }
        return {columns, rows};
    }

    static qint64 unitWork(int id) {
        if (id == kTable)
            return kTableWork;
        if (id == kTr)
            return kRowWork;
        if (isCell(id))
            return kCellWork;
        return 0;
    }

    void openKept(const Tag &t) {
        const int x = t.id;
        const Place at = place(x, KeptChain(&_open));
        const qsizetype keep = at.keep;                    // what stays open under it: Qt's import ends the rest
        const std::vector<int> implied = impliedOf(x, at); // what Qt's import opens for it first
        // What it would be opened within, and whether that stays inside the bounds.
        Open within = keep > 0 ? _open[keep - 1] : Open{};
        std::vector<Open> opened;
        for (const int id : implied) {
            within = nest(within, id);
            opened.push_back(within);
        }
        Open self = nest(within, x);
        self.bareInline = has(x, kInline);
        const bool newTable = x == kTable || !implied.empty();
        // The list an item goes into: Qt's import marks every item of a list dirty as each one comes.
        qsizetype list = -1;
        if (x == kLi && implied.empty())
            for (qsizetype k = keep; k-- > 0 && list < 0;)
                if (_open[size_t(k)].id == kUl || _open[size_t(k)].id == kOl)
                    list = k;
        const bool bounded = keep + qsizetype(implied.size()) + 1 <= kMaxDepth && self.tables <= kMaxTableDepth &&
                             self.lists <= kMaxListDepth && self.blocks <= kMaxBlockDepth &&
                             !(newTable && _bodyTableWork >= kMaxBodyTableWork) &&
                             !(_options.flatTables && (isTablePart(x) || !implied.empty())) &&
                             !(x == kLi && list >= 0 && _open[size_t(list)].items >= kMaxListItems);
        if (!bounded) {
            startFlat(t, implied);
            return;
        }
        // A cell costs what Qt makes of it: a column for each one it spans, a row for each row.
        const auto [columns, rows] = spanOf(t);
        qint64 work = unitWork(x) * (isCell(x) ? columns * rows : 1);
        for (const int id : implied)
            work += unitWork(id);
        if (self.tables > 0 && work > 0) {
            if ((keep > 0 ? _open[keep - 1].tables : 0) == 0)
                _tableWork = 0; // a table of its own
            // A row or a cell in a table open now: the cells Qt pads its rows with.
            const bool padded = !implied.empty() || (x != kTr && !isCell(x)) || pad(x, columns, keep);
            if (!padded || !charge(work * weight(self.tables))) {
                // The table it belongs to took its share: its rest, this included, follows it flat.
                if (_flat.isEmpty() || !openFlat(t))
                    startFlat(t, implied);
                return;
            }
        }
        if (list >= 0)
            ++_open[size_t(list)].items;
        closeKeptFrom(keep);
        for (const Open &o : opened)
            _open.push_back(o);
        _open.push_back(self);
        copy(t);
        if (has(x, kBreaks) || isCell(x))
            _text.newBlock();
        if (t.selfClosed)
            _open.pop_back();
    }

    // Qt gives every row of a table as many cells as its widest row, so the cells it adds cost as the
    // cells written do: a row, or a cell of `columns`, counted in the table open, and the cells its
    // widest row now adds to every row charged (those of earlier rows too, once a wider row comes),
    // before it is opened (in what stays open under it, `keep`). False when that passes the table's share (it is closed).
    bool pad(int id, qint64 columns, qsizetype keep) {
        qsizetype at = keep;
        while (at-- > 0 && _open[at].id != kTable) {
        }
        if (at < 0)
            return true;
        Open table = _open[at];
        if (id == kTr) {
            ++table.rows;
            table.rowColumns = 0;
        } else {
            table.rows = std::max<qint64>(table.rows, 1);
            table.rowColumns += columns;
            table.filled += columns;
            table.widest = std::max(table.widest, table.rowColumns);
        }
        const qint64 padding = table.rows * table.widest - table.filled;
        const qint64 more = padding - table.padCharged;
        table.padCharged = std::max(padding, table.padCharged);
        if (more > 0 && !charge(more * kCellWork * weight(table.tables)))
            return false;
        _open[at] = table;
        return true;
    }

    // Set flat inside what is open now: Qt never sees it, so nothing it would end is ended.
    void startFlat(const Tag &t, const std::vector<int> &implied) {
        if (_flat.isEmpty() && (!implied.empty() || isTablePart(t.id)))
            noteTableFlat();
        for (const int id : implied)
            _flat.push({id, false});
        if (!t.selfClosed)
            _flat.push({t.id, has(t.id, kInline)});
        owe(t.id);
        if (_flat.isEmpty())
            endFlat();
    }

    void close(const Tag &t) {
        if (!_flat.isEmpty()) {
            const qsizetype i = _flat.nearest(t.id);
            if (i >= 0) {
                _flat.popFrom(i);
                owe(t.id);
                if (_flat.isEmpty())
                    endFlat();
                return;
            }
            if (keptNearest(t.id) < 0)
                return; // ends nothing open: Qt's import passes over it
            endFlat();
        }
        const qsizetype k = keptNearest(t.id);
        copy(t);
        if (k < 0)
            return; // ends nothing open: Qt's import passes over it
        closeKeptFrom(k);
        if (has(t.id, kBreaks) || isCell(t.id))
            _text.newBlock();
    }

    const QString &_in;
    const qsizetype _n;
    const qsizetype _max;
    const Options _options;
    QString _out;
    HtmlReader _reader;
    FlatText _text; // the line ends and spaces of what is set flat
    mutable AllowlistState _allowlist; // what the values read so far asked of the body's bounds
    std::vector<Open> _open;
    FlatStack _flat;
    qint64 _tableWork = 0;     // of the outermost table open
    qint64 _bodyTableWork = 0; // of every table kept
    bool _tableNoted = false; // the reader was told that a table goes on flat (once a body)
    qsizetype _elements = 0;  // opened (or void) in what is kept
    int _floats = 0;          // floating pictures kept
    int _marks = 0;           // combining marks after the last base character
};

// Reads a body for its first paragraph that a reader sees, following what Qt's import keeps open as the bounds do.
class ParagraphFinder {
public:
    explicit ParagraphFinder(const QString &html) : _in(html), _reader(html) {
        for (const char *name : kKnownNames)
            _reader.intern(QString::fromLatin1(name));
    }

    QString run() {
        const qsizetype n = _in.size();
        qsizetype at = 0;
        while (at < n) {
            const qsizetype lt = _in.indexOf(u'<', at);
            const qsizetype textEnd = lt < 0 ? n : lt;
            if (_paragraph >= 0 && !_shows)
                _shows = showsText(QStringView(_in).mid(at, textEnd - at));
            if (lt < 0)
                break;
            const Tag t = _reader.tag(lt);
            // Only what is on the allowlist reaches Qt: the tags of other elements are left out.
            if (t.id >= 0 && _reader.has(t.id, kAllowed) && tag(t))
                return _in.mid(_from, _end - _from);
            at = _reader.after(t);
        }
        return _paragraph >= 0 && _shows ? _in.mid(_from) : QString();
    }

private:
    // True once the paragraph read has ended, showing text.
    bool tag(const Tag &t) {
        const int x = t.id;
        if (t.closing) {
            const qsizetype k = _open.nearest(x);
            if (k < 0)
                return false; // ends nothing open: Qt's import passes over it
            if (k <= _paragraph && ended(k == _paragraph ? t.to : t.from))
                return true;
            _open.popFrom(k);
            return false;
        }
        if (_reader.has(x, kVoid))
            return false;
        const Place at = place(x, _open);
        if (at.keep <= _paragraph && ended(t.from))
            return true;
        _open.popFrom(at.keep);
        if (at.implied)
            for (const int e : impliedEnd(x)->implied)
                if (e >= 0)
                    _open.push({e, false});
        if (t.selfClosed)
            return false; // ended at once: it holds nothing
        _open.push({x, _reader.has(x, kInline)});
        if (x == kP && _paragraph < 0) {
            _paragraph = _open.size() - 1;
            _from = t.from;
            _shows = false;
        }
        return false;
    }

    // The paragraph read ends at `end`: true when it shows text; one that shows none is passed over.
    bool ended(qsizetype end) {
        if (_shows) {
            _end = end;
            return true;
        }
        _paragraph = -1;
        return false;
    }

    const QString &_in;
    HtmlReader _reader;
    FlatStack _open;
    qsizetype _paragraph = -1; // where the paragraph read stands in what is open; -1 before one opens
    qsizetype _from = 0, _end = 0;
    bool _shows = false;
};

} // namespace

QString firstParagraph(const QString &html) {
    return ParagraphFinder(html).run();
}

Bounded bounded(const QString &html, qsizetype maxChars, const Options &options) {
    return Bounder(html, maxChars, options).run();
}

QString flatTableNote() {
    return QStringLiteral("表格过大，以下内容按文字显示。");
}

} // namespace newsbodystructure
