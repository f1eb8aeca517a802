#include "ui/widgets/news_body_structure.h"

#include <QHash>
#include <QSet>
#include <QStringView>
#include <initializer_list>
#include <vector>

namespace newsbodystructure {
namespace {

bool isOneOf(const QString &name, std::initializer_list<QLatin1StringView> names) {
    for (const QLatin1StringView n : names)
        if (name == n)
            return true;
    return false;
}

bool isCell(const QString &name) {
    return isOneOf(name, {QLatin1StringView("td"), QLatin1StringView("th")});
}
bool isList(const QString &name) {
    return isOneOf(name, {QLatin1StringView("ul"), QLatin1StringView("ol")});
}

// Elements Qt's import gives no children: they open nothing.
bool isVoid(const QString &name) {
    return isOneOf(
        name, {QLatin1StringView("img"), QLatin1StringView("br"), QLatin1StringView("hr"), QLatin1StringView("meta")});
}

// Blocks that nest in blocks (each level a margin or an indent of its own).
bool isBlock(const QString &name) {
    static const QSet<QString> blocks{QStringLiteral("div"), QStringLiteral("blockquote"), QStringLiteral("center"),
                                      QStringLiteral("p"),   QStringLiteral("pre"),        QStringLiteral("address"),
                                      QStringLiteral("h1"),  QStringLiteral("h2"),         QStringLiteral("h3"),
                                      QStringLiteral("h4"),  QStringLiteral("h5"),         QStringLiteral("h6"),
                                      QStringLiteral("dl"),  QStringLiteral("dt"),         QStringLiteral("dd")};
    return blocks.contains(name);
}

// Elements whose text stands apart from what comes before and after it: set flat, they begin a line.
bool breaksLine(const QString &name) {
    static const QSet<QString> breaking{QStringLiteral("table"), QStringLiteral("tr"),    QStringLiteral("caption"),
                                        QStringLiteral("thead"), QStringLiteral("tbody"), QStringLiteral("tfoot"),
                                        QStringLiteral("ul"),    QStringLiteral("ol"),    QStringLiteral("li"),
                                        QStringLiteral("html"),  QStringLiteral("body"),  QStringLiteral("hr")};
    return isBlock(name) || breaking.contains(name);
}

// Elements Qt's import sets inline, whatever a style sheet would say only when they carry no attribute.
bool isInline(const QString &name) {
    static const QSet<QString> inlines{
        QStringLiteral("a"),    QStringLiteral("b"),     QStringLiteral("i"),      QStringLiteral("u"),
        QStringLiteral("s"),    QStringLiteral("em"),    QStringLiteral("strong"), QStringLiteral("span"),
        QStringLiteral("font"), QStringLiteral("small"), QStringLiteral("big"),    QStringLiteral("sub"),
        QStringLiteral("sup"),  QStringLiteral("code"),  QStringLiteral("tt"),     QStringLiteral("kbd"),
        QStringLiteral("samp"), QStringLiteral("var"),   QStringLiteral("cite"),   QStringLiteral("dfn"),
        QStringLiteral("nobr"), QStringLiteral("q"),     QStringLiteral("abbr")};
    return inlines.contains(name);
}

// One tag as Qt's importer reads it.
struct Tag {
    qsizetype from = 0, to = 0; // its text, `<` to past its `>`
    QString name;               // lower case; empty for a tag Qt makes no element of
    bool closing = false;
    bool selfClosed = false; // a `/` before its `>`: Qt ends it at once
    bool bare = false;       // no attribute
    bool other = false;      // a comment or a declaration
};

// The elements open in the body as Qt's import has them (what it passes on).
struct Open {
    QString name;
    bool bareInline = false;
    int tables = 0, lists = 0, blocks = 0; // how many of each are open up to and including it
};

// What is open in the part set flat, with the nearest of each name at hand: a body may hold
// thousands of them.
class FlatStack {
public:
    bool isEmpty() const { return _names.empty(); }
    qsizetype size() const { return qsizetype(_names.size()); }
    const QString &top() const { return _names.back(); }
    void push(const QString &name) {
        _at[name].push_back(size());
        _names.push_back(name);
    }
    qsizetype nearest(std::initializer_list<QLatin1StringView> names) const {
        qsizetype best = -1;
        for (const QLatin1StringView n : names) {
            const auto it = _at.constFind(QString(n));
            if (it != _at.cend() && !it->empty())
                best = std::max(best, it->back());
        }
        return best;
    }
    qsizetype nearest(const QString &name) const {
        const auto it = _at.constFind(name);
        return it == _at.cend() || it->empty() ? -1 : it->back();
    }
    // Everything from `index` on is closed.
    void popFrom(qsizetype index) {
        while (size() > index) {
            _at[_names.back()].pop_back();
            _names.pop_back();
        }
    }
    void clear() { popFrom(0); }
    // `names` go below what is open here (a table closed where it was, its rest set flat).
    void prepend(const std::vector<QString> &names) {
        std::vector<QString> all = names;
        all.insert(all.end(), _names.begin(), _names.end());
        clear();
        for (const QString &n : all)
            push(n);
    }

private:
    std::vector<QString> _names;
    QHash<QString, std::vector<qsizetype>> _at;
};

class Bounder {
public:
    explicit Bounder(const QString &html) : _in(html), _n(html.size()) {
        // A style sheet may set any element as a block, which changes what a paragraph closes: with
        // one, a paragraph is taken to close nothing but the paragraph it stands in.
        _paragraphsCloseInline = !html.contains(QLatin1String("<style"), Qt::CaseInsensitive) &&
                                 !html.contains(QLatin1String("display"), Qt::CaseInsensitive);
    }

