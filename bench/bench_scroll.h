#pragma once
// The mean time of one frame while a list scrolls from top to bottom in `frames` steps. Each frame is
// painted into a pixmap, so it is really drawn whatever the platform shows.
#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QPixmap>
#include <QScrollBar>

inline double benchScrollFrameMs(QAbstractScrollArea *view, int frames) {
    QScrollBar *v = view->verticalScrollBar();
    QPixmap frame(view->viewport()->size());
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= frames; ++i) {
        v->setValue(int(qint64(v->maximum()) * i / frames));
        view->viewport()->render(&frame);
    }
    return t.nsecsElapsed() / 1e6 / frames;
}
