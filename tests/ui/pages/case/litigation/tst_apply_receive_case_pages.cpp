/*
 * Runs the pages for claiming case packages in a real MyApp window against an in-process
 * PlatformServer, checking both what they show and the exact requests they send. Replies to the
 * detail request are built on arrival from _status and _timelineCodes, so a test sets these before
 * it opens a page, and the cancel and sign handlers change them so that the page's next load sees
 * the new state. Replies arrive through the event loop, so results are awaited with the QTRY
 * macros, while checks that something is absent come after a wait that proves the page has loaded.
 * The server lives as long as the test class; the window is built anew for each test.
 */
#include <QtTest>

#include <QScrollBar>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/dialog/apply_case_dialog.h"
#include "ui/pages/case/litigation/apply_case_upload_contract_page.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/apply_receive_case_history_page.h"
#include "ui/pages/case/widget/case_card_list.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/pages/mine/capability_assessment_page.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "net/service/case_service.h"

#include <QAbstractButton>
#include <QLabel>
#include <QToolButton>
#include <QWheelEvent>

namespace {
const QString kHistory = QStringLiteral("/order-service/assetPkgApply/searchAppPage");
const QString kDetail = QStringLiteral("/order-service/assetPkgApply/findDetailByAssetPkgIdApp");
const QString kRank = QStringLiteral("/order-service/assetPkgApply/findRealOrderNum");
// The trailing * stands for the application id at the end of the path; sentTo() cuts it off before
// it compares.
const QString kCancel = QStringLiteral("/order-service/assetPkgApply/cancel/*");
const QString kSign = QStringLiteral("/order-service/assetPkgApply/contractSign");
const QString kCommit = QStringLiteral("/order-service/assetPkgApply/applyCommit");

// Picks the recorded requests whose path begins with the route, in the order the server holds
// them. The HTTP method is not compared, and a route that begins another one would collect the
// requests of both.
QList<RecordedRequest> sentTo(const PlatformServer &s, const QString &route) {
    QList<RecordedRequest> out;
    const QString prefix = route.endsWith(u'*') ? route.chopped(1) : route;
    for (const RecordedRequest &r : s.requests())
        if (r.path.startsWith(prefix))
            out.append(r);
    return out;
}
} // namespace

