#include "ui/widgets/news_body_structure.h"

#include "ui/widgets/news_body_allowlist.h"

#include "res/theme.h"

#include <QColor>
#include <QHash>
#include <QRegularExpression>
#include <QStringView>
#include <algorithm>
#include <cmath>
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

using Flag = ElementFlag;

bool isCell(int id) {
    return id == kTd || id == kTh;
}

// One attribute of a tag: its value as Qt's import reads it (its character references resolved but in
// single quotes), and whether this reading may differ from Qt's (a reference this does not know, an
// escaped quote): such a tag is never passed on as it was written.
struct Attr {
    QString name;
    QString value;
    bool unsure = false;
};

// The character references Qt resolves that attribute values use; another name makes a value unsure.
bool resolveReference(QStringView name, QString *out) {
    if (name.size() > 1 && name.front() == u'#') {
        bool ok = false;
        const uint code = name.at(1) == u'x' || name.at(1) == u'X' ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok);
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        const char32_t c = code;
        *out += QString::fromUcs4(&c, 1);
        return true;
    }
    static const QHash<QString, QChar> named{{QStringLiteral("amp"), u'&'},  {QStringLiteral("lt"), u'<'},
                                             {QStringLiteral("gt"), u'>'},   {QStringLiteral("quot"), u'"'},
                                             {QStringLiteral("apos"), u'\''}, {QStringLiteral("nbsp"), QChar(0xA0)}};
    const auto it = named.constFind(name.toString());
    if (it == named.cend())
        return false;
    *out += *it;
    return true;
}

// A value as written (between its quotes), read as Qt's import reads it.
QString decodeValue(QStringView raw, QChar quote, bool *unsure) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c.category() == QChar::Other_Control && c != u'\t' && c != u'\n' && c != u'\r')
            *unsure = true;
        if (quote == u'\'') {
            if (c == u'\\')
                *unsure = true; // Qt's import reads an escaped quote its own way
            out += c;
            continue;
        }
        if (c != u'&') {
            out += c;
            continue;
        }
        const qsizetype semi = raw.indexOf(u';', i + 1);
        if (semi > i + 1 && semi - i <= 10 && resolveReference(raw.mid(i + 1, semi - i - 1), &out)) {
            i = semi;
            continue;
        }
        *unsure = true;
        out += c;
    }
    return out;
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

// One tag as Qt's importer reads it.
struct Tag {
    qsizetype from = 0, to = 0; // its text, `<` to past its `>`
    int id = -1;                // its element's number; -1 for a tag Qt makes no element of
    bool closing = false;
    bool selfClosed = false; // a `/` before its `>`: Qt ends it at once
    std::vector<Attr> attrs; // as Qt's import reads them, in their order
};

