#include "ui/widgets/news_body_structure.h"

#include <QHash>
#include <QStringView>
#include <algorithm>
#include <initializer_list>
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

enum Flag : quint8 {
    kBlock = 1,  // nests in blocks, each level a margin or an indent of its own
    kBreaks = 2, // its text stands apart from what is around it: set flat, it begins a line
    kInline = 4, // set inline by Qt's import (whatever a style sheet says, when it has no attribute)
    kVoid = 8,   // Qt's import gives it no children: it opens nothing
};

quint8 flagsOf(const QString &name) {
    static const QHash<QString, quint8> flags{{QStringLiteral("div"), kBlock | kBreaks},
                                              {QStringLiteral("blockquote"), kBlock | kBreaks},
                                              {QStringLiteral("center"), kBlock | kBreaks},
                                              {QStringLiteral("p"), kBlock | kBreaks},
                                              {QStringLiteral("pre"), kBlock | kBreaks},
                                              {QStringLiteral("address"), kBlock | kBreaks},
                                              {QStringLiteral("h1"), kBlock | kBreaks},
                                              {QStringLiteral("h2"), kBlock | kBreaks},
                                              {QStringLiteral("h3"), kBlock | kBreaks},
                                              {QStringLiteral("h4"), kBlock | kBreaks},
                                              {QStringLiteral("h5"), kBlock | kBreaks},
                                              {QStringLiteral("h6"), kBlock | kBreaks},
                                              {QStringLiteral("dl"), kBlock | kBreaks},
                                              {QStringLiteral("dt"), kBlock | kBreaks},
                                              {QStringLiteral("dd"), kBlock | kBreaks},
                                              {QStringLiteral("table"), kBreaks},
                                              {QStringLiteral("tr"), kBreaks},
                                              {QStringLiteral("caption"), kBreaks},
                                              {QStringLiteral("thead"), kBreaks},
                                              {QStringLiteral("tbody"), kBreaks},
                                              {QStringLiteral("tfoot"), kBreaks},
                                              {QStringLiteral("ul"), kBreaks},
                                              {QStringLiteral("ol"), kBreaks},
                                              {QStringLiteral("li"), kBreaks},
                                              {QStringLiteral("html"), kBreaks},
                                              {QStringLiteral("body"), kBreaks},
                                              {QStringLiteral("hr"), kBreaks | kVoid},
                                              {QStringLiteral("img"), kVoid},
                                              {QStringLiteral("br"), kVoid},
                                              {QStringLiteral("meta"), kVoid},
                                              {QStringLiteral("a"), kInline},
                                              {QStringLiteral("b"), kInline},
                                              {QStringLiteral("i"), kInline},
                                              {QStringLiteral("u"), kInline},
                                              {QStringLiteral("s"), kInline},
                                              {QStringLiteral("em"), kInline},
                                              {QStringLiteral("strong"), kInline},
                                              {QStringLiteral("span"), kInline},
                                              {QStringLiteral("font"), kInline},
                                              {QStringLiteral("small"), kInline},
                                              {QStringLiteral("big"), kInline},
                                              {QStringLiteral("sub"), kInline},
                                              {QStringLiteral("sup"), kInline},
                                              {QStringLiteral("code"), kInline},
                                              {QStringLiteral("tt"), kInline},
                                              {QStringLiteral("kbd"), kInline},
                                              {QStringLiteral("samp"), kInline},
                                              {QStringLiteral("var"), kInline},
                                              {QStringLiteral("cite"), kInline},
                                              {QStringLiteral("dfn"), kInline},
                                              {QStringLiteral("nobr"), kInline},
                                              {QStringLiteral("q"), kInline},
                                              {QStringLiteral("abbr"), kInline}};
    return flags.value(name, 0);
}

bool isCell(int id) {
    return id == kTd || id == kTh;
}

// One tag as Qt's importer reads it.
struct Tag {
    qsizetype from = 0, to = 0; // its text, `<` to past its `>`
    int id = -1;                // its element's number; -1 for a tag Qt makes no element of
    bool closing = false;
    bool selfClosed = false; // a `/` before its `>`: Qt ends it at once
    bool bare = false;       // no attribute
};

