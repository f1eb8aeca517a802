#pragma once
// The small pieces the finance pages build their cards from.
#include <QColor>
#include <QString>
#include "res/theme.h"

class QLabel;
class QWidget;

namespace financeui {

// A one-line text of `pixelSize` in `color` (cut with an ellipsis when too narrow when `elide`).
QLabel *text(const QString &text, int pixelSize, QColor color, bool bold = false);
// Like text(), for a name beside a figure: in a narrow row the name is cut with an ellipsis (the whole
// name in its tool tip, text() still whole) so that the figure keeps its room.
QLabel *elidedText(const QString &text, int pixelSize, QColor color, bool bold = false);
// A picture of the application's assets ("assets/images/x.svg") at `size` logical pixels.
QLabel *picture(const QString &assetPath, int size);
// A rounded tag: the text in `color` on the same colour at alpha 31.
QLabel *tag(const QString &text, QColor color, int pixelSize = 12);
// "label" then "value" on one line, both `pixelSize`; the value may wrap.
QWidget *labelValue(const QString &label, const QString &value, int pixelSize, QColor color);
// The width a text of `pixelSize` needs.
int textWidth(const QString &text, int pixelSize);

inline QColor black() {
    return Colours::argb(Colours::kText);
}
inline QColor grey() {
    return Colours::argb(Colours::kTextHint);
}
inline QColor lightGrey() {
    return Colours::argb(Colours::kTextFaint);
}
inline QColor blue() {
    return QColor::fromRgba(Colours::kTheme);
}

} // namespace financeui
