// The account-security pages opened from the settings page: the change of mobile number in its two
// side windows, the login devices with their confirmed removal, and the account cancellation with its
// confirmation, its refusal and its sign-out; also the cancellation's route of its own.
#include "settings_page_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>

#include "config/build_config.h"
#include "ui/pages/mine/account_cancellation_page.h"
#include "ui/pages/mine/login_device_page.h"
#include "ui/pages/mine/update_phone_verify_new_page.h"
#include "ui/pages/mine/update_phone_verify_old_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/verification_code_button.h"
#include "ui/widgets/view_state_widget.h"

using namespace settingspage;

namespace {
// Routes the tests script and then look up in the loopback platform's request log. The delete path
// ends in a slash because the device id is appended to it, or "*" to answer for whatever id comes.
const QString kSmsPath = QStringLiteral("/user-service/employeeAppI/getVCode");
const QString kCheckCodePath = QStringLiteral("/user-service/employeeI/checkCode");
const QString kUpdateMobilePath = QStringLiteral("/user-service/employeeI/updateMobile");
const QString kDevicesPath = QStringLiteral("/user-service/employeeAppI/getLastEmployeeLogin");
const QString kDeletePath = QStringLiteral("/user-service/employeeAppI/delete/");
const QString kCancelPath = QStringLiteral("/user-service/employeeAppI/cancelAccount");

// Builds one record of the login-device reply. The record id is the device id with "r-" in front,
// so the two never match: a delete request ending in "ios-1" shows that the page sent the device
// id, while "r-ios-1" would be the record id.
json::object device(const QString &deviceId, const QString &brand, const QString &model, const QString &time) {
    return json::object{{"id", jsonutil::fromQString(QStringLiteral("r-") + deviceId)},
                        {"model", jsonutil::fromQString(model)},
                        {"devicePlatform", "linux"},
                        {"brand", jsonutil::fromQString(brand)},
                        {"deviceId", jsonutil::fromQString(deviceId)},
                        {"loginTime", jsonutil::fromQString(time)}};
}

// Replaces the field's text by key events, as a user would. The clear matters when a test types
// twice into one field: without it "123456" would be added to the "111111" already there. An empty
// text just leaves the field empty.
void type(QLineEdit *field, const QString &text) {
    field->setFocus();
    field->clear();
    QTest::keyClicks(field, text);
}

// Collects the texts of the labels with this object name. The order is that of the object tree,
// not of screen positions, so the tests on row order rely on rows standing in the tree as they are
// shown. Labels that are hidden, or inside something hidden, are left out.
QStringList rowTexts(QWidget *page, const char *name) {
    QStringList out;
    for (QLabel *l : page->findChildren<QLabel *>(QString::fromLatin1(name)))
        if (l->isVisible())
            out << l->text();
    return out;
}
} // namespace

// Receives http and https links in place of the system browser. QDesktopServices calls the slot by
// its name, which the fixture registers as "open", so it must stay a public slot of that name
// taking one QUrl.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

// Drives the pages by clicks and keys and judges them by toasts, open windows and the platform's
// request log. QtTest runs init() and cleanup() around each test function and each data row, so
// every case starts with a new window, without toasts, and with the routes set afresh.
class TestAccountSecurityPages : public QObject {
    Q_OBJECT
    Fixture _f;
    // Must live as long as the URL handlers point at it; cleanupTestCase() unsets them while this
    // object still exists.
    Browser _browser;

