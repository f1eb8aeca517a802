#include "ui/widgets/loading_overlay.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "res/theme.h"
#include "ui/widgets/app_shell.h"
#include "ui/widgets/toast.h"

LoadingOverlay::LoadingOverlay(QWidget *parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("加载中"));
    setAttribute(Qt::WA_NoSystemBackground);
}

LoadingOverlay *LoadingOverlay::instance() { return AppShell::instance() ? AppShell::instance()->loading() : nullptr; }

void LoadingOverlay::acquire(const QString &status) {
    if (!status.isEmpty() || _holders == 0)
        setStatus(status);
    if (_holders++ == 0 || isHidden()) {
        if (parentWidget())
            setGeometry(parentWidget()->rect());
        raise();
        show();
    }
}

void LoadingOverlay::release() {
    if (_holders > 0 && --_holders == 0) {
        setStatus({});
        hide();
    }
}

void LoadingOverlay::setStatus(const QString &status) {
    _status = status;
    setAccessibleName(status.isEmpty() ? QStringLiteral("加载中") : status);
    update();
}

LoadingOverlay::Hold::Hold(const QString &status) : _overlay(LoadingOverlay::instance()), _status(status) {
    if (_overlay)
        _overlay->acquire(status);
}

LoadingOverlay::Hold::~Hold() {
    if (!_overlay)
        return;
    if (!_status.isEmpty() && _overlay->_status == _status)
        _overlay->setStatus({}); // its task is over; the others' ring stays without it
    _overlay->release();
}

QFont LoadingOverlay::statusFont() const {
    QFont f = font();
    f.setPixelSize(int(Dimens::font_sp13));
    return f;
}

QRectF LoadingOverlay::boxRect() const {
    const int textWidth = _status.isEmpty() ? 0 : QFontMetrics(statusFont()).horizontalAdvance(_status);
    const qreal w = std::max(90.0, textWidth + 32.0);
    const qreal h = _status.isEmpty() ? 90.0 : 110.0;
    // The window's centre, above any side window: the overlay covers the whole window.
    const QPointF centre = QRectF(rect()).center();
    return {centre.x() - w / 2, centre.y() - h / 2, w, h};
}

void LoadingOverlay::paintEvent(QPaintEvent *) {
    // A message shown while the overlay is up takes the spinner's place: the box would hide the
    // toast beneath it in the middle of the window.
    if (AppShell::instance() && AppShell::instance()->toasts() && !AppShell::instance()->toasts()->visibleToasts().isEmpty())
        return;
    // No mask: the page stays visible; only the box is drawn.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool withStatus = !_status.isEmpty();
    const QFont font = statusFont();
    const QRectF box = boxRect();
    QPainterPath path;
    path.addRoundedRect(box, 10, 10);
    p.fillPath(path, Colours::argb(Colours::kBarrier));
    const QRectF ring(box.center().x() - 22.5, box.top() + 22.5, 45, 45);
    if (withStatus) {
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(box.left(), ring.bottom() + 8, box.width(), 24), Qt::AlignHCenter | Qt::AlignTop, _status);
    }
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