// An element open in the body as Qt's import has it (what this passes on).
struct Open {
    int id = -1;
    bool bareInline = false;
    int tables = 0, lists = 0, blocks = 0; // how many of each are open up to and including it
};

// What is open in the part set flat, with the nearest of each element at hand: a body may hold
// thousands of them.
class FlatStack {
public:
    bool isEmpty() const { return _ids.empty(); }
    qsizetype size() const { return qsizetype(_ids.size()); }
    int top() const { return _ids.back(); }
    void push(int id) {
        if (id >= int(_at.size()))
            _at.resize(id + 1);
        _at[id].push_back(size());
        _ids.push_back(id);
    }
    qsizetype nearest(int id) const { return id < int(_at.size()) && !_at[id].empty() ? _at[id].back() : -1; }
    qsizetype nearest(std::initializer_list<int> ids) const {
        qsizetype best = -1;
        for (const int id : ids)
            best = std::max(best, nearest(id));
        return best;
    }
    // Everything from `index` on is closed.
    void popFrom(qsizetype index) {
        while (size() > index) {
            _at[_ids.back()].pop_back();
            _ids.pop_back();
        }
    }
    void clear() { popFrom(0); }
    // `ids` go below what is open here (a table closed where it was, its rest set flat).
    void prepend(const std::vector<int> &ids) {
        std::vector<int> all = ids;
        all.insert(all.end(), _ids.begin(), _ids.end());
        clear();
        for (const int id : all)
            push(id);
    }

private:
    std::vector<int> _ids;
    std::vector<std::vector<qsizetype>> _at;
};

class Bounder {
public:
    explicit Bounder(const QString &html) : _in(html), _n(html.size()) {
        for (const char *name : kKnownNames)
            intern(QString::fromLatin1(name));
        // A style sheet may set any element as a block, which changes what a paragraph closes: with
        // one, a paragraph is taken to close nothing but the paragraph it stands in.
        _paragraphsCloseInline = !html.contains(QLatin1String("<style"), Qt::CaseInsensitive) &&
                                 !html.contains(QLatin1String("display"), Qt::CaseInsensitive);
    }

    QString run() {
        _out.reserve(_n + _n / 8);
        qsizetype at = 0;
        while (at < _n) {
            const qsizetype lt = _in.indexOf(u'<', at);
            const qsizetype textEnd = lt < 0 ? _n : lt;
            if (textEnd > at)
                text(at, textEnd);
            if (lt < 0)
                break;
            const Tag t = readTag(lt);
            tag(t);
            at = t.to;
        }
        closeFlatBlock();
        return _out;
    }

private:
    int intern(const QString &name) {
        const auto it = _ids.constFind(name);
        if (it != _ids.cend())
            return *it;
        const int id = int(_names.size());
        _ids.insert(name, id);
        _names.push_back(name);
        _flags.push_back(flagsOf(name));
        return id;
    }
    bool has(int id, Flag flag) const { return id >= 0 && (_flags[id] & flag) != 0; }

    bool space(qsizetype i) const { return i < _n && _in.at(i).isSpace() && _in.at(i) != QChar::ParagraphSeparator; }

    // A word of a tag (its name, an attribute's name or value), quoted or not: where it ends, and
    // what it holds in `out` when asked.
    qsizetype word(qsizetype p, QString *out) const {
        const qsizetype from = p;
        if (p < _n && (_in.at(p) == u'"' || _in.at(p) == u'\'')) {
            const QChar quote = _in.at(p);
            for (++p; p < _n;) {
                const QChar c = _in.at(p++);
                if (c == quote && (quote == u'"' || _in.at(p - 2) != u'\\'))
                    break;
                if (out)
                    *out += c;
            }
            return p;
        }
        while (p < _n) {
            const QChar c = _in.at(p);
            if (c == u'>' || (c == u'/' && p + 1 < _n && _in.at(p + 1) == u'>') || c == u'<' || c == u'=' ||
                c.isSpace())
                break;
            ++p;
        }
        if (out)
            *out = _in.mid(from, p - from);
        return p;
    }

