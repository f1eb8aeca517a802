#pragma once
// The resize sweep's window: the signed-in main window over the demo's data set (as the a11y harness builds
// it), and the sweep a page on show goes through: the window resized from 1400x900 down to 667x375 and back,
// through even steps and one pixel either side of each border, with the heights between, each step left to
// settle. A border is a window width where a layout of the page changes what it does: the key of the width it
// measures changes there. The window widths are found on the page itself, by resizing the window and reading
// the width each layout measures (a side window or a column does not keep a fixed offset from the window),
// and a few borders a page are sampled, the pages' widest layouts first. A page is swept only once it has
// loaded (no busy view, no error view). At every step nothing may enter its own resize again, nothing may
// lay out more than once, nothing on show may reach past the window's edge, every list lays its rows out at
// its viewport's width, every grid shows ⌊W ÷ slot⌋ columns of its width W without the scroll bar (fewer only
// where it has fewer cells than that), a case list takes its narrow form exactly where its table beside the
// columns cannot show its columns readable, and the window must come back (a watchdog ends a hang); back at
// 1400x900 the window holds no more widgets than before. Each page swept is named on the console (qInfo)
// with the sizes and borders it went through.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QMap>
#include <QPointer>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <climits>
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
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/widget/case_table_view.h"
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
        Borders borders;
        QElapsedTimer searching;
        searching.start();
        const QList<QSize> down = sizesDown(shown, &borders);
        qint64 searched = searching.elapsed();
        QElapsedTimer sweeping;
        sweeping.start();
        QVERIFY2(!showsError(shown), qPrintable(name + QStringLiteral(": shows the error view after a resize")));
        _gridsChecked.clear();
        int layouts = 0;
        int sizes = 0;
        const auto through = [&](const QList<QSize> &down) {
            QList<QSize> steps = down;
            for (auto it = down.crbegin(); it != down.crend(); ++it)
                if (*it != kSmallest)
                    steps << *it;
            sizes += int(steps.size());
            for (const QSize size : std::as_const(steps)) {
                step(name, size, &layouts, focus);
                if (QTest::currentTestFailed())
                    return;
            }
        };
        through(down);
        if (QTest::currentTestFailed())
            return;
        // A list built once the page showed (a section entered afresh) is searched and swept again once it is
        // there.
        if (borders.layouts == 0 && !widthLayouts(shown).isEmpty()) {
            searching.restart();
            const QList<QSize> again = sizesDown(shown, &borders);
            searched += searching.elapsed();
            if (borders.layouts > 0)
                through(again);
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
        qInfo().noquote() << "resize sweep:" << name << "- loaded," << sizes + 2 << "sizes," << borders.crossed
                          << "borders crossed of" << borders.found << "found in" << borders.layouts
                          << "layouts (at most" << kBordersPerPage << "a page, found with" << borders.probes
                          << "widths in" << searched << "ms)," << _gridsChecked.size() << "grids' columns checked,"
                          << layouts << "layouts," << widgetsBefore << "->" << widgetsCycled << "->" << widgetsAfter
                          << "widgets, swept in" << sweeping.elapsed() << "ms";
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
        // A list lays its items out in a turn of its own after the width settles.
        QStringList shape;
        (void)QTest::qWaitFor([&] { return (shape = gridsOff(shown) + formsOff(shown)).isEmpty(); }, 2000);
        QVERIFY2(shape.isEmpty(), qPrintable(what + QStringLiteral(": ") + shape.join(QStringLiteral("; "))));
        for (const SettledLayout *l : shown->findChildren<SettledLayout *>())
            *layouts += l->sizeLayouts() - before.value(l, 0);
    }

    // The height that goes with a width on the way from the largest window to the smallest.
    static int heightFor(int width) {
        return kSmallest.height() + (width - kSmallest.width()) * (kLargest.height() - kSmallest.height()) /
                                        (kLargest.width() - kSmallest.width());
    }

    static constexpr int kBordersPerPage = 8;
    static constexpr int kBordersPerLayout = 3;
    static constexpr int kLayoutsLookedAt = 12; // the widest layouts of a page
    struct Borders {
        int found = 0;   // key changes of the layouts looked at, between the smallest and the largest window
        int crossed = 0; // those sampled: the window is set one pixel either side of each
        int layouts = 0; // the layouts whose key changes in the window's range
        int probes = 0;  // window widths set to find them
    };

    // The width each layout under `focus` measures with the window `width` wide (each width is set once).
    struct Probe {
        QList<QPointer<const SettledLayout>> layouts;
        QMap<int, QList<int>> measured; // window width -> the layouts' measured widths (-1 where gone)
    };
    const QList<int> &probe(Probe &p, int width) const {
        auto it = p.measured.find(width);
        if (it != p.measured.end())
            return *it;
        app->resize(width, heightFor(width));
        (void)settleLayouts(30000);
        QList<int> widths;
        for (const auto &l : std::as_const(p.layouts))
            widths << (l ? l->width() : -1);
        return *p.measured.insert(width, widths);
    }
    // The least window width in (lo, hi] at which layout `i` measures at least `extent`, where it measures
    // less at `lo` and at least that at `hi` (its width grows with the window's): searched by interpolation,
    // which finds a layout that keeps a fixed offset from the window in a few probes, and bisection.
    int windowFor(Probe &p, int i, int extent, int lo, int hi) const {
        for (bool interpolate = true; hi - lo > 1; interpolate = !interpolate) {
            const int mLo = probe(p, lo)[i];
            const int mHi = probe(p, hi)[i];
            // Every other probe halves the range, which bounds the search where the width grows unevenly.
            int guess =
                interpolate && mHi > mLo ? lo + int(qint64(extent - mLo) * (hi - lo) / (mHi - mLo)) : (lo + hi) / 2;
            guess = std::clamp(guess, lo + 1, hi - 1);
            if (probe(p, guess)[i] >= extent)
                hi = guess;
            else
                lo = guess;
        }
        return hi;
    }

    // The layouts on show under `focus` that follow a width, the widest first (at most kLayoutsLookedAt).
    static QList<const SettledLayout *> widthLayouts(const QWidget *focus) {
        QList<const SettledLayout *> layouts;
        for (const SettledLayout *l : focus->findChildren<SettledLayout *>()) {
            auto *owner = qobject_cast<QWidget *>(l->parent());
            if (owner && owner->isVisible() && l->measure() != SettledLayout::Measure::ownerHeight)
                layouts << l;
        }
        std::stable_sort(layouts.begin(), layouts.end(),
                         [](const SettledLayout *a, const SettledLayout *b) { return a->width() > b->width(); });
        if (layouts.size() > kLayoutsLookedAt)
            layouts.resize(kLayoutsLookedAt);
        return layouts;
    }

    // At most kBordersPerLayout of a layout's key changes: those where the key steps unlike at most others
    // (a form that turns where a width follows every pixel), then spread evenly over the rest.
    static QList<int> sampleOf(const QList<int> &extents, const QList<qint64> &steps) {
        QHash<qint64, int> counts;
        for (qint64 step : steps)
            ++counts[step];
        qint64 usual = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > counts.value(usual))
                usual = it.key();
        QList<int> sampled;
        for (int k = 0; k < extents.size() && sampled.size() < kBordersPerLayout; ++k)
            if (steps[k] != usual)
                sampled << extents[k];
        for (int k = 0; sampled.size() < kBordersPerLayout && k < kBordersPerLayout; ++k) {
            const int e = extents[k * (extents.size() - 1) / (kBordersPerLayout - 1)];
            if (!sampled.contains(e))
                sampled << e;
        }
        return sampled;
    }

    // The widths from the largest window down to the smallest: even steps, and one pixel either side of the
    // window widths where a layout on show under `focus` changes what it does (its key), each with its height.
    // The layouts that measure a width are looked at, the widest first; a layout whose key changes at every
    // pixel (a card's width) comes after those that tell a few widths apart. Each layout's key changes are
    // found over the widths it measures at the smallest and the largest window, and each change is mapped to
    // the window width where the layout's measured width reaches it.
    QList<QSize> sizesDown(const QWidget *focus, Borders *borders) const {
        QList<int> widths{1400, 1300, 1200, 1100, 1024, 960, 900, 840, 780, 720, 667};
        const int lo = kSmallest.width(), hi = kLargest.width();
        Probe p;
        for (const SettledLayout *l : widthLayouts(focus))
            p.layouts << l;
        const QList<int> small = probe(p, lo);
        const QList<int> large = probe(p, hi);
        struct Changes {
            int layout;
            QList<int> extents;
            QList<qint64> steps; // how far the key steps at each
        };
        QList<Changes> all;
        for (int i = 0; i < p.layouts.size(); ++i) {
            const SettledLayout *l = p.layouts[i];
            if (!l || small[i] < 0 || large[i] <= small[i])
                continue;
            Changes c{i, {}, {}};
            qint64 before = l->keyAt(small[i]);
            for (int e = small[i] + 1; e <= large[i]; ++e) {
                const qint64 key = l->keyAt(e);
                if (key != before) {
                    c.extents << e;
                    c.steps << key - before;
                }
                before = key;
            }
            if (!c.extents.isEmpty())
                all << c;
        }
        // A few borders first (columns, a form), then those that follow every pixel.
        std::stable_sort(all.begin(), all.end(), [](const Changes &a, const Changes &b) {
            return (a.extents.size() > 40) < (b.extents.size() > 40);
        });
        borders->layouts = int(all.size());
        for (const Changes &c : std::as_const(all)) {
            borders->found += int(c.extents.size());
            QList<int> sampled = c.extents;
            if (sampled.size() > kBordersPerLayout)
                sampled = sampleOf(c.extents, c.steps);
            for (int e : std::as_const(sampled)) {
                if (borders->crossed >= kBordersPerPage)
                    break;
                const int b = windowFor(p, c.layout, e, lo, hi);
                ++borders->crossed;
                widths << b - 1 << b << b + 1;
            }
        }
        std::sort(widths.begin(), widths.end(), std::greater<int>());
        widths.erase(std::unique(widths.begin(), widths.end()), widths.end());
        QList<QSize> sizes;
        for (int w : std::as_const(widths))
            if (w >= lo && w <= hi)
                sizes << QSize(w, heightFor(w));
        borders->probes = int(p.measured.size());
        app->resize(kLargest);
        (void)settleLayouts(30000);
        return sizes;
    }

    // The width a grid counts its columns from: its scroll area's viewport (or the column the owner is laid
    // in, or its window) with the room of the vertical scroll bars that show around it given back.
    static int fullWidth(const SettledLayout *l, const QWidget **cellsIn) {
        const QAbstractScrollArea *area = l->area();
        auto *owner = qobject_cast<const QWidget *>(l->parent());
        // A grid whose columns follow its window counts the window's width, wherever its page stands.
        if (l->measure() == SettledLayout::Measure::windowWidth) {
            *cellsIn = owner;
            return owner->window()->width();
        }
        if (!area || !area->isVisible())
            area = qobject_cast<const QAbstractScrollArea *>(owner);
        const QWidget *inner = area ? area->viewport() : owner;
        // A grid laid in a column counts the column's width: free room the column keeps beside the grid lies
        // inside the width its page counts (the grid keeps it itself, or it counts too few columns).
        if (!area && owner->parentWidget() && !owner->isWindow() &&
            !qobject_cast<const QAbstractScrollArea *>(owner->parentWidget()->parentWidget()))
            inner = owner->parentWidget();
        // A grid counted in the width of the area that holds it (a card's grid in its page's) has its cells
        // in itself; a page that counts the list it holds has them in the list.
        *cellsIn = area && !area->viewport()->isAncestorOf(owner) ? static_cast<const QWidget *>(area) : owner;
        int w = inner->width();
        if (area && area->verticalScrollBar()->isVisible())
            w += area->verticalScrollBar()->width();
        for (const QWidget *p = inner->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
            const auto *outer = qobject_cast<const QAbstractScrollArea *>(p);
            if (outer && outer != area && outer->viewport()->isAncestorOf(inner) &&
                outer->verticalScrollBar()->isVisible())
                w += outer->verticalScrollBar()->width();
        }
        return w;
    }

    // The rows of cells a grid shows, each cell in `in`'s coordinates: a wrapping list's items (one row);
    // a list's row widgets' cells; a widget's own cells; else the cards a list paints (its accessible
    // children). A cell is a widget on show at least ¾ of a slot wide (cells hold their parts).
    static QList<QList<QRect>> cellsOf(const QWidget *in, int slot, int full) {
        const auto cellSized = [&](const QRect &r) { return r.width() >= slot * 3 / 4 && r.width() <= full; };
        const auto cellsIn = [&](const QWidget *row) {
            QList<QRect> cells;
            for (const QWidget *w : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
                if (w->isVisible() && !w->isWindow() && cellSized(w->rect()))
                    cells << QRect(w->mapTo(in, QPoint(0, 0)), w->size());
            return cells;
        };
        QList<QList<QRect>> rows;
        const auto *view = qobject_cast<const QAbstractItemView *>(in);
        const int count = view && view->model() ? std::min(view->model()->rowCount(view->rootIndex()), 200) : 0;
        const auto *list = qobject_cast<const QListView *>(in);
        if (list && (list->isWrapping() || list->viewMode() == QListView::IconMode)) {
            QList<QRect> cells;
            for (int r = 0; r < count; ++r) {
                const QRect rect = list->visualRect(list->model()->index(r, list->modelColumn(), list->rootIndex()));
                if (rect.isValid())
                    cells << rect;
            }
            return {cells};
        }
        if (view) {
            for (int r = 0; r < count; ++r)
                if (const QWidget *row = view->indexWidget(view->model()->index(r, 0, view->rootIndex())))
                    if (row->isVisible())
                        if (const QList<QRect> cells = cellsIn(row); !cells.isEmpty())
                            rows << cells;
            if (rows.isEmpty())
                if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(const_cast<QWidget *>(in))) {
                    // The cards share one width; other children (a footer) are left out.
                    QList<QRect> cells;
                    QHash<int, int> widths;
                    for (int i = 0; i < std::min(iface->childCount(), 200); ++i)
                        if (QAccessibleInterface *child = iface->child(i))
                            if (const QRect r = child->rect(); r.isValid() && cellSized(r)) {
                                cells << r;
                                ++widths[r.width()];
                            }
                    int usual = 0;
                    for (auto it = widths.cbegin(); it != widths.cend(); ++it)
                        if (it.value() > widths.value(usual))
                            usual = it.key();
                    cells.removeIf([usual](const QRect &r) { return r.width() != usual; });
                    rows << cells;
                }
            return rows;
        }
        rows << cellsIn(in);
        // A page that counts the columns of the list it holds: the widest list's cells.
        QSet<int> lefts;
        for (const QRect &r : std::as_const(rows.first()))
            lefts << r.x();
        if (lefts.size() > 1)
            return rows;
        const QAbstractItemView *widest = nullptr;
        for (const QAbstractItemView *v : in->findChildren<QAbstractItemView *>())
            if (v->isVisible() && (!widest || v->width() > widest->width()))
                widest = v;
        return widest ? cellsOf(widest, slot, full) : rows;
    }

    // Every grid on show under `root` shows ⌊W ÷ slot⌋ columns of the full width W its page counts it in (the
    // column it is laid in, or the area it counts in; margins beside it, and a scroll bar's room, not taken off);
    // fewer only where it has too few cells for a full row: all of them in one row, or cells sized for the
    // columns it counts (a group's last row), no wider than W ÷ columns. A grid that counts fewer columns
    // shares W among fewer cells, each wider than that.
    QStringList gridsOff(const QWidget *root) {
        QStringList out;
        for (const SettledLayout *l : root->findChildren<SettledLayout *>()) {
            auto *owner = qobject_cast<const QWidget *>(l->parent());
            if (l->slot() <= 0 || !owner || !owner->isVisible() || SettledLayout::pendingCount() > 0)
                continue;
            const QWidget *in = nullptr;
            const int full = fullWidth(l, &in);
            int shown = 0, cells = 0, cellWidth = 0;
            QList<int> lefts;
            for (const QList<QRect> &row : cellsOf(in, l->slot(), full)) {
                cells += int(row.size());
                QList<int> xs;
                for (const QRect &r : row)
                    if (!xs.contains(r.x()))
                        xs << r.x();
                std::sort(xs.begin(), xs.end());
                if (int(xs.size()) > shown) {
                    shown = int(xs.size());
                    lefts = xs;
                    cellWidth = row.first().width();
                }
            }
            if (shown == 0)
                continue;
            const int columns = SettledLayout::columnsFor(full, l->slot());
            _gridsChecked.insert(l);
            if (shown > columns || (shown < columns && cells > shown && cellWidth * columns > full)) {
                QStringList at;
                for (int x : std::as_const(lefts))
                    at << QString::number(x);
                out << testsupport::widgetPath(owner) +
                           QStringLiteral(": %1 columns of %2-px slots in %3 px, where %4 (%5 cells %6 px wide, at %7)")
                               .arg(shown)
                               .arg(l->slot())
                               .arg(full)
                               .arg(columns)
                               .arg(cells)
                               .arg(cellWidth)
                               .arg(at.join(QLatin1Char(',')));
            }
        }
        return out;
    }

    // Every case list on show takes its narrow form where its window is narrow or the table beside the member
    // and package columns would be narrower than its columns read, and its wide form elsewhere, where the
    // columns of the table it shows share as much as they read.
    static QStringList formsOff(const QWidget *root) {
        QStringList out;
        for (const LitigationListPage *page : root->findChildren<LitigationListPage *>()) {
            if (!page->isVisible() || !page->packageColumn() || !page->caseTable())
                continue;
            const int readable = page->caseTable()->readableWidth();
            const bool narrow = page->width() < LitigationListPage::kNarrowWidth || page->wideTableWidth() < readable;
            const bool shownNarrow = !page->packageColumn()->isVisibleTo(page);
            if (narrow != shownNarrow)
                out << testsupport::widgetPath(page) +
                           QStringLiteral(": the %1 form at %2 px, its table %3 px beside the columns, %4 to read")
                               .arg(shownNarrow ? QStringLiteral("narrow") : QStringLiteral("wide"))
                               .arg(page->width())
                               .arg(page->wideTableWidth())
                               .arg(readable);
            else if (!shownNarrow && page->caseTable()->viewport()->width() < readable)
                out << testsupport::widgetPath(page) + QStringLiteral(": the wide table's columns %1 px, %2 to read")
                                                           .arg(page->caseTable()->viewport()->width())
                                                           .arg(readable);
        }
        return out;
    }

    QSet<const SettledLayout *> _gridsChecked;
};

} // namespace testsupport
