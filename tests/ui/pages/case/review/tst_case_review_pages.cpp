/*
 * Drives the case review list and detail pages in a real window, with HTTP answers scripted by a
 * loopback server, and checks both what the pages show and which requests they send. Most tests
 * share one canned report whose status is held in a member: a test sets it, or the scripted
 * withdrawal changes it, and the next answer carries the new value. The window, that status, the
 * request log and the list route are renewed before each test row. The count, detail and
 * withdrawal routes are set once, so a test that replaces one has to put it back. One test swaps
 * the loopback server for the demo platform and restores it on leaving.
 */
#include <QtTest>

#include "res/theme.h"
#include "support/demo_platform.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/pages/case/review/case_review_list_page.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "view_model/case/review/case_review_model.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QToolButton>

namespace {
// These strings serve both to register the scripted answers and to look up recorded requests. The
// detail route ends in * because the record's id is the last part of its path.
const QString kList = QStringLiteral("/order-service/caseReviewRecord/search/findPage");
const QString kCount = QStringLiteral("/order-service/caseReviewRecord/search/findPageCount");
const QString kDetail = QStringLiteral("/order-service/caseReviewRecord/findById/*");
const QString kCancel = QStringLiteral("/order-service/litigation/cancelReview");

// An organisation with nothing but an id, enough for the litigation lists here.
Company firm() {
    Company c;
    c.id = QStringLiteral("co-1");
    return c;
}
} // namespace

