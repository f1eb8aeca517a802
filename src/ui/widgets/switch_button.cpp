/*
 * Paints a track and knob from isChecked(), and brings mouse, Space and Enter together in
 * nextCheckState(), which emits a request in place of changing the state.
 */
#include "ui/widgets/switch_button.h"

#include "ui/widgets/focus_frame.h"

#include <QKeyEvent>
#include <QPainter>

#include "res/theme.h"

SwitchButton::SwitchButton(const QString &name, QWidget *parent) : QAbstractButton(parent) {
    setCheckable(true);
    setText(name);
    setAccessibleName(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// QAbstractButton calls this on a click, and its own version would flip the checked state; here
// that stays until setChecked() is called.
void SwitchButton::nextCheckState() { emit toggleRequested(!isChecked()); }

void SwitchButton::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void SwitchButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF track = QRectF(rect()).adjusted(2, 2, -2, -2);
    const double r = track.height() / 2;
    QColor on = Colours::argb(Colours::kTheme);
    QColor off = Colours::argb(Colours::kSwitchOff);
    if (!isEnabled()) {
        on.setAlpha(120);
        off.setAlpha(120);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? on : off);
    p.drawRoundedRect(track, r, r);
    // At 46 by 28 the track is 42 by 24, so the knob is 20 wide and starts at x 22 when on, 4 when
    // off.
    const double knob = track.height() - 4;
    const double x = isChecked() ? track.right() - 2 - knob : track.left() + 2;
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    if (focusframe::shows(this)) {
        QPen ring(Colours::argb(Colours::kTheme), 1.5);
        p.setPen(ring);
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.5 pen, so the stroke stays inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), r + 2, r + 2);
    }
}