    QString run() {
        _out.reserve(_n);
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
        return _out;
    }

private:
    bool space(qsizetype i) const { return i < _n && _in.at(i).isSpace() && _in.at(i) != QChar::ParagraphSeparator; }

    // A word of a tag (its name, an attribute's name or value), quoted or not; where it ends.
    qsizetype word(qsizetype p, QString *out) const {
        if (p < _n && _in.at(p) == u'"') {
            for (++p; p < _n;) {
                const QChar c = _in.at(p++);
                if (c == u'"')
                    break;
                *out += c;
            }
        } else if (p < _n && _in.at(p) == u'\'') {
            for (++p; p < _n;) {
                const QChar c = _in.at(p++);
                if (c == u'\'' && _in.at(p - 2) != u'\\')
                    break;
                *out += c;
            }
        } else {
            for (; p < _n; ++p) {
                const QChar c = _in.at(p);
                if (c == u'>' || (c == u'/' && p + 1 < _n && _in.at(p + 1) == u'>') || c == u'<' || c == u'=' ||
                    c.isSpace())
                    break;
                *out += c;
            }
        }
        return p;
    }

    Tag readTag(qsizetype at) const {
        Tag t;
        t.from = at;
        qsizetype p = at + 1;
        while (space(p))
            ++p;
        const auto pastNext = [this](qsizetype from) {
            const qsizetype gt = _in.indexOf(u'>', from);
            return gt < 0 ? _n : gt + 1;
        };
        if (p < _n && _in.at(p) == u'!') {
            t.other = true;
            if (p + 2 < _n && _in.at(p + 1) == u'-' && _in.at(p + 2) == u'-') {
                const qsizetype end = _in.indexOf(QLatin1String("-->"), p + 3);
                t.to = end < 0 ? _n : end + 3;
            } else {
                t.to = pastNext(p + 1);
            }
            return t;
        }
        if (p < _n && _in.at(p) == u'/') {
            t.closing = true;
            p = word(p + 1, &t.name);
            t.name = t.name.toLower().trimmed();
            t.to = pastNext(p);
            return t;
        }
        p = word(p, &t.name);
        t.name = t.name.toLower();
        const qsizetype nameEnd = p;
        if (p < _n && _in.at(p).isSpace()) {
            for (;;) {
                while (space(p))
                    ++p;
                if (p >= _n || _in.at(p) == u'>' || _in.at(p) == u'/')
                    break;
                QString key;
                p = word(p, &key);
                if (key.isEmpty())
                    break;
                while (space(p))
                    ++p;
                if (p < _n && _in.at(p) == u'=') {
                    ++p;
                    while (space(p))
                        ++p;
                    QString value;
                    p = word(p, &value);
                }
            }
        }
        t.bare = true;
        for (qsizetype i = nameEnd; i < p; ++i)
            t.bare = t.bare && _in.at(i).isSpace();
        while (p < _n && _in.at(p) != u'>') {
            if (_in.at(p) == u'/')
                t.selfClosed = true;
            ++p;
        }
        t.to = p < _n ? p + 1 : _n;
        return t;
    }

