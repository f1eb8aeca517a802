/*
 * Shows text rows as if on a turning cylinder and lets the user turn it to choose one. The state
 * is a fractional position, _pos, and the row nearest to it, _current; apart from setItems,
 * changes to both go through setPosition, which also reports the rows. Pointer, wheel and key
 * input work out a target row and hand it to animateToPosition, which runs one animation at a
 * time. Painting and hit testing use the same projection of _pos. An accessibility interface,
 * installed with the first wheel, reads and sets the same current row.
 */
#include "ui/widgets/wheel_picker.h"

#include "ui/widgets/focus_frame.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <cmath>

#include "res/theme.h"

namespace {
constexpr double kPi = 3.14159265358979323846;
// In pixels: a press that moves less than this up or down stays a click.
constexpr int kDragThreshold = 4;
constexpr int kTypeAheadMs = 900;

// A spin box to assistive technology: its value is the current row's text, and the rows can be
// stepped through with the value interface.
class WheelPickerAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit WheelPickerAccessible(QWidget *w) : QAccessibleWidget(w, QAccessible::SpinBox) {}
    WheelPicker *wheel() const { return static_cast<WheelPicker *>(widget()); }

    // Qt finds the value interface only through this cast; the second base class alone would not
    // expose it.
    void *interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return wheel()->currentText();
        return QAccessibleWidget::text(t);
    }
    QVariant currentValue() const override { return wheel()->currentIndex(); }
    void setCurrentValue(const QVariant &v) override { wheel()->setCurrentIndex(v.toInt()); }
    // Kept at 0 for an empty wheel, where count() - 1 would be -1.
    QVariant maximumValue() const override { return std::max(0, wheel()->count() - 1); }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }
};

// Qt asks the installed factories by class name; null leaves the object to the others.
QAccessibleInterface *wheelAccessibleFactory(const QString &className, QObject *object) {
    if (className == QLatin1String("WheelPicker") && object && object->isWidgetType())
        return new WheelPickerAccessible(static_cast<QWidget *>(object));
    return nullptr;
}
} // namespace

WheelPicker::WheelPicker(QWidget *parent) : QWidget(parent) {
    // A static initialiser runs once per process, so further wheels do not install the factory
    // again.
    static const bool installed = [] {
        QAccessible::installFactory(wheelAccessibleFactory);
        return true;
    }();
    (void)installed;
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setAttribute(Qt::WA_Hover);
}

void WheelPicker::setItems(const QStringList &items) {
    // A running turn aims at a row of the old list, so it ends before the rows change.
    stopAnimation();
    _items = items;
    const int last = std::max(0, count() - 1);
    // On row 9, a new list of 5 rows gives row 4. An empty list gives 0, so the next filling
    // starts at the first row.
    _current = std::clamp(_current, 0, last);
    _pos = _current;
    updateGeometry();
    update();
    // currentIndexChanged is not emitted here, but assistive technology is told, as the same index
    // may now carry another text.
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent ev(this, _current);
        QAccessible::updateAccessibility(&ev);
    }
}

void WheelPicker::setRowHeight(int h) {
    // The lower limit also keeps the divisions by the row height, here and in dragging, away from
    // zero.
    _rowHeight = std::max(12, h);
    updateGeometry();
    update();
}

void WheelPicker::setTextPixelSize(int px) {
    _textPx = px;
    update();
}

void WheelPicker::setTextColor(const QColor &c) {
    _textColor = c;
    update();
}

void WheelPicker::setHorizontalPadding(int px) {
    _padding = px;
    update();
}

void WheelPicker::setBandRounding(bool left, bool right) {
    _roundLeft = left;
    _roundRight = right;
    update();
}

QSize WheelPicker::sizeHint() const { return {80, _rowHeight * 5}; }
QSize WheelPicker::minimumSizeHint() const { return {40, _rowHeight * 3}; }

// Half the height, so that a quarter turn ends at the widget's edge; at least 1 because angles are
// divided by it.
double WheelPicker::radius() const { return std::max(1.0, height() / 2.0); }

// At 200 high with rows of 40 this is 5 - 1 = 4. It is the Page Up/Down step and also bounds the
// rows that rowAt and paintEvent look at.
int WheelPicker::visibleRows() const {
    // The rows that stand fully inside the flat middle of the wheel, at least one.
    return std::max(1, int(height() / _rowHeight) - 1);
}

int WheelPicker::targetIndex() const {
    // _animTarget means something only while _anim is set; a finished or stopped turn leaves its
    // old value behind.
    if (_anim)
        return std::clamp(int(std::lround(_animTarget)), 0, std::max(0, count() - 1));
    return currentIndex();
}