// An element open in the body as Qt's import has it (what this passes on).
struct Open {
    int id = -1;
    bool bareInline = false;
    int tables = 0, lists = 0, blocks = 0; // how many of each are open up to and including it
    // A table's rows and columns as Qt lays them out: every row padded to its widest row's cells.
    qint64 rows = 0, rowColumns = 0, widest = 0, filled = 0, padCharged = 0;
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
    Bounder(const QString &html, qsizetype maxChars, const Options &options)
        : _in(html), _n(html.size()), _max(maxChars), _options(options) {
        for (const char *name : kKnownNames)
            intern(QString::fromLatin1(name));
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
            const Tag t = readTag(lt);
            if (t.id >= 0 && has(t.id, kRaw) && !t.closing && !t.selfClosed) {
                // A style sheet or a script: left out with its contents, as far as its end tag.
                const QString end = QLatin1String("</") + _names[t.id];
                const qsizetype close = _in.indexOf(end, t.to, Qt::CaseInsensitive);
                const qsizetype gt = close < 0 ? -1 : _in.indexOf(u'>', close);
                at = gt < 0 ? _n : gt + 1;
                continue;
            }
            tag(t);
            if (t.id >= 0 && has(t.id, kAllowed))
                sent += t.to - t.from;
            at = t.to;
        }
        closeFlatBlock();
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
    int intern(const QString &name) {
        const auto it = _ids.constFind(name);
        if (it != _ids.cend())
            return *it;
        const int id = int(_names.size());
        _ids.insert(name, id);
        _names.push_back(name);
        _flags.push_back(elementFlags(name));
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
        if (p < _n && _in.at(p).isSpace()) {
            for (;;) {
                while (space(p))
                    ++p;
                if (p >= _n || _in.at(p) == u'>' || _in.at(p) == u'/')
                    break;
                const qsizetype key = p;
                Attr a;
                p = word(p, &a.name);
                if (p == key)
                    break;
                a.name = a.name.toLower();
                a.unsure = true; // no value: never passed on as written
                while (space(p))
                    ++p;
                if (p < _n && _in.at(p) == u'=') {
                    ++p;
                    while (space(p))
                        ++p;
                    const QChar quote = p < _n && (_in.at(p) == u'"' || _in.at(p) == u'\'') ? _in.at(p) : QChar();
                    const qsizetype from = p;
                    p = word(p, nullptr);
                    QStringView raw = QStringView(_in).mid(from, p - from);
                    if (!quote.isNull()) {
                        raw = raw.mid(1);
                        if (!raw.isEmpty() && raw.back() == quote)
                            raw.chop(1);
                    }
                    a.unsure = false;
                    a.value = decodeValue(raw, quote, &a.unsure);
                }
                t.attrs.push_back(std::move(a));
            }
        }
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

    void copy(const Tag &t) {
        _out += tagText(t, false);
        _elements += t.closing ? 0 : 1;
    }

    // The tag as Qt is to read it: as written when that is a form on the allowlist, else rebuilt of the
    // attributes it keeps, each value bounded. Empty for a picture without a source (nothing to show). A
    // picture floats only when `keepFloat`: else its alignment to a side is left out and it stands inline.
    QString tagText(const Tag &t, bool keepFloat) const {
        const QStringView raw = QStringView(_in).mid(t.from, t.to - t.from);
        const QString &name = _names[t.id];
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
                    ++_elements;
                    _flatBlockOpen = true;
                    _flatLines = 0;
                    _flatChars = 0;
                } else {
                    _out += QLatin1String("&#8232;"); // a line's end, as `<br>` gives, without an element
                }
                ++_flatLines;
            } else {
                _out += QLatin1String("<br>");
                ++_elements;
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
        noteTableFlat();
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

    // The reader is told where a table's columns end and its text goes on flat: once for each table
    // kept, and once for the tables set flat because the body's tables took their share.
    void noteTableFlat() {
        if (_tableNoted)
            return;
        _tableNoted = true;
        closeFlatBlock();
        _out += QLatin1String("<div style=\"color:") + QColor::fromRgba(Colours::kTextSecondary).name() +
                QLatin1String("\">") + flatTableNote() + QLatin1String("</div>");
        newBlock();
    }

    static bool isTablePart(int id) {
        return id == kTable || id == kTr || isCell(id) || id == kThead || id == kTbody || id == kTfoot || id == kCaption;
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

    // The columns and the rows a cell spans, as kept (at most kMaxSpan each).
    std::pair<qint64, qint64> spanOf(const Tag &t) const {
        qint64 columns = 1, rows = 1;
        for (const Attr &a : t.attrs) {
            bool same = true;
            if (a.name == QLatin1String("colspan") || a.name == QLatin1String("rowspan")) {
                const QString v = attributeValue(_names[t.id], a.name, a.value, &same);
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
                if (!_open[k].bareInline)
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
        self.bareInline = has(x, kInline);
        const bool newTable = x == kTable || !implied.empty();
        const bool bounded = keep + qsizetype(implied.size()) + 1 <= kMaxDepth && self.tables <= kMaxTableDepth &&
                             self.lists <= kMaxListDepth && self.blocks <= kMaxBlockDepth &&
                             !(newTable && _bodyTableWork >= kMaxBodyTableWork) &&
                             !(_options.flatTables && (isTablePart(x) || !implied.empty()));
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
    const qsizetype _max;
    const Options _options;
    QString _out;
    QHash<QString, int> _ids;    // each element's number
    std::vector<QString> _names; // and its name, by number
    std::vector<quint8> _flags;
    mutable AllowlistState _allowlist; // what the values read so far asked of the body's bounds
    std::vector<Open> _open;
    FlatStack _flat;
    qint64 _tableWork = 0;     // of the outermost table open
    qint64 _bodyTableWork = 0; // of every table kept
    bool _tableNoted = false; // the reader was told that a table goes on flat (once a body)
    qsizetype _elements = 0;  // opened (or void) in what is kept
    int _floats = 0;          // floating pictures kept
    int _marks = 0;           // combining marks after the last base character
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

Bounded bounded(const QString &html, qsizetype maxChars, const Options &options) {
    return Bounder(html, maxChars, options).run();
}

QString flatTableNote() {
    return QStringLiteral("表格过大，以下内容按文字显示。");
}

} // namespace newsbodystructure
