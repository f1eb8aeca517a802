#include "ui/widgets/app_bottom_button.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/my_button.h"

namespace {
const QColor kBarBorder = Colours::argb(Colours::kBorderLight);
}

AppBottomButton::AppBottomButton(const QString &text, std::function<void()> onPressed, bool enabled, bool noTopBorder,
                                 const QString &tip, QWidget *parent)
    : QWidget(parent), _onPressed(std::move(onPressed)), _noTopBorder(noTopBorder) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(14, 6, 14, 6);
    col->setSpacing(4);
    auto style = MyButton::primaryStyle();
    style.disabledBackgroundColor = Colours::argb(Colours::kDisabledGrey);
    style.disabledTextColor = Qt::white;
    _button = new MyButton(text, style, {}, this);
    col->addWidget(_button);
    if (!tip.isEmpty()) {
        auto *t = new QLabel(tip, this);
        t->setAlignment(Qt::AlignCenter);
        t->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp10));
        col->addWidget(t);
    }
    setEnabledState(enabled);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AppBottomButton::setEnabledState(bool enabled) {
    _button->setOnPressed(enabled ? (_onPressed ? _onPressed : [] {}) : std::function<void()>{});
}

void AppBottomButton::paintEvent(QPaintEvent *) {
    if (_noTopBorder)
        return;
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRectF(0, 0, width(), 0.5), kBarBorder);
}

AppBottomButtons::AppBottomButtons(const QString &leftText, const QString &rightText, std::function<void()> onLeft,
                                   std::function<void()> onRight, QMargins margin, QMargins padding, QWidget *parent)
    : QWidget(parent), _margin(margin) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(margin + padding);
    row->setSpacing(0);
    if (!leftText.isEmpty()) {
        _left = new MyButton(leftText, MyButton::outlinedGreyStyle(), onLeft ? std::move(onLeft) : [] {}, this);
        row->addWidget(_left, 1);
        row->addSpacing(16);
    }
    _right = new MyButton(rightText, MyButton::primaryStyle(), onRight ? std::move(onRight) : [] {}, this);
    row->addWidget(_right, 1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void AppBottomButtons::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const QRect r = rect().marginsRemoved(_margin);
    p.fillRect(r, Qt::white);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), 0.5), kBarBorder);
}
