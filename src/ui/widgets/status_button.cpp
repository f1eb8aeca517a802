/*
 * Paints a fixed-size text label on a rounded field, with both colours chosen by one optional
 * type. Measuring and painting each build the same font and allow for the same side margins, so a
 * change to either in sizeHint() must be made in paintEvent() too.
 */
#include "ui/widgets/status_button.h"

#include "res/theme.h"
#include "ui/widgets/decorated_box.h"

#include <QPainter>
#include <cmath>

StatusButtonColours statusButtonColours(std::optional<StatusButtonType> type) {
    using Colours::argb;
    if (!type)
        return {argb(Colours::kCyan), argb(Colours::kCyanTint)};
    switch (*type) {
    case StatusButtonType::warning: return {argb(Colours::kWarning), argb(Colours::kWarningTint)};
    case StatusButtonType::success: return {argb(Colours::kSuccess), argb(Colours::kSuccessTint)};
    case StatusButtonType::fail: return {argb(Colours::kDanger), argb(Colours::kDangerTint)};
    case StatusButtonType::cancel: return {argb(Colours::kTextHint), argb(Colours::kStepBackground)};
    }
    // Reached only by a value cast from outside the enumerators; it gets the same pair as no type.
    return {argb(Colours::kCyan), argb(Colours::kCyanTint)};
}

StatusButton::StatusButton(const std::optional<QString> &text, std::optional<StatusButtonType> type, double minWidth,
                           std::optional<double> maxHeight, std::optional<double> fontSize, QWidget *parent)
    : QWidget(parent), _text(text.value_or(QString())), _type(type), _minWidth(minWidth),
      _maxHeight(maxHeight.value_or(24)), _fontSize(fontSize.value_or(12)) {
    setAccessibleName(_text);
    // Layouts keep to sizeHint(), neither stretching nor squeezing the label.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize StatusButton::sizeHint() const {
    QFont f = font();
    f.setPixelSize(int(std::lround(_fontSize)));
    // The 20 is the 10 pixels paintEvent() takes off each side: text 43 wide asks for 63, unless
    // _minWidth is larger.
    const int textW = QFontMetrics(f).horizontalAdvance(_text) + 20;
    return {std::max(textW, int(std::ceil(_minWidth))), int(std::ceil(_maxHeight))};
}

void StatusButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const auto colours = statusButtonColours(_type);
    getCardBoxDecoration(colours.background, 12).paint(p, QRectF(rect()));
    QFont f = font();
    f.setPixelSize(int(std::lround(_fontSize)));
    p.setFont(f);
    p.setPen(colours.text);
    p.drawText(rect().adjusted(10, 0, -10, 0), Qt::AlignCenter, _text);
}
