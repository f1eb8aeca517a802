// The resize sweep (tests/support/resize_sweep.h) over the side windows and the dialogs of the signed-in
// window over the demo's data: every page of the route table in a side window, the centred dialogs and
// alerts, the pickers and the sheets, the update, notice and agreement dialogs, a case's repayment update and the
// organisation menu.
#include <QtTest>

#include "support/resize_sweep.h"
#include "support/resize_sweep_routes.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/dialog/update_dialog.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/external_mediation/external_mediate_update_page.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/pages/login/user_agree_dialog.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/company_select_dialog.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/view_state_widget.h"

#include <QLabel>

class TestResizeSweepOverlays : public QObject {
    Q_OBJECT
    testsupport::ResizeSweep _sweep;

    // The page the overlays open over: the window's current tab.
    QWidget *opener() const { return _sweep.tabs(); }
    ModalOverlay *topOverlay() const {
        ModalOverlay *top = nullptr;
        for (ModalOverlay *o : _sweep.app->findChildren<ModalOverlay *>())
            if (o->isVisible())
                top = o;
        return top;
    }
    // Sweeps the overlay that opened last, then closes every overlay.
    void sweepOverlay(const QString &name) {
        ModalOverlay *overlay = nullptr;
        QTRY_VERIFY((overlay = topOverlay()));
        QVERIFY(_sweep.waitLoaded());
        _sweep.sweep(name, overlay);
        // Closed, and whatever opened on top of it (by their own stacks).
        for (int i = 0; i < 10 && topOverlay(); ++i) {
            ModalOverlay *top = topOverlay();
            if (!PageStack::popFrom(top))
                top->hide();
            QTRY_VERIFY(top != topOverlay());
        }
        QVERIFY(!topOverlay());
        QVERIFY(testsupport::settleLayouts());
    }

private slots:
    void initTestCase() { _sweep.start(QStringLiteral(DEMO_DATA_DIR)); }
    void cleanupTestCase() { _sweep.stop(); }
    // A sweep that failed leaves its overlay open: closed, so the next row opens over the window alone.
    void cleanup() { QVERIFY(_sweep.closeOverlays()); }

    void sideWindow_data() { testsupport::addRouteRows(QStringLiteral(DEMO_DATA_DIR)); }
    void sideWindow() {
        QFETCH(int, route);
        const testsupport::SweptRoute r = testsupport::sweptRoutes(QStringLiteral(DEMO_DATA_DIR)).at(route);
        QWidget *page = routes::make({r.name, r.arguments}).page;
        QVERIFY(page);
        QVERIFY(DialogHelper::openRightWindow(page, opener(), r.name));
        sweepOverlay(QStringLiteral("side window ") + r.name);
    }

    void dialogs_data() {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"center alert", "center dialog", "text input", "action sheet", "date picker",
                                 "area picker", "update", "newest notice", "user agreement", "repayment update"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }
    void dialogs() {
        QFETCH(QString, kind);
        QWidget *from = opener();
        if (kind == QLatin1String("center alert")) {
            CenterAlertOptions options;
            options.content = QStringLiteral("当前页面存在未提交的数据，是否要关闭页面。");
            CenterAlert::open(from, QStringLiteral("确定"), QStringLiteral("提示"), options);
        } else if (kind == QLatin1String("center dialog")) {
            openCenterDialog(new QLabel(QStringLiteral("确认要提交吗？")), from, [] {});
        } else if (kind == QLatin1String("text input")) {
            openTextInputDialog(from, QStringLiteral("请输入备注"), QStringLiteral("备注"));
        } else if (kind == QLatin1String("action sheet")) {
            (void)showCupertinoActionSheets(from, {QStringLiteral("拍照"), QStringLiteral("从相册选择")});
        } else if (kind == QLatin1String("date picker")) {
            (void)showCupertinoDatePicker(from);
        } else if (kind == QLatin1String("area picker")) {
            (void)showAddressSelected(from);
        } else if (kind == QLatin1String("update")) {
            AppRemoteVersionInfo info;
            info.hasUpdate = true;
            info.content = QStringLiteral("1. 修复已知问题\n2. 优化案件列表的显示");
            openUpdateDialog(from, info);
        } else if (kind == QLatin1String("newest notice")) {
            InformationInfo info;
            info.title = QStringLiteral("关于系统升级的通知");
            info.content = QStringLiteral("<p>系统将于今晚升级，升级期间暂停服务。</p>");
            openNewestNoticeDialog(from, info);
        } else if (kind == QLatin1String("user agreement")) {
            UserAgreeDialog::open(from);
        } else if (kind == QLatin1String("repayment update")) {
            // The side window of an external-mediation case's repayment, whose case card counts the form's width.
            (void)ExternalMediateUpdatePage::open(
                ExternalMediationInfo::fromJson(testsupport::demoAnswer(
                    QStringLiteral(DEMO_DATA_DIR), QStringLiteral("GET"),
                    QStringLiteral("/order-service/peopleMediate/findByCaseId/demo-em-1"))),
                from);
        }
        sweepOverlay(kind);
    }

    // The organisation menu that the case tab's chip opens.
    void companyMenu() {
        _sweep.tabs()->changeSelectPage(1);
        CasePage *page = nullptr;
        QTRY_VERIFY((page = _sweep.tabs()->findChild<CasePage *>()) && page->isVisible());
        QTRY_VERIFY(page->companyChip()->isVisible());
        page->companyChip()->click();
        QTRY_VERIFY(_sweep.app->findChild<CompanySelectMenu *>());
        sweepOverlay(QStringLiteral("organisation menu"));
    }
};

RESIZE_WATCH_TEST_MAIN(TestResizeSweepOverlays)
#include "tst_resize_sweep_overlays.moc"
