#pragma once
// For controls that animate on a timer and must pause while their window is minimised: the control
// filters its window's events, and follows it when it is moved into another window.
#include <QPointer>
#include <QWidget>

namespace windowstate {
// Call from showEvent: makes `control` the event filter of its current window (once per window).
inline void follow(QWidget *control, QPointer<QWidget> &watched) {
    QWidget *w = control->window();
    if (w == watched)
        return;
    if (watched)
        watched->removeEventFilter(control);
    watched = w;
    w->installEventFilter(control);
}

inline bool minimised(const QWidget *control) {
    return control->window() && (control->window()->windowState() & Qt::WindowMinimized);
}
} // namespace windowstate
