// The withdrawal records and the bill ranking end to end over the loopback platform: the total, the
// summary and the record cards, a record's fees and the other fees page by page, and the ranking with
// its groups, rank marks and expansion kept across a rebuild.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/cash_out_log_detail_page.h"
#include "ui/pages/mine/cash_out_log_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/organ_bill_page.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"

#include <QLabel>
#include <QToolButton>

namespace {
// For the records page kLog gives the cards, kSum the total and kOther the summary as well as the
// list of other fees; kRank serves the ranking alone.
const QString kLog = QStringLiteral("/order-service/withdrawalApply/getWithdrawalApplyByStatus");
const QString kSum = QStringLiteral("/order-service/repaymentInfo/sumByApplierId");
const QString kOther = QStringLiteral("/order-service/expenditureBill/findOtherExpenditureBills");
const QString kRank = QStringLiteral("/order-service/withdrawalApply/getCompanyBill");


// The codes go in as the platform sends them and the page turns them into text: 1, 2 and 412 must
// read 公告费, 1 and 9 without a cost code must leave the fee type blank, and 5 alone must read 激励金.
json::object fee(const char *debtor, const char *billType, const char *sub, const char *costCode, double amount) {
    return json::object{{"debtorName", debtor}, {"billType", billType}, {"subBillType", sub}, {"costCode", costCode},
                        {"payableAmount", amount}};
}
} // namespace

class TestCashOutLogPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Opened in init() and closed in cleanup(), so pages added to its host's layout become
    // children of that host and last for one test.
    PageHarness _w;


