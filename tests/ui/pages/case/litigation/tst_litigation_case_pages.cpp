#include <QAccessible>
#include <QtTest>
#include "ui/pages/case/widget/case_menu_button.h"
#include "ui/pages/case/widget/case_status_timeline.h"
#include "ui/pages/case/litigation/litigation_info_material_page.h"

#include "../../../../view_model/case/litigation/litigation_case_fixture.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/litigation/litigation_info_child_list_page.h"
#include "ui/pages/case/litigation/litigation_info_detail_page.h"
#include "ui/pages/case/litigation/litigation_info_process_widget.h"
#include "ui/pages/case/litigation/litigation_info_root_page.h"
#include "ui/pages/case/litigation/litigation_update_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "util/json.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {
// What a screen reader's bridge asks for when a page shows: the interface of every widget in it and of every
// child those interfaces name, walked from the top. Their ids, to look them up once the page is gone.
void collectInterfaces(QAccessibleInterface *iface, QSet<QAccessible::Id> &ids, int depth = 0) {
    if (!iface || !iface->isValid() || depth > 64)
        return;
    const QAccessible::Id id = QAccessible::uniqueId(iface);
    if (ids.contains(id))
        return;
    ids.insert(id);
    for (int i = 0; i < iface->childCount(); ++i)
        collectInterfaces(iface->child(i), ids, depth + 1);
}
void collectInterfaces(QWidget *root, QSet<QAccessible::Id> &ids) {
    collectInterfaces(QAccessible::queryAccessibleInterface(root), ids);
    for (QWidget *w : root->findChildren<QWidget *>())
        collectInterfaces(QAccessible::queryAccessibleInterface(w), ids);
}
// How many accessibility interfaces Qt keeps now. Its cache hands out ids upwards from just past INT_MAX
// and takes a new one past the last it gave, so every interface kept has an id up to that of one made now.
int interfacesKept() {
    QWidget probe;
    QAccessibleInterface *newest = QAccessible::queryAccessibleInterface(&probe);
    const QAccessible::Id last = newest ? QAccessible::uniqueId(newest) : QAccessible::Id(INT_MAX);
    int kept = 0;
    for (QAccessible::Id id = QAccessible::Id(INT_MAX) + 1; id < last; ++id)
        kept += QAccessible::accessibleInterface(id) != nullptr;
    return kept;
}
} // namespace