    void copy(const Tag &t) { _out += QStringView(_in).mid(t.from, t.to - t.from); }

    // Before text or a picture: the line or the space that a part set flat left owing.
    void separate() {
        if (_contentSinceBreak && _pendingBreak) {
            _out += QLatin1String("<br>");
        } else if (_contentSinceBreak && _pendingSpace) {
            _out += u' ';
        }
        _pendingBreak = _pendingSpace = false;
        _contentSinceBreak = true;
    }

    // A new block of the body: nothing owed.
    void newBlock() {
        _contentSinceBreak = false;
        _pendingBreak = _pendingSpace = false;
    }

    void owe(const QString &name) {
        if (breaksLine(name))
            _pendingBreak = true;
        else if (isCell(name))
            _pendingSpace = true;
    }

    int tablesOpen() const { return _open.empty() ? 0 : _open.back().tables; }
    qint64 weight(int tables) const { return tables <= 0 ? 0 : qint64(1) << std::min(tables - 1, 30); }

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
        std::vector<QString> moved;
        for (qsizetype k = qsizetype(_open.size()); k-- > outer;)
            _out += QLatin1String("</") + _open[k].name + u'>';
        for (qsizetype k = outer; k < qsizetype(_open.size()); ++k)
            moved.push_back(_open[k].name);
        _open.resize(outer);
        _flat.prepend(moved);
        _tableWork = 0;
        newBlock();
    }

    qsizetype keptNearest(std::initializer_list<QLatin1StringView> names) const {
        for (qsizetype k = qsizetype(_open.size()); k-- > 0;)
            if (isOneOf(_open[k].name, names))
                return k;
        return -1;
    }

    qsizetype keptNamed(const QString &name) const {
        for (qsizetype k = qsizetype(_open.size()); k-- > 0;)
            if (_open[k].name == name)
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
        _pendingBreak = true;
    }

    void text(qsizetype from, qsizetype to) {
        bool content = false;
        for (qsizetype i = from; i < to && !content; ++i)
            content = !_in.at(i).isSpace();
        if (content) {
            charge((to - from) * weight(tablesOpen()));
            separate();
        }
        _out += QStringView(_in).mid(from, to - from);
    }

    void tag(const Tag &t) {
        if (t.other || t.name.isEmpty()) {
            copy(t);
            return;
        }
        if (t.closing) {
            close(t);
            return;
        }
        if (isVoid(t.name)) {
            voidTag(t);
            return;
        }
        if (!_flat.isEmpty() && openFlat(t))
            return;
        openKept(t);
    }

    void voidTag(const Tag &t) {
        if (t.name == QLatin1String("img")) {
            charge(kCellWork * weight(tablesOpen()));
            separate();
            copy(t);
        } else if (t.name == QLatin1String("br")) {
            copy(t);
            _contentSinceBreak = false;
            _pendingBreak = _pendingSpace = false;
        } else if (_flat.isEmpty()) {
            copy(t);
            if (t.name == QLatin1String("hr"))
                newBlock();
        } else {
            owe(t.name); // a rule set flat: a line's end
        }
    }