bool WheelPicker::isMoving() const { return _anim || _dragging; }

void WheelPicker::setPosition(double pos, bool passRows) {
    _pos = pos;
    if (!_items.isEmpty()) {
        // The index is clamped but _pos is not, so a wheel dragged past an end keeps reporting the
        // end row.
        const int idx = std::clamp(int(std::lround(pos)), 0, count() - 1);
        while (idx != _current) {
            // Going from row 2 to row 5, a turn reports 3, 4 and 5, a jump only 5. _current is set
            // before the signal, so a listener that asks for the current row gets the one
            // reported.
            const int next = passRows && _current >= 0 ? _current + (idx > _current ? 1 : -1) : idx;
            _current = next;
            if (QAccessible::isActive()) {
                QAccessibleValueChangeEvent ev(this, next);
                QAccessible::updateAccessibility(&ev);
            }
            emit currentIndexChanged(next);
            if (_current != next || idx >= count())
                break; // a listener has set the wheel elsewhere, or given it other rows
        }
    }
    // Needed even when the row stays the same, since the fraction of _pos moves the drawing.
    update();
}

void WheelPicker::stopAnimation() {
    if (!_anim)
        return;
    _anim->stop();
    // Not deleted at once: a listener of currentIndexChanged can get here from within the
    // animation's own valueChanged signal.
    _anim->deleteLater();
    _anim = nullptr;
}

void WheelPicker::animateToPosition(double pos, int durationMs, QEasingCurve curve) {
    stopAnimation();
    _animTarget = pos;
    // With no time or no distance there is nothing to animate, and the position is set before this
    // returns.
    if (durationMs <= 0 || std::abs(pos - _pos) < 1e-6) {
        setPosition(pos);
        return;
    }
    auto *a = new QVariantAnimation(this);
    _anim = a;
    a->setStartValue(_pos);
    a->setEndValue(pos);
    a->setDuration(durationMs);
    a->setEasingCurve(curve);
    // A stopped animation lives on until the event loop deletes it; the comparison keeps it from
    // moving a wheel that has since been given another turn.
    connect(a, &QVariantAnimation::valueChanged, this, [this, a](const QVariant &v) {
        if (_anim == a)
            setPosition(v.toDouble());
    });
    connect(a, &QVariantAnimation::finished, this, [this, a, pos] {
        if (_anim != a)
            return;
        // Cleared before the last setPosition, so that a turn started by a listener there is not
        // lost. That call also puts the wheel exactly on its target.
        _anim = nullptr;
        a->deleteLater();
        setPosition(pos);
    });
    a->start();
}

void WheelPicker::setCurrentIndex(int index) {
    if (_items.isEmpty())
        return;
    // Otherwise the next frame of a running turn would carry the wheel away from the row set here.
    stopAnimation();
    setPosition(std::clamp(index, 0, count() - 1), false);
}

void WheelPicker::animateToIndex(int index, int durationMs, QEasingCurve curve) {
    if (_items.isEmpty())
        return;
    animateToPosition(std::clamp(index, 0, count() - 1), durationMs, curve);
}

void WheelPicker::stepBy(int rows) {
    if (_items.isEmpty())
        return;
    // Steps taken while the wheel still turns add up from where it is going.
    const int from = targetIndex();
    // While the wheel turns from row 2 to row 3, another step down starts from 3 and goes to 4.
    const int to = std::clamp(from + rows, 0, count() - 1);
    if (to == from && !_anim)
        return;
    animateToIndex(to, 150, QEasingCurve::OutCubic);
}

QRect WheelPicker::rowRect(int index) const {
    // The distance from the band, taken as an arc, gives the angle; its sine places the row and
    // its cosine squeezes it. At 200 high with rows of 40, the row below the band has an angle of
    // 0.4, a centre near 139 and covers y 121 to 156. From a quarter turn on, a row is out of
    // sight and its rect is null.
    const double theta = (index - _pos) * _rowHeight / radius();
    if (index < 0 || index >= count() || std::abs(theta) >= kPi / 2)
        return {};
    const double cy = height() / 2.0 + radius() * std::sin(theta);
    const double hh = _rowHeight * std::cos(theta) / 2.0;
    return QRect(QPoint(0, int(std::lround(cy - hh))), QPoint(width() - 1, int(std::lround(cy + hh)) - 1));
}