class TestLitigationCasePages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;
    json::object _record;

    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    LitigationCaseInfoRootPage *open(bool editable, const QString &caseId = QStringLiteral("c1")) {
        auto *page = new LitigationCaseInfoRootPage(caseId, editable);
        _app->rootStack()->push(page, RouteTransition::slide);
        return page;
    }
    QAbstractButton *menu(LitigationCaseInfoRootPage *page, const QString &text) {
        for (QAbstractButton *b : page->menuButtons())
            if (b->text() == text)
                return b;
        return nullptr;
    }
    CenterAlert *alert() const {
        for (auto *a : _app->findChildren<CenterAlert *>())
            if (a->isVisible())
                return a;
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _record = litigationcase::caseRecord();
        litigationcase::install(_server, &_record);
        _app = new MyApp;
        _app->resize(1400, 900);
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    // The least window with the navigation rail beside the page: the waiting time of a report under review
    // reads whole in "状态跟踪", and a document name too long for its row in "组卷列表" ends in an ellipsis
    // (whole in its tool tip and for a screen reader), never cut at its edge.
    void smallWindowCutsNothing() {
        const QString longName = QStringLiteral("关于申请财产保全及续行查封冻结被执行人名下银行账户的申请书");
        _server.replyEnvelope(
            "GET", litigationcase::kDocuments,
            json::array{
                json::object{{"id", "g1"},
                             {"name", "立案材料"},
                             {"evidenceDetails", json::array{json::object{{"id", "d1"},
                                                                          {"name", jsonutil::fromQString(longName)},
                                                                          {"fileId", "f1"},
                                                                          {"fileSuffix", "pdf"}},
                                                             json::object{{"id", "d2"}, {"name", "起诉状"}}}}}});
        _app->resize(667, 375);
        auto *host = new QWidget;
        auto *row = new QHBoxLayout(host);
        row->setContentsMargins(114, 0, 0, 0); // the navigation rail
        auto *page = new LitigationCaseInfoRootPage(QStringLiteral("c1"), true);
        row->addWidget(page);
        _app->rootStack()->push(host, RouteTransition::none);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        QTRY_COMPARE(page->menuButtons().size(), 4);

        // Inside the window across: every ancestor up to it holds the widget whole.
        const auto whole = [](const QWidget *w) { return pagekit::shownWhole(w); };
        QTest::mouseClick(menu(page, QStringLiteral("状态跟踪")), Qt::LeftButton);
        CaseStatusTimeline *timeline = nullptr;
        QTRY_VERIFY((timeline = page->contentView()->findChild<CaseStatusTimeline *>()));
        QTRY_COMPARE(timeline->headers().size(), 2);
        QTest::mouseClick(timeline->headers().at(1), Qt::LeftButton); // the report under review opens
        const auto waiting = [page]() -> QLabel * {
            for (auto *l : page->contentView()->findChildren<QLabel *>(QStringLiteral("reviewTimeRow")))
                if (l->isVisible() && l->text().startsWith(QStringLiteral("等待时间：")))
                    return l;
            return nullptr;
        };
        const auto readsWhole = [](const QLabel *l) {
            if (l->wordWrap())
                return l->contentsRect().height() >= l->heightForWidth(l->contentsRect().width()) - 1;
            return l->contentsRect().width() >= l->fontMetrics().horizontalAdvance(l->text());
        };
        QTRY_VERIFY(waiting());
        shot(QStringLiteral("litigation_case_waiting_small"));
        QTRY_VERIFY2(whole(waiting()) && readsWhole(waiting()), qPrintable(waiting()->text()));

        QTest::mouseClick(menu(page, QStringLiteral("组卷列表")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LitigationInfoMaterialPage *>(page->contentView()));
        const auto name = [page, longName]() -> ElidedLabel * {
            for (auto *l : page->contentView()->findChildren<ElidedLabel *>())
                if (l->text() == longName && l->isVisible())
                    return l;
            return nullptr;
        };
        QTRY_VERIFY(name() && whole(name()));
        QVERIFY(name()->isElided());
        QCOMPARE(name()->toolTip(), longName);
        QCOMPARE(name()->accessibleName(), longName);
        // Its file's link shares the row: whole inside it, cut in its middle where it must be.
        LinkText *file = nullptr;
        for (auto *l : page->contentView()->findChildren<LinkText *>())
            if (l->text() == longName + QStringLiteral(".pdf") && l->isVisible())
                file = l;
        QVERIFY(file);
        QVERIFY(whole(file));
        QVERIFY(file->width() >= file->sizeHint().width() || file->toolTip() == file->text());
        QTRY_VERIFY(name()->width() >= 60); // the name keeps room to be read
        shot(QStringLiteral("litigation_case_materials_small"));
    }

    // The section selector reads as exclusive choices: each entry a radio button named by its text, only the
    // chosen one checked; a press through the screen reader chooses as a click does.
    void sectionSelectorIsExclusiveChoice() {
        auto *page = open(true);
        QTRY_COMPARE(page->menuButtons().size(), 4);
        const auto checkedEntries = [page] {
            QStringList out;
            for (QAbstractButton *b : page->menuButtons()) {
                QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(b);
                if (!iface || iface->role() != QAccessible::RadioButton || iface->text(QAccessible::Name) != b->text())
                    return QStringList{QStringLiteral("not a radio button: ") + b->text()};
                if (iface->state().checked)
                    out << b->text();
            }
            return out;
        };
        QCOMPARE(checkedEntries(), QStringList{QStringLiteral("案件概述")});
        QAccessibleInterface *process = QAccessible::queryAccessibleInterface(menu(page, QStringLiteral("状态跟踪")));
        QVERIFY(process->actionInterface());
        QVERIFY(process->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        process->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_VERIFY(qobject_cast<LitigationInfoProcessPage *>(page->contentView()));
        QCOMPARE(checkedEntries(), QStringList{QStringLiteral("状态跟踪")});
    }

    // The route opens the page editable; each menu entry shows its view; "更新案件状态" opens the
    // update form in the side window, and closing it reloads the case.
    void routeMenuAndUpdate() {
        auto *page = open(true);
        QVERIFY(page);
        QVERIFY(page->editable());
        QTRY_COMPARE(page->menuButtons().size(), 4); // no sub-cases: no "子案件列表"
        QCOMPARE(page->selectedIndex(), std::optional<int>(LitigationCaseInfoRootPage::overview));
        QVERIFY(menu(page, QStringLiteral("案件概述"))->isChecked());
        bool amountShown = false;
        for (auto *cell : page->contentView()->findChildren<TextCell *>())
            amountShown |= cell->valueText() == QStringLiteral("300.0元");
        QVERIFY(amountShown);
        shot(QStringLiteral("litigation_case_overview"));

        // Down walks the menu from the keyboard.
        menu(page, QStringLiteral("案件概述"))->setFocus();
        QTest::keyClick(menu(page, QStringLiteral("案件概述")), Qt::Key_Down);
        QVERIFY(qobject_cast<LitigationInfoDetailPage *>(page->contentView()));
        QCOMPARE(page->window()->focusWidget(), static_cast<QWidget *>(menu(page, QStringLiteral("详细信息"))));
        shot(QStringLiteral("litigation_case_particulars"));
        QTest::mouseClick(menu(page, QStringLiteral("状态跟踪")), Qt::LeftButton);
        QVERIFY(qobject_cast<LitigationInfoProcessPage *>(page->contentView()));
        QVERIFY(page->model()->timeline().first().expanded);
        // The case pages' one time line and one menu accent.
        auto *timeline = page->contentView()->findChild<CaseStatusTimeline *>();
        QVERIFY(timeline);
        QCOMPARE(timeline->headers().size(), int(page->model()->timeline().size()));
        QVERIFY(qobject_cast<CaseMenuButton *>(menu(page, QStringLiteral("状态跟踪"))));
        QTest::mouseClick(timeline->headers().first(), Qt::LeftButton);
        QTRY_VERIFY(!page->model()->timeline().first().expanded);
        shot(QStringLiteral("litigation_case_process"));
        _app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        shot(QStringLiteral("litigation_case_process_small"));
        _app->resize(1400, 900);
        QTest::mouseClick(menu(page, QStringLiteral("组卷列表")), Qt::LeftButton);
        QTRY_VERIFY(qobject_cast<LitigationInfoMaterialPage *>(page->contentView()));
        QVERIFY(menu(page, QStringLiteral("组卷列表"))->isChecked());

        QVERIFY(page->actionButton());
        QCOMPARE(page->actionButton()->button()->text(), QStringLiteral("更新案件状态"));
        QVERIFY(page->actionButton()->button()->isEnabled());
        const int before = int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size());
        QTest::mouseClick(page->actionButton()->button(), Qt::LeftButton);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("案件状态更新"));
        auto *form = qobject_cast<LitigationUpdatePage *>(side->page());
        QVERIFY(form);
        QCOMPARE(form->caseId(), QStringLiteral("c1"));
        // The form loads the case itself; only the case page's loads after it are counted.
        QTRY_VERIFY(int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size()) > before &&
                    !form->model()->isBusy());
        const int loads = int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size());
        shot(QStringLiteral("litigation_case_update"));
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        // Closing without a report still reloads, and the chosen view stays.
        QTRY_COMPARE(int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size()), loads + 1);
        QTRY_VERIFY(!page->model()->isBusy());
        QCOMPARE(page->selectedIndex(), std::optional<int>(LitigationCaseInfoRootPage::materials));
    }

    void readOnlyWithSubCasesAndPrompt() {
        _record["subCases"] = json::array{
            json::object{{"caseId", "c2"}, {"partyACoName", "招商银行"}, {"debtorName", "赵六"},
                         {"litigationStatus", "410"}, {"isRepayment", true}, {"sueAmount", 1234.5}},
            json::object{{"caseId", "c3"}, {"debtorName", "钱七"}, {"litigationStatus", "412"}}};
        _record["closeCaseStatus"] = "1";
        _record["isOver"] = true;
        auto *page = open(false);
        QTRY_COMPARE(page->menuButtons().size(), 5);
        QCOMPARE(page->selectedIndex(), std::optional<int>(LitigationCaseInfoRootPage::subCases));
        QVERIFY(!page->actionButton());
        auto *grid = page->contentView()->findChild<ColumnGrid *>();
        QVERIFY(grid);
        QCOMPARE(grid->cells().size(), 2);
        // The tiles start at the top of their card, 20 below its edge, side by side.
        // (A late answer, such as the document list, rebuilds the view: each look finds it anew.)
        const auto tileTop = [page](int i) {
            auto *g = page->contentView()->findChild<ColumnGrid *>();
            return g ? g->cells().at(i)->mapTo(page->contentView(), QPoint(0, 0)).y() : -1;
        };
        QTRY_COMPARE(tileTop(0), 20);
        QTRY_COMPARE(tileTop(1), 20);
        CenterAlert *prompt = nullptr;
        QTRY_VERIFY((prompt = alert()));
        bool named = false;
        for (auto *l : prompt->findChildren<QLabel *>())
            named |= l->text().contains(QStringLiteral("该案件被告已提前还款"));
        QVERIFY(named);
        shot(QStringLiteral("litigation_case_prompt"));
        QTest::mouseClick(prompt->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(!alert());
        // Reloads never show the prompt again.
        page->model()->initData(QStringLiteral("c1"), false);
        QTest::qWait(700); // no prompt may show within this time
        QVERIFY(!alert());

        // A sub-case opens read-only.
        grid = page->contentView()->findChild<ColumnGrid *>(); // the reload rebuilt the view
        QTest::mouseClick(grid->cells().first(), Qt::LeftButton);
        LitigationCaseInfoRootPage *child = nullptr;
        QTRY_VERIFY((child = qobject_cast<LitigationCaseInfoRootPage *>(_app->rootStack()->top()->widget())) &&
                    child != page);
        QVERIFY(!child->editable());
        QTRY_VERIFY(litigationcase::sentTo(_server, litigationcase::kCaseInfo).last().path.endsWith(u"/c2"));
    }

    void startExecutionConfirmed() {
        _record["startExecution"] = true;
        auto *page = open(true);
        QTRY_VERIFY(page->actionButton());
        QCOMPARE(page->actionButton()->button()->text(), QStringLiteral("启动执行"));
        QTest::mouseClick(page->actionButton()->button(), Qt::LeftButton);
        CenterAlert *confirm = nullptr;
        QTRY_VERIFY((confirm = alert()));
        shot(QStringLiteral("litigation_case_start_execution"));
        _record["startExecution"] = false;
        QTest::mouseClick(confirm->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(litigationcase::sentTo(_server, litigationcase::kStartExecution).size(), 1);
        QTRY_COMPARE(page->actionButton() ? page->actionButton()->button()->text() : QString(),
                     QStringLiteral("更新案件状态"));
    }

    void retrialUnderReviewIsDisabled() {
        _record["caseStage"] = "495";
        _record["judgeNumber"] = 3;
        _record["isReviewing"] = true;
        auto *page = open(true);
        QTRY_VERIFY(page->actionButton());
        QCOMPARE(page->actionButton()->button()->text(), QStringLiteral("再审判决"));
        QVERIFY(!page->actionButton()->button()->isEnabled());
        _app->resize(667, 375);
        shot(QStringLiteral("litigation_case_small"));
    }

    // The judgment choices open the update form under their own title, without a preset list.
    void secondInstanceOpensTitledUpdate() {
        _record["caseStage"] = "495";
        _record["judgeNumber"] = 2;
        auto *page = open(true);
        QTRY_VERIFY(page->actionButton());
        QCOMPARE(page->actionButton()->button()->text(), QStringLiteral("二审判决"));
        const int before = int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size());
        QTest::mouseClick(page->actionButton()->button(), Qt::LeftButton);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("二审判决"));
        auto *form = qobject_cast<LitigationUpdatePage *>(side->page());
        QVERIFY(form);
        QCOMPARE(form->caseId(), QStringLiteral("c1"));
        QVERIFY(!form->initStatusList().has_value());
        QTRY_VERIFY(int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size()) > before &&
                    !form->model()->isBusy());
        const int loads = int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size());
        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(int(litigationcase::sentTo(_server, litigationcase::kCaseInfo).size()), loads + 1);
    }

    // The sub-case grid counts the card's whole width, the 20 it keeps free at either edge included; its
    // tiles share what lies between those edges.
    void subCaseColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrower than a slot") << 340 << 1;
        QTest::newRow("720") << 720 << 2;
        QTest::newRow("759") << 759 << 2;
        QTest::newRow("1079") << 1079 << 2;
        QTest::newRow("1100") << 1100 << 3;
    }
    void subCaseColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        QList<CaseInfo> subCases;
        for (int i = 0; i < 4; ++i) {
            CaseInfo c;
            c.caseId = QStringLiteral("c%1").arg(i + 2);
            c.debtorName = QStringLiteral("债务人%1").arg(i + 1);
            c.sueAmount = 1000;
            subCases << c;
        }
        LitigationInfoChildListPage page(subCases);
        page.resize(width, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(testsupport::laidOutAt(&page, QSize(width, 900)));
        QTRY_COMPARE(page.grid()->columns(), columns);
        const int tile = (width - 20 * columns - 20) / columns;
        for (QWidget *cell : page.grid()->cells()) {
            const QRect r(cell->mapTo(&page, QPoint()), cell->size());
            QVERIFY2(r.left() >= 20 && r.right() < width - 20 && qAbs(r.width() - tile) <= 1,
                     qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
        }
    }

    // Opened and closed again and again while a screen reader reads it, the case page leaves no accessibility
    // interface behind: each one asked for a part of the page goes when the part does.
    void accessibleInterfacesGoWithThePage() {
        QSet<QAccessible::Id> asked;
        QList<int> kept;
        for (int round = 0; round < 4; ++round) {
            QPointer<LitigationCaseInfoRootPage> page = open(true);
            QTRY_COMPARE(page->menuButtons().size(), 4);
            collectInterfaces(page, asked);
            for (const QString &entry : {QStringLiteral("详细信息"), QStringLiteral("组卷列表"), QStringLiteral("状态跟踪"),
                                         QStringLiteral("案件概述")}) {
                QAbstractButton *b = menu(page, entry);
                QVERIFY(b);
                QTest::mouseClick(b, Qt::LeftButton);
                QTRY_VERIFY(menu(page, entry) && menu(page, entry)->isChecked());
                collectInterfaces(page, asked);
            }
            QVERIFY(_app->rootStack()->pop());
            QTRY_VERIFY(!page);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            kept << interfacesKept();
        }
        QVERIFY(!asked.isEmpty());
        // After the first opening (which makes what lives as long as the window) the count stays.
        QStringList counts;
        for (int k : std::as_const(kept))
            counts << QString::number(k);
        QVERIFY2(kept.last() <= kept.first(), qPrintable(QStringLiteral("interfaces kept after each opening: ") + counts.join(u", ")));
        QStringList left;
        for (const QAccessible::Id id : std::as_const(asked))
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id); iface && !iface->isValid())
                left << QStringLiteral("%1 (role %2)").arg(id).arg(int(iface->role()));
        QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("%1 interfaces of parts gone: ").arg(left.size()) + left.join(u", ")));
    }

    // The particulars count whole 280-wide slots of the column's whole width (the scroll bar's room not taken
    // off), the 16 kept free at either edge included; the cells share what lies between those edges.
    void particularsColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::newRow("narrower than a slot") << 270 << 1;
        QTest::newRow("560") << 560 << 2;
        QTest::newRow("575") << 575 << 2;
        QTest::newRow("839") << 839 << 2;
        QTest::newRow("840") << 840 << 3;
        QTest::newRow("1120") << 1120 << 4;
    }
    void particularsColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        CaseInfoDetail info;
        info.creditorName = QStringLiteral("招商银行");
        info.creditorAddress = QStringLiteral("深圳市福田区");
        info.creditorLegalPerson = QStringLiteral("张三");
        info.creditorLegalPersonPosition = QStringLiteral("董事长");
        info.creditorLegalPersonTel = QStringLiteral("0755-1234567");
        LitigationInfoDetailPage page(info);
        page.resize(width, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(testsupport::laidOutAt(&page, QSize(width, 900)));
        auto *grid = page.findChild<ColumnGrid *>();
        QVERIFY(grid);
        QTRY_COMPARE(grid->columns(), columns);
        for (QWidget *cell : grid->cells()) {
            const QRect r(cell->mapTo(&page, QPoint()), cell->size());
            QVERIFY2(r.left() >= 16 && r.right() < width - 16,
                     qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
        }
    }

    void particularsSections() {
        CaseInfoDetail info;
        info.creditorName = QStringLiteral("招商银行");
        Debtor a, b;
        a.debtorName = QStringLiteral("王五");
        a.debtorSex = QStringLiteral("0");
        a.debtorIdCard = QStringLiteral("330106198304120011");
        b.debtorName = QStringLiteral("赵六");
        info.debtorDtoList = {a, b};
        info.guarantorName = QStringLiteral("孙八");
        info.guarantorIdCard = QStringLiteral("110101199001011234");
        info.detailEleInfos = json::object{{"债务人姓名", "王五"}, {"担保日期", "2024-01-01"}, {"担保方式", "连带"}, {"借款金额", 10000}};
        LitigationInfoDetailPage page(info);
        QCOMPARE(page.sectionTitles(), (QStringList{QStringLiteral("债权方"), QStringLiteral("债务人"),
                                                    QStringLiteral("债务人2"), QStringLiteral("担保人"),
                                                    QStringLiteral("债务信息")}));
        QStringList debtCells;
        for (auto *cell : page.findChildren<TextCell *>())
            debtCells << cell->valueText();
        QVERIFY(debtCells.contains(QStringLiteral("0"))); // an unknown sex code shows as sent
        QVERIFY(debtCells.contains(QStringLiteral("2024-01-01")));
        QVERIFY(!debtCells.contains(QStringLiteral("连带")));
        QVERIFY(debtCells.contains(QStringLiteral("10000")));
        // Identity-card numbers only masked.
        QVERIFY(debtCells.contains(QStringLiteral("330***********0011")));
        QVERIFY(debtCells.contains(QStringLiteral("110***********1234")));
        QVERIFY(!debtCells.join(u' ').contains(QStringLiteral("198304120")));
    }
};

QTEST_MAIN(TestLitigationCasePages)
#include "tst_litigation_case_pages.moc"
