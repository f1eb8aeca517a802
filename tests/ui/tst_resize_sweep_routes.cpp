// The resize sweep (tests/support/resize_sweep.h) over every page the route table opens, each pushed on the
// signed-in window over the demo's data.
#include <QtTest>

#include "support/resize_sweep.h"
#include "support/resize_sweep_routes.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/view_state_widget.h"

class TestResizeSweepRoutes : public QObject {
    Q_OBJECT
    testsupport::ResizeSweep _sweep;


private slots:
    void initTestCase() { _sweep.start(QStringLiteral(DEMO_DATA_DIR)); }
    void cleanupTestCase() { _sweep.stop(); }

    void eachRoute_data() { testsupport::addRouteRows(QStringLiteral(DEMO_DATA_DIR)); }
    void eachRoute() {
        QFETCH(int, route);
        const testsupport::SweptRoute r = testsupport::sweptRoutes(QStringLiteral(DEMO_DATA_DIR)).at(route);
        PageStack *stack = _sweep.app->rootStack();
        const int depth = stack->depth();
        Route *pushed = routes::push(stack, r.name, r.arguments);
        QVERIFY(pushed);
        QTRY_VERIFY(pushed->widget() && pushed->widget()->isVisible());
        _sweep.demo.clearMisses();
        const bool loaded = _sweep.waitLoaded();
        // What the page asked for that the demo does not hold (a record's id it lacks) names the fault.
        QVERIFY2(
            loaded && !testsupport::ResizeSweep::showsError(pushed->widget()),
            qPrintable(r.name + QStringLiteral(" did not load: ") + _sweep.demo.misses().join(QStringLiteral("; "))));
        _sweep.sweep(QStringLiteral("route ") + r.name, pushed->widget());
        // Back to the window, whatever the page opened on top of itself.
        while (stack->depth() > depth)
            stack->pop();
        QVERIFY(testsupport::settleLayouts());
    }
};

RESIZE_WATCH_TEST_MAIN(TestResizeSweepRoutes)
#include "tst_resize_sweep_routes.moc"