    // The tag at `at`; `other` when it is a comment or a declaration.
    Tag readTag(qsizetype at, bool *other) {
        Tag t;
        t.from = at;
        *other = false;
        qsizetype p = at + 1;
        while (space(p))
            ++p;
        const auto pastNext = [this](qsizetype from) {
            const qsizetype gt = _in.indexOf(u'>', from);
            return gt < 0 ? _n : gt + 1;
        };
        if (p < _n && _in.at(p) == u'!') {
            *other = true;
            if (p + 2 < _n && _in.at(p + 1) == u'-' && _in.at(p + 2) == u'-') {
                const qsizetype end = _in.indexOf(QLatin1String("-->"), p + 3);
                t.to = end < 0 ? _n : end + 3;
            } else {
                t.to = pastNext(p + 1);
            }
            return t;
        }
        QString name;
        if (p < _n && _in.at(p) == u'/') {
            t.closing = true;
            p = word(p + 1, &name);
            name = name.toLower().trimmed();
            t.id = name.isEmpty() ? -1 : intern(name);
            t.to = pastNext(p);
            return t;
        }
        p = word(p, &name);
        name = name.toLower();
        t.id = name.isEmpty() ? -1 : intern(name);
        const qsizetype nameEnd = p;
        if (p < _n && _in.at(p).isSpace()) {
            for (;;) {
                while (space(p))
                    ++p;
                if (p >= _n || _in.at(p) == u'>' || _in.at(p) == u'/')
                    break;
                const qsizetype key = p;
                p = word(p, nullptr);
                if (p == key)
                    break;
                while (space(p))
                    ++p;
                if (p < _n && _in.at(p) == u'=') {
                    ++p;
                    while (space(p))
                        ++p;
                    p = word(p, nullptr);
                }
            }
        }
        t.bare = true;
        for (qsizetype i = nameEnd; i < p && t.bare; ++i)
            t.bare = _in.at(i).isSpace();
        while (p < _n && _in.at(p) != u'>') {
            if (_in.at(p) == u'/')
                t.selfClosed = true;
            ++p;
        }
        t.to = p < _n ? p + 1 : _n;
        return t;
    }
    Tag readTag(qsizetype at) {
        bool other = false;
        Tag t = readTag(at, &other);
        if (other)
            t.id = -1;
        return t;
    }

    void copy(const Tag &t) { _out += QStringView(_in).mid(t.from, t.to - t.from); }

    // Before text or a picture: the line or the space that a part set flat left owing.
    void separate() {
        // A long line of cells set flat goes on in a block of its own now and then, for the same reason.
        if (_contentSinceBreak && _pendingSpace && !_flat.isEmpty() && _flatChars > kCharsPerBlock)
            _pendingBreak = true;
        if (_contentSinceBreak && _pendingBreak) {
            if (!_flat.isEmpty()) {
                // The lines in blocks of a few: Qt lays a body out a few blocks at a time, but one block
                // whole, and each block costs its import. In a table a line costs what a row does.
                charge(kRowWork * weight(tablesOpen()));
                if (!_flatBlockOpen || _flatLines >= kLinesPerBlock || _flatChars > kCharsPerBlock) {
                    _out += _flatBlockOpen ? QLatin1String("</div><div>") : QLatin1String("<div>");
                    _flatBlockOpen = true;
                    _flatLines = 0;
                    _flatChars = 0;
                } else {
                    _out += QLatin1String("&#8232;"); // a line's end, as `<br>` gives, without an element
                }
                ++_flatLines;
            } else {
                _out += QLatin1String("<br>");
            }
        } else if (_contentSinceBreak && _pendingSpace) {
            _out += u' ';
        }
        _pendingBreak = _pendingSpace = false;
        _contentSinceBreak = true;
    }

    // A new block of the body: nothing owed.
    void newBlock() {
        _flatChars = 0;
        _contentSinceBreak = false;
        _pendingBreak = _pendingSpace = false;
    }

    void owe(int id) {
        if (has(id, kBreaks))
            _pendingBreak = true;
        else if (isCell(id))
            _pendingSpace = true;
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
        closeFlatBlock();
        for (qsizetype k = qsizetype(_open.size()); k-- > outer;)
            _out += QLatin1String("</") + _names[_open[k].id] + u'>';
        std::vector<int> moved;
        for (qsizetype k = outer; k < qsizetype(_open.size()); ++k)
            moved.push_back(_open[k].id);
        _open.resize(outer);
        _flat.prepend(moved);
        _tableWork = 0;
        newBlock();
    }