private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // With animations off, a window does not have to slide in before it can be clicked or
        // photographed.
        PageStack::setAnimationsEnabled(false);
    }
    // Sets the replies again for each test, because summaryAloneAndNothing() replaces those of
    // kLog and kOther. kRank has no reply here: the ranking tests set theirs before they make a
    // page. Clearing the requests lets each test count from zero.
    void init() {
        _server.clearRequests();
        _server.setReply("GET", kSum, PlatformReply::envelope(json::object{{"settle", 128800.5}}));
        _server.setHandler("POST", kOther, [](const RecordedRequest &r) {
            const auto size = r.json().as_object().at("pageSize").as_int64();
            const auto page = r.json().as_object().at("pageNumber").as_int64();
            json::array content;
            // A request for a single row gets one; otherwise page 1 is full with 20 rows and page
            // 2 is short with 3, so the list of other fees ends at 23.
            const int rows = size == 1 ? 1 : (page == 1 ? 20 : 3);
            for (int i = 0; i < rows; ++i)
                content.push_back(fee("赵六", "5", "", "", 100));
            return PlatformReply::envelope(
                json::object{{"amount", 100}, {"time", "2026-12-01 09:00:00"}, {"billList", json::object{{"content", content}}}});
        });
        // The two records differ on purpose. The first has a payment time and two fees under
        // billList; the second has no payment time, a reason for refusal and an empty
        // expenditureBillList, so it must show the reason and open on the empty view.
        _server.setReply("POST", kLog,
                         PlatformReply::envelope(json::object{
                             {"content",
                              json::array{json::object{{"applyAmount", 1234.5},
                                                       {"billType", "1"},
                                                       {"status", "8"},
                                                       {"payerCoName", "杭州甲方资产管理有限公司"},
                                                       {"applyTime", "2026-11-20 10:00:00"},
                                                       {"repaymentTime", "2026-11-25 15:00:00"},
                                                       {"billList", json::array{fee("王五", "1", "2", "412", 1500),
                                                                                fee("王五", "1", "9", "", 300)}}},
                                          json::object{{"applyAmount", 5000},
                                                       {"billType", "2"},
                                                       {"status", "2"},
                                                       {"payerCoName", "杭州甲方资产管理有限公司"},
                                                       {"applyTime", "2026-12-02 10:00:00"},
                                                       {"cancelRepaymentReason", "收款账户信息有误，请核对后重新申请"},
                                                       {"expenditureBillList", json::array{}}}}}}));
        _w.open();
    }
    void cleanup() {
        _w.close();
    }

    // Walks from the records page into three detail windows in turn: a record with fees, a record
    // without, and the other fees behind the summary. Only the last may send requests, which is
    // checked by comparing the server's request count with the one taken before the first click.
    void recordsAndTheirFees() {
        QWidget *made = MinePage::makePage(MinePage::PageKind::cashOutLog);
        DialogHelper::openRightWindow(made, _w.host, QStringLiteral("累计收益"), 2.2);
        auto *page = qobject_cast<CashOutLogPage *>(made);
        QVERIFY(page);
        // Only the cards are waited for. The total and the summary are read straight after, so
        // they have to be in place by the time the cards are.
        QTRY_COMPARE(page->recordCards().size(), 2);
        QCOMPARE(page->totalLabel()->text(), QStringLiteral("128,800.50"));
        QVERIFY(page->summary());
        QCOMPARE(page->summary()->findChild<QLabel *>(QStringLiteral("summaryAmount"))->text(),
                 QStringLiteral("累计账单：100.0元"));
        const QStringList first = pagekit::labelTexts(page->recordCards().at(0));
        QVERIFY(first.contains(QStringLiteral("法院费用：1,234.50元")));
        QVERIFY(first.contains(QStringLiteral("已支付")));
        QVERIFY(first.contains(QStringLiteral("付款时间：2026-11-25 15:00:00")));
        const QStringList second = pagekit::labelTexts(page->recordCards().at(1));
        QVERIFY(second.contains(QStringLiteral("代理费用：5,000.00元")));
        QVERIFY(second.contains(QStringLiteral("待审核")));
        // The labels are joined because contains() on the list matches whole labels only, and here
        // no label may hold the words even as a part.
        QVERIFY(!second.join(u' ').contains(QStringLiteral("付款时间")));
        QVERIFY(second.contains(QStringLiteral("收款账户信息有误，请核对后重新申请")));
        _w.shot(QStringLiteral("cash_out_log"));

        // A record opens its own fees without a request.
        const int asked = int(_server.requests().size());
        pagekit::click(page->recordCards().at(0));
        SideWindow *side = nullptr;
        CashOutLogDetailPage *detail = nullptr;
        // The records page sits in a side window itself, so the top window alone proves nothing;
        // the cast stays null until the window on top holds a detail page.
        QTRY_VERIFY((side = _w.top<SideWindow>()) && (detail = qobject_cast<CashOutLogDetailPage *>(side->page())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("提现记录"));
        QVERIFY(detail->list());
        QCOMPARE(detail->list()->rowCount(), 2);
        const QStringList fees = pagekit::labelTexts(detail->list()->rowWidget(0));
        QVERIFY(fees.contains(QStringLiteral("被告姓名：王五")));
        QVERIFY(fees.contains(QStringLiteral("案件状态：已立案")));
        QVERIFY(fees.contains(QStringLiteral("费用类型：公告费")));
        QVERIFY(fees.contains(QStringLiteral("1,500.00元")));
        // A fee whose codes have no text still keeps its row, with nothing after the colon.
        QVERIFY(pagekit::labelTexts(detail->list()->rowWidget(1)).contains(QStringLiteral("费用类型：")));
        QCOMPARE(int(_server.requests().size()), asked);
        _w.shot(QStringLiteral("cash_out_log_detail"));
        pagekit::click(side->closeButton());
        // The next click must land on the records page and the next wait must not accept the old
        // detail page, so the test goes on only once the detail window has left the top.
        QTRY_VERIFY(!_w.top<SideWindow>() || _w.top<SideWindow>()->page() == page);

        // A record without fees: the empty text, no request.
        pagekit::click(page->recordCards().at(1));
        QTRY_VERIFY((side = _w.top<SideWindow>()) && (detail = qobject_cast<CashOutLogDetailPage *>(side->page())));
        // Looked up without waiting: the record brings its empty list along, so the empty view has
        // to be there as soon as the page is.
        QVERIFY(detail->findChild<ViewStateEmptyWidget *>());
        QCOMPARE(detail->findChild<ViewStateEmptyWidget *>()->title(), QStringLiteral("暂无收益账单"));
        QCOMPARE(int(_server.requests().size()), asked);
        pagekit::click(side->closeButton());
        QTRY_VERIFY(!_w.top<SideWindow>() || _w.top<SideWindow>()->page() == page);

        // The summary opens the other fees, page by page.
        pagekit::click(page->summary());
        QTRY_VERIFY((side = _w.top<SideWindow>()) && (detail = qobject_cast<CashOutLogDetailPage *>(side->page())));
        // The list may not exist while page 1 is loading, so it is tested before its rows are
        // counted.
        QTRY_VERIFY(detail->list() && detail->list()->rowCount() == 20);
        QVERIFY(pagekit::labelTexts(detail->list()->rowWidget(0)).contains(QStringLiteral("费用类型：激励金")));
        // The summary gets its amount from the same path, so earlier requests to it are on record
        // and the newest is the one to look at.
        QCOMPARE(_server.requestsTo(kOther).last().body, QByteArray("{\"pageNumber\":1,\"pageSize\":20}"));
        // The next page is loaded through the model here, not by scrolling, so the test itself
        // tells the list to expect added rows, and does so before the load starts.
        detail->list()->expectAppend();
        (void)detail->model()->loadMore();
        QTRY_COMPARE(detail->list()->rowCount(), 23);
        QCOMPARE(_server.requestsTo(kOther).last().body, QByteArray("{\"pageNumber\":2,\"pageSize\":20}"));
        _w.app->resize(667, 375);
        _w.shot(QStringLiteral("cash_out_log_other_small"));
    }

    // Three pages are made one after another, each after the replies for it are set. The wait on
    // each page comes before the next change of replies, so a page still loading does not pick up
    // the reply meant for its successor.
    void summaryAloneAndNothing() {
        _server.setReply("POST", kLog, PlatformReply::envelope(json::object{{"content", json::array{}}}));
        auto *page = new CashOutLogPage;
        _w.host->layout()->addWidget(page);
        QTRY_VERIFY(page->summary());
        QVERIFY(page->recordCards().isEmpty());
        QVERIFY(!page->list()->footerShown());
        _server.setReply("POST", kOther, PlatformReply::envelope(json::object{{"amount", 0}}));
        auto *none = new CashOutLogPage;
        _w.host->layout()->addWidget(none);
        // A missing summary cannot be waited for, so the test waits for the list, which shows that
        // loading is over, and only then checks that there is none.
        QTRY_VERIFY(none->list());
        QVERIFY(!none->summary()); // an amount of 0 is not shown: the total stands alone
        // A refused request differs from an amount of 0: with no records and no summary to show,
        // the page turns to its empty view although the total still arrives.
        _server.setReply("POST", kOther, PlatformReply::envelope(nullptr, 500, QStringLiteral("x")));
        auto *empty = new CashOutLogPage;
        _w.host->layout()->addWidget(empty);
        QTRY_VERIFY(empty->findChild<ViewStateEmptyWidget *>());
        QCOMPARE(empty->findChild<ViewStateEmptyWidget *>()->title(), QStringLiteral("暂无收益账单"));
    }

    // A member grid lays as many columns as whole 340-wide slots fit into its width.
    void memberGridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // 339 holds no whole slot and still gets one column, 680 / 340 is exactly 2, and 1100 /
        // 340 is 3.2, cut to 3.
        QTest::newRow("339") << 339 << 1;
        QTest::newRow("680") << 680 << 2;
        QTest::newRow("1100") << 1100 << 3;
    }
    void memberGridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        // Four members, one more than the largest column count expected, so that the width alone
        // decides the result and not a shortage of cells.
        QList<OrganBillRankItem> members(4);
        for (int i = 0; i < members.size(); ++i)
            members[i].employeeName = QStringLiteral("成员%1").arg(i + 1);
        OrganMemberGrid grid(members);
        grid.resize(width, 300);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        QTRY_COMPARE(grid.columns(), columns);
    }

    void ranking() {
        json::array members;
        const char *names[] = {"张三", "李四", "王五", "赵六", "钱七", "孙八", "周九", "吴十", "郑一", "冯二"};
        for (int i = 0; i < 10; ++i)
            members.push_back(json::object{{"employeeName", names[i]}, {"totalAmount", std::to_string(10000 - i * 500)}});
        // Text that is not a number must come out as 0.00元, and the member keeps a place in the
        // ranking as number 11.
        members.push_back(json::object{{"employeeName", "陈十一"}, {"totalAmount", "abc"}});
        _server.setReply("GET", kRank,
                         PlatformReply::envelope(json::array{
                             json::object{{"companyName", "杭州明衡律师事务所"}, {"list", members}},
                             json::object{{"companyName", "西湖区人民调解委员会"},
                                          {"list", json::array{json::object{{"employeeName", "林一"}, {"totalAmount", 88}}}}}}));
        auto *page = qobject_cast<OrganBillPage *>(MinePage::makePage(MinePage::PageKind::organBill));
        QVERIFY(page);
        _w.host->layout()->addWidget(page);
        QTRY_COMPARE(page->groups().size(), 2);
        // After a load the first group is open and the other closed; the refresh further down must
        // return to just this state.
        QVERIFY(page->groups().at(0)->isExpanded());
        QVERIFY(!page->groups().at(1)->isExpanded());
        const auto grid = page->groups().at(0)->findChild<OrganMemberGrid *>();
        QVERIFY(grid);
        QTRY_VERIFY(grid->columns() >= 2);
        // The whole grid shows: every row of cells inside the group's row of the list.
        QTRY_COMPARE(grid->height(), grid->heightFor(grid->width()));
        // The list's row also has to hold the group's header, so it must be higher than the grid
        // alone.
        QTRY_VERIFY(page->list()->visualRect(page->list()->model()->index(0, 0)).height() > grid->height());
        QStringList ranks, amounts;
        for (auto *l : grid->findChildren<QLabel *>(QStringLiteral("rank")))
            ranks << (l->text().isEmpty() ? QStringLiteral("pic") : l->text());
        for (auto *l : grid->findChildren<QLabel *>(QStringLiteral("memberAmount")))
            amounts << l->text();
        QCOMPARE(ranks, (QStringList{"pic", "pic", "pic", "04", "05", "06", "07", "08", "09", "10", "11"}));
        QCOMPARE(amounts.first(), QStringLiteral("10,000.00元"));
        QCOMPARE(amounts.last(), QStringLiteral("0.00元"));
        _w.shot(QStringLiteral("organ_bill"));

        // Closing the first group survives a rebuild; the next load opens it again.
        pagekit::click(page->groups().at(0)->header());
        QTRY_VERIFY(!page->groups().at(0)->isExpanded());
        // The expansion is kept in the model's item, not only in the widget, which is what lets a
        // rebuild restore it.
        QVERIFY(!page->model()->list().at(0).expanded);
        pagekit::click(page->groups().at(1)->header());
        QTRY_VERIFY(page->model()->list().at(1).expanded);
        // Rebuilds the groups from the model without a request. The groups are fetched again
        // afterwards, since the widgets from before may be gone.
        page->model()->notifyListeners();
        QTRY_COMPARE(page->groups().size(), 2);
        QVERIFY(!page->groups().at(0)->isExpanded());
        QVERIFY(page->groups().at(1)->isExpanded());
        // Unlike the rebuild, a refresh brings new items, so the user's opening and closing is
        // dropped and the first group is open again.
        page->list()->requestRefresh();
        QTRY_COMPARE(_server.requestsTo(kRank).size(), 2);
        // The request being recorded does not mean the reply is on screen yet, so the whole state
        // is waited for. The size comes first because at() needs both groups to exist.
        QTRY_VERIFY(page->groups().size() == 2 && page->groups().at(0)->isExpanded() &&
                    !page->groups().at(1)->isExpanded());
        _w.app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_w.app, QSize(667, 375)));
        // The grid is looked up again, because the refresh may have replaced the one found
        // earlier.
        QTRY_COMPARE(page->groups().at(0)->findChild<OrganMemberGrid *>()->columns(), 1);
        _w.shot(QStringLiteral("organ_bill_small"));
    }

    // However narrow the ranking, an amount is whole and a name keeps the room of about five characters (or
    // its own, when shorter) before it is cut: where the cell has no room for both on one line (the panel of a
    // low window), the amount goes under the name, still at the right end.
    void rankingNamesKeepTheirRoom_data() {
        // The column under tells whether the amount is expected below the name or beside it at
        // that width.
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("under");
        QTest::newRow("the panel of a low window") << 307 << true;
        QTest::newRow("one wide column") << 480 << false;
        QTest::newRow("two columns") << 900 << false;
    }
    // The members cover the cases that pull against each other: a name of 14 characters with a
    // long amount, and names of three and two characters with shorter ones. One function checks
    // the rules for all three cells and is repeated until the layout has settled.
    void rankingNamesKeepTheirRoom() {
        QFETCH(int, width);
        QFETCH(bool, under);
        const QString longName = QStringLiteral("欧阳明衡律师事务所高级合伙人");
        _server.setReply("GET", kRank,
                         PlatformReply::envelope(json::array{json::object{
                             {"companyName", "杭州明衡律师事务所"},
                             {"list", json::array{json::object{{"employeeName", jsonutil::fromQString(longName)},
                                                               {"totalAmount", "1072310.25"}},
                                                  json::object{{"employeeName", "张三丰"}, {"totalAmount", "86420.5"}},
                                                  json::object{{"employeeName", "李四"}, {"totalAmount", "12"}}}}}}));
        auto *page = new OrganBillPage;
        // A fixed width keeps the host's layout from stretching the page to the window.
        page->setFixedWidth(width);
        _w.host->layout()->addWidget(page);
        QTRY_COMPARE(page->groups().size(), 1);
        OrganMemberGrid *grid = nullptr;
        QTRY_VERIFY((grid = page->groups().at(0)->findChild<OrganMemberGrid *>()) && grid->isVisible());
        // Measured with the font of a real name label, so the widths below are those of the text
        // on screen.
        const QFontMetrics fm(grid->findChild<QLabel *>(QStringLiteral("memberName"))->font());
        // Returns the first broken rule as text, or an empty string when the layout is right.
        // QTRY_COMPARE calls it again until it is empty, and on a timeout prints the last text,
        // which names the rule and the cell.
        const auto fault = [&]() -> QString {
            const QList<QLabel *> names = grid->findChildren<QLabel *>(QStringLiteral("memberName"));
            const QList<QLabel *> amounts = grid->findChildren<QLabel *>(QStringLiteral("memberAmount"));
            if (names.size() != 3 || amounts.size() != 3)
                return QStringLiteral("cells");
            for (int i = 0; i < 3; ++i) {
                QLabel *name = names.at(i), *amount = amounts.at(i);
                // Name and amount are both mapped into the grid's coordinates, because their
                // positions within their own parents could not be compared.
                const QRect n(name->mapTo(grid, QPoint(0, 0)), name->size());
                const QRect a(amount->mapTo(grid, QPoint(0, 0)), amount->size());
                if (!pagekit::shownWhole(amount) || !pagekit::textWhole(amount))
                    return QStringLiteral("amount cut: ") + amount->text();
                // The room a name is owed is the smaller of its own width and that of five
                // characters: 张三丰 must fit whole, while the long name may be cut after about
                // 欧阳明衡律.
                const int sensible =
                    std::min(fm.horizontalAdvance(name->text()), fm.horizontalAdvance(longName.left(5)));
                if (name->contentsRect().width() < sensible || !pagekit::shownWhole(name))
                    return QStringLiteral("name squeezed: ") + name->text();
                if (n.intersects(a))
                    return QStringLiteral("overlap: ") + name->text();
                // Fails when the arrangement found is not the one expected. The message names what
                // was found, so it says "beside" when the amount should have been under the name.
                if ((a.top() >= n.bottom()) != under)
                    return QStringLiteral("amount %1 the name: ").arg(under ? "beside" : "under") + name->text();
                const QWidget *cell = name->parentWidget();
                // The amount may end up to 20 short of the cell's right edge: with the edge at
                // 300, its last pixel must be at 280 or beyond.
                if (a.right() < cell->mapTo(grid, QPoint(cell->width(), 0)).x() - 20)
                    return QStringLiteral("amount not at the right end: ") + amount->text();
            }
            // The long name is cut only where the cell is too narrow for it, and then whole in its tool tip.
            QLabel *first = names.first();
            if (!pagekit::textWhole(first) && first->toolTip() != longName)
                return QStringLiteral("cut without a tool tip");
            return {};
        };
        QTRY_COMPARE(fault(), QString());
        // The width goes into the picture's name, so the three rows do not write over one another.
        _w.shot(QStringLiteral("organ_bill_%1").arg(width));
    }

    void rankingEmpty() {
        // A reply with an empty array succeeds without any group, and must lead to the empty text,
        // not to a blank list.
        _server.setReply("GET", kRank, PlatformReply::envelope(json::array{}));
        auto *page = new OrganBillPage;
        _w.host->layout()->addWidget(page);
        ViewStateEmptyWidget *empty = nullptr;
        QTRY_VERIFY((empty = page->findChild<ViewStateEmptyWidget *>()));
        QCOMPARE(empty->title(), QStringLiteral("暂无账单"));
    }
};

QTEST_MAIN(TestCashOutLogPages)
#include "tst_cash_out_log_pages.moc"
