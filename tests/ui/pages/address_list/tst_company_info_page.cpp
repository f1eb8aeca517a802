/*
 * Drives the organisation profile and the side pages it opens (settings, member details, review of
 * applications) by simulated keys and clicks, against a server that plays back prepared replies
 * and records requests. A test sets any special reply first, then opens a page, acts on its
 * widgets, and compares both what the widgets show and the exact body or query the server
 * received. Replies arrive asynchronously, so the first check after an action usually polls with a
 * QTRY_ macro and the plain comparisons behind it rely on that wait. The server lives as long as
 * the test object, while the window, host widget and book model are built anew for each test run,
 * and the request log is emptied with them.
 */
#include "address_page_fixture.h"
#include "support/page_harness.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/address_list/detail/company_info_edit_page.h"
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/pages/address_list/detail/member_info_page.h"
#include "ui/pages/address_list/review/apply_manager_page.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/pages/address_list/widget/address_widgets.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/address_list/address_list_model.h"
#include "support/ui_waits.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPlainTextEdit>

using namespace addresspages;

namespace {
// The tests depend on the order of the fixture's entries: in 0, a law firm, the viewer is the
// super administrator; in 1 he is staff; in 2 he is an administrator. Moving an entry in the book
// changes what the tests below exercise.
AddressListItem organisationAt(int i) { return AddressListItem::fromJson(book().at(std::size_t(i)).as_object()); }

// Reads the accessible name, not the visible text, so label and value are compared as one string.
// A missing label gives a null QString, which equals an empty one in a comparison; compare against
// non-empty text to prove that the label exists.
QString labelText(QWidget *root, const QString &name) {
    auto *l = root->findChild<QLabel *>(name);
    return l ? l->accessibleName() : QString();
}
} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data supplies the rows for the slot
// of the same name, and init() and cleanup() run around every row.
class TestCompanyInfoPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // These three pointers are only meaningful between init() and cleanup(). The model is a child
    // of the host, which is pushed onto the application's root stack.
    MyApp *_app = nullptr;
    QWidget *_host = nullptr;
    AddressListModel *_book = nullptr;

    // Shows the page inside the host's layout. Opening it sends the request for the company
    // record, so a test that needs its own reply must register it with the server before calling
    // this.
    CompanyInfoPage *openProfile(int organisation) {
        auto *page = new CompanyInfoPage(organisationAt(organisation), _book, _host);
        _host->layout()->addWidget(page);
        page->show();
        return page;
    }
    // Null while no side window is open, which is how the tests wait for one to close.
    SideWindow *sideWindow() { return topOverlay<SideWindow>(_app); }
    // Null both when there is no side window and when its page is of another type, so QTRY_VERIFY
    // can poll it until the wanted page is on top. The qobject_cast requires P to carry Q_OBJECT.
    template <class P>
    P *sidePage() {
        auto *side = sideWindow();
        return side ? qobject_cast<P *>(side->page()) : nullptr;
    }
    CenterDialog *dialog() { return topOverlay<CenterDialog>(_app); }

