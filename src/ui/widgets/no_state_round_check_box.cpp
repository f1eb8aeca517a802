#include "ui/widgets/no_state_round_check_box.h"

#include "res/theme.h"

#include <QKeyEvent>
#include <QPainter>

NoStateRoundCheckBox::NoStateRoundCheckBox(std::function<void(bool)> onChanged, bool value, const QString &label,
                                           QMargins padding, QWidget *parent)
    : QAbstractButton(parent), _onChanged(std::move(onChanged)), _value(value), _padding(padding) {
    setText(label);
    setAccessibleName(label);
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (_onChanged)
            _onChanged(!_value);
    });
}

void NoStateRoundCheckBox::setValue(bool value) {
    if (_value == value)
        return;
    _value = value;
    update();
}

void NoStateRoundCheckBox::paintMark(QPainter &p, const QRectF &box, bool value) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (value) {
        p.setPen(Qt::NoPen);
        p.setBrush(Colours::argb(Colours::kTheme));
        p.drawEllipse(box);
        QPen tick(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(tick);
        p.drawPolyline(QPolygonF{box.topLeft() + QPointF(5, 10.5), box.topLeft() + QPointF(8.5, 14),
                                 box.topLeft() + QPointF(15, 7)});
    } else {
        p.setPen(QPen(Colours::argb(Colours::kScrollbar), 1.2));
        p.setBrush(Qt::white);
        p.drawEllipse(box);
    }
    p.restore();
}

QSize NoStateRoundCheckBox::sizeHint() const {
    const int textW = text().isEmpty() ? 0 : 8 + fontMetrics().horizontalAdvance(text());
    return {_padding.left() + 24 + textW + _padding.right() + 2, _padding.top() + 28 + _padding.bottom()};
}

void NoStateRoundCheckBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect inner = rect().marginsRemoved(_padding);
    paintMark(p, QRectF(inner.left() + 2, inner.center().y() - 10, 20, 20), _value);
    if (hasFocus()) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
    if (!text().isEmpty()) {
        p.setPen(Colours::argb(Colours::kLabelGrey));
        p.drawText(QRect(inner.left() + 32, inner.top(), inner.width() - 32, inner.height()),
                   Qt::AlignVCenter | Qt::AlignLeft, text());
    }
}

void NoStateRoundCheckBox::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}
