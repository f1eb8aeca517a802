#include "ui/widgets/ripple_widget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

RippleWidget::RippleWidget(QWidget *child, std::function<void()> onTap, QColor color, double borderRadius, QWidget *parent)
    : QWidget(parent), _color(color), _radius(borderRadius) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    if (child) {
        l->addWidget(child);
        // Its visible text is its accessible name.
        if (auto *label = qobject_cast<QLabel *>(child))
            setAccessibleName(label->text());
        else if (auto *inner = child->findChild<QLabel *>())
            setAccessibleName(inner->text());
    }
    setAttribute(Qt::WA_Hover);
    setOnTap(std::move(onTap));
}

void RippleWidget::setOnTap(std::function<void()> onTap) {
    _onTap = std::move(onTap);
    setFocusPolicy(_onTap ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(_onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void RippleWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), _radius, _radius);
    if (_color.isValid())
        p.fillPath(path, _color);
    if (!_onTap)
        return;
    if (_pressed)
        p.fillPath(path, QColor(0xCC, 0xCC, 0xCC, 0x40)); // the splash colour
    else if (_hovered && _hover.isValid())
        p.fillPath(path, _hover);
    if (hasFocus())
        p.strokePath(path, QPen(QColor(0x62, 0xB9, 0xF6, 160), 1, Qt::DotLine));
}

void RippleWidget::mousePressEvent(QMouseEvent *e) {
    if (_onTap && e->button() == Qt::LeftButton) {
        _pressed = true;
        update();
    }
    QWidget::mousePressEvent(e);
}

void RippleWidget::mouseReleaseEvent(QMouseEvent *e) {
    const bool was = _pressed;
    _pressed = false;
    update();
    if (was && _onTap && rect().contains(e->position().toPoint()))
        _onTap();
}

void RippleWidget::keyPressEvent(QKeyEvent *e) {
    if (_onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        _onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

void RippleWidget::enterEvent(QEnterEvent *) {
    _hovered = true;
    update();
}

void RippleWidget::leaveEvent(QEvent *) {
    _hovered = false;
    _pressed = false;
    update();
}