// Takes the row whose centre is nearest, so a point beside the rows still finds one; -1 only when
// no row is visible.
int WheelPicker::rowAt(int y) const {
    int best = -1;
    double bestDist = 1e9;
    for (int i = std::max(0, int(_pos) - visibleRows() - 2); i < std::min(count(), int(_pos) + visibleRows() + 3);
         ++i) {
        const QRect r = rowRect(i);
        if (r.isNull())
            continue;
        const double d = std::abs(r.center().y() - y);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

void WheelPicker::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // The selection band: light grey, rounded only where the wheel has no neighbour.
    const QRectF band(0, (height() - _rowHeight) / 2.0, width(), _rowHeight);
    const double r = 8;
    QPainterPath path;
    // Under this rule the square half laid over the rounded shape adds to it; the default odd-even
    // rule would cut out the overlap.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(band, (_roundLeft || _roundRight) ? r : 0, (_roundLeft || _roundRight) ? r : 0);
    if (!_roundLeft)
        path.addRect(QRectF(band.left(), band.top(), band.width() / 2, band.height()));
    if (!_roundRight)
        path.addRect(QRectF(band.center().x(), band.top(), band.width() / 2, band.height()));
    p.fillPath(path.simplified(), Colours::argb(Colours::kWheelBand));
    if (focusframe::shows(this)) {
        QPen pen(Colours::argb(Colours::kTheme), 1.5);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(band.adjusted(1, 1, -1, -1), 6, 6);
    }

    QFont f = font();
    f.setPixelSize(_textPx);
    p.setFont(f);
    const QFontMetrics fm(f);
    const int textWidth = std::max(0, width() - 2 * _padding);
    const double R = radius();
    for (int i = std::max(0, int(_pos) - visibleRows() - 3); i < std::min(count(), int(_pos) + visibleRows() + 4); ++i) {
        const double theta = (i - _pos) * _rowHeight / R;
        // Rows turned almost edge-on are too squeezed to read; the wheel leaves them out.
        if (std::abs(theta) >= 1.25)
            continue;
        const double c = std::cos(theta);
        const double cy = height() / 2.0 + R * std::sin(theta);
        // The alpha set below replaces any the text colour had. A row at an angle of 0.4 gets
        // about 0.84 for its turn, times 0.75 outside the band, so about 0.63.
        QColor col = _textColor;
        // Rows fade as they turn away; the row in the band keeps the full colour.
        col.setAlphaF(std::clamp(0.25 + 0.75 * c * c * c, 0.0, 1.0) *
                      (std::abs(i - _pos) < 0.5 ? 1.0 : 0.75));
        p.setPen(col);
        p.save();
        // The origin moves to the row's centre before the scaling, so the text is squeezed about
        // its own middle.
        p.translate(width() / 2.0, cy);
        p.scale(1.0, c);
        const QString text = fm.elidedText(_items.at(i), Qt::ElideRight, textWidth);
        p.drawText(QRectF(-textWidth / 2.0, -_rowHeight / 2.0, textWidth, _rowHeight), Qt::AlignCenter, text);
        p.restore();
    }
}

void WheelPicker::mousePressEvent(QMouseEvent *e) {
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    // A press holds a turning wheel where it is, possibly between two rows; the release then turns
    // it to a row.
    stopAnimation();
    _pressed = true;
    _dragging = false;
    _pressPos = e->position();
    _lastMovePos = e->position();
    _pressRowPos = _pos;
    _velocity = 0;
    _moveClock.start();
    e->accept();
}

void WheelPicker::mouseMoveEvent(QMouseEvent *e) {
    if (!_pressed || _items.isEmpty())
        return;
    const QPointF now = e->position();
    if (!_dragging && std::abs(now.y() - _pressPos.y()) < kDragThreshold)
        return;
    _dragging = true;
    // At least 1 ms, as two moves can arrive within the same millisecond and the speed divides by
    // this.
    const double dt = std::max<qint64>(1, _moveClock.restart()) / 1000.0;
    // Moving the pointer up counts as positive, towards later rows. With rows of 40, 20 pixels up
    // in 10 ms is half a row at 50 rows per second, which raises a speed of 0 to 30.
    const double dRows = -(now.y() - _lastMovePos.y()) / _rowHeight;
    // A smoothed speed: the flick at release carries the wheel on.
    _velocity = 0.6 * (dRows / dt) + 0.4 * _velocity;
    _lastMovePos = now;
    // Worked out from the press point, not added up move by move, so the resistance below applies
    // once to the whole overshoot: -1.5 becomes -0.5.
    double pos = _pressRowPos - (now.y() - _pressPos.y()) / _rowHeight;
    // Beyond either end the wheel resists and follows at a third of the pointer's pace.
    const double last = count() - 1;
    if (pos < 0)
        pos = pos / 3.0;
    else if (pos > last)
        pos = last + (pos - last) / 3.0;
    setPosition(pos);
    e->accept();
}

void WheelPicker::mouseReleaseEvent(QMouseEvent *e) {
    if (!_pressed || e->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(e);
        return;
    }
    _pressed = false;
    e->accept();
    // The rows may have been taken away between press and release.
    if (_items.isEmpty())
        return;
    if (!_dragging) {
        // A click on a row turns the wheel to it.
        const int row = rowAt(int(e->position().y()));
        if (row >= 0)
            animateToIndex(row, 200, QEasingCurve::OutCubic);
        return;
    }
    _dragging = false;
    // A pause before the release stops the flick.
    const double v = _moveClock.elapsed() > 80 ? 0.0 : std::clamp(_velocity, -40.0, 40.0);
    // A quarter second of the speed is added: at 3.2 with 8 rows per second the target is 5.2,
    // rounded to row 5, and the turn takes 222 ms. Rounding and clamping also bring a wheel let go
    // between rows or past an end back onto a row.
    const double target = std::clamp(std::round(_pos + v * 0.25), 0.0, double(count() - 1));
    const int ms = std::clamp(int(150 + std::abs(target - _pos) * 40), 150, 700);
    animateToPosition(target, ms, QEasingCurve::OutCubic);
}

void WheelPicker::wheelEvent(QWheelEvent *e) {
    if (_items.isEmpty()) {
        e->ignore();
        return;
    }
    // Fine-grained devices send parts of a 120 notch. Three events of 50 add up to 150, which
    // gives one step and leaves 30 for the next.
    _wheelAccum += e->angleDelta().y();
    const int steps = _wheelAccum / 120;
    if (steps == 0) {
        e->accept();
        return;
    }
    _wheelAccum -= steps * 120;
    // Counted from the target, so notches that come during a turn add up.
    const int from = targetIndex();
    const int to = std::clamp(from - steps, 0, count() - 1);
    if (to == from) {
        e->ignore(); // at an end: let an enclosing scroll area have the wheel
        return;
    }
    e->accept();
    animateToIndex(to, 150, QEasingCurve::OutCubic);
}

bool WheelPicker::jumpToTyped(const QString &text) {
    if (!_typedClock.isValid() || _typedClock.elapsed() > kTypeAheadMs)
        _typed.clear();
    // Restarted with each key, so the time limit runs from the last one, not the first.
    _typedClock.start();
    // Typing the same character again steps through the rows that begin with it.
    const bool repeat = _typed.size() == 1 && text.size() == 1 && _typed.compare(text, Qt::CaseInsensitive) == 0;
    if (!repeat)
        _typed += text;
    const int n = count();
    // A single character looks from the next row on, so it moves off a row that already matches.
    // Longer text starts at the target row itself: with rows 10, 11 and 12, typing 1 on row 10
    // goes to 11, and a 2 after it goes to 12.
    const int start = targetIndex() + (_typed.size() == 1 ? 1 : 0);
    for (int k = 0; k < n; ++k) {
        // The search wraps past the end and tries the starting row once.
        const int i = (start + k) % n;
        if (_items.at(i).startsWith(_typed, Qt::CaseInsensitive)) {
            animateToIndex(i, 150, QEasingCurve::OutCubic);
            return true;
        }
    }
    return false;
}

void WheelPicker::keyPressEvent(QKeyEvent *e) {
    if (_items.isEmpty()) {
        QWidget::keyPressEvent(e);
        return;
    }
    switch (e->key()) {
    case Qt::Key_Up: stepBy(-1); break;
    case Qt::Key_Down: stepBy(1); break;
    case Qt::Key_PageUp: stepBy(-visibleRows()); break;
    case Qt::Key_PageDown: stepBy(visibleRows()); break;
    case Qt::Key_Home: animateToIndex(0, 150, QEasingCurve::OutCubic); break;
    case Qt::Key_End: animateToIndex(count() - 1, 150, QEasingCurve::OutCubic); break;
    default: {
        const QString t = e->text();
        // Keys held with Ctrl or Alt are left to shortcuts, and blanks are not taken as typed
        // text.
        if (!t.isEmpty() && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
            !t.at(0).isSpace()) {
            if (jumpToTyped(t)) {
                e->accept();
                return;
            }
        }
        // The base class ignores keys it does not use, so they go on to the parent widget.
        QWidget::keyPressEvent(e);
        return;
    }
    }
    // Accepted even when the wheel is already at an end, so these keys do not reach an enclosing
    // scroll area.
    e->accept();
}

void WheelPicker::focusInEvent(QFocusEvent *e) {
    QWidget::focusInEvent(e);
    // The frame around the band depends on the focus, so gaining or losing it needs a repaint.
    update();
}

void WheelPicker::focusOutEvent(QFocusEvent *e) {
    QWidget::focusOutEvent(e);
    update();
}
