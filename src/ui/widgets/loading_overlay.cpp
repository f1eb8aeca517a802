#include "ui/widgets/loading_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/toast.h"

LoadingOverlay::LoadingOverlay(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("加载中"));
    setAttribute(Qt::WA_NoSystemBackground);
}

LoadingOverlay *LoadingOverlay::instance() { return AppShell::instance() ? AppShell::instance()->loading() : nullptr; }

void LoadingOverlay::acquire() {
    if (_holders++ == 0 || isHidden()) {
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        raise();
        show();
    }
}

void LoadingOverlay::release() {
    if (_holders > 0 && --_holders == 0)
        hide();
}

LoadingOverlay::Hold::Hold() : _overlay(LoadingOverlay::instance()) {
    if (_overlay)
        _overlay->acquire();
}

LoadingOverlay::Hold::~Hold() {
    if (_overlay)
        _overlay->release();
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    // A message shown while the overlay is up takes the spinner's place: the box would hide the
    // toast beneath it in the middle of the window.
    if (AppShell::instance() && AppShell::instance()->toasts() && !AppShell::instance()->toasts()->visibleToasts().isEmpty())
        return;
    // No mask: the page stays visible; only the box in the middle is drawn.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(width() / 2.0 - 45, height() / 2.0 - 45, 90, 90);
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, Colours::argb(Colours::kBarrier));
    const QRectF ring(box.center().x() - 22.5, box.center().y() - 22.5, 45, 45);
    p.setPen(QPen(Colours::argb(Colours::kWhiteTrack), 3));
    p.drawEllipse(ring.adjusted(2, 2, -2, -2));
    p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(ring.adjusted(2, 2, -2, -2), -_angle * 16, 90 * 16);
}

void LoadingOverlay::mousePressEvent(QMouseEvent *) {
    hide(); // a tap anywhere hides the overlay; the tasks keep running
}

void LoadingOverlay::keyPressEvent(QKeyEvent *e) {
    e->accept(); // the page takes no input while the overlay is shown
}

void LoadingOverlay::timerEvent(QTimerEvent *) {
    _angle = (_angle + 10) % 360;
    update();
}

void LoadingOverlay::showEvent(QShowEvent *) {
    _previousFocus = QApplication::focusWidget();
    setFocus();
    if (!_timer)
        _timer = startTimer(16);
}

void LoadingOverlay::hideEvent(QHideEvent *) {
    if (_timer)
        killTimer(_timer);
    _timer = 0;
    if (_previousFocus && hasFocus())
        _previousFocus->setFocus();
}