    // An element opened in the part set flat; false when it ends that part (it belongs to an
    // element open outside it), to be opened there.
    bool openFlat(const Tag &t) {
        const QString &x = t.name;
        const auto within = [&](std::initializer_list<QLatin1StringView> parents, bool rootOtherwise) {
            // Its parent: the nearest of `parents` inside the flat part; one outside ends the part, as
            // does none at all when the element would go to the body's root.
            const qsizetype i = _flat.nearest(parents);
            if (i >= 0) {
                _flat.popFrom(i + 1);
                return true;
            }
            return !(keptNearest(parents) >= 0 || rootOtherwise);
        };
        const auto leave = [this] {
            endFlat();
            return false;
        };
        if (isCell(x)) {
            if (!within({QLatin1StringView("tr")}, false))
                return leave();
            if (_flat.nearest(QStringLiteral("tr")) < 0) {
                _flat.push(QStringLiteral("table"));
                _flat.push(QStringLiteral("tr"));
            }
        } else if (x == QLatin1String("tr")) {
            if (!within({QLatin1StringView("table"), QLatin1StringView("thead"), QLatin1StringView("tbody"),
                         QLatin1StringView("tfoot")},
                        false))
                return leave();
            if (_flat.nearest(QStringLiteral("table")) < 0)
                _flat.push(QStringLiteral("table"));
        } else if (isOneOf(x, {QLatin1StringView("thead"), QLatin1StringView("tbody"), QLatin1StringView("tfoot"),
                               QLatin1StringView("caption")})) {
            if (!within({QLatin1StringView("table")}, true))
                return leave();
        } else if (x == QLatin1String("dd")) {
            if (!within({QLatin1StringView("dt"), QLatin1StringView("dl")}, true))
                return leave();
        } else if (x == QLatin1String("dt")) {
            if (!within({QLatin1StringView("dl")}, true))
                return leave();
        } else if ((x == QLatin1String("li") || x == QLatin1String("p")) && _flat.top() == x) {
            _flat.popFrom(_flat.size() - 1);
        }
        if (!t.selfClosed)
            _flat.push(x);
        owe(x);
        if (_flat.isEmpty())
            endFlat();
        return true;
    }

    void openKept(const Tag &t) {
        const QString &x = t.name;
        const qsizetype depth = qsizetype(_open.size());
        qsizetype keep = depth;       // what stays open under it: Qt's import ends the rest
        std::vector<QString> implied; // what Qt's import opens for it first
        if (isCell(x)) {
            const qsizetype row = keptNearest({QLatin1StringView("tr")});
            if (row >= 0)
                keep = row + 1;
            else
                implied = {QStringLiteral("table"), QStringLiteral("tr")};
        } else if (x == QLatin1String("tr")) {
            if (keptNearest({QLatin1StringView("table")}) < 0)
                implied = {QStringLiteral("table")};
            else
                keep = keptNearest({QLatin1StringView("table"), QLatin1StringView("thead"), QLatin1StringView("tbody"),
                                    QLatin1StringView("tfoot")}) +
                       1;
        } else if (isOneOf(x, {QLatin1StringView("thead"), QLatin1StringView("tbody"), QLatin1StringView("tfoot"),
                               QLatin1StringView("caption")})) {
            keep = keptNearest({QLatin1StringView("table")}) + 1;
        } else if (x == QLatin1String("dd")) {
            keep = keptNearest({QLatin1StringView("dt"), QLatin1StringView("dl")}) + 1;
        } else if (x == QLatin1String("dt")) {
            keep = keptNearest({QLatin1StringView("dl")}) + 1;
        } else if (x == QLatin1String("body")) {
            if (depth > 0 && _open.back().name == QLatin1String("head"))
                keep = depth - 1;
        } else if (x == QLatin1String("p")) {
            // A paragraph ends the paragraph it stands in, with the inline elements opened since.
            for (qsizetype k = depth; k-- > 0;) {
                if (_open[k].name == QLatin1String("p")) {
                    keep = k;
                    break;
                }
                if (!_paragraphsCloseInline || !_open[k].bareInline)
                    break;
            }
        } else if (x == QLatin1String("li")) {
            if (depth > 0 && _open.back().name == x)
                keep = depth - 1;
        }
        // What it would be opened within, and whether that stays inside the bounds.
        Open within = keep > 0 ? _open[keep - 1] : Open{};
        std::vector<Open> opened;
        for (const QString &name : implied) {
            within = nest(within, name);
            opened.push_back(within);
        }
        Open self = nest(within, x);
        self.bareInline = t.bare && isInline(x);
        const bool newTable = x == QLatin1String("table") || !implied.empty();
        const bool bounded = keep + qsizetype(implied.size()) + 1 <= kMaxDepth && self.tables <= kMaxTableDepth &&
                             self.lists <= kMaxListDepth && self.blocks <= kMaxBlockDepth &&
                             !(newTable && _bodyTableWork >= kMaxBodyTableWork);
        if (!bounded) {
            startFlat(t, implied);
            return;
        }
        qint64 work = 0;
        for (const QString &name : implied)
            work += unitWork(name);
        work += unitWork(x);
        if (self.tables > 0 && work > 0) {
            const int before = keep > 0 ? _open[keep - 1].tables : 0;
            if (before == 0)
                _tableWork = 0; // a table of its own
            if (!charge(work * weight(self.tables))) {
                // The table it belongs to took its share: its rest, this included, follows it flat.
                if (_flat.isEmpty() || !openFlat(t))
                    startFlat(t, implied);
                return;
            }
        }
        closeKeptFrom(keep);
        for (Open &o : opened)
            _open.push_back(o);
        _open.push_back(self);
        copy(t);
        if (breaksLine(x) || isCell(x))
            newBlock();
        if (t.selfClosed)
            _open.pop_back();
    }

