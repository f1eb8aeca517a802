#pragma once
// What a resize test watches.
//
// ResizeWatchApplication: the test program's application, which tracks the depth of Resize deliveries per
// receiver. A Resize that reaches a widget while one to the same widget is still being delivered is a
// layout that entered its own resize again: a grid whose new columns bring or take away a scroll bar, which
// resizes the viewport, which asks for new columns, can recurse without bound until the stack runs out. It
// is recorded with the widget's name, and the nested event is not delivered, so the fault shows as a
// failure in a moment rather than as a hang and a crash.
//
// Watchdog: ends the program with a failure when a step does not come back within its time (a hang inside
// one call, which no wait on a condition can see).
//
// settleLayouts / layoutCounts: waits until every SettledLayout has run its check, and reads how often each
// laid out (a size change may lay one out once).
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <QStringList>
#include <QTextEdit>
#include <QTest>
#include <QWidget>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "ui/widgets/settled_layout.h"

// With RESIZE_TRACE set, the stack of each resize that entered itself (where the sanitizers are linked in).
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace testsupport {

// The class and object names of a widget and of its parents up to its window: "PendingGridView#pendingGrid <
// LitigationPendingListPage < ...".
inline QString widgetPath(const QObject *o) {
    QStringList parts;
    for (int i = 0; o && i < 6; o = o->parent(), ++i) {
        QString part = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty())
            part += QLatin1Char('#') + o->objectName();
        parts << part;
    }
    return parts.join(QStringLiteral(" < "));
}

class ResizeWatchApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *e) override {
        if (e->type() != QEvent::Resize)
            return QApplication::notify(receiver, e);
        if (_depth.value(receiver) > 0 && !qtOwnView(receiver)) {
            if (_reentered.size() < 50)
                _reentered << widgetPath(receiver);
            if (qEnvironmentVariableIsSet("RESIZE_TRACE") && __sanitizer_print_stack_trace)
                __sanitizer_print_stack_trace();
            return true; // not delivered: the loop it would start ends here
        }
        ++_depth[receiver];
        ++_resizes;
        const bool done = QApplication::notify(receiver, e);
        if (--_depth[receiver] <= 0)
            _depth.remove(receiver);
        return done;
    }

    // The viewport of one of Qt's own views used as it is (a QListWidget, a QTreeView): Qt lays its scroll
    // bars out inside the viewport's resize, one level deep, which no project code can change there.
    // So does a QScrollArea for the widget it holds, and a QTextEdit, whose document is laid out again inside
    // the viewport's resize when its scroll bar comes or goes (the article body only asks for its pictures
    // there, once the width has settled).
    static bool qtOwnView(QObject *receiver) {
        QObject *up = receiver->parent();
        if (auto *scroll = qobject_cast<QScrollArea *>(up ? up->parent() : nullptr);
            scroll && scroll->widget() == receiver)
            return QByteArray(scroll->metaObject()->className()).startsWith('Q');
        auto *area = qobject_cast<QAbstractScrollArea *>(up);
        return area && area->viewport() == receiver &&
               (QByteArray(area->metaObject()->className()).startsWith('Q') || qobject_cast<QTextEdit *>(area));
    }

    static ResizeWatchApplication *instance() { return dynamic_cast<ResizeWatchApplication *>(qApp); }
    // The widgets a Resize reached again inside their own (each once per time), and forgets them.
    QStringList takeReentered() {
        QStringList out = _reentered;
        out.removeDuplicates();
        _reentered.clear();
        return out;
    }
    qint64 resizes() const { return _resizes; }

private:
    QHash<QObject *, int> _depth;
    QStringList _reentered;
    qint64 _resizes = 0;
};

class Watchdog {
public:
    Watchdog() : _thread([this] { run(); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(_mutex);
            _quit = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // The step `what` must come back within `seconds` (until the next arm or disarm).
    void arm(const QString &what, int seconds) {
        std::lock_guard lock(_mutex);
        _what = what.toStdString();
        _deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        _armed = true;
        _wake.notify_all();
    }
    void disarm() {
        std::lock_guard lock(_mutex);
        _armed = false;
    }

private:
    void run() {
        std::unique_lock lock(_mutex);
        while (!_quit) {
            if (!_armed) {
                _wake.wait(lock);
                continue;
            }
            if (_wake.wait_until(lock, _deadline) == std::cv_status::timeout && _armed && !_quit &&
                std::chrono::steady_clock::now() >= _deadline) {
                std::fprintf(stderr, "FAIL!  : %s did not come back in time: the window hangs\n", _what.c_str());
                std::fflush(stderr);
                std::_Exit(1);
            }
        }
    }
    std::mutex _mutex;
    std::condition_variable _wake;
    std::string _what;
    std::chrono::steady_clock::time_point _deadline;
    bool _armed = false;
    bool _quit = false;
    std::thread _thread;
};

// Waits until every SettledLayout has run its check and the events posted meanwhile are through without
// asking for another (false when that takes longer than `ms`: a layout that keeps asking again).
inline bool settleLayouts(int ms = 10000) {
    QDeadlineTimer deadline(ms);
    for (;;) {
        const bool none = QTest::qWaitFor(
            [] {
                QCoreApplication::sendPostedEvents();
                return SettledLayout::pendingCount() == 0;
            },
            int(std::max<qint64>(1, deadline.remainingTime())));
        if (!none)
            return false;
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        if (SettledLayout::pendingCount() == 0)
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

// How often each SettledLayout inside `root` has laid out for a size change, by helper.
inline QHash<const SettledLayout *, int> layoutCounts(const QWidget *root) {
    QHash<const SettledLayout *, int> out;
    for (const SettledLayout *l : root->findChildren<SettledLayout *>())
        out.insert(l, l->sizeLayouts());
    return out;
}
// The owners of the helpers inside `root` whose check is still to run.
inline QStringList pendingLayouts(const QWidget *root) {
    QStringList out;
    for (const SettledLayout *l : root->findChildren<SettledLayout *>())
        if (l->pending())
            out << widgetPath(l->parent());
    return out;
}
// The helpers that laid out more than once between two counts, each with its owner's name.
inline QStringList laidOutTwice(const QHash<const SettledLayout *, int> &before, const QWidget *root) {
    QStringList out;
    for (const SettledLayout *l : root->findChildren<SettledLayout *>())
        if (l->sizeLayouts() - before.value(l, 0) > 1)
            out << widgetPath(l->parent()) +
                       QStringLiteral(" laid out %1 times").arg(l->sizeLayouts() - before.value(l, 0));
    return out;
}

} // namespace testsupport

// QTEST_MAIN with the resize-watching application.
#define RESIZE_WATCH_TEST_MAIN(TestObject)                                                                             \
    int main(int argc, char *argv[]) {                                                                                 \
        testsupport::ResizeWatchApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                       \
        TestObject tc;                                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                                          \
    }