    qsizetype keptNearest(std::initializer_list<int> ids) const {
        for (qsizetype k = qsizetype(_open.size()); k-- > 0;)
            if (std::find(ids.begin(), ids.end(), _open[k].id) != ids.end())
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
        closeFlatBlock();
        _pendingBreak = true;
    }

    void closeFlatBlock() {
        if (_flatBlockOpen)
            _out += QLatin1String("</div>");
        _flatBlockOpen = false;
    }

    void text(qsizetype from, qsizetype to) {
        bool content = false;
        for (qsizetype i = from; i < to && !content; ++i)
            content = !_in.at(i).isSpace();
        if (content) {
            charge((to - from) * weight(tablesOpen()));
            separate();
            _flatChars += to - from;
        }
        _out += QStringView(_in).mid(from, to - from);
    }

    void tag(const Tag &t) {
        if (t.id < 0) {
            _out += QStringView(_in).mid(t.from, t.to - t.from);
            return;
        }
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
            charge(kCellWork * weight(tablesOpen()));
            separate();
            copy(t);
        } else if (t.id == kBr) {
            copy(t);
            _contentSinceBreak = false;
            _pendingBreak = _pendingSpace = false;
        } else if (_flat.isEmpty()) {
            copy(t);
            if (t.id == kHr)
                newBlock();
        } else {
            owe(t.id); // a rule set flat: a line's end
        }
    }

    // An element opened in the part set flat; false when it ends that part (it belongs to an
    // element open outside it), to be opened there.
    bool openFlat(const Tag &t) {
        const int x = t.id;
        // Its parent: the nearest of `parents` inside the flat part. One outside ends the part, as does
        // none at all when Qt's import would set it at the body's root.
        const auto within = [&](std::initializer_list<int> parents, bool rootOtherwise) {
            const qsizetype i = _flat.nearest(parents);
            if (i >= 0) {
                _flat.popFrom(i + 1);
                return true;
            }
            if (keptNearest(parents) >= 0 || rootOtherwise) {
                endFlat();
                return false;
            }
            return true;
        };
        if (isCell(x)) {
            if (!within({kTr}, false))
                return false;
            if (_flat.nearest(kTr) < 0) {
                _flat.push(kTable);
                _flat.push(kTr);
            }
        } else if (x == kTr) {
            if (!within({kTable, kThead, kTbody, kTfoot}, false))
                return false;
            if (_flat.nearest(kTable) < 0)
                _flat.push(kTable);
        } else if (x == kThead || x == kTbody || x == kTfoot || x == kCaption) {
            if (!within({kTable}, true))
                return false;
        } else if (x == kDd) {
            if (!within({kDt, kDl}, true))
                return false;
        } else if (x == kDt) {
            if (!within({kDl}, true))
                return false;
        } else if ((x == kLi || x == kP) && _flat.top() == x) {
            _flat.popFrom(_flat.size() - 1);
        }
        if (!t.selfClosed)
            _flat.push(x);
        owe(x);
        if (_flat.isEmpty())
            endFlat();
        return true;
    }

    Open nest(const Open &parent, int id) const {
        Open o;
        o.id = id;
        o.tables = parent.tables + (id == kTable ? 1 : 0);
        o.lists = parent.lists + (id == kUl || id == kOl ? 1 : 0);
        o.blocks = parent.blocks + (has(id, kBlock) ? 1 : 0);
        return o;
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
        const qsizetype depth = qsizetype(_open.size());
        qsizetype keep = depth;   // what stays open under it: Qt's import ends the rest
        std::vector<int> implied; // what Qt's import opens for it first
        if (isCell(x)) {
            const qsizetype row = keptNearest({kTr});
            if (row >= 0)
                keep = row + 1;
            else
                implied = {kTable, kTr};
        } else if (x == kTr) {
            if (keptNearest({kTable}) < 0)
                implied = {kTable};
            else
                keep = keptNearest({kTable, kThead, kTbody, kTfoot}) + 1;
        } else if (x == kThead || x == kTbody || x == kTfoot || x == kCaption) {
            keep = keptNearest({kTable}) + 1;
        } else if (x == kDd) {
            keep = keptNearest({kDt, kDl}) + 1;
        } else if (x == kDt) {
            keep = keptNearest({kDl}) + 1;
        } else if (x == kBody) {
            if (depth > 0 && _open.back().id == kHead)
                keep = depth - 1;
        } else if (x == kP) {
            // A paragraph ends the paragraph it stands in, with the inline elements opened since.
            for (qsizetype k = depth; k-- > 0;) {
                if (_open[k].id == kP) {
                    keep = k;
                    break;
                }
                if (!_paragraphsCloseInline || !_open[k].bareInline)
                    break;
            }
        } else if (x == kLi) {
            if (depth > 0 && _open.back().id == kLi)
                keep = depth - 1;
        }
        // What it would be opened within, and whether that stays inside the bounds.
        Open within = keep > 0 ? _open[keep - 1] : Open{};
        std::vector<Open> opened;
        for (const int id : implied) {
            within = nest(within, id);
            opened.push_back(within);
        }
        Open self = nest(within, x);
        self.bareInline = t.bare && has(x, kInline);
        const bool newTable = x == kTable || !implied.empty();
        const bool bounded = keep + qsizetype(implied.size()) + 1 <= kMaxDepth && self.tables <= kMaxTableDepth &&
                             self.lists <= kMaxListDepth && self.blocks <= kMaxBlockDepth &&
                             !(newTable && _bodyTableWork >= kMaxBodyTableWork);
        if (!bounded) {
            startFlat(t, implied);
            return;
        }
        qint64 work = unitWork(x);
        for (const int id : implied)
            work += unitWork(id);
        if (self.tables > 0 && work > 0) {
            if ((keep > 0 ? _open[keep - 1].tables : 0) == 0)
                _tableWork = 0; // a table of its own
            if (!charge(work * weight(self.tables))) {
                // The table it belongs to took its share: its rest, this included, follows it flat.
                if (_flat.isEmpty() || !openFlat(t))
                    startFlat(t, implied);
                return;
            }
        }
        closeKeptFrom(keep);
        for (const Open &o : opened)
            _open.push_back(o);
        _open.push_back(self);
        copy(t);
        if (has(x, kBreaks) || isCell(x))
            newBlock();
        if (t.selfClosed)
            _open.pop_back();
    }

    // Set flat inside what is open now: Qt never sees it, so nothing it would end is ended.
    void startFlat(const Tag &t, const std::vector<int> &implied) {
        for (const int id : implied)
            _flat.push(id);
        if (!t.selfClosed)
            _flat.push(t.id);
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
            if (keptNearest({t.id}) < 0)
                return; // ends nothing open: Qt's import passes over it
            endFlat();
        }
        const qsizetype k = keptNearest({t.id});
        copy(t);
        if (k < 0)
            return; // ends nothing open: Qt's import passes over it
        closeKeptFrom(k);
        if (has(t.id, kBreaks) || isCell(t.id))
            newBlock();
    }

    const QString &_in;
    const qsizetype _n;
    QString _out;
    QHash<QString, int> _ids;    // each element's number
    std::vector<QString> _names; // and its name, by number
    std::vector<quint8> _flags;
    std::vector<Open> _open;
    FlatStack _flat;
    qint64 _tableWork = 0;     // of the outermost table open
    qint64 _bodyTableWork = 0; // of every table kept
    bool _paragraphsCloseInline = true;
    bool _contentSinceBreak = false; // text or a picture since the last line's end
    bool _pendingBreak = false;      // a part set flat ended a line: the next text begins a new one
    bool _pendingSpace = false;      // a cell set flat ended: the next text stands apart
    bool _flatBlockOpen = false;     // the block this gave the current lines of the part set flat
    int _flatLines = 0;              // and how many it holds
    qsizetype _flatChars = 0;        // the text since the last block began
    static constexpr int kLinesPerBlock = 16;
    static constexpr qsizetype kCharsPerBlock = 2000;
};

} // namespace

QString bounded(const QString &html) {
    return Bounder(html).run();
}

} // namespace newsbodystructure
