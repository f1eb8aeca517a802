#include "ui/widgets/news_body/news_body_reader.h"

#include <QStringView>

namespace newsbodystructure {
namespace {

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

} // namespace

HtmlReader::HtmlReader(const QString &html, bool attributes) : _in(html), _n(html.size()), _attributes(attributes) {}

int HtmlReader::intern(const QString &name) {
    const auto it = _ids.constFind(name);
    if (it != _ids.cend())
        return *it;
    const int id = int(_names.size());
    _ids.insert(name, id);
    _names.push_back(name);
    _flags.push_back(elementFlags(name));
    return id;
}

bool HtmlReader::space(qsizetype i) const {
    return i < _n && _in.at(i).isSpace() && _in.at(i) != QChar::ParagraphSeparator;
}

// A word of a tag (its name, an attribute's name or value), quoted or not: where it ends, and
// what it holds in `out` when asked.
qsizetype HtmlReader::word(qsizetype p, QString *out) const {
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
        if (c == u'>' || (c == u'/' && p + 1 < _n && _in.at(p + 1) == u'>') || c == u'<' || c == u'=' || c.isSpace())
            break;
        ++p;
    }
    if (out)
        *out = _in.mid(from, p - from);
    return p;
}

Tag HtmlReader::tag(qsizetype at) {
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
        // A comment or a declaration: no element.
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
            p = word(p, _attributes ? &a.name : nullptr);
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
                if (_attributes) {
                    QStringView raw = QStringView(_in).mid(from, p - from);
                    if (!quote.isNull()) {
                        raw = raw.mid(1);
                        if (!raw.isEmpty() && raw.back() == quote)
                            raw.chop(1);
                    }
                    a.unsure = false;
                    a.value = decodeValue(raw, quote, &a.unsure);
                }
            }
            if (_attributes)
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

qsizetype HtmlReader::after(const Tag &t) const {
    if (!has(t.id, kRaw) || t.closing || t.selfClosed)
        return t.to;
    const QString end = QLatin1String("</") + _names[size_t(t.id)];
    const qsizetype close = _in.indexOf(end, t.to, Qt::CaseInsensitive);
    const qsizetype gt = close < 0 ? -1 : _in.indexOf(u'>', close);
    return gt < 0 ? _n : gt + 1;
}

// Where Qt's clusters begin in `text` (Unicode's extended grapheme clusters, UAX #29, as Qt's shaping joins
// characters): `starts[i]` for a cluster beginning at i, and at the text's end. Read by the rules here rather than
// by Qt's boundary finder, which analyses a text's line breaks as well (a line of Thai without spaces costs it the
// square of its length). A character goes on the cluster before it when it extends it (a mark of any class, a
// joiner, a tag character, an emoji modifier, a halfwidth voiced mark), is a spacing mark, follows a prepended
// mark, continues a Hangul syllable of conjoining jamo, is a pictograph after a joiner, or is the second of a pair
// of regional indicators.
namespace {
namespace cluster {
bool extends(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
           category == QChar::Mark_SpacingCombining || QChar::combiningClass(c) != 0 || c == 0x200C || c == 0x200D ||
           (c >= 0xFF9E && c <= 0xFF9F) || (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F);
}
bool prepended(char32_t c) {
    return (c >= 0x0600 && c <= 0x0605) || c == 0x06DD || c == 0x070F || c == 0x0890 || c == 0x0891 ||
           c == 0x08E2 || c == 0x0D4E || c == 0x110BD || c == 0x110CD || c == 0x111C2 || c == 0x111C3 ||
           c == 0x1193F || c == 0x11941 || c == 0x11A3A || (c >= 0x11A84 && c <= 0x11A89) || c == 0x11D46;
}
enum Jamo { kNone, kL, kV, kT, kLV, kLVT };
Jamo jamo(char32_t c) {
    if ((c >= 0x1100 && c <= 0x115F) || (c >= 0xA960 && c <= 0xA97C))
        return kL;
    if ((c >= 0x1160 && c <= 0x11A7) || (c >= 0xD7B0 && c <= 0xD7C6))
        return kV;
    if ((c >= 0x11A8 && c <= 0x11FF) || (c >= 0xD7CB && c <= 0xD7FB))
        return kT;
    if (c >= 0xAC00 && c <= 0xD7A3)
        return (c - 0xAC00) % 28 == 0 ? kLV : kLVT;
    return kNone;
}
bool pictograph(char32_t c) {
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2300 && c <= 0x23FF) ||
           (c >= 0x2B00 && c <= 0x2BFF) || c == 0x00A9 || c == 0x00AE || c == 0x203C || c == 0x2049 || c == 0x2122;
}
bool regional(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }
} // namespace cluster
} // namespace

std::vector<bool> clusterStarts(QStringView text) {
    const qsizetype n = text.size();
    std::vector<bool> starts(size_t(n) + 1, true);
    char32_t before = 0;
    int regionals = 0; // regional indicators in a row before this one
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text.at(i).unicode();
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate();
        if (pair)
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        if (text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()) {
            starts[size_t(i)] = false; // the second half of a character
            continue;
        }
        bool goesOn = false;
        if (i > 0 && before != QChar::LineSeparator) {
            const cluster::Jamo was = cluster::jamo(before), is = cluster::jamo(c);
            goesOn = cluster::extends(c) || cluster::prepended(before) ||
                     (was == cluster::kL && is != cluster::kNone && is != cluster::kT) ||
                     ((was == cluster::kV || was == cluster::kLV) && (is == cluster::kV || is == cluster::kT)) ||
                     ((was == cluster::kT || was == cluster::kLVT) && is == cluster::kT) ||
                     (before == 0x200D && cluster::pictograph(c)) ||
                     (cluster::regional(c) && regionals % 2 == 1);
        }
        if (c == QChar::LineSeparator)
            goesOn = false;
        starts[size_t(i)] = !goesOn;
        regionals = cluster::regional(c) ? regionals + 1 : 0;
        before = c;
    }
    return starts;
}

namespace {
bool unseen(char32_t c) {
    return QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format || QChar::category(c) == QChar::Other_Control;
}
} // namespace

bool showsText(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'&') {
            const qsizetype semi = text.indexOf(u';', i + 1);
            QString resolved;
            if (semi > i + 1 && semi - i <= 10 && resolveReference(text.mid(i + 1, semi - i - 1), &resolved)) {
                const auto codes = resolved.toUcs4();
                if (codes.isEmpty() || !unseen(codes.front()))
                    return true;
                i = semi;
                continue;
            }
            return true;
        }
        char32_t code = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, text.at(++i));
        if (!unseen(code))
            return true;
    }
    return false;
}

qsizetype visibleCut(QStringView text, qsizetype chars) {
    if (chars < 0 || text.size() <= chars + 1)
        return -1; // no more characters than code units
    const std::vector<bool> starts = clusterStarts(text);
    qsizetype counted = 0, cut = -1;
    for (qsizetype i = 1; i <= text.size(); ++i) {
        if (!starts[size_t(i)])
            continue;
        ++counted; // a character the reader sees ends at i
        if (counted == chars)
            cut = i;
        if (counted > chars + 1)
            return cut;
    }
    return -1;
}

} // namespace newsbodystructure
