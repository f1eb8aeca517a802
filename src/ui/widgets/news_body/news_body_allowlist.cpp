#include "ui/widgets/news_body/news_body_allowlist.h"

#include "ui/widgets/news_body/news_body_structure.h"

#include <QColor>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cmath>

namespace newsbodystructure {

QString numberText(double v) {
    return QString::number(std::round(v * 100) / 100, 'g', 9);
}

// A number as Qt's import reads one (QString::toDouble: spaces around it, a sign); false for another form.
bool readNumber(QStringView v, double *out, bool integer) {
    static const QRegularExpression real(QStringLiteral("^[+-]?(?:[0-9]{1,15}(?:\\.[0-9]{0,4})?|\\.[0-9]{1,4})$"));
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]{1,15}$"));
    const QString t = v.trimmed().toString();
    if (!(integer ? whole : real).match(t).hasMatch())
        return false;
    *out = t.toDouble();
    return true;
}

namespace {

// How a value is read: each as Qt's import reads it, and kept within [low, high] where it is a number.
enum class Read : quint8 {
    Style,        // a style attribute: the declarations kStyles keeps
    Text,         // text of at most `high` characters
    Source,       // a picture's address (a picture without one is left out)
    Colour,       // #rgb, #rrggbb, rgb()/rgba() of numbers, or a colour's name
    Keyword,      // one of `words`, in any case (Qt lower-cases these)
    KeywordExact, // one of `words`, as written (Qt reads these in one case only)
    Integer,      // an integer, spaces around it allowed
    Number,       // a number, spaces around it allowed
    FontSteps,    // <font size>: 1–7, or a step of ±1–7
    Length,       // a number of pixels within [low, high], or a percentage within 0–100
    PictureSize,  // a picture's width or height: read with the tag, together (news_body_structure.cpp)
    Families,     // font family names: at most kMaxFamilyNames, each of kMaxFamilyChars
    FontSize,     // px (whole) within kMinFontPx–kMaxFontPx, pt within kMinFontPt–kMaxFontPt, or a keyword
    LineHeight,   // px within [low, high], a percentage or a factor within kMinLineFactor–kMaxLineFactor, normal
    Pixels,       // px within [low, high]
    Decoration,   // up to three of `words`
};

struct Rule {
    const char *names; // the attributes (or properties) it reads, apart by spaces
    Read read;
    double low = 0, high = 0;
    const char *words = "";
};

// Which attributes each element keeps. "*": every element on the list.
struct AttributeRule {
    const char *elements;
    Rule rule;
};

struct ElementGroup {
    const char *kept; // what the group is, for the reader of the table; null for those off the list
    const char *names;
    quint8 flags;
};

// Bounds of the values that cost Qt's layout where it is large: a line's height and a first line's indent
// follow the largest font a body keeps (kMaxFontPx) twice over; a table or a cell is no wider than a screen.
constexpr double kMaxLinePx = 2 * kMaxFontPx;
constexpr double kMinLineFactor = 0.5, kMaxLineFactor = 3;
constexpr double kMaxIndentPx = 2 * kMaxFontPx;
constexpr double kMaxTablePx = 2000;
constexpr int kMaxFamilyNames = 4;
constexpr int kMaxFamilyChars = 64;

constexpr const char *kAlignWords = "left right center justify middle top bottom";

// The allowlist. What Qt's import reads of each element, attribute and property, kept as it reads it.
constexpr ElementGroup kElements[] = {
    {"blocks", "p div blockquote center address pre h1 h2 h3 h4 h5 h6 dl dt dd", kBlock | kBreaks | kParagraph | kAllowed},
    {"lists", "ul ol li", kBreaks | kParagraph | kAllowed},
    {"tables", "table caption thead tbody tfoot tr", kBreaks | kParagraph | kAllowed},
    {"cells", "td th", kParagraph | kAllowed},
    {"a rule", "hr", kBreaks | kVoid | kParagraph | kAllowed},
    {"emphasis", "b strong i em u s sub sup small big code tt kbd samp var cite dfn nobr span", kInline | kAllowed},
    {"fonts", "font", kInline | kAllowed},
    {"links", "a", kInline | kAllowed},
    {"pictures", "img", kVoid | kAllowed},
    {"line breaks", "br", kVoid | kParagraph | kAllowed},
    {"the document", "html body", kBreaks | kAllowed},
    {"the head", "head title", kAllowed},
    // Qt's own elements that are no part of an article: a document's settings, a style sheet, a script.
    {nullptr, "meta link", kVoid},
    {nullptr, "style script", kRaw},
};

constexpr AttributeRule kAttributes[] = {
    {"*", {"style", Read::Style}},
    {"*", {"align", Read::Keyword, 0, 0, kAlignWords}},
    {"a", {"href name title", Read::Text, 0, kMaxAttributeChars}},
    {"img", {"src", Read::Source, 0, kMaxAttributeChars}},
    {"img", {"alt title", Read::Text, 0, kMaxAttributeChars}},
    {"img", {"width height", Read::PictureSize}},
    {"td th", {"colspan rowspan", Read::Integer, 1, kMaxSpan}},
    {"td th", {"width", Read::Length, 0, kMaxTablePx}},
    {"td th tr", {"valign", Read::Keyword, 0, 0, "top middle bottom baseline"}},
    {"td th tr table", {"bgcolor", Read::Colour}},
    {"table", {"width", Read::Length, 0, kMaxTablePx}},
    {"table", {"border", Read::Number, 0, 4}},
    {"table", {"cellpadding cellspacing", Read::Number, 0, 16}},
    {"font", {"color", Read::Colour}},
    {"font", {"size", Read::FontSteps, 1, 7}},
    {"font", {"face", Read::Families}},
    {"ul ol", {"type", Read::KeywordExact, 0, 0, "1 a A i I disc circle square"}},
};

constexpr Rule kStyles[] = {
    {"color background-color background", Read::Colour},
    {"font-weight", Read::Keyword, 0, 0, "normal bold bolder lighter 100 200 300 400 500 600 700 800 900"},
    {"font-style", Read::Keyword, 0, 0, "normal italic oblique"},
    {"text-decoration", Read::Decoration, 0, 0, "none underline overline line-through"},
    {"text-align", Read::Keyword, 0, 0, "left right center justify start end"},
    {"vertical-align", Read::Keyword, 0, 0, "baseline sub super middle top bottom text-top text-bottom"},
    {"font-size", Read::FontSize, 0, 0, "xx-small x-small small medium large x-large xx-large smaller larger"},
    {"font-family", Read::Families},
    {"line-height", Read::LineHeight, 0, kMaxLinePx},
    {"text-indent", Read::Pixels, 0, kMaxIndentPx},
    {"border-collapse", Read::KeywordExact, 0, 0, "collapse separate"},
};

// Whether `name` is one of the words of `list` (apart by spaces), read without a copy of either.
bool listed(const char *list, QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
    for (const char *from = list; *from;) {
        const char *to = from;
        while (*to && *to != ' ')
            ++to;
        if (QLatin1StringView(from, to - from).compare(name, cs) == 0)
            return true;
        from = *to ? to + 1 : to;
    }
    return false;
}

// The rules by the names they read, made once: a body of many tags asks for one at each attribute.
const Rule *attributeRule(const QString &element, const QString &name) {
    static const auto rules = [] {
        QHash<QString, const Rule *> r; // "element name", or " name" for every element
        for (const AttributeRule &a : kAttributes)
            for (const QString &n : QString::fromLatin1(a.rule.names).split(u' '))
                for (const QString &e : QString::fromLatin1(a.elements).split(u' '))
                    r.insert((e == QLatin1String("*") ? QString() : e) + u' ' + n, &a.rule);
        return r;
    }();
    if (const Rule *r = rules.value(element + u' ' + name))
        return r;
    return rules.value(u' ' + name);
}

const Rule *styleRule(const QString &property) {
    static const auto rules = [] {
        QHash<QString, const Rule *> r;
        for (const Rule &s : kStyles)
            for (const QString &n : QString::fromLatin1(s.names).split(u' '))
                r.insert(n, &s);
        return r;
    }();
    return rules.value(property);
}

// A number with its unit (in any case): the number when `v` has that form.
bool readUnit(const QString &v, QLatin1StringView unit, double *out, bool integer = false) {
    return v.endsWith(unit, Qt::CaseInsensitive) && readNumber(QStringView(v).chopped(unit.size()), out, integer);
}

bool isColour(const QString &v) {
    static const QRegularExpression form(QStringLiteral(
        "^(#[0-9a-fA-F]{3}|#[0-9a-fA-F]{6}|rgba?\\(\\s*[0-9]{1,3}%?\\s*,\\s*[0-9]{1,3}%?\\s*,\\s*[0-9]{1,3}%?"
        "\\s*(,\\s*[0-9]*\\.?[0-9]+\\s*)?\\)|[a-zA-Z]{1,24})$"));
    if (!form.match(v).hasMatch())
        return false;
    return v.front() == u'#' || v.startsWith(QLatin1String("rgb")) ? true : QColor::isValidColorName(v);
}

bool isText(const QString &v, double most) {
    if (v.isEmpty() || v.size() > most)
        return false;
    return std::none_of(v.begin(), v.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

// Font family names, apart by commas, each trimmed and unquoted; empty when one is no name a font has.
QStringList familyNames(const QString &v) {
    QStringList names;
    const QStringList parts = v.split(u',');
    if (parts.size() > kMaxFamilyNames)
        return {};
    for (QString name : parts) {
        name = name.trimmed();
        if (name.size() >= 2 && (name.front() == u'\'' || name.front() == u'"') && name.back() == name.front())
            name = name.mid(1, name.size() - 2).trimmed();
        if (name.isEmpty() || name.size() > kMaxFamilyChars)
            return {};
        for (const QChar c : std::as_const(name))
            if (!c.isLetterOrNumber() && c != u' ' && c != u'-' && c != u'_')
                return {};
        names << name;
    }
    return names;
}

// Whether the body may name these families: each distinct list is a font Qt looks up and keeps.
bool familiesAllowed(const QStringList &names, AllowlistState *state) {
    if (!state)
        return true;
    const QString key = names.join(u',').toLower();
    if (state->families.contains(key))
        return true;
    if (state->families.size() >= kMaxFontFamilies)
        return false;
    state->families.insert(key);
    return true;
}

// One value read by its rule: what is kept (its value bounded), or null. `attribute`: an attribute's
// value, as Qt's import hands it on (no spaces trimmed but around numbers); else a style's value, trimmed.
QString readValue(const Rule &rule, const QString &v, bool attribute, bool *same, AllowlistState *state) {
    *same = true;
    const auto bounded = [&](double n, double low, double high, const QString &unit = QString()) {
        const QString kept = numberText(std::clamp(n, low, high)) + unit;
        *same = kept == v;
        return kept;
    };
    const auto words = [&](Qt::CaseSensitivity cs) { return listed(rule.words, v, cs); };
    double n = 0;
    switch (rule.read) {
    case Read::Style:
    case Read::PictureSize: return {}; // read apart
    case Read::Text: return isText(v, rule.high) ? v : QString();
    case Read::Source: return v.trimmed().isEmpty() || !isText(v, rule.high) ? QString() : v;
    case Read::Colour: return isColour(v) ? v : QString();
    case Read::Keyword: return words(Qt::CaseInsensitive) ? v : QString();
    case Read::KeywordExact: return words(Qt::CaseSensitive) ? v : QString();
    case Read::Integer: return readNumber(v, &n, true) ? bounded(n, rule.low, rule.high) : QString();
    case Read::Number: return readNumber(v, &n) ? bounded(n, rule.low, rule.high) : QString();
    case Read::FontSteps: {
        // Qt reads a step when the value's first character is a sign, else a size; the number, spaces and
        // all, as QString::toInt does.
        if (v.isEmpty() || !readNumber(v, &n, true))
            return {};
        const bool step = v.front() == u'+' || v.front() == u'-';
        const int kept = int(step ? std::clamp(n, -rule.high, rule.high) : std::clamp(n, rule.low, rule.high));
        const QString text =
            step ? (kept < 0 ? QString::number(kept) : u'+' + QString::number(kept)) : QString::number(kept);
        *same = text == v;
        return text;
    }
    case Read::Length: {
        if (readNumber(v, &n))
            return bounded(n, rule.low, rule.high);
        const QString t = v.trimmed();
        if (t.endsWith(u'%') && readNumber(QStringView(t).chopped(1), &n))
            return bounded(n, 0, 100, QStringLiteral("%"));
        return {};
    }
    case Read::Families: {
        const QStringList names = familyNames(v);
        if (names.isEmpty() || !familiesAllowed(names, state))
            return {};
        if (attribute)
            return v; // Qt splits a face at its commas as it stands
        QStringList quoted;
        for (const QString &name : names)
            quoted << (name.contains(u' ') ? u'\'' + name + u'\'' : name);
        const QString kept = quoted.join(QLatin1String(", "));
        *same = kept == v;
        return kept;
    }
    case Read::FontSize: {
        if (words(Qt::CaseInsensitive)) {
            *same = v == v.toLower();
            return v.toLower();
        }
        if (readUnit(v, QLatin1StringView("px"), &n, true)) // Qt reads whole pixels only
            return bounded(n, kMinFontPx, kMaxFontPx, QStringLiteral("px"));
        if (readUnit(v, QLatin1StringView("pt"), &n))
            return bounded(n, kMinFontPt, kMaxFontPt, QStringLiteral("pt"));
        return {};
    }
    case Read::LineHeight: {
        if (v.compare(QLatin1String("normal"), Qt::CaseInsensitive) == 0) {
            *same = v == QLatin1String("normal");
            return QStringLiteral("normal");
        }
        if (readUnit(v, QLatin1StringView("px"), &n))
            return bounded(n, rule.low, rule.high, QStringLiteral("px"));
        if (readUnit(v, QLatin1StringView("%"), &n))
            return bounded(n, 100 * kMinLineFactor, 100 * kMaxLineFactor, QStringLiteral("%"));
        if (readNumber(v, &n))
            return bounded(n, kMinLineFactor, kMaxLineFactor);
        return {};
    }
    case Read::Pixels:
        return readUnit(v, QLatin1StringView("px"), &n) ? bounded(n, rule.low, rule.high, QStringLiteral("px"))
                                                        : QString();
    case Read::Decoration: {
        const QStringList parts = v.split(u' ', Qt::SkipEmptyParts);
        if (parts.isEmpty() || parts.size() > 3)
            return {};
        for (const QString &w : parts)
            if (!listed(rule.words, w, Qt::CaseInsensitive))
                return {};
        *same = v == v.toLower();
        return v.toLower();
    }
    }
    return {};
}

// A style attribute: the declarations it keeps, each value bounded; `same` when that is the style as written.
QString filterStyle(const QString &style, bool *same, AllowlistState *state) {
    // Only declarations of plain words and numbers are read as written: a comment, an escape, a quote or
    // a rule's brace could make Qt's reading another than this one's.
    bool plain = true;
    for (const QChar c : style)
        plain = plain && (c.isLetterOrNumber() || QStringView(u" \t\n\r#%.,()-:;").contains(c)) && c.unicode() < 128;
    static const QRegularExpression important(QStringLiteral("\\s*!\\s*important$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QStringList kept;
    bool dropped = false;
    for (const QString &declaration : style.split(u';')) {
        if (declaration.trimmed().isEmpty())
            continue;
        const qsizetype colon = declaration.indexOf(u':');
        const QString written = colon < 0 ? QString() : declaration.left(colon).trimmed();
        const QString property = written.toLower();
        // `!important` weighs a declaration against a style sheet's, and a body keeps none.
        QString value = colon < 0 ? QString() : declaration.mid(colon + 1).trimmed();
        if (value.contains(u'!'))
            value.remove(important);
        const Rule *rule = styleRule(property);
        bool valueSame = true;
        const QString bounded = rule ? readValue(*rule, value, false, &valueSame, state) : QString();
        if (bounded.isEmpty()) {
            dropped = true;
            continue;
        }
        dropped = dropped || !valueSame || property != written || value != declaration.mid(colon + 1).trimmed();
        kept << property + u':' + bounded;
    }
    *same = plain && !dropped;
    return kept.join(QLatin1String("; "));
}

QString thousands(double v) {
    return v == std::floor(v) && std::abs(v) >= 1000 ? QLocale(QLocale::English).toString(qint64(v)) : numberText(v);
}

QString wordList(const char *words) {
    return QString::fromLatin1(words).split(u' ').join(QLatin1String(", "));
}

QString describe(const Rule &rule) {
    const QString range = thousands(rule.low) + QStringLiteral("–") + thousands(rule.high);
    switch (rule.read) {
    case Read::Style: return QStringLiteral("the style properties below");
    case Read::Text: return QStringLiteral("text of at most %1 characters").arg(thousands(rule.high));
    case Read::Source:
        return QStringLiteral("an address of at most %1 characters; a picture without one is left out")
            .arg(thousands(rule.high));
    case Read::Colour: return QStringLiteral("a colour: #rgb, #rrggbb, rgb()/rgba(), a colour's name");
    case Read::Keyword: return QStringLiteral("one of %1, in any case").arg(wordList(rule.words));
    case Read::KeywordExact: return QStringLiteral("one of %1, as written").arg(wordList(rule.words));
    case Read::Integer: return QStringLiteral("a whole number, %1").arg(range);
    case Read::Number: return QStringLiteral("a number, %1").arg(range);
    case Read::FontSteps: return QStringLiteral("a size %1, or a step of ±%2").arg(range).arg(thousands(rule.high));
    case Read::Length: return QStringLiteral("pixels %1, or 0–100 %").arg(range);
    case Read::PictureSize:
        return QStringLiteral("pixels, at most %1 wide, %2 high and %3 MP (scaled down together)")
            .arg(thousands(kMaxPictureWidth), thousands(kMaxPictureHeight))
            .arg(kMaxPicturePixels / 1'000'000);
    case Read::Families:
        return QStringLiteral("at most %1 font names of up to %2 characters; %3 lists of them a body")
            .arg(kMaxFamilyNames)
            .arg(kMaxFamilyChars)
            .arg(kMaxFontFamilies);
    case Read::FontSize:
        return QStringLiteral("px %1–%2 (whole), pt %3–%4, or one of %5")
            .arg(thousands(kMinFontPx), thousands(kMaxFontPx), thousands(kMinFontPt), thousands(kMaxFontPt),
                 wordList(rule.words));
    case Read::LineHeight:
        return QStringLiteral("px %1, %2–%3 %, a factor %4–%5, or normal")
            .arg(range, thousands(100 * kMinLineFactor), thousands(100 * kMaxLineFactor), thousands(kMinLineFactor),
                 thousands(kMaxLineFactor));
    case Read::Pixels: return QStringLiteral("px %1").arg(range);
    case Read::Decoration: return QStringLiteral("up to three of %1, in any case").arg(wordList(rule.words));
    }
    return {};
}

QString names(const char *list) {
    return QString::fromLatin1(list).split(u' ').join(QLatin1String(", "));
}

} // namespace

quint8 elementFlags(const QString &name) {
    static const QHash<QString, quint8> flags = [] {
        QHash<QString, quint8> f;
        for (const ElementGroup &g : kElements)
            for (const QString &n : QString::fromLatin1(g.names).split(u' '))
                f.insert(n, g.flags);
        return f;
    }();
    return flags.value(name, 0);
}

QString attributeValue(const QString &element, const QString &name, const QString &value, bool *same,
                       AllowlistState *state) {
    *same = true;
    const Rule *rule = attributeRule(element, name);
    if (!rule)
        return {};
    if (rule->read == Read::Style)
        return filterStyle(value, same, state);
    return readValue(*rule, value, true, same, state);
}

QString allowlistMarkdown() {
    QString out = QStringLiteral("| Kept | Elements |\n|---|---|\n");
    for (const ElementGroup &g : kElements)
        if (g.kept)
            out += QStringLiteral("| %1 | %2 |\n").arg(QLatin1String(g.kept), names(g.names));
    out += QStringLiteral("\n| Elements | Attributes | Value kept |\n|---|---|---|\n");
    for (const AttributeRule &a : kAttributes)
        out += QStringLiteral("| %1 | %2 | %3 |\n")
                   .arg(a.elements == QLatin1String("*") ? QStringLiteral("every element kept") : names(a.elements),
                        names(a.rule.names), describe(a.rule));
    out += QStringLiteral("\n| Style property | Value kept |\n|---|---|\n");
    for (const Rule &s : kStyles)
        out += QStringLiteral("| %1 | %2 |\n").arg(names(s.names), describe(s));
    return out;
}

} // namespace newsbodystructure
