#pragma once
// What of a news body's HTML reaches Qt: the elements an article uses, each with the attributes it may
// keep, and the style properties any of them may keep, every value read as Qt's HTML import reads it
// (names, keywords and units in any case, spaces around a number, `!important`, character references)
// and bounded where Qt's layout would pay for it. Everything else is left out (deny by default).
//
// The rules are one table of data (news_body_allowlist.cpp); docs/news_body.md prints it as
// allowlistMarkdown() gives it, and a test holds the two together.
#include <QSet>
#include <QString>

namespace newsbodystructure {

// How an element is handled, beside whether its attributes are kept.
enum ElementFlag : quint8 {
    kBlock = 1,    // nests in blocks, each level a margin or an indent of its own
    kBreaks = 2,   // its text stands apart from what is around it: set flat, it begins a line
    kInline = 4,   // set inline by Qt's import (whatever a style sheet says, when it has no attribute)
    kVoid = 8,     // Qt's import gives it no children: it opens nothing
    kAllowed = 16, // on the allowlist: an article uses it
    kRaw = 32,     // its contents are no text (a style sheet, a script): left out with it
    kParagraph = 64, // Qt's import makes a paragraph of it or closes one with it
};

// The flags of an element by its (lower-case) name; 0 for one off the list that Qt makes nothing of.
quint8 elementFlags(const QString &name);

// The font families one body may name (each a font Qt looks up and keeps apart): later ones are
// left out, the text set in the body's own font.
inline constexpr int kMaxFontFamilies = 16;

// What one body's values have asked so far, where a bound is on the body rather than on one value.
struct AllowlistState {
    QSet<QString> families;
};

// What an attribute of an allowed element keeps, its value bounded, or null when it is left out;
// `same` when that is the value as it was read. `state` may be null (nothing counted per body).
QString attributeValue(const QString &element, const QString &name, const QString &value, bool *same,
                       AllowlistState *state = nullptr);

// A number as Qt's import reads an attribute's (QString::toDouble, or toInt when `integer`: spaces around
// it, a sign): false for another form. And a number as the rebuilt HTML writes it.
bool readNumber(QStringView v, double *out, bool integer = false);
QString numberText(double v);

// The allowlist as docs/news_body.md shows it: its tables in Markdown, printed from the rules.
QString allowlistMarkdown();

} // namespace newsbodystructure