    // Opens one of the account-security choices from the settings page.
    template <class T>
    T *open(const QString &item) {
        // Failures come back as null and the caller checks the result, because QVERIFY returns
        // without a value and so cannot stand in a function that returns a pointer.
        SystemSettingPage *p = _f.settings();
        if (!p)
            return nullptr;
        QTest::mouseClick(p->accountSecurityRow(), Qt::LeftButton);
        // The row is chosen only once the sheet is open; choose() returns false when no row has
        // this text.
        if (!QTest::qWaitFor([this] { return _f.sheet() != nullptr; }) || !_f.choose(item))
            return nullptr;
        (void)QTest::qWaitFor([this] { return _f.sidePage<T>() != nullptr; });
        // The outcome of the wait can be ignored: after a timeout, or when another kind of page
        // opened, this lookup gives null.
        return _f.sidePage<T>();
    }

private slots:
    void initTestCase() { _f.initTestCase(&_browser); }
    void cleanupTestCase() { _f.cleanupTestCase(); }
    // Also runs before each row of currentNumberChecks_data(), which is why those rows can expect
    // a toast list holding nothing but their own toast.
    void init() { _f.init(); }
    void cleanup() { _f.cleanup(); }

    // Step 1's checks before anything is sent, in their order.
    void currentNumberChecks_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("askForCode"); // "获取验证码" rather than "下一步"
        QTest::addColumn<QString>("toast");
        // The number matches here, so the missing code is the only thing left to complain about.
        QTest::newRow("下一步 without a code") << kUserMobile << "" << false << "请输入验证码";
        QTest::newRow("下一步, another number") << "13800009999" << "123456" << false << "手机号与原手机号不一致";
        // An empty number also differs from the signed-in user's number. Expecting the "enter a
        // number" text therefore fixes the order: emptiness is checked before the comparison. The
        // last row does the same for the code button.
        QTest::newRow("下一步, no number") << "" << "123456" << false << "请输入手机号";
        // The code field is empty, yet the toast is about the number: asking for a code does not
        // require one to be typed.
        QTest::newRow("获取验证码, another number") << "13800009999" << "" << true << "手机号与原手机号不一致";
        QTest::newRow("获取验证码, no number") << "" << "" << true << "请输入手机号";
    }
    void currentNumberChecks() {
        QFETCH(QString, number);
        QFETCH(QString, code);
        QFETCH(bool, askForCode);
        QFETCH(QString, toast);
        auto *step = open<UpdatePhoneVerifyOldPage>(QStringLiteral("修改登录手机号"));
        QVERIFY(step);
        QCOMPARE(step->numberField()->text(), kUserMobile); // the signed-in user's, not editable
        QVERIFY(step->numberField()->isReadOnly());
        // Read-only blocks the user's keys but not setText(), so type() could not put a number
        // here.
        step->numberField()->setText(number); // what a stored number out of step would give
        type(step->codeField(), code);
        _f.server.clearRequests();
        // The two buttons have different pointer types; the cast gives the conditional expression
        // a common one.
        QTest::mouseClick(askForCode ? static_cast<QWidget *>(step->smsButton()) : step->submitButton()->button(),
                          Qt::LeftButton);
        // Compares the whole list, so a second toast would fail too. Toasts are set to last 60
        // seconds and cannot expire during the wait.
        QTRY_COMPARE(_f.toasts(), QStringList{toast});
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(_f.server.requestsTo(kSmsPath).isEmpty());
        QVERIFY(_f.server.requestsTo(kCheckCodePath).isEmpty());
        QVERIFY(!step->smsButton()->isCounting());
        QCOMPARE(step->codeField()->text(), code); // what was typed stays
    }

    // The whole change: a code to the current number, its check, then step 2 in its place, a code to
    // the new number, the change, and the sign-out.
    void changeOfNumber() {
        auto *step1 = open<UpdatePhoneVerifyOldPage>(QStringLiteral("修改登录手机号"));
        QVERIFY(step1);
        _f.shot(QStringLiteral("change_number_step1"));
        // This id has to come back as msgId when the code is checked. Step 2 gets "sms-new"
        // instead, so the request bodies tell which message a page refers to.
        _f.server.replyEnvelope("POST", kSmsPath, json::object{{"id", "sms-old"}});
        _f.server.clearRequests();
        QTest::mouseClick(step1->smsButton(), Qt::LeftButton);
        QTRY_VERIFY(step1->smsButton()->isCounting());
        QCOMPARE(step1->smsButton()->text(), QStringLiteral("获取验证码（60 s）"));
        QCOMPARE(_f.server.requestsTo(kSmsPath).size(), 1);
        // Compared as raw text, so the order of the parameters counts as well as their values.
        QCOMPARE(_f.server.requestsTo(kSmsPath).first().query,
                 QByteArray("mobile=13800001234&flag=1&appName=") + buildConfig().appName.toUtf8());
        // Pressing it while it counts sends nothing.
        QTest::mouseClick(step1->smsButton(), Qt::LeftButton);
        QTest::qWait(50); // nothing may be sent within 50 ms
        QCOMPARE(_f.server.requestsTo(kSmsPath).size(), 1);

        // A wrong code: the platform's text, the window stays with the code typed.
        _f.server.replyEnvelope("POST", kCheckCodePath, nullptr, 500, QStringLiteral("验证码不正确"));
        type(step1->codeField(), QStringLiteral("111111"));
        QTest::mouseClick(step1->submitButton()->button(), Qt::LeftButton);
        QTRY_COMPARE(_f.toasts(), QStringList{QStringLiteral("验证码不正确")});
        // Comparing pointers shows that it is the very same page and not one rebuilt after the
        // refusal.
        QCOMPARE(_f.sidePage<UpdatePhoneVerifyOldPage>(), step1);
        QCOMPARE(step1->codeField()->text(), QStringLiteral("111111"));

        // Takes the place of the refusal set above for the same path.
        _f.server.replyEnvelope("POST", kCheckCodePath, nullptr);
        type(step1->codeField(), QStringLiteral("123456"));
        QTest::keyClick(step1->codeField(), Qt::Key_Return); // Enter submits as the button does
        QTRY_VERIFY(_f.sidePage<UpdatePhoneVerifyNewPage>());
        // The log now holds two checks, the refused "111111" and this one, hence last(). The body
        // is compared byte for byte, key order included.
        QCOMPARE(_f.server.requestsTo(kCheckCodePath).last().body, QByteArray(R"({"msgId":"sms-old","msgCode":"123456"})"));
        QCOMPARE(_f.sideWindow()->titleLabel()->text(), QStringLiteral("输入新的手机号"));
        // From here on step1 must not be used: its window is being replaced and the page goes with
        // it.
        auto *step2 = _f.sidePage<UpdatePhoneVerifyNewPage>();
        QVERIFY(!step2->numberField()->isReadOnly());
        QVERIFY(step2->numberField()->text().isEmpty());
        QVERIFY(!step2->smsButton()->isCounting()); // a window of its own: no countdown carried over
        // Two routes are the settings page and step 2's window; three would mean that step 1 is
        // still underneath. Its removal may finish after step 2 appears, so the depth is waited
        // for.
        QTRY_COMPARE(_f.mineStack()->depth(), 2);   // step 1 has gone
        _f.shot(QStringLiteral("change_number_step2"));

        // The code of step 1 does not count here.
        type(step2->numberField(), QStringLiteral("13900001111"));
        // The same digits that passed in step 1, but this window has not asked for a code yet. The
        // page refuses them itself, before any request for the change.
        type(step2->codeField(), QStringLiteral("123456"));
        _f.server.clearRequests();
        QTest::mouseClick(step2->submitButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(_f.toasts().contains(QStringLiteral("验证码错误")));
        QVERIFY(_f.server.requestsTo(kUpdateMobilePath).isEmpty());

        // A failed request for a code starts no countdown.
        _f.server.replyEnvelope("POST", kSmsPath, nullptr, 500, QStringLiteral("该手机号已注册"));
        QTest::mouseClick(step2->smsButton(), Qt::LeftButton);
        QTRY_VERIFY(_f.toasts().contains(QStringLiteral("该手机号已注册")));
        QVERIFY(!step2->smsButton()->isCounting());

        // The countdown that follows also shows that the button can be used again after a failed
        // request.
        _f.server.replyEnvelope("POST", kSmsPath, json::object{{"id", "sms-new"}});
        QTest::mouseClick(step2->smsButton(), Qt::LeftButton);
        QTRY_VERIFY(step2->smsButton()->isCounting());
        // The refused request for a code is in the log as well, so the latest one is the one to
        // look at.
        QCOMPARE(_f.server.requestsTo(kSmsPath).last().query,
                 QByteArray("mobile=13900001111&flag=1&appName=") + buildConfig().appName.toUtf8());
        _f.server.replyEnvelope("POST", kUpdateMobilePath, nullptr);
        // The code field still holds the "123456" typed before the new code was asked for, and
        // that is what the request body below contains.
        QTest::mouseClick(step2->submitButton()->button(), Qt::LeftButton);
        // Signing out replaces the whole root stack: onLoginPage() wants the login page on top and
        // nothing beneath it. The page objects of both steps are not to be touched after this.
        QTRY_VERIFY_WITH_TIMEOUT(_f.onLoginPage(), kPageTimeoutMs);
        // Exactly one, because the attempt without a requested code sent nothing.
        QCOMPARE(_f.server.requestsTo(kUpdateMobilePath).size(), 1);
        QCOMPARE(_f.server.requestsTo(kUpdateMobilePath).first().body,
                 QByteArray(R"({"mobile":"13900001111","msgId":"sms-new","msgCode":"123456"})"));
        // Toasts belong to the main window and not to the page, so this one can still be read on
        // the login page.
        QVERIFY(_f.toasts().contains(QStringLiteral("修改成功，请重新登录")));
        QVERIFY(!_f.alert());
        QTRY_VERIFY(!UserModel::instance().isLogin());
    }

    // A refused change keeps the user signed in on step 2 with what he typed.
    void refusedChangeKeepsTheForm() {
        auto *step1 = open<UpdatePhoneVerifyOldPage>(QStringLiteral("修改登录手机号"));
        QVERIFY(step1);
        // No reply is set for the SMS path in this test; it uses the one in place after init().
        _f.server.replyEnvelope("POST", kCheckCodePath, nullptr);
        QTest::mouseClick(step1->smsButton(), Qt::LeftButton);
        QTRY_VERIFY(step1->smsButton()->isCounting());
        type(step1->codeField(), QStringLiteral("123456"));
        QTest::mouseClick(step1->submitButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(_f.sidePage<UpdatePhoneVerifyNewPage>());
        auto *step2 = _f.sidePage<UpdatePhoneVerifyNewPage>();
        type(step2->numberField(), QStringLiteral("13900001111"));
        QTest::mouseClick(step2->smsButton(), Qt::LeftButton);
        QTRY_VERIFY(step2->smsButton()->isCounting());
        type(step2->codeField(), QStringLiteral("654321"));
        _f.server.replyEnvelope("POST", kUpdateMobilePath, nullptr, 500, QStringLiteral("该手机号已被其他账户使用"));
        QTest::mouseClick(step2->submitButton()->button(), Qt::LeftButton);
        QTRY_VERIFY(_f.toasts().contains(QStringLiteral("该手机号已被其他账户使用")));
        QCOMPARE(_f.sidePage<UpdatePhoneVerifyNewPage>(), step2);
        QCOMPARE(step2->numberField()->text(), QStringLiteral("13900001111"));
        QCOMPARE(step2->codeField()->text(), QStringLiteral("654321"));
        // The button must come back after the refusal, or the user could not try again.
        QVERIFY(step2->submitButton()->button()->isEnabled());
        QVERIFY(UserModel::instance().isLogin());
    }

    // This client's device first, marked; every other row, the first included, may be removed after a
    // confirmation.
    void loginDevices() {
        // The id "linux-this-client" is the one the fixture stored as this client's device id, and
        // that makes the third record the client's own. It is placed last so that the page has to
        // move it.
        _f.server.replyEnvelope("GET", kDevicesPath,
                                json::array{device("ios-1", "Apple", "iPhone 14", "2026-12-14 21:37:05"),
                                            device("android-2", "HUAWEI", "Mate 60", "2026-12-12 09:12:44"),
                                            device("linux-this-client", "Debian", "PC", "2026-12-15 08:00:00")});
        auto *page = open<LoginDevicePage>(QStringLiteral("登录设备管理"));
        QVERIFY(page);
        QTRY_COMPARE(rowTexts(page, "deviceName").size(), 3);
        QVERIFY(page->findChild<QLabel *>(QStringLiteral("devicesHeading")));
        // The platform sent Apple, HUAWEI, Debian. The expected order is that of the client's
        // record changing places with the first one; moving it to the front would give Debian,
        // Apple, HUAWEI, and sorting by latest login would give the same.
        QCOMPARE(rowTexts(page, "deviceName"),
                 (QStringList{QStringLiteral("Debian （本机）"), QStringLiteral("HUAWEI"), QStringLiteral("Apple")}));
        // The client's own row shows "当前在线" where the others show their login time; the model
        // follows the bar in all three.
        QCOMPARE(rowTexts(page, "deviceDetail"),
                 (QStringList{QStringLiteral("当前在线 | PC"), QStringLiteral("2026-12-12 09:12:44 | Mate 60"),
                              QStringLiteral("2026-12-14 21:37:05 | iPhone 14")}));
        // The list runs parallel to the rows and holds null for a row without a button, so index 2
        // is the Apple row, "ios-1".
        QList<QAbstractButton *> deletes = page->deleteButtons();
        QCOMPARE(deletes.size(), 3);
        QVERIFY(!deletes[0]);
        QVERIFY(deletes[1] && deletes[2]);
        QCOMPARE(deletes[1]->accessibleName(), QStringLiteral("删除"));
        _f.shot(QStringLiteral("login_devices"));

        // "取消" removes nothing.
        _f.server.clearRequests();
        QTest::mouseClick(deletes[2], Qt::LeftButton);
        QTRY_VERIFY(_f.alert());
        QTest::mouseClick(_f.alert()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!_f.alert());
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(_f.server.requestsTo(kDeletePath + QStringLiteral("ios-1")).isEmpty());

        // Confirmed: the device id goes, the list comes again.
        _f.server.setHandler("GET", kDeletePath + QStringLiteral("*"), [this](const RecordedRequest &) {
            // The shorter list is put in place before the delete is answered, so the reload that
            // follows the answer already finds two devices.
            _f.server.replyEnvelope("GET", kDevicesPath,
                                    json::array{device("android-2", "HUAWEI", "Mate 60", "2026-12-12 09:12:44"),
                                                device("linux-this-client", "Debian", "PC", "2026-12-15 08:00:00")});
            return PlatformReply::envelope(nullptr);
        });
        // This time by keyboard: Space presses a focused button. The pointers from before are
        // still good because cancelling did not reload the list; after the reload below they are
        // not.
        deletes[2]->setFocus();
        QTest::keyClick(deletes[2], Qt::Key_Space);
        QTRY_VERIFY(_f.alert());
        QTest::mouseClick(_f.alert()->confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(rowTexts(page, "deviceName").size(), 2);
        QCOMPARE(_f.server.requestsTo(kDeletePath + QStringLiteral("ios-1")).size(), 1);
        QCOMPARE(rowTexts(page, "deviceName"), (QStringList{QStringLiteral("Debian （本机）"), QStringLiteral("HUAWEI")}));
    }

    // Without this client in the list the platform's order stays and the first row may be removed.
    void firstRowRemovableWhenNotThisClient() {
        _f.server.replyEnvelope("GET", kDevicesPath,
                                json::array{device("ios-1", "Apple", "iPhone 14", "2026-12-14 21:37:05"),
                                            device("android-2", "HUAWEI", "Mate 60", "2026-12-12 09:12:44")});
        auto *page = open<LoginDevicePage>(QStringLiteral("登录设备管理"));
        QVERIFY(page);
        QTRY_COMPARE(rowTexts(page, "deviceName"), (QStringList{QStringLiteral("Apple"), QStringLiteral("HUAWEI")}));
        QVERIFY(!rowTexts(page, "deviceDetail").join(QString()).contains(QStringLiteral("当前在线")));
        // value(0) gives null for an empty list, where operator[] would be out of range.
        QVERIFY(page->deleteButtons().value(0));
        _f.server.replyEnvelope("GET", kDeletePath + QStringLiteral("ios-1"), nullptr, 500, QStringLiteral("删除失败"));
        QTest::mouseClick(page->deleteButtons().value(0), Qt::LeftButton);
        QTRY_VERIFY(_f.alert());
        QTest::mouseClick(_f.alert()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(_f.toasts().contains(QStringLiteral("删除失败")));
        // The error view offers "重试", which loads the list again.
        QTRY_VERIFY(page->findChild<ViewStateErrorWidget *>());
        ViewStateButton *retry = page->findChild<ViewStateErrorWidget *>()->panel()->button();
        QVERIFY(retry);
        QCOMPARE(retry->text(), QStringLiteral("重试"));
        QTest::mouseClick(retry, Qt::LeftButton);
        // The reply set at the start still holds both records, so the device whose removal was
        // refused is back in the list.
        QTRY_COMPARE(rowTexts(page, "deviceName").size(), 2);
    }

    // "申请注销" asks first; "取消" sends nothing; a refusal shows the platform's reason and signs
    // nothing out; an accepted one signs out at once.
    void cancellation() {
        auto *page = open<AccountCancellationPage>(QStringLiteral("账户注销"));
        QVERIFY(page);
        QCOMPARE(rowTexts(page, "conditionTitle"),
                 (QStringList{"●  无处置中的案件", "●  无关联的机构", "●  无待结算的费用"}));
        // The four leading spaces are part of the label's text and must match too.
        QCOMPARE(rowTexts(page, "conditionExplanation"),
                 (QStringList{"    该账户下没有正在处置中的案件", "    该账户下没有创建/加入任何机构",
                              "    该账户下没有等待平台付款的账单"}));
        _f.shot(QStringLiteral("account_cancellation"));
        _f.server.clearRequests();
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(_f.alert());
        QCOMPARE(_f.alert()->accessibleName(), QStringLiteral("账户注销"));
        _f.shot(QStringLiteral("account_cancellation_confirm"));
        QTest::mouseClick(_f.alert()->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!_f.alert());
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(_f.server.requestsTo(kCancelPath).isEmpty());

        _f.server.replyEnvelope("GET", kCancelPath, nullptr, 500, QStringLiteral("该账户下有处置中的案件，暂不能注销"));
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(_f.alert());
        QTest::mouseClick(_f.alert()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(_f.toasts().contains(QStringLiteral("该账户下有处置中的案件，暂不能注销")));
        // One request in all: the round ended by "取消" added none since the log was cleared.
        QCOMPARE(_f.server.requestsTo(kCancelPath).size(), 1);
        QCOMPARE(_f.sidePage<AccountCancellationPage>(), page);
        QVERIFY(UserModel::instance().isLogin());

        _f.server.replyEnvelope("GET", kCancelPath, nullptr);
        // A click on a disabled button is lost, so the test waits until the refused request has
        // released it.
        QTRY_VERIFY(page->applyButton()->isEnabled()); // it may be pressed again
        QTest::mouseClick(page->applyButton(), Qt::LeftButton);
        QTRY_VERIFY(_f.alert());
        QTest::mouseClick(_f.alert()->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(_f.onLoginPage(), kPageTimeoutMs);
        // The refused request and the accepted one; the log was not cleared between them.
        QCOMPARE(_f.server.requestsTo(kCancelPath).size(), 2);
        // The login page may be up before the stored user is gone, so this is waited for and not
        // read once.
        QTRY_VERIFY(!UserModel::instance().isLogin());
    }
};

// Supplies main() with a QApplication, which widgets need. The .moc include below is required
// because the Q_OBJECT classes are declared in a .cpp file.
QTEST_MAIN(TestAccountSecurityPages)
#include "tst_account_security_pages.moc"
