#pragma once
// The resize sweep's window: the signed-in main window over the demo's data set (as the a11y harness builds
// it), and the sweep a page on show goes through: the window resized from 1400x900 down to 667x375 and back,
// through even steps and one pixel either side of each width where a layout of the page changes what it does,
// with the heights between, each step left to settle. A page is swept only once it has loaded (no busy view,
// no error view). At every step nothing may enter its own resize again, nothing may lay out more than once,
// nothing on show may reach past the window's edge, every list lays its rows out at its viewport's width, and
// the window must come back (a watchdog ends a hang); back at 1400x900 the window holds no more widgets than
// before. Each page swept is named on the console (qInfo) with the sizes and borders it went through.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>

#include "config/build_config.h"
#include "manager/sp_helper.h"
#include "manager/storage_manager.h"
#include "model/entity/user_info.h"
#include "support/demo_platform.h"
#include "support/resize_watch.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/pages/root/tab_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"

namespace testsupport {

class ResizeSweep {
public:
    static constexpr QSize kLargest{1400, 900};
    static constexpr QSize kSmallest{667, 375};

    // Call from initTestCase with the demo's data folder (it may fail the test).
    void start(const QString &dataDir) {
        testenv::isolateSettings();
        AppRouter::registerAll();
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        QString error;
        QVERIFY2(demo.startAsPlatform(dataDir, &error), qPrintable(error));
        BuildConfig::setBaseUrlOverrideForTesting(demo.baseUrl());
        const UserInfo user = demo.signedInUser();
        QVERIFY(testsupport::runTask(SpHelper::saveUser(user)).finished);
        app = std::make_unique<MyApp>();
        app->resize(kLargest);
        app->openInitialRoute(QStringLiteral("/"));
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        QTRY_VERIFY_WITH_TIMEOUT(tabs() && tabs()->isVisible(), 30000);
        QVERIFY(settleLayouts());
        (void)ResizeWatchApplication::instance()->takeReentered();
    }
    void stop() {
        app.reset();
        StorageManager::resetForTesting();
    }

    TabPage *tabs() const {
        Route *r = app ? app->rootStack()->top() : nullptr;
        if (auto *t = r ? qobject_cast<TabPage *>(r->widget()) : nullptr)
            return t;
        return app ? app->findChild<TabPage *>() : nullptr;
    }

    // Until the pages on show have their data (no busy view left), then every layout settled; false when a
    // page is still busy after a while.
    bool waitLoaded() const {
        const bool loaded = QTest::qWaitFor(
            [this] {
                for (auto *busy : app->findChildren<ViewStateBusyWidget *>())
                    if (busy->isVisible())
                        return false;
                return true;
            },
            15000);
        if (!loaded)
            for (auto *busy : app->findChildren<ViewStateBusyWidget *>())
                if (busy->isVisible())
                    qWarning().noquote() << "still loading:" << testsupport::widgetPath(busy);
        return settleLayouts() && loaded;
    }
    // Closes every side window and dialog on show, and what opened on top of each (by their own stacks).
    bool closeOverlays() const {
        const auto top = [this]() -> ModalOverlay * {
            ModalOverlay *shown = nullptr;
            for (ModalOverlay *o : app->findChildren<ModalOverlay *>())
                if (o->isVisible())
                    shown = o;
            return shown;
        };
        for (int i = 0; i < 20 && top(); ++i) {
            ModalOverlay *overlay = top();
            if (!PageStack::popFrom(overlay))
                overlay->hide();
            if (!QTest::qWaitFor([&] { return top() != overlay; }))
                return false;
        }
        return !top() && settleLayouts();
    }
    // Whether what `root` shows is the error view of a load that failed.
    static bool showsError(const QWidget *root) {
        const auto errors = root->findChildren<ViewStateErrorWidget *>();
        return std::any_of(errors.cbegin(), errors.cend(), [](const QWidget *w) { return w->isVisible(); });
    }

    // The widgets on show under `root` that reach past the window's left or right edge, where no scroll
    // area that scrolls sideways brings them into view.
    QStringList outsideWindow(const QWidget *root) const {
        QStringList out;
        const int right = app->width();
        for (const QWidget *w : root->findChildren<QWidget *>()) {
            if (!w->isVisible() || w->width() <= 0 || w->isWindow() || reachedSideways(w, root))
                continue;
            const QPoint at = w->mapTo(app.get(), QPoint(0, 0));
            if (at.x() < 0 || at.x() + w->width() > right)
                out << testsupport::widgetPath(w) +
                           QStringLiteral(" spans %1..%2 in a window %3 wide")
                               .arg(at.x())
                               .arg(at.x() + w->width())
                               .arg(right) +
                           (out.isEmpty() ? QStringLiteral(", held wide by ") + widenedBy(w) : QString());
            if (out.size() >= 5)
                break;
        }
        return out;
    }