private slots:
    // Runs once, before the first test; the server and the sign-in are then shared by the whole
    // run.
    void initTestCase() {
        setUpPlatform(_server);
        signIn();
    }
    void init() {
        // Registered again before each run, so a test can replace single replies afterwards with
        // replyEnvelope().
        standardReplies(_server);
        // Cleared before the window opens, so the counts in the tests start at zero here. Tests
        // that expect no book request at all also rely on start-up sending none.
        _server.clearRequests();
        _app = openApp();
        _host = new QWidget;
        // Given a parent widget, the layout installs itself on it; openProfile() needs
        // _host->layout() to be non-null.
        new QVBoxLayout(_host);
        _app->rootStack()->push(_host, RouteTransition::none);
        _book = new AddressListModel(_host);
    }
    // Called after a failed test too, so an early return from a QVERIFY does not leave its window
    // open for the next run.
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    // The super administrator of a law firm: the record as fetched, the two tiles, the badge of pending
    // applications, the members with their role badges.
    void superAdministratorsProfile() {
        // A copy, so changing the head count leaves the fixture's own record as it was.
        json::object fetched = book().at(0).as_object().at("company").as_object();
        // Twelve differs from the three member rows checked below, so the label can only read 12
        // if it comes from the fetched record and not from counting the rows.
        fetched["totalPeople"] = 12;
        _server.replyEnvelope("POST", kCompanyInfo, fetched);
        auto *page = openProfile(0);
        QVERIFY(page->isLawFirm());
        QVERIFY(page->isManager());
        // Waiting for the 12 means the fetched record has been shown; the other labels can then be
        // compared without waiting.
        QTRY_COMPARE(labelText(page, QStringLiteral("companyPeople")), QStringLiteral("成员人数：12"));
        QCOMPARE(labelText(page, QStringLiteral("companyId")), QStringLiteral("机构ID：co-firm"));
        QCOMPARE(labelText(page, QStringLiteral("companyCorporate")), QStringLiteral("负责人：周明"));
        QCOMPARE(labelText(page, QStringLiteral("companyDescription")), QStringLiteral("律所简介：专注金融不良资产处置"));
        QVERIFY(page->newMemberButton() && page->settingsButton());
        QCOMPARE(page->settingsButton()->accessibleName(), QStringLiteral("律所设置"));
        // The count of applications comes by a request of its own, so the badge needs its own wait
        // after the labels.
        QTRY_VERIFY(page->badge()->isVisible());
        QCOMPARE(page->badge()->text(), QStringLiteral("2"));
        QCOMPARE(page->memberRows().size(), 3);
        // The accessible name is the member's name followed by the role badge; a staff member such
        // as the third has no badge, hence the bare name.
        QCOMPARE(page->memberRows().at(0)->accessibleName(), QStringLiteral("陈律 超级管理员"));
        QCOMPARE(page->memberRows().at(1)->accessibleName(), QStringLiteral("王律师 管理员"));
        QCOMPARE(page->memberRows().at(2)->accessibleName(), QStringLiteral("李助理"));
        // Arrow keys walk the members.
        page->memberRows().at(0)->setFocus();
        QTest::keyClick(page->memberRows().at(0), Qt::Key_Down);
        QVERIFY(page->memberRows().at(1)->hasFocus());
        shot(_app, QStringLiteral("profile_1400"));
        _app->resize(667, 375);
        // Checked before the picture is taken, so that it shows the layout of the new size and not
        // the former one.
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        shot(_app, QStringLiteral("profile_667"));
    }

    // Staff see neither tile, and the count is never asked for; other organisation types say "机构".
    void staffProfile() {
        auto *page = openProfile(1);
        QVERIFY(!page->isLawFirm());
        QVERIFY(!page->isManager());
        QVERIFY(!page->newMemberButton() && !page->settingsButton());
        // Once the record has been asked for, the page has started its loading; only then does the
        // short wait for a count request mean anything.
        QTRY_COMPARE(_server.requestsTo(kCompanyInfo).size(), 1);
        QTest::qWait(50); // no count may be asked within 50 ms
        QVERIFY(_server.requestsTo(kApplyNum).isEmpty());
        QCOMPARE(labelText(page, QStringLiteral("companyDescription")), QStringLiteral("机构简介：专注金融不良资产处置"));
    }

    // An empty text stands for a hidden badge. 99 and 100 sit on either side of the limit: the
    // first is shown as it is, the second becomes "99+".
    void badge_data() {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "";
        QTest::newRow("99") << 99 << "99";
        QTest::newRow("100") << 100 << "99+";
    }
    void badge() {
        QFETCH(int, count);
        QFETCH(QString, text);
        // Must come before openProfile(), since the page asks for the count by itself as it opens.
        _server.replyEnvelope("POST", kApplyNum, count);
        auto *page = openProfile(2); // an administrator of the external mediation organisation
        QVERIFY(page->isManager());
        QCOMPARE(page->settingsButton()->accessibleName(), QStringLiteral("机构设置"));
        QTRY_COMPARE(_server.requestsTo(kApplyNum).size(), 1);
        // A badge that stays hidden cannot be polled for, because the check would pass at once,
        // before the reply had arrived. The zero row therefore waits a fixed time, while the
        // others poll.
        if (text.isEmpty())
            QTest::qWait(50); // no badge may show within 50 ms
        else
            QTRY_VERIFY(page->badge()->isVisible());
        QCOMPARE(page->badge()->isVisible(), !text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(page->badge()->text(), text);
    }

    // The settings: identity numbers masked, the short name edited through the text dialog by
    // keyboard, the switch; closing reloads the profile and the book.
    void settings() {
        auto *page = openProfile(0);
        QTRY_COMPARE(_server.requestsTo(kCompanyInfo).size(), 1);
        page->settingsButton()->setFocus();
        QTest::keyClick(page->settingsButton(), Qt::Key_Return);
        CompanyInfoEditPage *edit = nullptr;
        QTRY_VERIFY((edit = sidePage<CompanyInfoEditPage>()));
        QCOMPARE(sideWindow()->titleLabel()->text(), QStringLiteral("信息编辑"));
        // The first three and last four digits stay readable, and the middle is replaced by
        // asterisks.
        QCOMPARE(edit->valueOf(QStringLiteral("负责人身份证号：")), QStringLiteral("330***********1234"));
        QCOMPARE(edit->valueOf(QStringLiteral("身份证号：")), QStringLiteral("330***********2345"));
        QCOMPARE(edit->valueOf(QStringLiteral("负责人证件有效期：")), QStringLiteral("2035-06-30"));
        // Without a short name the row shows the full name; the dialog opens empty.
        QCOMPARE(edit->valueOf(QStringLiteral("律所简称：")), QStringLiteral("杭州明衡律师事务所"));
        QCOMPARE(edit->valueOf(QStringLiteral("服务区域")), QStringLiteral("浙江省,杭州市"));
        shot(_app, QStringLiteral("settings_1400"));

        edit->nickNameRow()->setFocus();
        QTest::keyClick(edit->nickNameRow(), Qt::Key_Return);
        QPlainTextEdit *field = nullptr;
        // dialog() is null until the dialog opens, and the && keeps findChild() from being called
        // on it during the polling.
        QTRY_VERIFY(dialog() && (field = dialog()->findChild<QPlainTextEdit *>(QStringLiteral("textInputField"))));
        QCOMPARE(field->toPlainText(), QString());
        // Typed at once, the text arrives in the field: the keyboard is there when the dialog opens.
        QCOMPARE(QApplication::focusWidget(), field);
        // Twenty-six letters are typed and twenty arrive: the field stops at its limit of 20
        // characters.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abcdefghijklmnopqrstuvwxyz"));
        QCOMPARE(field->toPlainText().size(), 20);
        // Replaces the twenty letters, so the request below carries the new name alone.
        field->setPlainText(QStringLiteral("明衡"));
        QTest::mouseClick(dialog()->buttons()->rightButton(), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(kEdit).size(), 1);
        // Only the id and the changed field are sent. The comparison is byte for byte, so the
        // order of the keys and the absence of spaces matter as well.
        QCOMPARE(_server.requestsTo(kEdit).at(0).body, QByteArray(R"({"id":"co-firm","nickName":"明衡"})"));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("更新成功")));
        QTRY_COMPARE(edit->valueOf(QStringLiteral("律所简称：")), QStringLiteral("明衡"));

        // The switch: hide, then the record fetched again decides.
        json::object hidden = book().at(0).as_object().at("company").as_object();
        // The reply is exchanged before the switch is pressed, because the page fetches the record
        // again after the hide request; with the old record the switch would not end up checked.
        // The flag is the string "1", not a number.
        hidden["isHideMobile"] = "1";
        _server.replyEnvelope("POST", kCompanyInfo, hidden);
        edit->hideSwitch()->setFocus();
        QTest::keyClick(edit->hideSwitch(), Qt::Key_Space);
        QTRY_COMPARE(_server.requestsTo(kHide).size(), 1);
        QCOMPARE(_server.requestsTo(kHide).at(0).query, QByteArray("isHideMobile=1&companyId=co-firm"));
        QTRY_VERIFY(edit->hideSwitch()->isChecked());

        // The service areas through the area selector: the saved ones come marked, 上海市 is added.
        edit->areaCard()->setFocus();
        QTest::keyClick(edit->areaCard(), Qt::Key_Return);
        AddressSelectorDialogPage *selector = nullptr;
        QTRY_VERIFY((selector = sidePage<AddressSelectorDialogPage>()));
        // The selector page is there before its tree, and the tree before its rows, so each is
        // awaited separately before the check states are read.
        QTRY_VERIFY(selector->tree());
        AreaTreeView *tree = selector->tree();
        QTRY_VERIFY(tree->indexOfNames({QStringLiteral("上海市")}).isValid());
        // The tick comes from the areas saved in the record; nothing has been clicked in the tree
        // yet.
        QCOMPARE(tree->indexOfNames({QStringLiteral("浙江省")}).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // An item view receives its mouse events on the viewport, so the click goes there, at the
        // point of the row's name.
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->namePoint(tree->indexOfNames({QStringLiteral("上海市")})));
        QTest::mouseClick(selector->findChild<MyButton *>(QStringLiteral("addressSelectConfirm")), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(kEdit).size(), 2);
        // Codes and names travel as two comma-separated lists in the same order: 330000 with 浙江省,
        // 310000 with 上海市. 杭州市, shown in the row before, is no longer listed; it lies within the
        // checked 浙江省.
        QCOMPARE(_server.requestsTo(kEdit).at(1).body,
                 QByteArray(R"({"id":"co-firm","serviceAreas":"330000,310000","serviceAreasName":"浙江省,上海市"})"));
        QTRY_COMPARE(edit->valueOf(QStringLiteral("服务区域")), QStringLiteral("浙江省,上海市"));
        // Compares the pointer, so it must be the same settings page that comes back and not a
        // newly built one.
        QTRY_VERIFY(sidePage<CompanyInfoEditPage>() == edit);

        // The steps above have already fetched the record more than once, so the counts are taken
        // just before closing and the check is for one more of each.
        const int books = _server.requestsTo(kBook).size();
        const int records = _server.requestsTo(kCompanyInfo).size();
        QTest::keyClick(edit, Qt::Key_Escape);
        QTRY_VERIFY(!sideWindow());
        QTRY_COMPARE(_server.requestsTo(kBook).size(), books + 1);
        QTRY_COMPARE(_server.requestsTo(kCompanyInfo).size(), records + 1);
    }

    // A failed save shows the server's message and keeps the former value.
    void settingsFailure() {
        // Only the edit request is made to fail; the other requests keep their standard replies.
        _server.replyEnvelope("POST", kEdit, nullptr, 500, QStringLiteral("简介含有敏感词"));
        // Opened without a profile behind it, since only the page's own handling of the failure is
        // under test.
        auto *edit = new CompanyInfoEditPage(organisationAt(1).company);
        DialogHelper::openRightWindow(edit, _host, QStringLiteral("信息编辑"), 2.2);
        QCOMPARE(edit->valueOf(QStringLiteral("机构简介")), QStringLiteral("专注金融不良资产处置"));
        QTest::mouseClick(edit->descriptionCard(), Qt::LeftButton);
        QPlainTextEdit *field = nullptr;
        QTRY_VERIFY(dialog() && (field = dialog()->findChild<QPlainTextEdit *>(QStringLiteral("textInputField"))));
        QCOMPARE(field->toPlainText(), QStringLiteral("专注金融不良资产处置"));
        field->setPlainText(QStringLiteral("新的简介"));
        QTest::mouseClick(dialog()->buttons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(toastShown(_app, QStringLiteral("简介含有敏感词")));
        // Compared once the toast is up, when the failure has been handled: the text typed into
        // the dialog must not have reached the row.
        QCOMPARE(edit->valueOf(QStringLiteral("机构简介")), QStringLiteral("专注金融不良资产处置"));
    }

    // What the member page offers, by the viewer's role and the member's.
    void memberActions_data() {
        // The role codes are "-1" for the super administrator, "0" for an administrator and "1"
        // for staff. The last two columns hold the button texts, and an empty one means the button
        // is not offered.
        QTest::addColumn<QString>("viewer");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("me");
        QTest::addColumn<QString>("leave");
        QTest::addColumn<QString>("admin");
        QTest::newRow("super on staff") << "-1" << "1" << false << "移除" << "设置为管理员";
        QTest::newRow("super on admin") << "-1" << "0" << false << "移除" << "取消管理员";
        // A role outside the known codes is treated like an administrator's: the super
        // administrator is offered to cancel it, not to appoint.
        QTest::newRow("super on odd role") << "-1" << "5" << false << "移除" << "取消管理员";
        // The super administrator can neither leave nor be removed, not even through his own
        // entry, whereas an administrator or staff member gets "退出" on his.
        QTest::newRow("super's own entry") << "-1" << "-1" << true << "" << "";
        QTest::newRow("admin on staff") << "0" << "1" << false << "移除" << "";
        QTest::newRow("admin on admin") << "0" << "0" << false << "" << "";
        QTest::newRow("admin himself") << "0" << "0" << true << "退出" << "";
        QTest::newRow("staff on staff") << "1" << "1" << false << "" << "";
        QTest::newRow("staff himself") << "1" << "1" << true << "退出" << "";
        QTest::newRow("anyone on super") << "-1" << "-1" << false << "" << "";
    }
    void memberActions() {
        QFETCH(QString, viewer);
        QFETCH(QString, role);
        QFETCH(bool, me);
        QFETCH(QString, leave);
        QFETCH(QString, admin);
        // The id decides whether the entry counts as the viewer's own when it is compared with
        // kUserId; both roles are then set directly from the row.
        Emp e = Emp::fromJson(member(me ? "u-me" : "u-x", "某人", "1", "13000000000", "ec-x"));
        e.role = role;
        e.myRole = viewer;
        // A static function of the member and the viewer's id, so the whole table runs without
        // opening a page.
        const auto a = MemberInfoPage::actionsFor(e, kUserId);
        QCOMPARE(a.leave, leave);
        QCOMPARE(a.admin, admin);
    }

    // Hidden numbers are masked for every length; shown ones appear as they are.
    void memberMobile_data() {
        // An eleven-digit number keeps its first three and last four digits, 13600002222 becoming
        // 136****2222. Shorter ones must not show more than that pattern allows: 12345 leaves only
        // its last digit, and 110 leaves none.
        QTest::addColumn<QString>("hide");
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hidden") << "1" << "13600002222" << "136****2222";
        QTest::newRow("hidden short") << "1" << "12345" << "****5";
        QTest::newRow("hidden tiny") << "1" << "110" << "****";
        QTest::newRow("shown") << "0" << "13600002222" << "13600002222";
    }
    void memberMobile() {
        QFETCH(QString, hide);
        QFETCH(QString, mobile);
        QFETCH(QString, shown);
        Emp e = Emp::fromJson(member("u-li", "李助理", "1", "0", "ec-3"));
        e.mobile = mobile;
        e.isHideMobile = hide;
        QCOMPARE(MemberInfoPage::shownMobile(e), shown);
        // The page is built as well, to prove that its label shows the same string the static
        // function returns.
        MemberInfoPage page(e);
        QCOMPARE(page.findChild<QLabel *>(QStringLiteral("memberMobile"))->text(), shown);
    }

    // The super administrator appoints a staff member, revokes him again without closing (sending "1"
    // then "0"), then removes him after confirming; the profile's list follows and the book reloads.
    void appointRevokeRemove() {
        auto *page = openProfile(0);
        page->memberRows().at(2)->setFocus();
        QTest::keyClick(page->memberRows().at(2), Qt::Key_Return);
        MemberInfoPage *member = nullptr;
        QTRY_VERIFY((member = sidePage<MemberInfoPage>()));
        QCOMPARE(sideWindow()->titleLabel()->text(), QStringLiteral("成员详情"));
        QCOMPARE(member->findChild<QLabel *>(QStringLiteral("memberMobile"))->text(), QStringLiteral("136****2222"));
        QCOMPARE(member->leaveButton()->text(), QStringLiteral("移除"));
        QCOMPARE(member->adminButton()->text(), QStringLiteral("设置为管理员"));
        shot(_app, QStringLiteral("member_1400"));
        _app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        shot(_app, QStringLiteral("member_667"));
        // Back to the wide window, so the remaining steps run in the normal layout.
        _app->resize(1400, 900);

        member->adminButton()->setFocus();
        QTest::keyClick(member->adminButton(), Qt::Key_Return);
        QTRY_COMPARE(_server.requestsTo(kSetAdmin).size(), 1);
        // The flag runs opposite to the role codes: isAdmin=1 appoints, although an
        // administrator's role is "0" and a staff member's is "1".
        QCOMPARE(_server.requestsTo(kSetAdmin).at(0).query, QByteArray("ecId=ec-3&isAdmin=1"));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("设置成功")));
        QTRY_COMPARE(member->adminButton()->text(), QStringLiteral("取消管理员"));
        // The profile behind the side window has changed its row already, while the member page is
        // still open and no book has been fetched.
        QCOMPARE(page->memberRows().at(2)->accessibleName(), QStringLiteral("李助理 管理员"));
        QTest::keyClick(member->adminButton(), Qt::Key_Return);
        QTRY_COMPARE(_server.requestsTo(kSetAdmin).size(), 2);
        QCOMPARE(_server.requestsTo(kSetAdmin).at(1).query, QByteArray("ecId=ec-3&isAdmin=0"));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("撤销成功")));
        QTRY_COMPARE(member->adminButton()->text(), QStringLiteral("设置为管理员"));
        QVERIFY(_server.requestsTo(kBook).isEmpty()); // appointing reloads nothing

        // "否" sends nothing; "是" removes.
        QTest::mouseClick(member->leaveButton(), Qt::LeftButton);
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = topOverlay<CenterAlert>(_app)));
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!topOverlay<CenterAlert>(_app));
        QTest::qWait(30); // nothing may be sent within 30 ms
        QVERIFY(_server.requestsTo(kResign).isEmpty());
        QTest::mouseClick(member->leaveButton(), Qt::LeftButton);
        // The question must be found again, because the first one was closed by "否" and its
        // pointer is no longer usable.
        QTRY_VERIFY((alert = topOverlay<CenterAlert>(_app)));
        alert->confirmButton()->setFocus();
        QTest::keyClick(alert->confirmButton(), Qt::Key_Space);
        QTRY_COMPARE(_server.requestsTo(kResign).size(), 1);
        QCOMPARE(_server.requestsTo(kResign).at(0).query, QByteArray("ecId=ec-3"));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("已移除")));
        QTRY_VERIFY(!sideWindow());
        // The book request was still absent after the two role changes, so this single one belongs
        // to the removal.
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 1);
    }

    // A refused removal keeps the page open; closing it without a change reloads nothing.
    void failedRemovalKeepsThePage() {
        _server.replyEnvelope("POST", kResign, nullptr, 500, QStringLiteral("该成员有未完结案件"));
        auto *page = openProfile(0);
        QTest::mouseClick(page->memberRows().at(1), Qt::LeftButton);
        MemberInfoPage *member = nullptr;
        QTRY_VERIFY((member = sidePage<MemberInfoPage>()));
        QTest::mouseClick(member->leaveButton(), Qt::LeftButton);
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = topOverlay<CenterAlert>(_app)));
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(toastShown(_app, QStringLiteral("该成员有未完结案件")));
        QVERIFY(sidePage<MemberInfoPage>());
        // The button must be usable again after the refusal, otherwise the removal could not be
        // retried without reopening the page.
        QVERIFY(member->leaveButton()->isEnabled());
        QTest::mouseClick(sideWindow()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());
        QTest::qWait(50); // nothing may be reloaded within 50 ms
        QVERIFY(_server.requestsTo(kBook).isEmpty());
    }

    // Staff leaving his own organisation: "退出", its question and its toast.
    void staffLeaves() {
        // In this organisation the second member row is the viewer's own entry, which is why the
        // button below reads "退出" and not "移除".
        auto *page = openProfile(1);
        QTest::mouseClick(page->memberRows().at(1), Qt::LeftButton);
        MemberInfoPage *member = nullptr;
        QTRY_VERIFY((member = sidePage<MemberInfoPage>()));
        QCOMPARE(member->leaveButton()->text(), QStringLiteral("退出"));
        QVERIFY(!member->adminButton());
        QTest::mouseClick(member->leaveButton(), Qt::LeftButton);
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = topOverlay<CenterAlert>(_app)));
        bool asked = false;
        // The question is looked for among all the alert's labels by its text, whichever label
        // carries it.
        for (auto *l : alert->findChildren<QLabel *>())
            asked |= l->text() == QStringLiteral("是否真的要退出该机构？");
        QVERIFY(asked);
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(toastShown(_app, QStringLiteral("退出成功")));
        // The toast follows the server's answer, so the request is already recorded and at(0) is
        // within range.
        QCOMPARE(_server.requestsTo(kResign).at(0).query, QByteArray("ecId=ec-5"));
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 1); // the book shows he has left
    }

    // The review: approving reloads the list and stays; refusing asks for a reason and closes; closing
    // reloads the count and the book.
    void reviewApproveAndRefuse() {
        auto *page = openProfile(0);
        QTest::mouseClick(page->newMemberButton(), Qt::LeftButton);
        ApplyManagerPage *review = nullptr;
        QTRY_VERIFY((review = sidePage<ApplyManagerPage>()));
        QCOMPARE(sideWindow()->titleLabel()->text(), QStringLiteral("新的成员"));
        QTRY_COMPARE(review->approveButtons().size(), 2);
        QCOMPARE(_server.requestsTo(kApplies).at(0).query, QByteArray("companyId=co-firm"));
        shot(_app, QStringLiteral("review_1400"));

        review->approveButtons().at(0)->setFocus();
        QTest::keyClick(review->approveButtons().at(0), Qt::Key_Space);
        QTRY_COMPARE(_server.requestsTo(kDecide).size(), 1);
        // Status 1 approves and 2, further below, refuses. The remark is sent even when empty.
        QCOMPARE(_server.requestsTo(kDecide).at(0).query, QByteArray("id=ap-1&approveStatus=1&approveRemark="));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("通过审核")));
        QTRY_COMPARE(_server.requestsTo(kApplies).size(), 2);
        QVERIFY(sidePage<ApplyManagerPage>());

        // Refusing: cancelling the reason sends nothing.
        QTRY_COMPARE(review->refuseButtons().size(), 2);
        QTest::mouseClick(review->refuseButtons().at(1), Qt::LeftButton);
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->buttons()->leftButton(), Qt::LeftButton);
        QTRY_VERIFY(!dialog());
        QCOMPARE(_server.requestsTo(kDecide).size(), 1);
        // The page takes a click again once the closed dialog's answer has reached it, which nothing
        // outside it shows: a moment's wait.
        QTest::qWait(100);
        QTest::mouseClick(review->refuseButtons().at(1), Qt::LeftButton);
        QPlainTextEdit *field = nullptr;
        QTRY_VERIFY(dialog() && (field = dialog()->findChild<QPlainTextEdit *>(QStringLiteral("textInputField"))));
        field->insertPlainText(QStringLiteral("执业证书未年检"));
        QTest::mouseClick(dialog()->buttons()->rightButton(), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(kDecide).size(), 2);
        // The reason is percent-encoded as UTF-8 in the query; its first character, 执, becomes
        // %E6%89%A7.
        QCOMPARE(_server.requestsTo(kDecide).at(1).query,
                 QByteArray("id=ap-2&approveStatus=2&approveRemark=") +
                     QUrl::toPercentEncoding(QStringLiteral("执业证书未年检")));
        QTRY_VERIFY(toastShown(_app, QStringLiteral("已拒绝")));
        QTRY_VERIFY(!sideWindow());
        QTRY_COMPARE(_server.requestsTo(kBook).size(), 1);
        // One request came from opening the profile and the second from the review closing, which
        // refreshes the badge.
        QTRY_COMPARE(_server.requestsTo(kApplyNum).size(), 2);
    }

    // No pending application: the empty view with its text.
    void reviewEmpty() {
        // An empty array is a successful answer, so the page must show its empty view and not an
        // error.
        _server.replyEnvelope("POST", kApplies, json::array{});
        auto *review = new ApplyManagerPage(QStringLiteral("co-firm"));
        DialogHelper::openRightWindow(review, _host, QStringLiteral("新的成员"));
        // The state view changes once the reply arrives, so the cast is polled; after it succeeds,
        // the static_cast in the next check is valid.
        QTRY_VERIFY(qobject_cast<ViewStateEmptyWidget *>(review->stateView()));
        QCOMPARE(static_cast<ViewStateEmptyWidget *>(review->stateView())->title(), QStringLiteral("暂无新成员申请加入机构"));
    }

    // A failed decision keeps the row to try again.
    void reviewFailure() {
        _server.replyEnvelope("POST", kDecide, nullptr, 500, QStringLiteral("该申请已被处理"));
        auto *review = new ApplyManagerPage(QStringLiteral("co-firm"));
        DialogHelper::openRightWindow(review, _host, QStringLiteral("新的成员"));
        QTRY_COMPARE(review->approveButtons().size(), 2);
        QTest::mouseClick(review->approveButtons().at(0), Qt::LeftButton);
        QTRY_VERIFY(toastShown(_app, QStringLiteral("该申请已被处理")));
        QCOMPARE(review->approveButtons().size(), 2);
        QVERIFY(review->approveButtons().at(0)->isEnabled());
        // Still the request from opening the page: a failed decision does not reload the list, so
        // the rows are the ones shown before.
        QCOMPARE(_server.requestsTo(kApplies).size(), 1);
    }

    // The least window (667×375, the rail at the left): the profile keeps "机构ID：co-firm" on one line;
    // the settings show every value whole (a label above its value where both do not fit) and the
    // switch inside the window; the new members keep their names, numbers and both buttons' texts.
    void smallWindow() {
        _app->resize(667, 375);
        // The margin takes the rail's width out of the 667 pixels, so the profile is laid out in
        // the width that really remains.
        _host->layout()->setContentsMargins(pagekit::kRailWidth, 0, 0, 0);
        auto *page = openProfile(0);
        QTRY_COMPARE(labelText(page, QStringLiteral("companyId")), QStringLiteral("机构ID：co-firm"));
        auto *id = page->findChild<QLabel *>(QStringLiteral("companyId"));
        QTRY_VERIFY(id->isVisible());
        // Less than two line heights means a single line: with a line height of 20, a label 24
        // high passes and one of 40 fails.
        QVERIFY2(id->height() < 2 * id->fontMetrics().height(), "the id breaks onto a second line");
        shot(_app, QStringLiteral("profile_small"));

        QTest::mouseClick(page->settingsButton(), Qt::LeftButton);
        CompanyInfoEditPage *edit = nullptr;
        QTRY_VERIFY((edit = sidePage<CompanyInfoEditPage>()));
        QTRY_COMPARE(edit->valueOf(QStringLiteral("统一社会信用代码：")), QStringLiteral("91330100MA2ABCDE1X"));
        // The first value cut or missing, empty once the side window has slid in and laid its rows out.
        const auto settingsFault = [edit]() -> QString {
            for (const QString &label : {QStringLiteral("统一社会信用代码："), QStringLiteral("律所全称："), QStringLiteral("律所简称："),
                                        QStringLiteral("负责人身份证号："), QStringLiteral("负责人证件有效期：")}) {
                const QString value = edit->valueOf(label);
                QLabel *shown = nullptr;
                // The text alone would be ambiguous: without a short name, the short-name row
                // repeats the full name. The accessible name, label plus value, tells the two rows
                // apart.
                for (QLabel *l : edit->findChildren<QLabel *>())
                    if (l->text() == value && l->accessibleName() == label + value)
                        shown = l;
                if (!shown)
                    return QStringLiteral("missing: ") + label;
                if (!pagekit::shownWhole(shown) || !pagekit::textWhole(shown))
                    return QStringLiteral("cut: ") + label + value;
            }
            return pagekit::shownWhole(edit->hideSwitch()) ? QString() : QStringLiteral("the switch lies outside the window");
        };
        // The check is repeated until it returns an empty string. As it returns text and not a
        // bool, a timeout prints which row is at fault.
        QTRY_COMPARE(settingsFault(), QString());
        shot(_app, QStringLiteral("settings_small"));
        QTest::mouseClick(sideWindow()->closeButton(), Qt::LeftButton);
        QTRY_VERIFY(!sideWindow());

        QTest::mouseClick(page->newMemberButton(), Qt::LeftButton);
        ApplyManagerPage *review = nullptr;
        QTRY_VERIFY((review = sidePage<ApplyManagerPage>()));
        QTRY_COMPARE(review->approveButtons().size(), 2);
        // The first button or text cut, empty once the rows are laid out.
        const auto reviewFault = [review]() -> QString {
            // The two lists are joined, so both buttons of each application go through the same
            // checks.
            for (MyButton *b : review->approveButtons() + review->refuseButtons()) {
                if (!pagekit::shownWhole(b))
                    return QStringLiteral("outside: ") + b->text();
                // A button can lie wholly inside the window and still be squeezed; narrower than
                // its size hint, it has no room for its full text.
                if (b->width() < b->sizeHint().width())
                    return QStringLiteral("cut: ") + b->text();
            }
            // The name and number of one applicant stand for the texts of the rows; a label that
            // is not found counts as cut.
            for (const QString &text : {QStringLiteral("吴律师"), QStringLiteral("13012345678")}) {
                QLabel *shown = nullptr;
                for (QLabel *l : review->findChildren<QLabel *>())
                    if (l->text() == text)
                        shown = l;
                if (!shown || !pagekit::shownWhole(shown) || !pagekit::textWhole(shown))
                    return QStringLiteral("cut: ") + text;
            }
            return {};
        };
        QTRY_COMPARE(reviewFault(), QString());
        shot(_app, QStringLiteral("review_small"));
    }
};

// Creates the QApplication and runs the slots. The moc file has to be included below because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCompanyInfoPage)
#include "tst_company_info_page.moc"
