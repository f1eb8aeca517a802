#include "ui/widgets/ripple_widget.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "util/string_utils.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
// A tap target is a button to assistive technology: pressing it runs the tap, as a click or Enter does.
class RippleAccessible : public QAccessibleWidget {
public:
    explicit RippleAccessible(RippleWidget *w) : QAccessibleWidget(w, QAccessible::Button) {}
    RippleWidget *ripple() const { return static_cast<RippleWidget *>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return StringUtils::withoutBreakHints(QAccessibleWidget::text(t));
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        QStringList names = QAccessibleWidget::actionNames();
        if (ripple()->hasTap())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString &name) override {
        if (name == pressAction() && ripple()->hasTap() && ripple()->isEnabled())
            ripple()->tap();
        else
            QAccessibleWidget::doAction(name);
    }
};

QAccessibleInterface *rippleFactory(const QString &className, QObject *o) {
    if (className == QLatin1String("RippleWidget") && o && o->isWidgetType())
        return new RippleAccessible(static_cast<RippleWidget *>(o));
    return nullptr;
}
} // namespace

RippleWidget::RippleWidget(QWidget *child, std::function<void()> onTap, QColor color, double borderRadius, QWidget *parent)
    : QWidget(parent), _color(color), _radius(borderRadius) {
    // Before anything here can make Qt build this widget's accessible interface.
    static const bool installed = [] {
        QAccessible::installFactory(rippleFactory);
        return true;
    }();
    (void)installed;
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

void RippleWidget::tap() {
    // The handler may replace itself (or delete this widget): run a copy.
    if (auto handler = _onTap)
        handler();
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
        p.fillPath(path, Colours::argb(Colours::kSplash)); // the splash colour
    else if (_hovered && _hover.isValid())
        p.fillPath(path, _hover);
    if (focusframe::shows(this))
        p.strokePath(path, QPen(Colours::argb(Colours::kThemeRing), 1, Qt::DotLine));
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
        tap();
}

void RippleWidget::keyPressEvent(QKeyEvent *e) {
    if (_onTap && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)) {
        tap();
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
