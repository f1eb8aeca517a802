#pragma once
// Waits of the widget tests on what they need, in place of fixed sleeps.
#include "ui/widgets/page_stack.h"
#include "ui/widgets/settled_layout.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QSize>
#include <QWidget>
#include <QtTest>

#include <functional>

namespace testsupport {

// Once no page or overlay of the window is still sliding or fading in or out (false when one still
// is at the time-out).
[[nodiscard]] inline bool transitionsDone(QWidget *window, int timeoutMs = 5000) {
    const auto moving = [window] {
        for (Route *route : window->findChildren<Route *>())
            for (auto *a : route->findChildren<QAbstractAnimation *>(Qt::FindDirectChildrenOnly))
                if (a->state() == QAbstractAnimation::Running)
                    return true;
        return false;
    };
    return QTest::qWaitFor([&] { return !moving(); }, timeoutMs);
}

// A window given a new size lays itself out through posted events: returns once it has the size,
// its transitions are over and those events have run (false when the size never came).
[[nodiscard]] inline bool laidOutAt(QWidget *window, QSize size, int timeoutMs = 5000) {
    const bool sized = QTest::qWaitFor([&] { return window->size() == size; }, timeoutMs);
    const bool still = transitionsDone(window, timeoutMs);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    // The layouts that follow their width run once the size has settled (ui/widgets/settled_layout.h).
    const bool settled = QTest::qWaitFor(
        [] {
            QCoreApplication::sendPostedEvents();
            return SettledLayout::pendingCount() == 0;
        },
        timeoutMs);
    QCoreApplication::processEvents();
    return sized && still && settled;
}

// Before a picture for looking at by hand: what is posted (layouts, repaints) runs first.
inline void settleForPicture() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    (void)QTest::qWaitFor(
        [] {
            QCoreApplication::sendPostedEvents();
            return SettledLayout::pendingCount() == 0;
        },
        5000);
}

// Drags with the left button in small steps, the way a hand moves a mouse, and pauses before the release
// (no flick). With `holdUntil`, the pointer is held at the end until it is true (at most two seconds), as a
// hand waits for "松开刷新": QScroller applies the moves on its own frame timer, which a loaded machine runs late.
inline void handDrag(QWidget *w, QPoint from, QPoint to, int steps, const std::function<bool()> &holdUntil = {}) {
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    for (int i = 1; i <= steps; ++i)
        QTest::mouseMove(w, from + (to - from) * i / steps, 16);
    if (holdUntil)
        (void)QTest::qWaitFor(holdUntil, 2000);
    QTest::qWait(30); // the pause is the gesture itself, not a wait for something
    QTest::mouseRelease(w, Qt::LeftButton, {}, to, 16);
}

} // namespace testsupport
