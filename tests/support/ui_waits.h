#pragma once
// Waits of the widget tests on what they need, in place of fixed sleeps.
#include "ui/widgets/page_stack.h"

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QSize>
#include <QWidget>
#include <QtTest>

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
    return sized && still;
}

// Before a picture for looking at by hand: what is posted (layouts, repaints) runs first.
inline void settleForPicture() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
}

} // namespace testsupport