    // Set flat inside what is open now: Qt never sees it, so nothing it would end is ended.
    void startFlat(const Tag &t, const std::vector<QString> &implied) {
        for (const QString &name : implied)
            _flat.push(name);
        if (!t.selfClosed)
            _flat.push(t.name);
        owe(t.name);
        if (_flat.isEmpty())
            endFlat();
    }

    static qint64 unitWork(const QString &name) {
        if (name == QLatin1String("table"))
            return kTableWork;
        if (name == QLatin1String("tr"))
            return kRowWork;
        if (isCell(name))
            return kCellWork;
        return 0;
    }

    static Open nest(const Open &parent, const QString &name) {
        Open o;
        o.name = name;
        o.tables = parent.tables + (name == QLatin1String("table") ? 1 : 0);
        o.lists = parent.lists + (isList(name) ? 1 : 0);
        o.blocks = parent.blocks + (isBlock(name) ? 1 : 0);
        return o;
    }

    void close(const Tag &t) {
        if (!_flat.isEmpty()) {
            const qsizetype i = _flat.nearest(t.name);
            if (i >= 0) {
                _flat.popFrom(i);
                owe(t.name);
                if (_flat.isEmpty())
                    endFlat();
                return;
            }
            if (keptNamed(t.name) < 0)
                return; // ends nothing open: Qt's import passes over it
            endFlat();
        }
        const qsizetype k = keptNamed(t.name);
        copy(t);
        if (k < 0)
            return; // ends nothing open: Qt's import passes over it
        closeKeptFrom(k);
        if (breaksLine(t.name) || isCell(t.name))
            newBlock();
    }

    const QString &_in;
    const qsizetype _n;
    QString _out;
    std::vector<Open> _open;
    FlatStack _flat;
    qint64 _tableWork = 0;     // of the outermost table open
    qint64 _bodyTableWork = 0; // of every table kept
    bool _paragraphsCloseInline = true;
    bool _contentSinceBreak = false; // text or a picture since the last line's end
    bool _pendingBreak = false;      // a part set flat ended a line: the next text begins a new one
    bool _pendingSpace = false;      // a cell set flat ended: the next text stands apart
};

} // namespace

QString bounded(const QString &html) {
    return Bounder(html).run();
}

} // namespace newsbodystructure