    // The lists on show under `root` whose rows are not laid out at their viewport's width: a list of rows
    // (not a grid of cards) gives each row the viewport's width, and a row's widget stands where its row is.
    static QStringList rowsOffWidth(const QWidget *root) {
        QStringList out;
        for (const QListView *list : root->findChildren<QListView *>()) {
            if (!list->isVisible() || !list->model() || list->viewMode() != QListView::ListMode || list->isWrapping() ||
                list->flow() != QListView::TopToBottom || list->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff)
                continue;
            const int width = list->viewport()->width() - 2 * list->spacing();
            const int rows = list->model()->rowCount(list->rootIndex());
            for (int r = 0; r < rows; ++r) {
                const QModelIndex index = list->model()->index(r, list->modelColumn(), list->rootIndex());
                const QRect drawn = list->visualRect(index);
                const QWidget *widget = list->indexWidget(index);
                const bool widgetOff = widget && widget->isVisible() && widget->geometry() != drawn;
                if (drawn.width() != width || widgetOff) {
                    out << testsupport::widgetPath(list) +
                               QStringLiteral(": row %1 drawn %2 wide%3 in a viewport %4 wide")
                                   .arg(r)
                                   .arg(drawn.width())
                                   .arg(widgetOff ? QStringLiteral(", its widget %1 wide").arg(widget->width())
                                                  : QString())
                                   .arg(width);
                    break;
                }
            }
        }
        return out;
    }

    // Shows the window's tab `tab` with its data.
    bool selectTab(int tab) const {
        tabs()->changeSelectPage(tab);
        return QTest::qWaitFor([&] { return tabs()->navigator(tab)->isVisible(); }) && waitLoaded();
    }
    // The first widget of type T on show.
    template <class T>
    T *shown() const {
        for (T *p : app->findChildren<T *>())
            if (p->isVisible())
                return p;
        return nullptr;
    }

