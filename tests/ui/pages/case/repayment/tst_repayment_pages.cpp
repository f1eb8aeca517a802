// The repayment section end to end over the loopback platform: the list with its chips and search,
// a card opening the bill in the side window, "还款" opening the offline repayment form, a voucher
// really uploaded, the pickers, the amount rule, the request sent and the bill loaded again.
#include <QtTest>

#include "../../../widgets/file_fixtures.h"
#include "config/build_config.h"
#include "manager/sp_helper.h"
#include "support/task_runner.h"
#include "support/demo_platform.h"
#include "support/loopback_platform.h"
#include "support/page_harness.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/dialog/un_line_repayment_page.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/case/repayment/repayment_list_page.h"
#include "ui/pages/case/repayment/repayment_note_page.h"
#include "ui/pages/case/repayment/repayment_todo_list_page.h"
#include "ui/pages/case/widget/case_card_list.h"
#include "ui/pages/case/widget/case_search_widget.h"
#include "ui/pages/case/widget/repayment_filter_toolbar.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/root/tab_model.h"

#include <QTemporaryDir>

namespace {
const QString kList = QStringLiteral("/order-service/repaymentInfo/getOwner");
const QString kCount = QStringLiteral("/order-service/repaymentInfo/getConditionByOwner");
const QString kBill = QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/*");
const QString kChannel = QStringLiteral("/order-service/project/findByCaseId/*");
const QString kSave = QStringLiteral("/order-service/repaymentRecordI/saveRepaymentRecord");
const QString kUpload = QStringLiteral("/file-service/file/upload");
const QString kTodo = QStringLiteral("/msg-service/calendar/findDetailBySubscriber");

// businessType "2" is the value the last test's data labels a law firm. That test starts from this
// company and overwrites both fields.
Company firm() {
    Company c;
    c.id = QStringLiteral("co-1");
    c.businessType = QStringLiteral("2");
    return c;
}

// One row of the list reply. Status and void flag travel as strings, the amount as a number and
// the date with a time part, so the tests can check the formatting: 5000 becomes "5000.0元" and
// "2027-01-15 00:00:00" becomes "2027-01-15".
json::object plan(const char *caseId, const char *debtor, const char *status, const char *invalid) {
    return json::object{{"caseId", caseId},         {"debtorName", debtor},
                        {"creditorName", "招商银行"}, {"repaymentStatus", status},
                        {"isInvalid", invalid},     {"sourceType", "3"},
                        {"agreedRepaymentAmount", 5000}, {"agreedRepaymentDate", "2027-01-15 00:00:00"}};
}
} // namespace

// One loopback server with fixed replies serves the whole run, while each test row gets its own
// window from init(). Only the request log is cleared between tests; the handlers, the upload
// counter and the picker clock carry over, so a test must not depend on those being fresh.
class TestRepaymentPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the voucher file written by the list test, and deletes itself with its contents when
    // the test object goes.
    QTemporaryDir _dir;
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;
    // Source of the upload ids f1, f2 and so on. It is not reset between tests, and the expected
    // save body names "f1", so an upload added to an earlier test would shift that id.
    int _nextId = 0;

    // Does nothing unless SCREENSHOT_DIR is set, so ordinary runs skip the settling wait too. The
    // directory must already exist, because the result of save() is not checked.
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
        }
    }
    // Returns null both for an empty stack and for a top page of another type. That lets the tests
    // write QTRY_VERIFY((x = top<T>())), which evaluates the assignment again on each poll until
    // the wanted window is on top.
    template <typename T>
    T *top() const {
        auto *r = _app->rootStack()->top();
        return r ? qobject_cast<T *>(r->widget()) : nullptr;
    }
    // QVERIFY leaves only the function it stands in, so a null or hidden widget marks the test as
    // failed but the calling test runs on to its next line.
    static void click(QWidget *w) {
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    QStringList toasts(std::optional<Toast::Kind> kind = std::nullopt) const { return pagekit::toastTexts(_app, kind); }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // A static switch that holds for the rest of the run. Without transitions, a click or a
        // screenshot cannot land on a page that is still sliding in.
        PageStack::setAnimationsEnabled(false);
        QVERIFY(_dir.isValid());
        // The same two plans come back whatever the page or keyword, so the search checks look at
        // the request body and not at the rows. case-1 is open and case-2 is void, and several
        // tests rely on that order.
        _server.setHandler("POST", kList, [](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{
                {"content", json::array{plan("case-1", "张三", "1", "0"), plan("case-2", "李四", "0", "1")}}});
        });
        // From this reply the list test expects three chips, the first being "全部" with the total
        // of 2.
        _server.setReply("POST", kCount,
                         PlatformReply::envelope(json::object{{"totalElements", 2},
                                                              {"processNumber", json::object{{"1", 1}, {"5", 1}}}}));
        // The figures agree with each other: 30000 agreed less 10000 paid leaves 20000. The first
        // record has a voucher and the second none, so the bill test expects exactly one link. The
        // caseNo given here must come back unchanged in the save request.
        _server.setHandler("GET", kBill, [](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{
                {"caseId", "case-1"}, {"caseNo", "(2026)浙0102民初88号"}, {"disposalAmount", 60000},
                {"repaymentMode", "2"}, {"instalmentCount", 6}, {"agreedRepaymentAmount", 30000},
                {"agreedRepaymentDate", "2027-01-15 00:00:00"}, {"repaymentAmount", 10000}, {"remainingAmount", 20000},
                {"repaymentStatus", "1"},
                {"repaymentRecordList",
                 json::array{json::object{{"repaymentAmount", 10000}, {"repaymentDate", "2026-12-01"},
                                          {"reviewStatus", "1"}, {"certificateUrl", "demo-voucher"},
                                          {"certificateName", "转账凭证.png"}},
                             json::object{{"repaymentAmount", 5000}, {"repaymentDate", "2026-12-10"},
                                          {"reviewStatus", "0"}}}}});
        });
        // repaymentCompanyId equals the id of party A, so the form is expected to show party A's
        // name as the receiver.
        _server.setReply("GET", kChannel,
                         PlatformReply::envelope(json::object{{"partyACoId", "pa"}, {"partyACoName", "杭州甲方资产管理有限公司"},
                                                              {"partyBCoId", "pb"}, {"partyBCoName", "浙江乙方律师事务所"},
                                                              {"repaymentCompanyId", "pa"}}));
        _server.setReply("POST", kSave, PlatformReply::envelope(json::value("rec-1")));
        // Echoes the file name as it arrived in the first multipart part, so a name broken in
        // transit would show up in the client. The suffix is the lowercased text after the last
        // dot, "a.PNG" giving "png"; a name without a dot yields the whole name.
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &r) {
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            json::object o;
            o["fileId"] = jsonutil::fromQString(QStringLiteral("f%1").arg(++_nextId));
            o["fileName"] = jsonutil::fromQString(name);
            o["fileSuffix"] = jsonutil::fromQString(name.section(u'.', -1).toLower());
            // The delay keeps an upload unfinished for a moment, so a listed file and a completed
            // upload are two separate states to wait for.
            return PlatformReply::envelope(o).delayed(150);
        });
        _server.setHandler("POST", kTodo, [](const RecordedRequest &) {
            return PlatformReply::envelope(json::object{
                {"content", json::array{json::object{{"creditorName", "招商银行"}, {"debtorName", "王五"},
                                                     {"agreedRepaymentAmount", 12000}, {"alreadyRepaymentAmount", 2000},
                                                     {"agreedRepaymentDate", "2026-12-15 00:00:00"},
                                                     {"nowCount", 2}, {"instalmentCount", 12}}}}});
        });
        // Pins "today" to 2026-12-14 for the whole run, which is the date the form test expects
        // after accepting the picker unchanged.
        pickers::setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0)); });
    }
    void init() {
        // Request counts in the tests are absolute numbers such as 1, 2 or 3, so the log has to
        // start empty for each of them.
        _server.clearRequests();
        KFilePicker::clearTestPicks();
        _app = new MyApp;
        _app->resize(1400, 900);
        // An empty host page: the list tests add their widget to its layout, and the side window
        // tests pass it as the context to open from.
        _page = new QWidget;
        new QVBoxLayout(_page);
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        // Geometry, keyboard focus and grabbed pixels are read later, so the window has to be on
        // screen before a test body starts.
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    // Qt Test runs this after failed tests as well, so an early return from a QVERIFY does not
    // leave the window standing for the next test.
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    // The plans stand in a grid of columns at least 360 wide, 20 between the cards and at the sides:
    // side by side in a wide window, one under the other at the minimum window. The arrows walk the
    // grid and Enter opens the bill of the card in focus.
    void cardGrid_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1400x900") << QSize(1400, 900);
        QTest::newRow("1152x646") << QSize(1152, 646);
        QTest::newRow("667x375") << QSize(667, 375);
    }
    void cardGrid() {
        QFETCH(QSize, window);
        _app->resize(window);
        auto *list = new RepaymentListPage([] { return std::optional(firm()); });
        _page->layout()->addWidget(list);
        // The card list is null until the first load has been shown, so its pointer is taken only
        // after this wait.
        QTRY_VERIFY(list->cardList());
        CaseCardList *view = list->cardList();
        QTRY_COMPARE(view->cardModel()->cards().size(), 2);
        QVERIFY(testsupport::laidOutAt(_app, window));
        const int w = view->viewport()->width();
        QVERIFY(w > 0);
        // As many columns as 360 fits into the list's width (the scroll bar's room not taken off).
        const int columns = std::max(1, view->contentsRect().width() / 360);
        QCOMPARE(view->columns(), columns);
        const QRect first = view->cardRect(0), second = view->cardRect(1);
        QCOMPARE(first.left(), 20);
        QVERIFY2(first.right() < w - 19, qPrintable(QStringLiteral("%1 of %2").arg(first.right()).arg(w)));
        QCOMPARE(second.width(), first.width());
        if (columns > 1) {
            QCOMPARE(second.top(), first.top());
            // QRect::right() is the last pixel inside the card, hence the extra 1: a card ending
            // at pixel 439 and the next starting at 460 are 460 - 439 - 1 = 20 apart.
            QCOMPARE(second.left() - first.right() - 1, 20);
        } else {
            QCOMPARE(second.left(), first.left());
            QVERIFY(second.top() >= first.bottom() + 20);
        }
        shot(QStringLiteral("repayment_grid_%1x%2").arg(window.width()).arg(window.height()));

        view->setFocus();
        // Focus starts on the void card, which opens nothing, and moves back to the open one. If
        // the arrow key had no effect, Enter would bring up no bill. With several columns both
        // cards share a row, so Left is the way back; with one column it is Up.
        view->setCurrentIndex(view->model()->index(1, 0));
        QTest::keyClick(view, columns > 1 ? Qt::Key_Left : Qt::Key_Up);
        QCOMPARE(view->currentIndex().row(), 0);
        QTest::keyClick(view, Qt::Key_Return);
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = top<SideWindow>()));
        QVERIFY(qobject_cast<RepaymentNotePage *>(side->page()));
    }

    // One continuous user session: each step starts from the state the step before it left behind,
    // so the blocks cannot be reordered or run alone.
    void listBillOfflineRecord() {
        auto *list = new RepaymentListPage([] { return std::optional(firm()); });
        _page->layout()->addWidget(list);
        QTRY_VERIFY(list->cardList());
        QTRY_COMPARE(list->toolbar()->chips()->chips().size(), 3);
        QCOMPARE(list->toolbar()->chips()->texts().at(0), statusChipText(QStringLiteral("全部"), 2));
        const auto *cards = list->cardList()->cardModel();
        QCOMPARE(cards->cards().size(), 2);
        QCOMPARE(cards->cards().at(0).title, QStringLiteral("债务人：张三"));
        QCOMPARE(cards->cards().at(0).lines.at(2).second, QStringLiteral("5000.0元"));
        QCOMPARE(cards->cards().at(0).lines.at(3).second, QStringLiteral("2027-01-15"));
        // case-2 carries repaymentStatus "0" together with isInvalid "1"; the void flag decides
        // the label.
        QCOMPARE(cards->cards().at(1).status, QStringLiteral("已作废"));
        shot(QStringLiteral("repayment_list"));
        // The debtor line is black; the four lines under it are grey, labels included.
        {
            CaseCardList *view = list->cardList();
            QTRY_VERIFY(view->cardRect(0).height() > 0);
            const QImage image = view->viewport()->grab().toImage();
            // The grabbed image is in device pixels while cardRect() is in logical ones, so
            // coordinates are multiplied by this ratio: at a ratio of 2, logical row 34 is image
            // row 68.
            const qreal dpr = image.devicePixelRatio();
            const QRect card = view->cardRect(0);
            // The darkest grey level in the first characters of a line (14 in from the card, 26 for the title).
            const auto darkest = [&](int top, int height) {
                // Starts at white and keeps the minimum, because the edges of antialiased text are
                // lighter than its colour and only the core of a stroke comes close to it.
                int least = 255;
                const QRect area(card.left() + 14, top, 26, height);
                for (int y = int(area.top() * dpr); y <= int(area.bottom() * dpr); ++y)
                    for (int x = int(area.left() * dpr); x <= int(area.right() * dpr); ++x)
                        least = std::min(least, qGray(image.pixel(x, y)));
                return least;
            };
            QVERIFY2(darkest(card.top() + 14, 26) < 60, "the debtor line is black");
            for (int line = 0; line < 4; ++line) {
                // The title takes 26 pixels from 14 below the card's top and each line after it
                // 22, so the last line, number 3, starts at 14 + 26 + 66 = 106.
                const int level = darkest(card.top() + 14 + 26 + line * 22, 22);
                QVERIFY2(level > 90, qPrintable(QStringLiteral("line %1's label is drawn at grey level %2").arg(line).arg(level)));
            }
        }

        // A search reloads page 1 and the counters with the debtor's name.
        list->searchBox()->setText(QStringLiteral("张"));
        QTest::keyClick(list->searchBox(), Qt::Key_Return);
        // The first load made one request of each kind, so the search brings both counts to two.
        QTRY_COMPARE(_server.requestsTo(kList).size(), 2);
        QTRY_COMPARE(_server.requestsTo(kCount).size(), 2);
        QCOMPARE(_server.requestsTo(kList).last().json().as_object().at("searchExample").as_object().at("likeStr"),
                 json::value("张"));
        // The server logs a request before the client has handled the reply. Without this wait the
        // next step could act on a list that is still loading.
        QTRY_VERIFY(!list->model()->isLoading());
        QTRY_VERIFY(list->cardList());

        // Pulling down empties the search and reloads without a keyword.
        list->cardList()->requestRefresh();
        QTRY_COMPARE(_server.requestsTo(kList).size(), 3);
        QCOMPARE(list->searchBox()->text(), QString());
        // The keyword stays in the request as an empty string; at() would throw if the key were
        // left out.
        QCOMPARE(_server.requestsTo(kList).last().json().as_object().at("searchExample").as_object().at("likeStr"),
                 json::value(""));
        QTRY_VERIFY(!list->model()->isLoading());
        QTRY_VERIFY(list->cardList());

        // The void plan opens nothing; the other opens its bill.
        auto *view = list->cardList();
        // Item views take mouse input on their viewport, and visualRect() is in viewport
        // coordinates, so the click goes there and not to the view itself.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        QTest::qWait(100); // nothing may open within 100 ms
        QVERIFY(!top<SideWindow>());
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(0, 0)).center());
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = top<SideWindow>()));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("被告还款单"));
        auto *bill = qobject_cast<RepaymentNotePage *>(side->page());
        QVERIFY(bill);
        // The button serves as the sign that the bill has arrived and been laid out; the cells are
        // read only after it.
        QTRY_VERIFY(bill->repayButton());
        QStringList shown;
        // Amounts gain a currency sign and one decimal, 60000 becoming "¥60000.0", and the
        // instalment count of 6 is joined to the mode as "分期还款/6期".
        for (auto *cell : bill->findChildren<TextCell *>())
            shown << cell->valueText();
        QVERIFY(shown.contains(QStringLiteral("¥60000.0")));
        QVERIFY(shown.contains(QStringLiteral("分期还款/6期")));
        QVERIFY(shown.contains(QStringLiteral("¥20000.0")));
        QVERIFY(shown.contains(QStringLiteral("无")));
        QVERIFY(shown.contains(QStringLiteral("¥5000.0元")));
        QCOMPARE(bill->findChildren<LinkText *>().size(), 1);
        shot(QStringLiteral("repayment_bill"));
        // Taken before the form opens, so the check after saving can ask for exactly one more
        // load.
        const int billLoads = _server.requestsTo(QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/case-1")).size();

        // "还款" opens the offline repayment form; the recorded receiver fills the direction.
        click(bill->repayButton()->button());
        UnLineRepaymentPage *form = nullptr;
        // The bill already sits in a SideWindow, so finding one on top proves nothing; the cast of
        // its page tells the form from the bill. The && also keeps a null side from being
        // dereferenced.
        QTRY_VERIFY((side = top<SideWindow>()) && (form = qobject_cast<UnLineRepaymentPage *>(side->page())));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("被告线下转账"));
        QTRY_COMPARE(form->directionField()->text(), QStringLiteral("杭州甲方资产管理有限公司"));

        // Nothing picked yet: the first check speaks, nothing is sent.
        click(form->confirmButton()->button());
        QTRY_VERIFY(toasts(Toast::Kind::info).contains(QStringLiteral("请上传还款凭证")));

        // A voucher whose name holds ";" uploads for real.
        QString voucher = _dir.filePath(QStringLiteral("转账;凭证.png"));
        QVERIFY(filefixtures::writeFile(voucher, filefixtures::makePng()));
        // The pick is queued before the tile is clicked, so the picker has its answer ready and no
        // file dialog has to be operated.
        KFilePicker::setNextFileNames({voucher});
        click(form->vouchers()->addTile());
        QTRY_COMPARE(form->vouchers()->controller()->items().size(), 1);
        QTRY_VERIFY(form->vouchers()->controller()->isUploadComplete());

        // Payment mode by its sheet.
        click(form->paymentModeField()->field());
        ActionSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = top<ActionSheet>()));
        QCOMPARE(sheet->rows().size(), 5);
        // The third row is "支付宝", and the save request below must carry it as paymentMode "3".
        QTest::mouseClick(sheet->rows().at(2), Qt::LeftButton);
        QTRY_COMPARE(form->paymentModeField()->text(), QStringLiteral("支付宝"));

        // The amount takes only what the amount rule allows.
        form->amountField()->field()->setFocus();
        // Typed key by key so that each character meets the rule: "a" is refused, "12.50" goes
        // through, and the last 5 is dropped as a third decimal.
        QTest::keyClicks(form->amountField()->field(), QStringLiteral("12a.505"));
        QCOMPARE(form->amountField()->text(), QStringLiteral("12.50"));

        // The date by the picker (today, as the picker's clock tells).
        click(form->dateField()->field());
        CenterDialog *dlg = nullptr;
        QTRY_VERIFY((dlg = top<CenterDialog>()));
        // Confirms without moving the picker, so the field receives the date of the fixed clock.
        QTest::mouseClick(dlg->buttons()->rightButton(), Qt::LeftButton);
        QTRY_COMPARE(form->dateField()->text(), QStringLiteral("2026-12-14"));
        form->remarkField()->field()->setText(QStringLiteral("首期"));
        shot(QStringLiteral("repayment_offline_form"));

        // Enter in a typed field submits, once.
        QTest::keyClick(form->remarkField()->field(), Qt::Key_Return);
        // Follows the Enter directly, as an impatient user would, to try to provoke a second save.
        click(form->confirmButton()->button());
        QTRY_COMPARE(_server.requestsTo(kSave).size(), 1);
        // QTRY_COMPARE passes as soon as the first request arrives, so a duplicate shows only
        // after a pause and a second count. A count of one also proves that the earlier click on
        // the empty form sent nothing.
        QTest::qWait(100); // no second request may come within 100 ms
        QCOMPARE(_server.requestsTo(kSave).size(), 1);
        // Compared as raw bytes, which fixes the key order, the amount as the string "12.50" and
        // the unfilled fields as empty strings. The voucher is named by its upload id, and the ";"
        // of its file name must arrive as the full-width "；".
        QCOMPARE(_server.requestsTo(kSave).at(0).body,
                 QByteArray("{\"caseId\":\"case-1\",\"caseNo\":\"(2026)浙0102民初88号\",\"repaymentAmount\":\"12.50\","
                            "\"repaymentDate\":\"2026-12-14\",\"serialNo\":\"\",\"paymentMode\":\"3\","
                            "\"repaymentChannel\":\"1\",\"payeeBankCardNo\":\"\",\"certificateUrl\":\"f1\","
                            "\"certificateName\":\"转账；凭证.png\",\"sourceType\":\"3\",\"isLitigation\":true,"
                            "\"remark\":\"首期\"}"));
        // Saved: a success message, the form closes and the bill loads again.
        QTRY_VERIFY(toasts(Toast::Kind::success).contains(QStringLiteral("确认成功")));
        // Comparing with the earlier pointer shows that the same bill page is back on top, not a
        // new one opened in its place.
        QTRY_VERIFY(top<SideWindow>() && top<SideWindow>()->page() == bill);
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/case-1")).size(),
                     billLoads + 1);
        QTRY_VERIFY(bill->repayButton());
    }

    // Opens the bill directly, without a list behind it. The bill has to reload whenever the form
    // closes, so one more load is expected even though no save request was made.
    void closingTheFormUnsavedStillReloadsTheBill() {
        auto *bill = new RepaymentNotePage(QStringLiteral("case-1"));
        DialogHelper::openRightWindow(bill, _page, QStringLiteral("被告还款单"));
        QTRY_VERIFY(bill->repayButton());
        const QString path = QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/case-1");
        const int loads = _server.requestsTo(path).size();
        click(bill->repayButton()->button());
        SideWindow *side = nullptr;
        // The bill's own side window is on top until the form opens. Without the check on the page
        // type, side could be the bill's window and the close below would shut the wrong one.
        QTRY_VERIFY((side = top<SideWindow>()) && qobject_cast<UnLineRepaymentPage *>(side->page()));
        // Shrinks the window while the form is open, so the close button has to stay reachable at
        // the small size and the bill is then shown again at that size.
        _app->resize(667, 375);
        shot(QStringLiteral("repayment_offline_form_small"));
        click(side->closeButton());
        QTRY_COMPARE(_server.requestsTo(path).size(), loads + 1);
        QVERIFY(_server.requestsTo(kSave).isEmpty());
        QTRY_VERIFY(bill->repayButton());
        shot(QStringLiteral("repayment_bill_small"));
    }

    void todoTableByRoute() {
        // The route's date argument has to reach the request's searchExample, which is checked
        // further down. The page comes back unshown and is put in a side window by the test.
        QWidget *page = AppRouter::generateRoute({QStringLiteral("repaymentTodoList"),
                                                  QVariantMap{{QStringLiteral("date"), QStringLiteral("2026-12-15")}}})
                            .page;
        auto *table = qobject_cast<RepaymentTodoListPage *>(page);
        QVERIFY(table);
        DialogHelper::openRightWindow(page, _page, QStringLiteral("被告还款"), 1.8);
        QTRY_VERIFY(table->table());
        QCOMPARE(table->table()->model()->rowCount(), 1);
        // The row is a single text: nowCount 2 and instalmentCount 12 become "2/12期", and the
        // amount at the end is alreadyRepaymentAmount.
        QCOMPARE(table->table()->model()->index(0, 0).data().toString(),
                 QStringLiteral("招商银行 王五 12000.0元 2026-12-15 2/12期 2000.0元"));
        QCOMPARE(_server.requestsTo(kTodo).at(0).json().as_object().at("searchExample").as_object().at("date"),
                 json::value("2026-12-15"));
        shot(QStringLiteral("repayment_todo"));
        QVERIFY(qobject_cast<RepaymentNotePage *>(
            AppRouter::generateRoute({QStringLiteral("repaymentNote"), QVariantMap{{QStringLiteral("id"), QStringLiteral("x")}}})
                .page));
    }

    // The case tab of a law firm and of a mediation organisation shows the repayment section with its
    // own list, fed here by the demo data set.
    void caseTabSectionWithDemoData_data() {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<QSize>("size");
        QTest::newRow("law firm") << "2" << QSize(1400, 900);
        QTest::newRow("mediation organisation, small window") << "1" << QSize(667, 375);
    }
    void caseTabSectionWithDemoData() {
        QFETCH(QString, businessType);
        QFETCH(QSize, size);
        // DEMO_DATA_DIR is a string literal set by the build and joined to the file name at
        // compile time. The file is checked first so that a wrong directory fails with its path in
        // the message.
        const QString routes = QStringLiteral(DEMO_DATA_DIR "/routes.json");
        QVERIFY2(QFileInfo::exists(routes), qPrintable(routes));
        DemoPlatform demo;
        QString error;
        QVERIFY2(demo.load(QFileInfo(routes).absolutePath(), &error), qPrintable(error));
        QVERIFY2(demo.start(0, &error), qPrintable(error));
        // Redirects requests for the whole process, not just for this page, so the shared server
        // is put back as the platform at the end. The address is read once the demo server has
        // started.
        BuildConfig::setBaseUrlOverrideForTesting(demo.baseUrl());
        // The demo's member of its own organisation, whose service areas and accounts the demo holds: a law
        // firm's member who lacked one would find the repayment list under the receive-order notice, out of reach.
        QVERIFY(testsupport::startSessionStore());
        UserInfo member;
        member.id = QStringLiteral("demo-user-1");
        member.mobile = QStringLiteral("13800138000");
        member.serviceAreasName = QStringLiteral("浙江省");
        member.accessToken = QStringLiteral("demo-token");
        QVERIFY(testsupport::runTask(SpHelper::saveUser(member)).finished);
        // Signs the member out on each way out of the test, including the early return of a failed
        // check, so the stored session does not leak into the next row.
        const auto signOut = qScopeGuard([] { (void)testsupport::runTask(SpHelper::clearUser()); });
        Company org = firm();
        org.id = QStringLiteral("demo-org-1");
        org.businessType = businessType;
        TabModel tabs([](int) {});
        tabs.changeSelectPage(1);
        CompanySelectModel companies;
        companies.setSelectedCompanies({org}, false);
        _app->resize(size);
        auto *page = new CasePage(&tabs, &companies);
        _app->rootStack()->push(page, RouteTransition::none);
        CaseSectionTab *section = nullptr;
        // The section is found by its label and not by position, so the test holds for both kinds
        // of organisation even if their tabs are ordered differently. A missing label leaves the
        // pointer null for the check below.
        for (auto *tab : page->sectionTabs())
            if (tab->text() == QStringLiteral("还款"))
                section = tab;
        QVERIFY(section);
        QTest::mouseClick(section, Qt::LeftButton);
        RepaymentListPage *list = nullptr;
        QTRY_VERIFY((list = qobject_cast<RepaymentListPage *>(page->currentListPage())));
        QTRY_VERIFY(list->cardList());
        QVERIFY(list->cardList()->cardModel()->cards().size() >= 3);
        QTRY_COMPARE(list->toolbar()->chips()->chips().size(), 6);
        shot(QStringLiteral("demo_repayment_list_") + businessType);
        auto *view = list->cardList();
        // In the demo data the second card must be a plan that opens, unlike the loopback list,
        // where the second one is void.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = top<SideWindow>()));
        auto *bill = qobject_cast<RepaymentNotePage *>(side->page());
        QTRY_VERIFY(bill && bill->repayButton());
        QCOMPARE(bill->findChildren<LinkText *>().size(), 2);
        shot(QStringLiteral("demo_repayment_bill_") + businessType);
        // The case page was given pointers to tabs and companies, which are locals of this
        // function. It is taken off the stack and its deferred deletion is run by hand, so that it
        // is gone before they and the demo server are destroyed.
        _app->rootStack()->pushAndRemoveAll(new QWidget, RouteTransition::none);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _server.installAsPlatform();
    }
};

// Because the Q_OBJECT class is defined in this source file and not in a header, its generated moc
// code has to be included after it.
QTEST_MAIN(TestRepaymentPages)
#include "tst_repayment_pages.moc"
