// The bill pages end to end over the loopback platform: payable bills (court and agent cards, the
// invoice states and actions), an invoice submitted with a real upload and the card updated without a
// reload, a bill whose earlier invoice comes back into the form, and the fee details with a search.
#include <QtTest>

#include "../../widgets/file_fixtures.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/bill/bill_detail_item.h"
#include "ui/pages/mine/bill/bill_detail_list_page.h"
#include "ui/pages/mine/bill/pay_able_invoice_page.h"
#include "ui/pages/mine/bill/pay_able_list_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {
// kPayAble fills the list of bills and kInvoice takes a submitted invoice; kUpload takes the files
// the invoice refers to by id, and kDetail answers the fee details and their search.
const QString kPayAble = QStringLiteral("/order-service/withdrawalApply/findWaitWithdrawalApply");
const QString kInvoice = QStringLiteral("/order-service/withdrawalApply/updateInvoice");
const QString kDetail = QStringLiteral("/order-service/expenditureBill/findDetailBill");
const QString kUpload = QStringLiteral("/file-service/file/upload");

// One payable bill. The invoice status picks what the card of an agent fee offers: "0" the first
// confirmation, "2" a change to the invoice, "1" no button. The invoice holds file ids joined by
// commas, and a bill that has one also gets a courier number.
json::object bill(const char *id, const char *billType, double amount, const char *invoiceStatus, const char *invoice = "",
                  const char *invoiceType = "1") {
    // The contact name is left empty for every bill, which is why the phone label is expected to
    // end in an empty pair of brackets.
    return json::object{{"id", id},
                        {"applyAmount", amount},
                        {"billType", billType},
                        {"invoiceStatus", invoiceStatus},
                        {"invoiceType", invoiceType},
                        {"invoice", invoice},
                        {"courierNote", *invoice ? "SF100" : ""},
                        {"payerCoName", "杭州甲方资产管理有限公司"},
                        {"linkPhone", "0571-88886666"},
                        {"linkName", ""},
                        {"address", "杭州市西湖区文三路 100 号"},
                        {"applyTime", "2026-12-01 10:00:00"}};
}

} // namespace

class TestFinanceBillPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the PDF that is picked for the real upload.
    QTemporaryDir _dir;
    PageHarness _w;
    // Counts uploads over the whole run and is not reset in init(). payAbleCardsAndAFirstInvoice()
    // expects the id f1, so an upload added to a test that runs before it would shift that number.
    int _nextId = 0;

    // The page in a side window as the mine page opens it.
    QWidget *openWindow(MinePage::PageKind kind, const QString &title) {
        // The page is returned before its first load has come back, so callers wait for its
        // contents.
        QWidget *page = MinePage::makePage(kind);
        DialogHelper::openRightWindow(page, _w.host, title, 2.2);
        return page;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        QVERIFY(_dir.isValid());
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &r) {
            const auto parts = r.multipartParts();
            // The name comes from the first part of the upload and is sent back, so the submitted
            // invoice must carry the name of the file really picked. A request without parts gives
            // an empty name.
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            json::object o;
            o["fileId"] = jsonutil::fromQString(QStringLiteral("f%1").arg(++_nextId));
            o["fileName"] = jsonutil::fromQString(name);
            // Takes what follows the last dot, in lower case: 发票.pdf gives pdf.
            o["fileSuffix"] = jsonutil::fromQString(name.section(u'.', -1).toLower());
            // The delay keeps the upload running long enough for a click on the confirm button to
            // be refused; with an instant reply that state could pass unseen.
            return PlatformReply::envelope(o).delayed(150);
        });
        // Set once for the run and not in init(), so a test that changes this reply has to put it
        // back.
        _server.setReply("PUT", kInvoice, PlatformReply::envelope(nullptr));
    }
    void init() {
        _server.clearRequests();
        KFilePicker::clearTestPicks();
        // One bill for each kind of card: w1 waits for its first invoice, w2 is a court fee, w3
        // has two earlier files and type 3, and w4 has its invoice received. Set before the
        // harness opens, and again for each test, because emptyPayAbleList() replaces it.
        _server.setReply("POST", kPayAble,
                         PlatformReply::envelope(json::object{
                             {"content", json::array{bill("w1", "2", 1060, "0"), bill("w2", "1", 1234.5, "0"),
                                                     bill("w3", "2", 5000, "2", "old-1,old-2", "3"),
                                                     bill("w4", "2", 800, "1", "old-3", "1")}}}));
        _w.open();
    }
    void cleanup() {
        _w.close();
    }

    // Follows one bill through its whole course: the card, the form with its two refusals, the
    // upload, the choice of type, the submission and the updated card. The steps build on each
    // other, so their order matters.
    void payAbleCardsAndAFirstInvoice() {
        auto *list = qobject_cast<PayAbleListPage *>(openWindow(MinePage::PageKind::payAbleList, QStringLiteral("待付账单")));
        QVERIFY(list);
        QTRY_COMPARE(list->cards().size(), 4);
        QCOMPARE(_server.requestsTo(kPayAble).at(0).body, QByteArray("{\"pageNumber\":1,\"pageSize\":20}"));
        const auto cards = list->cards();
        QVERIFY(pagekit::labelTexts(cards.at(0)).contains(QStringLiteral("代理费用：1,060.00元")));
        QVERIFY(pagekit::labelTexts(cards.at(0)).contains(QStringLiteral("发票状态：等待开票")));
        QVERIFY(pagekit::labelTexts(cards.at(0)).contains(QStringLiteral("联系电话：0571-88886666（）")));
        QVERIFY(pagekit::labelTexts(cards.at(0)).contains(QStringLiteral("等待付款")));
        QCOMPARE(cards.at(0)->actionButton()->text(), QStringLiteral("点击确认开票"));
        // A court fee: no invoice block, no action.
        QVERIFY(pagekit::labelTexts(cards.at(1)).contains(QStringLiteral("法院费用：1,234.50元")));
        QVERIFY(!cards.at(1)->actionButton());
        QVERIFY(!pagekit::labelTexts(cards.at(1)).join(u' ').contains(QStringLiteral("发票状态")));
        QCOMPARE(cards.at(2)->actionButton()->text(), QStringLiteral("修改发票信息"));
        QVERIFY(pagekit::labelTexts(cards.at(3)).contains(QStringLiteral("发票状态：已收票，平台付款中...")));
        QVERIFY(!cards.at(3)->actionButton());
        _w.shot(QStringLiteral("payable_list"));

        pagekit::click(cards.at(0)->actionButton());
        SideWindow *side = nullptr;
        PayAbleInvoicePage *form = nullptr;
        QTRY_VERIFY((side = _w.top<SideWindow>()) && (form = qobject_cast<PayAbleInvoicePage *>(side->page())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("确认开票并邮寄"));
        // Without a chosen type there is no rate to reckon with, so the estimate is a dash and not
        // an amount.
        QCOMPARE(form->estimateLabel()->text(), QStringLiteral("-"));
        QCOMPARE(form->typeField()->text(), QString());

        // No file, no type: the file check speaks first.
        pagekit::click(form->confirmButton()->button());
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("请先上传发票")));

        // A real upload; while it runs the form refuses.
        const QString pdf = _dir.filePath(QStringLiteral("发票.pdf"));
        QVERIFY(filefixtures::writeFile(pdf, filefixtures::makePdf(1, QStringLiteral("增值税发票"))));
        KFilePicker::setNextFileNames({pdf});
        pagekit::click(form->uploads()->addTile());
        // The file joins the list as soon as it is picked, before the server has answered, so the
        // click that follows falls into the upload.
        QTRY_COMPARE(form->uploads()->controller()->items().size(), 1);
        pagekit::click(form->confirmButton()->button());
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("正在上传发票，请稍后再试")));
        QTRY_VERIFY(form->uploads()->controller()->isUploadComplete());
        QCOMPARE(_server.requestsTo(kUpload).size(), 1);
        // Neither of the two refused clicks may have sent the invoice.
        QVERIFY(_server.requestsTo(kInvoice).isEmpty());

        // The type from its sheet, with the estimate of each.
        const QStringList expected{"1,000.00", "1,010.00", "1,030.00", "1,060.00"};
        // The sheet is opened anew for each row. The last pass leaves the fourth row chosen, and
        // the field's text and the submitted type rely on that.
        for (int i = 0; i < 4; ++i) {
            pagekit::click(form->typeField()->field());
            ActionSheet *sheet = nullptr;
            QTRY_VERIFY((sheet = _w.top<ActionSheet>()));
            QCOMPARE(sheet->rows().size(), 4);
            QTest::mouseClick(sheet->rows().at(i), Qt::LeftButton);
            QTRY_COMPARE(form->estimateLabel()->text(), expected.at(i));
        }
        QCOMPARE(form->typeField()->text(), QStringLiteral(" 专票6%"));
        form->courierField()->field()->setText(QStringLiteral("SF1234567890"));
        _w.shot(QStringLiteral("payable_invoice_form"));
        // Shrinking and widening the window comes before the submission, so the body also shows
        // that the filled form survives it.
        _w.app->resize(667, 375);
        _w.shot(QStringLiteral("payable_invoice_form_small"));
        _w.app->resize(1400, 900);

        pagekit::click(form->confirmButton()->button());
        QTRY_COMPARE(_server.requestsTo(kInvoice).size(), 1);
        // The type is sent as a number counted from 1, so the fourth row is "4". The invoice is
        // the id the upload returned, with the file's own name beside it.
        QCOMPARE(_server.requestsTo(kInvoice).at(0).body,
                 QByteArray("{\"id\":\"w1\",\"invoice\":\"f1\",\"invoiceName\":\"发票.pdf\",\"invoiceType\":\"4\","
                            "\"courierNote\":\"SF1234567890\"}"));
        // The form's window must be gone, which leaves either the list's own window on top or
        // none.
        QTRY_VERIFY(!_w.top<SideWindow>() || _w.top<SideWindow>()->page() == list);
        // The card shows the submission at once; nothing is loaded again.
        QTRY_VERIFY(list->cards().size() == 4 && list->cards().at(0)->actionButton() &&
                    list->cards().at(0)->actionButton()->text() == QStringLiteral("修改发票信息"));
        QVERIFY(pagekit::labelTexts(list->cards().at(0)).contains(QStringLiteral("发票状态：等待平台确认")));
        // Still the one request from opening the list, so the new state of the card came from the
        // submission itself.
        QCOMPARE(_server.requestsTo(kPayAble).size(), 1);
        QCOMPARE(list->model()->list().at(0).invoice, QStringLiteral("f1"));
    }

    void earlierInvoiceComesBackAndFailureKeepsTheForm() {
        auto *list = qobject_cast<PayAbleListPage *>(openWindow(MinePage::PageKind::payAbleList, QStringLiteral("待付账单")));
        QTRY_COMPARE(list->cards().size(), 4);
        pagekit::click(list->cards().at(2)->actionButton());
        PayAbleInvoicePage *form = nullptr;
        QTRY_VERIFY(_w.top<SideWindow>() && (form = qobject_cast<PayAbleInvoicePage *>(_w.top<SideWindow>()->page())));
        // The stored text "old-1,old-2" is split at the comma into two files that count as
        // uploaded already.
        QCOMPARE(form->uploads()->controller()->initFiles.size(), 2);
        QCOMPARE(form->typeField()->text(), QStringLiteral("专票3%"));
        // 5000 / 1.06 is 4716.98, and 3% on top gives 4858.49.
        QCOMPARE(form->estimateLabel()->text(), QStringLiteral("4,858.49"));
        QCOMPARE(form->courierField()->text(), QStringLiteral("SF100"));

        _server.setReply("PUT", kInvoice, PlatformReply::envelope(nullptr, 500, QStringLiteral("发票抬头有误")));
        pagekit::click(form->confirmButton()->button());
        QTRY_COMPARE(_server.requestsTo(kInvoice).size(), 1);
        // The bill carries only ids for its earlier files, so the ids stand in for the names as
        // well. Submitting the form unchanged sends the same files, type and courier number back.
        QCOMPARE(_server.requestsTo(kInvoice).at(0).body,
                 QByteArray("{\"id\":\"w3\",\"invoice\":\"old-1,old-2\",\"invoiceName\":\"old-1,old-2\",\"invoiceType\":\"3\","
                            "\"courierNote\":\"SF100\"}"));
        QTRY_VERIFY(_w.toasts().contains(QStringLiteral("开票失败")));
        // After the failure the same form must still be on top with its type and both files, and
        // its button enabled, so that the user can try again.
        QCOMPARE(_w.top<SideWindow>()->page(), form);
        QCOMPARE(form->typeField()->text(), QStringLiteral("专票3%"));
        QCOMPARE(form->uploads()->controller()->uploadInfoList().size(), 2);
        QVERIFY(form->confirmButton()->button()->isEnabled());
        // Puts back the reply that initTestCase() set, since init() does not.
        _server.setReply("PUT", kInvoice, PlatformReply::envelope(nullptr));
    }

    // Type 7 is outside the four choices. The form must then start with no type at all, not with
    // the nearest one, even though the bill has an earlier invoice.
    void unknownInvoiceTypePreselectsNothing() {
        PayAbleBill b;
        b.id = QStringLiteral("w9");
        b.applyAmount = 100;
        b.invoice = QStringLiteral("old-9");
        b.invoiceType = QStringLiteral("7");
        // Made directly from a bill, without the list. The fields are read at once, so the
        // constructor has to fill them.
        auto *form = new PayAbleInvoicePage(b);
        _w.host->layout()->addWidget(form);
        QCOMPARE(form->typeIndex(), std::nullopt);
        QCOMPARE(form->typeField()->text(), QString());
        QCOMPARE(form->estimateLabel()->text(), QStringLiteral("-"));
    }

    void emptyPayAbleList() {
        // The reply is changed before the window opens, because opening the page starts the load.
        _server.setReply("POST", kPayAble, PlatformReply::envelope(json::object{{"content", json::array{}}}));
        auto *list = qobject_cast<PayAbleListPage *>(openWindow(MinePage::PageKind::payAbleList, QStringLiteral("待付账单")));
        ViewStateEmptyWidget *empty = nullptr;
        QTRY_VERIFY((empty = list->findChild<ViewStateEmptyWidget *>()));
        QCOMPARE(empty->title(), QStringLiteral("暂无待付账单"));
    }

    void feeDetailsWithASearch() {
        // Filters as a search would: an empty name gives both debtors, 王五 gives one, and another
        // name gives an empty list. The first debtor's second bill has no status and the second
        // debtor has no case status, to show what the page does without them.
        _server.setHandler("POST", kDetail, [](const RecordedRequest &r) {
            const QString name = jsonutil::toQString(
                r.json().as_object().at("searchExample").as_object().at("debtorName").as_string());
            json::array content;
            if (name.isEmpty() || name == u"王五")
                content.push_back(json::object{
                    {"debtorName", "王五"},
                    {"caseNo", "(2026)浙0102民初88号"},
                    {"caseStatus", "已立案"},
                    {"billList", json::array{json::object{{"billType", "立案费"}, {"payableAmount", 1500}, {"status", "8"}},
                                             json::object{{"billType", "代理费"}, {"payableAmount", 3000.5}}}}});
            if (name.isEmpty())
                content.push_back(json::object{{"debtorName", "赵六"}, {"caseNo", "(2026)浙0106执12号"},
                                               {"billList", json::array{}}});
            return PlatformReply::envelope(json::object{{"content", content}});
        });
        auto *page = qobject_cast<BillDetailListPage *>(openWindow(MinePage::PageKind::billDetailList, QStringLiteral("费用明细")));
        QVERIFY(page);
        QTRY_VERIFY(page->list() && page->list()->rowCount() == 2);
        QCOMPARE(_server.requestsTo(kDetail).at(0).body,
                 QByteArray("{\"searchExample\":{\"debtorName\":\"\"},\"pageNumber\":1,\"pageSize\":20}"));
        auto *first = qobject_cast<BillDetailItem *>(page->list()->rowWidget(0));
        auto *second = qobject_cast<BillDetailItem *>(page->list()->rowWidget(1));
        QVERIFY(first && second);
        QCOMPARE(first->findChild<QLabel *>(QStringLiteral("caseTag"))->text(), QStringLiteral("已立案"));
        // isHidden() asks about the tag itself; isVisible() would also be false if only a parent
        // were not showing.
        QVERIFY(second->findChild<QLabel *>(QStringLiteral("caseTag"))->isHidden());
        // Closed at first; a click on the header opens the bills.
        QVERIFY(!first->tile()->isExpanded());
        // Taken before the click, because the list's row has to grow with the opened tile or the
        // bills would be cut off.
        const int closedHeight = page->list()->visualRect(page->list()->model()->index(0, 0)).height();
        pagekit::click(first->tile()->header());
        QTRY_VERIFY(first->tile()->isExpanded());
        QTRY_VERIFY(page->list()->visualRect(page->list()->model()->index(0, 0)).height() > closedHeight);
        const QStringList texts = pagekit::labelTexts(first);
        QVERIFY(texts.contains(QStringLiteral("账单金额：1,500.00元")));
        QVERIFY(texts.contains(QStringLiteral("已支付")));
        QVERIFY(texts.contains(QStringLiteral("账单金额：3,000.50元")));
        // This is the bill sent without a status; it is shown as waiting for approval.
        QVERIFY(texts.contains(QStringLiteral("待审核")));
        _w.shot(QStringLiteral("fee_details"));

        // A search reloads page 1 with the name as typed.
        page->searchView()->field()->setText(QStringLiteral("王五"));
        QTest::keyClick(page->searchView()->field(), Qt::Key_Return);
        // Two requests in total, the first load and this search.
        QTRY_COMPARE(_server.requestsTo(kDetail).size(), 2);
        QCOMPARE(_server.requestsTo(kDetail).at(1).body,
                 QByteArray("{\"searchExample\":{\"debtorName\":\"王五\"},\"pageNumber\":1,\"pageSize\":20}"));
        QTRY_VERIFY(page->list() && page->list()->rowCount() == 1);
        QCOMPARE(page->searchView()->field()->text(), QStringLiteral("王五"));

        // Nothing found: the empty view under the search bar, which keeps the name; the user searches
        // again from there, and an empty search brings the whole list back.
        CommonSearchView *bar = page->searchView();
        bar->field()->setText(QStringLiteral("无此人"));
        QTest::keyClick(bar->field(), Qt::Key_Return);
        ViewStateEmptyWidget *empty = nullptr;
        // The view must be visible as well as present, since findChild() also finds hidden
        // widgets.
        QTRY_VERIFY((empty = page->findChild<ViewStateEmptyWidget *>()) && empty->isVisible());
        QCOMPARE(empty->title(), QStringLiteral("暂无费用明细记录"));
        QCOMPARE(page->searchView(), bar);
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->field()->text(), QStringLiteral("无此人"));
        // Both positions are taken in the coordinates of the bar's parent, and the bar must end
        // where the empty view begins or above it.
        QVERIFY(bar->geometry().bottom() <= empty->mapTo(bar->parentWidget(), QPoint(0, 0)).y());
        _w.app->resize(667, 375);
        _w.shot(QStringLiteral("fee_details_empty_small"));
        // Searches twice from the empty state: the first pass finds one row for 王五, the second
        // clears the name and gets both rows back.
        for (const auto &[name, rows] : {std::pair{QStringLiteral("王五"), 1}, std::pair{QString(), 2}}) {
            bar->field()->setText(name);
            QTest::keyClick(bar->field(), Qt::Key_Return);
            // The list has to be visible too, because a right number of rows in a list that is
            // still hidden would not show that it has come back.
            QTRY_VERIFY(page->list()->isVisible() && page->list()->rowCount() == rows);
            // Waits until the empty view is gone from the page, not merely hidden.
            QTRY_VERIFY(!page->findChild<ViewStateEmptyWidget *>());
            QCOMPARE(page->searchView(), bar);
        }
    }
};

QTEST_MAIN(TestFinanceBillPages)
#include "tst_finance_bill_pages.moc"