    // Goes through the sweep with what the window shows now, named `name`; fails the test at the first
    // step that goes wrong. The widths a layout tells apart are looked for inside `focus` (the page or
    // overlay swept); every layout of the window is watched all the same.
    void sweep(const QString &name, QWidget *focus = nullptr) {
        watchdog.arm(name + QStringLiteral(" at 1400x900"), 90);
        app->resize(kLargest);
        QVERIFY2(settleLayouts(30000), qPrintable(name + QStringLiteral(": a layout keeps asking again")));
        watchdog.disarm();
        (void)ResizeWatchApplication::instance()->takeReentered();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int widgetsBefore = int(app->findChildren<QWidget *>().size());
        const QWidget *shown = focus ? focus : app.get();
        if (showsError(shown)) {
            QFAIL(qPrintable(name + QStringLiteral(": shows the error view of a load that failed")));
        }
        int borders = 0;
        const QList<QSize> down = sizesDown(shown, &borders);
        QList<QSize> steps = down;
        for (auto it = down.crbegin(); it != down.crend(); ++it)
            if (*it != kSmallest)
                steps << *it;
        int layouts = 0;
        for (const QSize size : std::as_const(steps)) {
            step(name, size, &layouts, focus);
            if (QTest::currentTestFailed())
                return;
        }
        // Nothing keeps growing: one more cycle down and back leaves as many widgets as the first did.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int widgetsCycled = int(app->findChildren<QWidget *>().size());
        for (const QSize size : {kSmallest, kLargest}) {
            step(name, size, &layouts, focus);
            if (QTest::currentTestFailed())
                return;
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const int widgetsAfter = int(app->findChildren<QWidget *>().size());
        qInfo().noquote() << "resize sweep:" << name << "- loaded," << steps.size() + 2 << "sizes," << borders
                          << "borders," << layouts << "layouts," << widgetsBefore << "->" << widgetsCycled << "->"
                          << widgetsAfter << "widgets";
        // (A page may finish a load in the first cycle, hence a little room; a rebuild that leaks leaves
        // hundreds.)
        QVERIFY2(
            widgetsAfter <= widgetsCycled + 20,
            qPrintable(
                name +
                QStringLiteral(": %1 widgets after a cycle, %2 after the next").arg(widgetsCycled).arg(widgetsAfter)));
    }

    DemoPlatform demo;
    std::unique_ptr<MyApp> app;
    Watchdog watchdog;

private:
    // The children, one inside the next, whose least widths hold `w` wide: where a page wider than its window
    // takes its width from.
    static QString widenedBy(const QWidget *w) {
        QStringList chain;
        for (int depth = 0; w && depth < 16; ++depth) {
            const QWidget *widest = nullptr;
            int most = -1;
            for (const QWidget *c : w->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
                const int least = std::max(c->minimumSizeHint().width(), c->minimumWidth());
                if (c->isVisible() && !c->isWindow() && least > most) {
                    most = least;
                    widest = c;
                }
            }
            if (widest)
                chain << QString::fromLatin1(widest->metaObject()->className()) +
                             (widest->objectName().isEmpty() ? QString() : QLatin1Char('#') + widest->objectName()) +
                             QStringLiteral(" (%1)").arg(most);
            w = widest;
        }
        return chain.join(QStringLiteral(" > "));
    }

    // Whether `w` lies inside a scroll area (below `root`) whose content scrolls sideways.
    static bool reachedSideways(const QWidget *w, const QWidget *root) {
        for (const QWidget *p = w->parentWidget(); p && p != root; p = p->parentWidget())
            if (auto *area = qobject_cast<const QAbstractScrollArea *>(p))
                if (area->horizontalScrollBar()->maximum() > 0)
                    return true;
        return false;
    }

    // Every layout of the window is watched for entering its resize again; those of the page on show
    // (`focus`, else the whole window) for laying out more than once.
    void step(const QString &name, QSize size, int *layouts, const QWidget *focus) {
        const QWidget *shown = focus ? focus : app.get();
        const auto before = layoutCounts(shown);
        const QString what = QStringLiteral("%1 at %2x%3").arg(name).arg(size.width()).arg(size.height());
        watchdog.arm(what, 90);
        app->resize(size);
        const bool settled = settleLayouts(30000);
        watchdog.disarm();
        QVERIFY2(settled, qPrintable(what + QStringLiteral(": a layout keeps asking again: ") +
                                     pendingLayouts(app.get()).join(QStringLiteral("; "))));
        const QStringList reentered = ResizeWatchApplication::instance()->takeReentered();
        QVERIFY2(reentered.isEmpty(), qPrintable(what + QStringLiteral(": entered its own resize again: ") +
                                                 reentered.join(QStringLiteral("; "))));
        const QStringList twice = laidOutTwice(before, shown);
        QVERIFY2(twice.isEmpty(), qPrintable(what + QStringLiteral(": ") + twice.join(QStringLiteral("; "))));
        const QStringList outside = outsideWindow(shown);
        const QStringList rows = rowsOffWidth(shown);
        QVERIFY2(outside.isEmpty() && rows.isEmpty(),
                 qPrintable(what + QStringLiteral(": ") + (rows + outside).join(QStringLiteral("; "))));
        for (const SettledLayout *l : shown->findChildren<SettledLayout *>())
            *layouts += l->sizeLayouts() - before.value(l, 0);
    }

    // The height that goes with a width on the way from the largest window to the smallest.
    static int heightFor(int width) {
        return kSmallest.height() + (width - kSmallest.width()) * (kLargest.height() - kSmallest.height()) /
                                        (kLargest.width() - kSmallest.width());
    }

    // The widths from the largest window down to the smallest: even steps, and one pixel either side of every
    // width where a layout on show changes what it does (its key), each with its height.
    QList<QSize> sizesDown(const QWidget *focus, int *bordersFound) const {
        QList<int> widths{1400, 1300, 1200, 1100, 1024, 960, 900, 840, 780, 720, 667};
        const QList<SettledLayout *> layouts = focus->findChildren<SettledLayout *>();
        for (const SettledLayout *l : std::as_const(layouts)) {
            auto *owner = qobject_cast<QWidget *>(l->parent());
            if (!owner || !owner->isVisible() || !l->followsWidth())
                continue;
            const int offset = app->width() - l->width();
            QList<int> borders;
            for (int w = kSmallest.width() - offset + 1; w <= kLargest.width() - offset; ++w)
                if (l->keyAt(w) != l->keyAt(w - 1))
                    borders << w + offset;
            // A layout that follows every pixel (a card's width) is sampled.
            if (borders.size() > 8) {
                QList<int> sampled;
                for (int i = 0; i < 8; ++i)
                    sampled << borders[i * borders.size() / 8];
                borders = sampled;
            }
            *bordersFound += int(borders.size());
            for (int b : std::as_const(borders))
                widths << b - 1 << b << b + 1;
        }
        std::sort(widths.begin(), widths.end(), std::greater<int>());
        widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
        QList<QSize> sizes;
        for (int w : std::as_const(widths))
            if (w >= kSmallest.width() && w <= kLargest.width())
                sizes << QSize(w, heightFor(w));
        return sizes;
    }
};

} // namespace testsupport
