#pragma once
// The window a page test drives: the application window with a plain host page on its stack (the
// page a side window opens from), and the small steps those tests share.
#include "ui/app/my_app.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "support/ui_waits.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>

struct PageHarness {
    MyApp *app = nullptr;
    QWidget *host = nullptr;

    // A fresh window at the given size, shown and exposed. Call from init() (it may fail the test).
    // The margins keep the host's pages off a part of the window (where a column would stand).
    void open(QSize size = {1400, 900}, QMargins hostMargins = {}) {
        close();
        app = new MyApp;
        app->resize(size);
        host = new QWidget;
        (new QVBoxLayout(host))->setContentsMargins(hostMargins);
        app->rootStack()->push(host, RouteTransition::none);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app));
    }
    void close() {
        delete app;
        app = nullptr;
        host = nullptr;
    }

    // The page on top of the window's stack, when it is a T.
    template <typename T>
    T *top() const {
        auto *r = app->rootStack()->top();
        return r ? qobject_cast<T *>(r->widget()) : nullptr;
    }
    QStringList toasts() const {
        QStringList out;
        for (auto *t : app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    // A picture of the window into $SCREENSHOT_DIR, when it is set (for looking at pages by hand).
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
};

namespace pagekit {
// The texts of the toasts the window shows now, of one kind (success, information...) or of any.
inline QStringList toastTexts(MyApp *app, std::optional<Toast::Kind> kind = std::nullopt) {
    QStringList out;
    for (auto *t : app->toasts()->visibleToasts())
        if (!kind || t->kind() == *kind)
            out << t->text();
    return out;
}
// Clicks the middle of a widget once it is visible.
inline void click(QWidget *w) {
    QVERIFY(w);
    QTRY_VERIFY(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}
// Whether a widget lies whole across the width of every widget around it up to its window (a scroll
// area's viewport and a side window's panel included): nothing of it is cut at a left or right edge.
inline bool shownWhole(const QWidget *w) {
    if (!w || !w->isVisible())
        return false;
    for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget()) {
        const QRect r(w->mapTo(p, QPoint(0, 0)), w->size());
        if (r.left() < 0 || r.right() > p->width() - 1)
            return false;
        if (p->isWindow())
            break;
    }
    return true;
}
// Whether a label shows its text on one line without cutting it.
inline bool textWhole(const QLabel *l) {
    return l && l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text());
}
// The width the navigation rail takes at the left of the main window (pages see the rest).
inline constexpr int kRailWidth = 114;
// The texts of every label inside a widget.
inline QStringList labelTexts(QWidget *w) {
    QStringList out;
    for (auto *l : w->findChildren<QLabel *>())
        out << l->text();
    return out;
}
} // namespace pagekit