// Qt Test calls the private slots in order of declaration, with init() and cleanup() around each
// data row. A slot whose name ends in _data supplies the rows for the slot it is named after.
class TestCaseReviewPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;
    // The reviewStatus that report() sends: "0" under review, "1" passed, "2" rejected, "3"
    // cancelled. It is sent as text, like the other codes in the report.
    QString _state = QStringLiteral("0");

    // Does nothing unless SCREENSHOT_DIR is set, so no test result may depend on it. When it is
    // set, the window is left to settle before it is grabbed.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    static int rows(CaseReviewListPage *list) { return list->grid()->model()->rowCount(); }
    static QString rowText(CaseReviewListPage *list, int row) {
        return list->grid()->model()->index(row, 0).data(Qt::AccessibleTextRole).toString();
    }
    // Rows are items of a view and not widgets, so the click goes to the viewport, in whose
    // coordinates visualRect() answers. The row has to be scrolled into view for the click to land
    // on it.
    static void clickRow(CaseReviewListPage *list, int row) {
        CaseReviewGridView *grid = list->grid();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(grid->model()->index(row, 0)).center());
    }
    // Built anew for each request, so it shows _state as it is at that moment. The reason and both
    // times are present in every state, which leaves it to the page to pick the ones that fit the
    // status.
    json::object report() const {
        return json::object{{"id", "r1"},
                            {"caseId", "case-1"},
                            {"caseStage", "412"},
                            {"reviewStatus", jsonutil::fromQString(_state)},
                            {"reviewExplain", "材料不全"},
                            {"reviewTime", "2024-05-01 10:00:00"},
                            {"cancelTime", "2024-05-02 11:00:00"},
                            {"createTime", "2024-01-01 00:00:00"},
                            {"debtorName", "张三"},
                            {"litigationEntity",
                             json::object{{"caseLitigationNo", "(2024)京0105民初1号"},
                                          {"caseReceivingDate", "2024-03-06 00:00:00"},
                                          {"courtFilingFee", 1500},
                                          {"fileIds", json::array{json::object{{"id", "demo-voucher"},
                                                                               {"fileName", "立案通知.png"}}}}}}};
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Without animations a pushed or popped page is in place at once, and clicks do not meet a
        // window that is still sliding.
        PageStack::setAnimationsEnabled(false);
        // One review under "0" and two under "3": the chips should read 3 in total and 2 for
        // cancelled. These counts are independent of the single row that the list route returns.
        _server.setReply("POST", kCount,
                         PlatformReply::envelope(json::array{json::object{{"reviewStatus", "0"}, {"number", 1}},
                                                             json::object{{"reviewStatus", "3"}, {"number", 2}}}));
        _server.setHandler("GET", kDetail, [this](const RecordedRequest &) { return PlatformReply::envelope(report()); });
        // The answer itself carries no data. The withdrawal becomes visible through _state, which
        // later list and detail answers read.
        _server.setHandler("POST", kCancel, [this](const RecordedRequest &) {
            _state = QStringLiteral("3");
            return PlatformReply::envelope(nullptr);
        });
    }
    void init() {
        // Set again before every test because gridRefreshesAndLoadsMore() replaces this route with
        // its own paged answers.
        _server.setHandler("POST", kList, [this](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{{"content", json::array{report()}}});
        });
        // listDetailCancelReload() leaves "3" behind, so the status must go back before a page
        // loads.
        _state = QStringLiteral("0");
        // Cleared before any page exists, so that absolute request counts in a test start from
        // zero.
        _server.clearRequests();
        _app = new MyApp;
        _app->resize(1400, 900);
        _page = new QWidget;
        // The review lists are children of this page, while side windows are pushed above it on
        // the same stack. That is why the tests look for a side window at the top of the stack.
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    // List, detail in the side window, withdrawal, the withdrawn state, the list reloaded.
    void listDetailCancelReload() {
        QString search = QStringLiteral("张");
        int cleared = 0;
        // The page gets callbacks and not values: it asks for the search text and the organisation
        // when it needs them. Changing the search variable later is therefore enough to alter the
        // next request.
        auto *list = new CaseReviewListPage(
            CaseHandleType::litigation, [&] { return search; }, [&] { ++cleared; search.clear(); },
            [] { return std::optional(firm()); }, _page);
        list->resize(_page->size());
        list->show();
        QTRY_COMPARE(rows(list), 1);
        QTRY_COMPARE(list->chips().size(), 3);
        // Opening the list already clears the search once, so the chip click further down brings
        // the count to 2.
        QCOMPARE(cleared, 1);
        QCOMPARE(list->chips().at(0)->text(), QStringLiteral("全部(3)"));
        QCOMPARE(list->chips().at(2)->text(), QStringLiteral("已取消(2)"));
        QVERIFY(rowText(list, 0).contains(QStringLiteral("张三")));
        QVERIFY(rowText(list, 0).contains(QStringLiteral("审核中")));
        shot(QStringLiteral("review_list"));

        // A chip clears the search and filters.
        search = QStringLiteral("李");
        QTest::mouseClick(list->chips().at(1), Qt::LeftButton);
        // The first load is one request and the chip's reload the second. Waiting for it here
        // ensures that last() below is the chip's request.
        QTRY_COMPARE(_server.requestsTo(kList).size(), 2);
        const auto example = _server.requestsTo(kList).last().json().as_object().at("searchExample").as_object();
        QCOMPARE(example.at("reviewStatus").as_string(), "0");
        // An absent search may be sent as null or as an empty string; both count as cleared.
        QVERIFY(example.at("debtorName").is_null() || example.at("debtorName").as_string().empty());
        QCOMPARE(cleared, 2);

        // The chip has emptied the text, so it is set again here. No request uses it until the
        // side window closes and the list reloads.
        search = QStringLiteral("张");
        // The row count alone proves nothing, since the earlier load also gave one row. Waiting
        // for the model keeps the click from hitting a row that the reload is about to replace.
        QTRY_VERIFY(!list->model()->isLoading());
        QTRY_COMPARE(rows(list), 1);
        clickRow(list, 0);
        SideWindow *side = nullptr;
        // The assignment is repeated on every try: the cast gives null until the top of the stack
        // is a side window. The extra parentheses mark the assignment as intended.
        QTRY_VERIFY((side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("审核详情"));
        auto *detail = qobject_cast<CaseReviewDetailPage *>(side->page());
        QVERIFY(detail);
        QTRY_VERIFY(detail->cancelButton());
        QVERIFY(detail->findChild<TimerText *>());
        QVERIFY(detail->findChild<TimerText *>()->text().startsWith(QStringLiteral("等待时间：")));
        QTRY_VERIFY(detail->findChild<TimerText *>()->isTicking());
        shot(QStringLiteral("review_detail_under"));

        // Taken before the withdrawal, so that withdrawing and closing together are expected to
        // add one list request, not one each.
        const int listLoads = _server.requestsTo(kList).size();
        QTest::mouseClick(detail->cancelButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(detail->model()->reviewInfo()->reviewStatus, std::optional(CaseReviewStatus::cancelled));
        QCOMPARE(_server.requestsTo(kCancel).size(), 1);
        QTRY_VERIFY(!detail->cancelButton());
        auto *time = detail->findChild<QLabel *>(QStringLiteral("reviewTime"));
        QTRY_VERIFY(time && time->isVisible());
        // The report holds both times; a cancelled review must show cancelTime, 2 May, and not
        // reviewTime, 1 May.
        QCOMPARE(time->text(), QStringLiteral("取消时间：2024-05-02 11:00:00"));
        shot(QStringLiteral("review_detail_cancelled"));

        QTest::mouseClick(side->closeButton(), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(kList).size(), listLoads + 1);
        const auto after = _server.requestsTo(kList).last().json().as_object().at("searchExample").as_object();
        QCOMPARE(after.at("debtorName").as_string(), "张"); // the search stays in force
    }

    // The list is the recycling pull-to-refresh grid: F5 reloads page 1 with the search text and
    // the counts, the "more" footer loads page 2 (counts not again), and the cards stand in as many
    // 270-wide columns as fit.
    void gridRefreshesAndLoadsMore() {
        // Page 1 gives 40 cards, r100 to r139, and any other page gives 3, so page 2 is r200 to
        // r202. Loading both must leave 43 rows, which shows that the second page is appended and
        // does not replace the first.
        _server.setHandler("POST", kList, [](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").as_int64();
            json::array content;
            for (int i = 0; i < (page == 1 ? 40 : 3); ++i)
                content.push_back(json::object{{"id", "r" + std::to_string(page * 100 + i)},
                                               {"debtorName", "债务人" + std::to_string(page * 100 + i)},
                                               {"caseStage", "412"},
                                               {"reviewStatus", i % 2 ? "1" : "0"}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        QString search = QStringLiteral("债");
        auto *list = new CaseReviewListPage(
            CaseHandleType::litigation, [&] { return search; }, [] {}, [] { return std::optional(firm()); }, _page);
        list->resize(1000, 500);
        list->show();
        QTRY_COMPARE(rows(list), 40);
        CaseReviewGridView *grid = list->grid();
        QVERIFY(grid->isVisible());
        // Checks the premise before the result: at this width whole division gives 3, as three
        // columns need 810 and four would need 1080.
        QCOMPARE(grid->contentsRect().width() / CaseReviewGridView::kColumnWidth, 3);
        QCOMPARE(grid->columns(), 3);
        // Two cards side by side on one row, 20 apart.
        const QRect first = grid->visualRect(grid->model()->index(0, 0));
        const QRect second = grid->visualRect(grid->model()->index(1, 0));
        QCOMPARE(first.top(), second.top());
        QVERIFY(second.left() > first.left());
        shot(QStringLiteral("review_grid"));

        search = QStringLiteral("张");
        // Later checks are relative to these two numbers, so they hold however many requests
        // opening the list took.
        const auto lists = _server.requestsTo(kList).size();
        const auto counts = _server.requestsTo(kCount).size();
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_F5);
        // Compared at once, without retrying: the text stands only while the reload runs, and a
        // wait could let the answer arrive and remove it.
        QCOMPARE(grid->headerText(), QStringLiteral("刷新中…"));
        QTRY_COMPARE(_server.requestsTo(kList).size(), lists + 1);
        QCOMPARE(_server.requestsTo(kList).last().json().as_object().at("searchExample").as_object().at("debtorName").as_string(),
                 "张");
        QTRY_COMPARE(_server.requestsTo(kCount).size(), counts + 1);
        QTRY_VERIFY(!list->model()->isLoading());

        // The end of the list: the footer loads page 2 with the search text; the counts stay.
        QTRY_VERIFY(grid->footerShown());
        // Reaching the bottom is what asks for the next page; no button is pressed.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        QTRY_COMPARE(rows(list), 43);
        const auto more = _server.requestsTo(kList).last().json().as_object();
        QCOMPARE(more.at("pageNumber").as_int64(), 2);
        QCOMPARE(more.at("searchExample").as_object().at("debtorName").as_string(), "张");
        // Still only the one count request added by F5, so loading page 2 asked for none.
        QCOMPARE(_server.requestsTo(kCount).size(), counts + 1);
        QTRY_COMPARE(grid->footerText(), QStringLiteral("没有更多数据了"));

        _app->resize(667, 375);
        // The host page has no layout, so the list keeps its own size until it is resized below.
        // The expected number is therefore computed from the actual width, with at least one
        // column when even 270 does not fit.
        QTRY_COMPARE(grid->columns(), std::max(1, grid->contentsRect().width() / CaseReviewGridView::kColumnWidth));
        list->resize(_page->size());
        testsupport::settleForPicture();
        shot(QStringLiteral("review_grid_small"));
    }

    void detailForEveryState_data() {
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("button");
        QTest::addColumn<bool>("reason");
        // The waiting time keeps changing, so this row gives only the label's beginning; the other
        // rows give the full text. Only a review under review can be withdrawn, and only a
        // rejected one shows a reason.
        QTest::newRow("under review") << "0" << "review_under" << "等待时间：" << true << false;
        QTest::newRow("passed") << "1" << "review_passed" << "审核时间：2024-05-01 10:00:00" << false << false;
        QTest::newRow("rejected") << "2" << "review_rejected" << "审核时间：2024-05-01 10:00:00" << false << true;
        QTest::newRow("cancelled") << "3" << "review_cancelled" << "取消时间：2024-05-02 11:00:00" << false << false;
    }
    void detailForEveryState() {
        QFETCH(QString, state);
        QFETCH(QString, image);
        QFETCH(QString, time);
        QFETCH(bool, button);
        QFETCH(bool, reason);
        // Must come before the page is opened, because the report is built from _state when the
        // request arrives.
        _state = state;
        auto *detail = new CaseReviewDetailPage(QStringLiteral("r1"), CaseHandleType::litigation);
        DialogHelper::openRightWindow(detail, _page, QStringLiteral("审核详情"));
        QWidget *picture = nullptr;
        // The picture appears once the report has loaded, so the lookups after this line need no
        // waiting of their own.
        QTRY_VERIFY((picture = detail->findChild<QSvgWidget *>(QStringLiteral("reviewPicture"))));
        QVERIFY(picture->property("image").toString().contains(image));
        // The property only holds a name, which would match even if the image could not be loaded;
        // the renderer tells whether an SVG was parsed.
        QVERIFY(static_cast<QSvgWidget *>(picture)->renderer()->isValid()); // the picture is really there
        auto *timeLabel = detail->findChild<QLabel *>(QStringLiteral("reviewTime"));
        QVERIFY(timeLabel->text().startsWith(time));
        QCOMPARE(bool(detail->cancelButton()), button);
        auto *explain = detail->findChild<QLabel *>(QStringLiteral("reviewExplain"));
        // Ends the test on a mismatch, so explain is not null wherever reason is true below.
        QCOMPARE(bool(explain), reason);
        if (reason)
            QCOMPARE(explain->text(), QStringLiteral("材料不全"));
        // The report card: the register stage's rows and its attachment label.
        QVERIFY(detail->findChild<QLabel *>() != nullptr);
        // The attachment label is found by its text, so every label on the page is looked through.
        bool labelShown = false;
        for (auto *l : detail->findChildren<QLabel *>())
            labelShown |= l->text() == QStringLiteral("附件上传（受理通知书、缴费通知书、立案费收款票据）");
        QVERIFY(labelShown);
        // Texts are sized in the theme's pixels, as everywhere else (points came out a third larger).
        const auto pixelSize = [detail](const QString &text) {
            for (auto *l : detail->findChildren<QLabel *>())
                if (l->text() == text) {
                    // A style sheet's font reaches a widget only when it is polished; before that
                    // the size read could be the default one.
                    l->ensurePolished();
                    return l->font().pixelSize();
                }
            // A text that is not found gives 0, which fails the comparison just as a wrong size
            // would.
            return 0;
        };
        // The picture's accessible name is the same text as the state's title, so the title label
        // can be found without a column for it in the data.
        QCOMPARE(pixelSize(picture->accessibleName()), int(Dimens::font_sp16)); // the state's title
        timeLabel->ensurePolished();
        QCOMPARE(timeLabel->font().pixelSize(), int(Dimens::font_sp13));
        QCOMPARE(pixelSize(QStringLiteral("附件上传（受理通知书、缴费通知书、立案费收款票据）")), int(Dimens::font_sp13));
        if (reason) {
            QCOMPARE(pixelSize(QStringLiteral("原因")), int(Dimens::font_sp14));
            explain->ensurePolished();
            QCOMPARE(explain->font().pixelSize(), int(Dimens::font_sp14));
        }
        shot(QStringLiteral("review_detail_") + image);
        // The rejected state is the one that also shows a reason, so it is the one tried in the
        // small window.
        if (state == QLatin1String("2")) {
            _app->resize(667, 375);
            QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
            shot(QStringLiteral("review_detail_small"));
        }
    }

    // The demo's court-attached mediation reviews: the list of the mediation organisation with its
    // counters, and each review's detail in its state with its report.
    void demoMediationReviews_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("image");
        // The row numbers rely on the order in which the demo data lists its three reviews.
        QTest::newRow("under review") << 0 << "review_under";
        QTest::newRow("passed") << 1 << "review_passed";
        QTest::newRow("rejected") << 2 << "review_rejected";
    }
    void demoMediationReviews() {
        QFETCH(int, row);
        QFETCH(QString, image);
        DemoPlatform demo;
        QString error;
        QVERIFY2(demo.startAsPlatform(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        // Runs on every way out, including a failed check, which returns early. Being declared
        // after demo it is destroyed first, so the loopback server is the platform again before
        // the demo server goes away.
        const auto restore = qScopeGuard([this] { _server.installAsPlatform(); });
        Company mediation;
        // Id and type have to fit the demo data, or the list would not return the three reviews
        // expected below.
        mediation.id = QStringLiteral("demo-org-2");
        mediation.businessType = QStringLiteral("1");
        auto *list = new CaseReviewListPage(
            CaseHandleType::mediate, [] { return QString(); }, [] {}, [mediation] { return std::optional(mediation); },
            _page);
        list->resize(_page->size());
        list->show();
        QTRY_COMPARE(rows(list), 3);
        QTRY_COMPARE(list->chips().size(), 4);
        QCOMPARE(list->chips().at(0)->text(), QStringLiteral("全部(3)"));
        clickRow(list, row);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget())));
        auto *detail = qobject_cast<CaseReviewDetailPage *>(side->page());
        QVERIFY(detail);
        QWidget *picture = nullptr;
        QTRY_VERIFY((picture = detail->findChild<QSvgWidget *>(QStringLiteral("reviewPicture"))));
        QVERIFY2(picture->property("image").toString().contains(image),
                 qPrintable(picture->property("image").toString()));
        // Checked separately, because the next line reads through it.
        QVERIFY(detail->model()->reviewInfo());
        QVERIFY(detail->model()->reviewInfo()->mediateDetail);
        shot(QStringLiteral("demo_mediation_review_") + image);
    }

    void failedFirstLoadShowsRetry() {
        // An answer with code 500 and no data, which the model must report as an error instead of
        // an empty review.
        _server.setReply("GET", kDetail, PlatformReply::envelope(nullptr, 500, QStringLiteral("服务繁忙")));
        auto *detail = new CaseReviewDetailPage(QStringLiteral("r1"), CaseHandleType::litigation, _page);
        detail->resize(600, 600);
        detail->show();
        QTRY_VERIFY(detail->model()->isError());
        // Restored before the second load so that it can succeed; init() does not set this route
        // again.
        _server.setHandler("GET", kDetail, [this](const RecordedRequest &) { return PlatformReply::envelope(report()); });
        // Calls the model directly instead of pressing the retry control. The picture appearing
        // afterwards shows that the page leaves its error state when a later load succeeds.
        detail->model()->loadReviewInfo(QStringLiteral("r1"), true);
        QTRY_VERIFY(detail->findChild<QSvgWidget *>(QStringLiteral("reviewPicture")));
    }
};

QTEST_MAIN(TestCaseReviewPages)
#include "tst_case_review_pages.moc"