// Qt Test runs init() and cleanup() around every data row as well as every plain test, so no row
// sees the status, routes or window of the one before.
class TestApplyReceiveCasePages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Owned by the fixture: init() creates it and cleanup() deletes it.
    MyApp *_app = nullptr;
    // A blank page that init() pushes first; the side windows and the claim dialog take it as
    // their opener.
    QWidget *_page = nullptr;
    // The applyStatus of the next detail reply. The tests use 2 for cancelled, 3 for rejected, 4
    // for waiting to sign and 5 for waiting to confirm.
    QString _status = QStringLiteral("4");
    // The steps of the next detail reply's timeline, as operation codes parted by commas. It is
    // set apart from _status, so a test that changes one has to keep the other in step.
    QString _timelineCodes = QStringLiteral("1,4");

    // Does nothing, not even the settling, unless SCREENSHOT_DIR is set, so no test may count on
    // it to let the layout finish. The folder has to exist already, and a failed save goes
    // unnoticed.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // Only the id differs between packages. The name and size together give the card title
    // "招商银行2026第一批(36件)" that historyToDetail() expects.
    json::object package(const QString &id) const {
        return json::object{{"id", jsonutil::fromQString(id)},
                            {"pkgName", "招商银行2026第一批"},
                            {"pkgSize", 36},
                            {"averageDisposalAmount", 35000},
                            {"jurisdictions", "浙江省-杭州市-西湖区"},
                            {"caseCommission", "约 12000 元"},
                            {"projectEvidenceSampleFile", json::object{{"sampleFileId", ""}}}};
    }
    json::object detail() const {
        json::array steps;
        // The position in the list is the operation code. Codes start at 1, so place 0 is only
        // filler: "1,4" yields 提交申领 and 待签约.
        const QStringList names{QString(), QStringLiteral("提交申领"), QStringLiteral("取消申领"), QStringLiteral("申领驳回"),
                                QStringLiteral("待签约"), QStringLiteral("待确认"), QStringLiteral("申领成功")};
        for (const QString &code : _timelineCodes.split(u','))
            steps.push_back(json::object{{"operationCode", jsonutil::fromQString(code)},
                                         {"operationName", jsonutil::fromQString(names.value(code.toInt()))},
                                         {"operationTime", "2026-01-05 10:00:00"}});
        // The rejection reason and the contract template go out whatever the status is, so it is
        // up to the page which of them appears.
        return json::object{{"applyRecordId", "a1"},
                            {"applyStatus", jsonutil::fromQString(_status)},
                            {"applyTimeLine", steps},
                            {"rejectionReason", "区域已满"},
                            {"contractTemplateFileId", "demo-judgment"},
                            {"contractTemplateFileName", "合作合同"},
                            {"contractTemplateFileSuffix", "pdf"},
                            {"assetPackageInfo", package(QStringLiteral("p1"))}};
    }
    // A snapshot of the toasts showing at this moment, so callers poll it. They look for their
    // text among all of them, since an earlier toast may still be up.
    QStringList toastTexts() const {
        QStringList out;
        for (auto *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // With transitions off, a pushed page stands in its final place at once, so positions and
        // clicks do not meet it halfway.
        PageStack::setAnimationsEnabled(false);
    }
    void init() {
        // Drops the handlers a previous test put in place of the defaults; clearing the requests
        // lets the counts below start from zero.
        _server.clearRoutes();
        _server.clearRequests();
        _status = QStringLiteral("4");
        _timelineCodes = QStringLiteral("1,4");
        _server.setHandler("POST", kHistory, [this](const RecordedRequest &) {
            json::array content;
            // The page number is not looked at: whichever page is asked for gets the same twenty
            // rows.
            for (int i = 0; i < 20; ++i) {
                json::object a{{"id", jsonutil::fromQString(QStringLiteral("a%1").arg(i))}};
                // Rows 9 and 19 carry a null package, so a page of twenty rows gives 18 cards.
                a["assetPackage"] = i % 10 == 9 ? json::value(nullptr) : json::value(package(QStringLiteral("p%1").arg(i)));
                content.push_back(std::move(a));
            }
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        // detail() runs at each request, not here, so a later change of _status shows in the next
        // reply.
        _server.setHandler("POST", kDetail, [this](const RecordedRequest &) { return PlatformReply::envelope(detail()); });
        // The queue place that the detail's banner shows as "排在第3位".
        _server.replyEnvelope("POST", kRank, 3);
        // The state moves on before the reply is sent, so a detail load that follows the reply
        // already finds the cancelled application.
        _server.setHandler("GET", kCancel, [this](const RecordedRequest &) {
            _status = QStringLiteral("2");
            _timelineCodes = QStringLiteral("1,2");
            return PlatformReply::envelope(nullptr);
        });
        // Works as the cancel handler does: once signed, the application waits for confirmation
        // and its timeline gains step 5.
        _server.setHandler("POST", kSign, [this](const RecordedRequest &) {
            _status = QStringLiteral("5");
            _timelineCodes = QStringLiteral("1,4,5");
            return PlatformReply::envelope(nullptr);
        });
        _server.replyEnvelope("POST", kCommit, nullptr);
        _app = new MyApp;
        _app->resize(1400, 900);
        _page = new QWidget;
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        // Focus, visibility and layout checks need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    // Qt Test calls this after a failed test too, so a window never carries over into the next
    // one.
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    // A history grid W wide shows ⌊W ÷ 260⌋ columns whether or not its scroll bar shows: three applications
    // leave it hidden, forty bring it.
    void historyColumnsAtItsWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("packages");
        QTest::addColumn<int>("columns");
        // Each width lies right at a multiple of 260: 519 gives 1 column, 520 gives 2, 779 still 2
        // and 780 gives 3. Were the scroll bar's room taken off, the 520 and 780 rows with a bar
        // would lose a column.
        for (const int packages : {3, 40}) {
            const char *bar = packages == 3 ? "no bar" : "bar";
            QTest::addRow("519, %s", bar) << 519 << packages << 1;
            QTest::addRow("520, %s", bar) << 520 << packages << 2;
            QTest::addRow("779, %s", bar) << 779 << packages << 2;
            QTest::addRow("780, %s", bar) << 780 << packages << 3;
        }
    }
    void historyColumnsAtItsWidth() {
        QFETCH(int, width);
        QFETCH(int, packages);
        QFETCH(int, columns);
        // Replaces the default handler before the page exists, so its first load already gets this
        // many rows. Each has a package, so cards and rows are equal in number.
        _server.setHandler("POST", kHistory, [this, packages](const RecordedRequest &) {
            json::array content;
            for (int i = 0; i < packages; ++i)
                content.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("a%1").arg(i))},
                                               {"assetPackage", package(QStringLiteral("p%1").arg(i))}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        auto *history = new ApplyReceiveCaseHistoryPage;
        _app->rootStack()->push(history, RouteTransition::none);
        QTRY_VERIFY(history->grid());
        QTRY_COMPARE(history->cards().size(), packages);
        RefreshListView *grid = history->grid();
        // The column rule counts the width inside the frame, so the frame's share is added on top.
        // With a frame of 1 on either side, a wanted 520 needs a widget 522 wide.
        grid->setFixedWidth(width + grid->width() - grid->contentsRect().width());
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        QCOMPARE(grid->contentsRect().width(), width);
        // Makes sure the row tests what its name says: the bar is there with 40 packages and not
        // with 3.
        QCOMPARE(grid->verticalScrollBar()->isVisible(), packages > 3);
        // The cards of the first row stand beside each other, the next one under the first.
        const auto at = [history](int i) { return history->cards().at(i)->mapTo(history, QPoint(0, 0)); };
        // The lower of the two numbers keeps the index inside the list. With 3 columns and 3
        // packages, cards 1 and 2 are compared with card 0 and the check for a second row is
        // passed over, as there is no fourth card.
        for (int i = 1; i < std::min(columns, packages); ++i)
            QTRY_COMPARE(at(i).y(), at(0).y());
        if (columns < packages)
            QTRY_VERIFY(at(columns).y() > at(0).y());
    }

    // The history leaves out applications without a package and still offers more; a row opens
    // the application in the side window.
    void historyToDetail() {
        auto *history = new ApplyReceiveCaseHistoryPage;
        _app->rootStack()->push(history, RouteTransition::none);
        QTRY_VERIFY(history->grid());
        QTRY_COMPARE(history->cards().size(), 18);
        QCOMPARE(history->grid()->footerState(), RefreshListView::FooterState::idle);
        QCOMPARE(history->cards().first()->lineTexts().first(), QStringLiteral("招商银行2026第一批(36件)"));
        // A grid: the package cards in their apply form, side by side in 260-wide columns.
        QVERIFY(!history->cards().first()->lineTexts().join(u' ').contains(QStringLiteral("债权方")));
        QVERIFY(testsupport::laidOutAt(_app, _app->size()));
        shot(QStringLiteral("apply_history"));
        const QWidget *first = history->cards().at(0), *second = history->cards().at(1);
        QCOMPARE(first->mapTo(history, QPoint(0, 0)).y(), second->mapTo(history, QPoint(0, 0)).y());
        QVERIFY(second->mapTo(history, QPoint(0, 0)).x() > first->mapTo(history, QPoint(0, 0)).x() + first->width());
        QCOMPARE(first->height(), ApplyReceiveCaseHistoryPage::kCardHeight);
        // The columns of the list area's whole width, the scroll bar's room not taken off.
        const int columns = history->grid()->contentsRect().width() / ApplyReceiveCaseHistoryPage::kColumnWidth;
        // Five columns need 1300 of inner width, which the window of 1400 has to leave to the
        // grid.
        QVERIFY(columns >= 5);
        // Each look finds the cards anew: a later page may lay the grid anew meanwhile.
        const auto at = [history](int i) { return history->cards().at(i)->mapTo(history, QPoint(0, 0)); };
        // Counting from 0, the card at index columns is the first of the second row: with 5
        // columns, card 5 stands under card 0.
        QTRY_COMPARE(at(columns).x(), at(0).x());
        QTRY_COMPARE(at(columns).y(), at(0).y() + ApplyReceiveCaseHistoryPage::kCardHeight + 20);
        _app->resize(667, 375);
        // The grid is laid anew for the narrower window (two columns): each look finds the cards anew.
        const auto gapBetween = [history] {
            const QWidget *a = history->cards().at(0), *b = history->cards().at(1);
            return b->mapTo(history, QPoint(0, 0)).x() - (a->mapTo(history, QPoint(0, 0)).x() + a->width());
        };
        // The gap runs from the right edge of card 0 to the left edge of card 1: a card at x 10
        // and 300 wide, with the next at 330, gives 20.
        QTRY_COMPARE(gapBetween(), 20);
        shot(QStringLiteral("apply_history_small"));
        _app->resize(1400, 900);
        // Waits until the wide layout is back, since the keyboard steps below need cards that are
        // no longer being replaced.
        QTRY_COMPARE(history->cards().at(1)->mapTo(history, QPoint(0, 0)).y(),
                     history->cards().at(0)->mapTo(history, QPoint(0, 0)).y());
        // The keyboard: the arrows move between the cards, Enter opens one.
        history->cards().at(0)->parentWidget()->setFocus();
        // The focus sits on a card's parent widget, not on the card. Keys are sent to whichever
        // widget holds the focus, so the test follows the path of a real key press.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        // Enter acts on the focused card, so the move has to be complete first; otherwise a0 would
        // open instead of a1.
        QTRY_VERIFY(history->cards().at(1)->parentWidget()->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        SideWindow *side = nullptr;
        // The cast yields null until a side window is on top of the stack, so the macro keeps
        // trying, and side is set once it succeeds.
        QTRY_VERIFY((side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("案件申领详情"));
        QCOMPARE(side->widthFlex(), 2.2);
        QTRY_COMPARE(sentTo(_server, kDetail).size(), 1);
        // Card 1 stands for application a1 with package p1; the query has to carry both ids, each
        // under its own key.
        QCOMPARE(sentTo(_server, kDetail).first().query, QByteArray("assetPkgId=p1&applyId=a1"));
        auto *detailPage = qobject_cast<ApplyReceiveCaseDetailPage *>(side->page());
        QVERIFY(detailPage);
        QTRY_VERIFY(detailPage->findChild<QLabel *>(QStringLiteral("queueBanner")));
        QCOMPARE(detailPage->findChild<QLabel *>(QStringLiteral("queueBanner"))->text(),
                 QStringLiteral("您当前位置排在第3位，请耐心等待..."));
        shot(QStringLiteral("apply_detail_waiting_to_sign"));
        _app->resize(667, 375);
        shot(QStringLiteral("apply_detail_small"));
    }

    // A window 519 wide holds one column, 520 two.
    // Six full pages whose every application lost its package: the list is not shown empty, and a
    // scroll over it asks for page 7, whose rows then show.
    void historyGoesOnPastPagesWithoutRows() {
        _server.setHandler("POST", kHistory, [this](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").as_int64();
            json::array content;
            for (int i = 0; i < 20; ++i) {
                json::object a{{"id", jsonutil::fromQString(QStringLiteral("a%1-%2").arg(page).arg(i))}};
                // Pages 1 to 6 hold twenty rows without a package and give no card; from page 7 on
                // every row has one. The ids contain the page number, so none occurs twice.
                a["assetPackage"] = page <= 6 ? json::value(nullptr) : json::value(package(QStringLiteral("p%1").arg(i)));
                content.push_back(std::move(a));
            }
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        auto *history = new ApplyReceiveCaseHistoryPage;
        _app->rootStack()->push(history, RouteTransition::none);
        QTRY_VERIFY(history->grid() && history->grid()->isVisible());
        const auto pagesAsked = [this] {
            QList<qint64> pages;
            for (const RecordedRequest &r : _server.requests())
                if (r.path == kHistory)
                    pages << r.json().as_object().at("pageNumber").as_int64();
            return pages;
        };
        // The page asks for six pages by itself, in order and without repeats, and then stops; the
        // seventh is left to the scroll below.
        QCOMPARE(pagesAsked(), (QList<qint64>{1, 2, 3, 4, 5, 6}));
        QVERIFY(!history->findChild<ViewStateEmptyWidget *>());
        const QPoint centre = history->grid()->viewport()->rect().center();
        // A negative vertical delta scrolls down, and 120 is one notch of a common mouse wheel.
        QWheelEvent wheel(centre, history->grid()->viewport()->mapToGlobal(centre), QPoint(), QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(history->grid()->viewport(), &wheel);
        QTRY_COMPARE(history->cards().size(), 20);
        QCOMPARE(pagesAsked().last(), 7);
    }

    void stepsByStatus_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("codes");
        // Texts in shown have to appear and texts in hidden must be absent once the page has
        // loaded; both are matched against anything findByText() finds, links and step titles
        // alike.
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("waiting to sign") << "4" << "1,4"
                                         << QStringList{"下载合同模板", "上传合同电子版", "完善律师能力评估", "取消申领", "查看样本案例"}
                                         << QStringList{"查看合同"};
        QTest::newRow("waiting to confirm") << "5" << "1,4,5"
                                            << QStringList{"查看合同", "完善律师能力评估", "取消申领"}
                                            << QStringList{"下载合同模板", "上传合同电子版"};
        QTest::newRow("rejected") << "3" << "1,3" << QStringList{"驳回原因：区域已满"}
                                  << QStringList{"查看样本案例", "取消申领", "完善律师能力评估"}; // no step is titled so here
        // A status outside the known ones must not lock the user out: the sample and cancel links
        // stay.
        QTest::newRow("unknown status is active") << "9" << "1" << QStringList{"查看样本案例", "取消申领"}
                                                  << QStringList{"完善律师能力评估"};
    }
    void stepsByStatus() {
        QFETCH(QString, status);
        QFETCH(QString, codes);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // Both have to be set before the page is opened, as its first load reads them.
        _status = status;
        _timelineCodes = codes;
        auto *page = new ApplyReceiveCaseDetailPage(QStringLiteral("p1"), QStringLiteral("a1"));
        DialogHelper::openRightWindow(page, _page, QStringLiteral("案件申领详情"), 2.2);
        // Without this wait the checks for hidden texts would pass on a page that has not loaded
        // anything yet.
        QTRY_VERIFY(page->applyModel()->applyDetail() && page->applyModel()->isIdle());
        for (const QString &t : shown)
            QTRY_VERIFY2(page->findByText(t), qPrintable(t)); // the rebuilt body shows with the next event
        // These are not retried, so they must follow the loop above, which has waited for the body
        // to be built.
        for (const QString &t : hidden)
            QVERIFY2(!page->findByText(t), qPrintable(t));
        shot(QStringLiteral("apply_detail_") + status);
    }

    void sampleWithoutFileAndCancel() {
        auto *page = new ApplyReceiveCaseDetailPage(QStringLiteral("p1"), QStringLiteral("a1"));
        DialogHelper::openRightWindow(page, _page, QStringLiteral("案件申领详情"), 2.2);
        QTRY_VERIFY(page->findByText(QStringLiteral("查看样本案例")));
        QTest::mouseClick(page->findByText(QStringLiteral("查看样本案例")), Qt::LeftButton);
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("无样本案例文档")));
        // The cast tells the link from a plain label with the same text, such as a timeline step.
        auto *cancel = qobject_cast<LinkText *>(page->findByText(QStringLiteral("取消申领")));
        QVERIFY(cancel);
        cancel->activate();
        QTRY_COMPARE(sentTo(_server, kCancel).size(), 1);
        // The path ends in the application's id a1, not the package's id p1.
        QCOMPARE(sentTo(_server, kCancel).first().path, QStringLiteral("/order-service/assetPkgApply/cancel/a1"));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("取消成功")));
        // Status cancel can only come from a second detail load, since the first one answered 4.
        // The null check comes first because this is evaluated again and again during that load.
        QTRY_VERIFY(page->applyModel()->applyDetail() &&
                    page->applyModel()->applyDetail()->applyStatus == CaseApplyStatus::cancel && page->applyModel()->isIdle());
        // The cancelled step is titled "取消申领" too; the link is gone.
        QVERIFY(!qobject_cast<LinkText *>(page->findByText(QStringLiteral("取消申领"))));
        QVERIFY(!page->findByText(QStringLiteral("查看样本案例")));
        QVERIFY(!page->findChild<QLabel *>(QStringLiteral("queueBanner")));
    }

    void uploadContract() {
        auto *page = new ApplyReceiveCaseDetailPage(QStringLiteral("p1"), QStringLiteral("a1"));
        DialogHelper::openRightWindow(page, _page, QStringLiteral("案件申领详情"), 2.2);
        QTRY_VERIFY(page->findByText(QStringLiteral("上传合同电子版")));
        static_cast<LinkText *>(page->findByText(QStringLiteral("上传合同电子版")))->activate();
        ApplyCaseUploadContractPage *upload = nullptr;
        QTRY_VERIFY((upload = _app->rootStack()->findChild<ApplyCaseUploadContractPage *>()));
        QTest::mouseClick(upload->submitButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("请上传合同")));
        // Checked after the toast, by which time the page has refused the submission: without a
        // file nothing may be sent.
        QVERIFY(sentTo(_server, kSign).isEmpty());
        FileUploadInfo file;
        file.id = QStringLiteral("f1");
        file.fileSuffix = QStringLiteral("pdf");
        // Hands the controller a file that already has an id, so the test needs neither a file
        // picker nor an upload.
        upload->controller()->initFiles = {file};
        shot(QStringLiteral("apply_upload"));
        // Counted just before submitting, so that the check below asks for exactly one further
        // load, however many came before.
        const int loads = int(sentTo(_server, kDetail).size());
        QTest::mouseClick(upload->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(_server, kSign).size(), 1);
        // Only the beginning is compared: the application id and the opening of the file list. The
        // fields of the file itself are left open.
        QVERIFY(sentTo(_server, kSign).first().body.startsWith(R"({"id":"a1","fileInfos":[{)"));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("上传成功")));
        // The window closed with true: the application is loaded again and offers the contract.
        QTRY_COMPARE(int(sentTo(_server, kDetail).size()), loads + 1);
        // The sign handler has set the status to 5, for which the detail offers the contract
        // instead of the upload.
        QTRY_VERIFY(page->findByText(QStringLiteral("查看合同")));
    }

    // "完善律师能力评估" opens the personal centre's assessment in its application form, in a side window
    // titled "能力评估" over the detail, filled in from the earlier answers; after a submission
    // "不需要" closes it, back to the detail.
    void capabilityAssessmentFromTheDetail() {
        const QString questionnaire = QStringLiteral("/user-service/questionnaire/getQuestionnaireById/1");
        const QString submit = QStringLiteral("/user-service/questionnaire/submit");
        // One section with a single question that already has an answer, which the form has to
        // show and send back unchanged.
        _server.setReply("GET", questionnaire,
                         PlatformReply::envelope(jsonutil::parse(
                             R"([{"id":"s1","qnrId":"1","title":"执业情况","type":"0","child":[)"
                             R"({"id":"q1","qnrId":"1","title":"执业年限","type":"4","answer":"十年以上"}]}])")));
        _server.replyEnvelope("POST", submit, nullptr);
        auto *page = new ApplyReceiveCaseDetailPage(QStringLiteral("p1"), QStringLiteral("a1"));
        DialogHelper::openRightWindow(page, _page, QStringLiteral("案件申领详情"), 2.2);
        QTRY_VERIFY(page->findByText(QStringLiteral("完善律师能力评估")));
        // Later depths are compared with this one: one more while the assessment is open, the same
        // again once it has closed.
        const int depth = _app->rootStack()->depth();
        QTest::mouseClick(page->findByText(QStringLiteral("完善律师能力评估")), Qt::LeftButton);
        SideWindow *side = nullptr;
        // The detail stands in a side window too, so the type of the window alone would match at
        // once; the page inside tells the two apart.
        QTRY_VERIFY((side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())) &&
                    qobject_cast<CapabilityAssessmentPage *>(side->page()));
        auto *assessment = qobject_cast<CapabilityAssessmentPage *>(side->page());
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("能力评估"));
        QCOMPARE(_app->rootStack()->depth(), depth + 1); // over the detail
        QVERIFY(assessment->isFromApplyDetail());
        QTRY_VERIFY(assessment->field(QStringLiteral("q1")));
        QTRY_COMPARE(assessment->field(QStringLiteral("q1"))->text(), QStringLiteral("十年以上"));
        QTest::mouseClick(assessment->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(sentTo(_server, submit).size(), 1);
        // The whole body is compared, so the order of the keys counts, as does the null for
        // options in an answer given as text.
        QCOMPARE(sentTo(_server, submit).first().body,
                 QByteArray(R"([{"qnrId":"1","queId":"q1","options":null,"content":"十年以上"}])"));
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = qobject_cast<CenterAlert *>(_app->rootStack()->top()->widget())));
        QCOMPARE(alert->cancelButton()->text(), QStringLiteral("不需要"));
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        // Back at the starting depth, both the alert and the assessment window are gone.
        QTRY_COMPARE(_app->rootStack()->depth(), depth);
        auto *detail = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget());
        QVERIFY(detail);
        // The same page object as before, not a detail opened anew.
        QCOMPARE(detail->page(), page);
    }

    void messageRouteOpensWithoutPackage() {
        // The route is given only the application's id, so the page has to load without knowing
        // the package.
        QWidget *page = AppRouter::generateRoute({QStringLiteral("applyReceiveCaseDetail"),
                                                  QVariantMap{{QStringLiteral("id"), QStringLiteral("a7")}}})
                            .page;
        QVERIFY(qobject_cast<ApplyReceiveCaseDetailPage *>(page));
        DialogHelper::openRightWindow(page, _page, QStringLiteral("案件申领详情"), 2.2);
        QTRY_COMPARE(sentTo(_server, kDetail).size(), 1);
        // Without a package id the key still goes out, bare and with no equals sign, while applyId
        // carries a7.
        QCOMPARE(sentTo(_server, kDetail).first().query, QByteArray("assetPkgId&applyId=a7"));
    }

    // The claim dialog's choice goes out exactly as the application request's areas.
    void claimDialogToRequest_data() {
        // Each pick is an index into the dialog's area boxes, clicked in the order listed.
        QTest::addColumn<QList<int>>("picks"); // -1: "全部"
        QTest::addColumn<QByteArray>("areas");
        // The dialog lists 杭州 before 宁波, but 宁波 is clicked first and so has to come first in the
        // request.
        QTest::newRow("two areas in pick order") << QList<int>{1, 0} << QByteArray(R"(["宁波","杭州"])");
        QTest::newRow("all") << QList<int>{-1} << QByteArray(R"(["全部"])");
    }
    void claimDialogToRequest() {
        QFETCH(QList<int>, picks);
        QFETCH(QByteArray, areas);
        std::optional<QStringList> choice;
        bool done = false;
        // The lambda takes parameters instead of captures: a coroutine keeps its parameters while
        // suspended, but captures would vanish with this temporary lambda. It writes to the test's
        // locals through pointers, so the test waits for done before it reads choice.
        [](QWidget *opener, std::optional<QStringList> *choice, bool *done) -> QCoro::Task<void> {
            *choice = co_await showApplyCaseDialog(opener, {QStringLiteral("杭州"), QStringLiteral("宁波"), QStringLiteral("温州")});
            *done = true;
        }(_page, &choice, &done);
        ApplyCaseDialogWidget *dialog = nullptr;
        QTRY_VERIFY((dialog = _app->findChild<ApplyCaseDialogWidget *>()));
        for (int pick : picks)
            QTest::mouseClick(pick < 0 ? dialog->allBox() : dialog->areaBoxes().at(pick), Qt::LeftButton);
        dialog->confirm();
        QTRY_VERIFY(done);
        // Fails the test here if the dialog gave no choice, before *choice is read below.
        QVERIFY(choice.has_value());
        bool sent = false;
        // The areas are passed by value, so the coroutine holds its own list for as long as the
        // request runs.
        [](QStringList areas, bool *sent) -> QCoro::Task<void> {
            co_await caseService().litigationApplyCommit(areas, QStringLiteral("p1"), QStringLiteral("law"),
                                                         QStringLiteral("某律所"), QStringLiteral("招商银行2026第一批"));
            *sent = true;
        }(*choice, &sent);
        QTRY_VERIFY(sent);
        // Compared byte for byte, so the order of the keys counts too; areas is put in as the
        // ready JSON array from the data row.
        QCOMPARE(sentTo(_server, kCommit).first().body,
                 QByteArray(R"({"assetPkgId":"p1","pkgName":"招商银行2026第一批","applierCoId":"law","applierCoName":"某律所","purposeAreas":)") +
                     areas + "}");
    }
};

// Supplies main() with an application object. The moc output is included below because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestApplyReceiveCasePages)
#include "tst_apply_receive_case_pages.moc"
