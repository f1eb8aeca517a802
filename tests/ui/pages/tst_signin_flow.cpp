// The way from the first start to the main window and back: the agreement sheet, the login and the
// registration pages, the quiet re-login, the main window's tabs, socket commands and forced logouts.
#include <QLabel>
#include "manager/storage_manager.h"
#include "net/socket/k_socket.h"
#include "signin_fixture.h"
#include "support/loopback_platform.h"
#include "support/stomp_broker.h"
#include "support/test_env.h"
#include "support/task_runner.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/pages/address_list/add_organ_page.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/pages/login/login_common.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/splash_page.h"
#include "ui/pages/login/user_agree_dialog.h"
#include "ui/pages/login/widgets/my_text_field.h"
#include "ui/pages/root/tab_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/home/widget/newest_dynamic_widget.h"
#include "ui/router/app_router.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/verification_code_button.h"
#include "ui/widgets/watermark.h"
#include "util/broadcast/event_bus.h"
#include "manager/sp_helper.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"
#include "view_model/base/jpush_model.h"
#include "view_model/base/user_model.h"
#include "view_model/base/company_select_model.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QScrollArea>
#include <QScrollBar>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace signinfixture;

namespace {
// A page change goes through the keyring and the loopback platform: under the sanitizers on a loaded two-core
// machine that takes longer than QTRY's five seconds.
constexpr int kPageTimeoutMs = 20000;

QWidget *topPage(MyApp &app) {
    Route *r = app.rootStack()->top();
    return r ? r->widget() : nullptr;
}
template <class T>
T *topAs(MyApp &app) {
    return qobject_cast<T *>(topPage(app));
}
QStringList toastTexts(MyApp &app) {
    QStringList out;
    for (Toast *t : app.toasts()->visibleToasts())
        out << t->text();
    return out;
}
void type(MyTextField *f, const QString &text) {
    f->edit()->clear();
    QTest::keyClicks(f->edit(), text);
}
CenterAlert *openAlert(MyApp &app) {
    for (Route *r : app.rootStack()->routes())
        if (auto *a = qobject_cast<CenterAlert *>(r->widget()))
            return a;
    return nullptr;
}
// Every control of the form lies wholly inside the window and inside the scroll area's visible part.
void verifyNothingClipped(MyApp &app, LoginFrame *frame, const QList<QWidget *> &controls) {
    QWidget *viewport = frame->scrollArea()->viewport();
    const QRect visible(viewport->mapTo(&app, QPoint(0, 0)), viewport->size());
    for (QWidget *c : controls) {
        QVERIFY2(c->isVisible(), qPrintable(c->objectName()));
        const QRect g(c->mapTo(&app, QPoint(0, 0)), c->size());
        QVERIFY2(app.rect().contains(g), qPrintable(c->objectName() + QStringLiteral(" outside the window")));
        QVERIFY2(visible.contains(g), qPrintable(c->objectName() + QStringLiteral(" clipped by the scroll area")));
        QVERIFY2(c->width() >= c->minimumSizeHint().width() || c->minimumSizeHint().width() <= 0,
                 qPrintable(c->objectName() + QStringLiteral(" squeezed")));
    }
    QVERIFY(!frame->scrollArea()->horizontalScrollBar()->isVisible());
}

int alertCount(MyApp &app) {
    int n = 0;
    for (Route *r : app.rootStack()->routes())
        n += qobject_cast<CenterAlert *>(r->widget()) ? 1 : 0;
    return n;
}
} // namespace

class TestSigninFlow : public QObject {
    Q_OBJECT
    PlatformServer _server;
    StompBroker _broker;
    std::unique_ptr<KSocket> _socket;
    std::unique_ptr<MyApp> _app;
    QList<int> _exitCodes;

    // With SIGNIN_SHOTS set to a folder, the window is saved there at the main steps.
    void shot(const QString &name) {
        const QString dir = qEnvironmentVariable("SIGNIN_SHOTS");
        if (dir.isEmpty() || !_app)
            return;
        testsupport::settleForPicture();
        _app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }
    MyApp &startApp(QSize size = QSize(1334, 750)) {
        _app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        _app = std::make_unique<MyApp>();
        _app->resize(size);
        _app->openInitialRoute(QStringLiteral("splash"));
        _app->show();
        // The keyboard goes to the active window; under a real display it must be made so.
        _app->activateWindow();
        (void)QTest::qWaitForWindowActive(_app.get());
        return *_app;
    }
    // A start with nobody stored: the login page.
    MyApp &startSignedOut(QSize size = QSize(1334, 750)) {
        if (!SpHelper::getUserAgree()) // also when run on its own
            (void)QCoro::waitFor(SpHelper::setUserAgree());
        (void)testsupport::runTask(UserModel::instance().clearUser());
        return startApp(size);
    }
    // Signs in through the login page, as a user would.
    void signIn(MyApp &app) {
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTRY_VERIFY(page->model()->imgBytes().has_value());
        type(page->mobileField(), QStringLiteral("13800001234"));
        type(page->imgCodeField(), QStringLiteral("abcd"));
        type(page->smsField(), QStringLiteral("123456"));
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<TabPage>(app), kPageTimeoutMs);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
        StorageManager::resetForTesting();
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        MyTextField::setTickIntervalForTesting(20);
        LoginFrame::setReorientDelayForTesting(10);
        SplashPage::setExitHandler([this](int code) { _exitCodes << code; });
        install(_server);
        QVERIFY(_broker.listen());
        KSocketSettings s;
        s.url = [this] { return _broker.url(); };
        s.appName = QStringLiteral("test");
        s.userId = [] { return SpHelper::getUserId(); };
        s.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("dev-1"); };
        s.timings.connectWaitMs = 0;
        s.timings.reconnectDelayMs = 100;
        s.timings.disconnectReceiptTimeoutMs = 100;
        _socket = std::make_unique<KSocket>(s);
        TabPage::setSocketForTesting(_socket.get());
        UserModel::instance(); // made now, with nobody stored
    }
    void cleanupTestCase() {
        _app.reset();
        TabPage::setSocketForTesting(nullptr);
    }

    // First start: the sheet; "不同意" ends the process with 0 and stores nothing, the next start
    // asks again and "同意并继续" stores the flag and opens the login page.
    void firstStart() {
        MyApp &app = startApp();
        UserAgreeDialog *sheet = nullptr;
        QTRY_VERIFY((sheet = topAs<UserAgreeDialog>(app)));
        shot(QStringLiteral("splash_agreement"));
        // Its three links are links a screen reader tells apart; on a wide window its lines stay short.
        QAccessibleInterface *text = QAccessible::queryAccessibleInterface(sheet->paragraph());
        QCOMPARE(text->childCount(), 3);
        QStringList names;
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(text->child(i)->role(), QAccessible::Link);
            QCOMPARE(text->child(i)->parent(), text);
            QCOMPARE(text->indexOfChild(text->child(i)), i);
            QVERIFY(text->child(i)->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
            names << text->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(names, (QStringList{QStringLiteral("《用户协议》"), QStringLiteral("《隐私政策》"), QStringLiteral("《保密协议》")}));
        QVERIFY(sheet->card()->width() <= UserAgreeDialog::kMaxWidth);
        QCOMPARE(sheet->card()->geometry().center().x(), sheet->rect().center().x());
        QTest::mouseClick(sheet->refuseButton(), Qt::LeftButton);
        QTRY_COMPARE(_exitCodes, QList<int>{0});
        QVERIFY(!SpHelper::getUserAgree());

        MyApp &again = startApp();
        QTRY_VERIFY((sheet = topAs<UserAgreeDialog>(again)));
        QTest::keyClick(sheet, Qt::Key_Escape); // the back key does not close it
        QVERIFY(topAs<UserAgreeDialog>(again));
        QTest::mouseClick(sheet->agreeButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginPage>(again), kPageTimeoutMs);
        QVERIFY(SpHelper::getUserAgree());
        QCOMPARE(again.rootStack()->depth(), 1);
        QCOMPARE(_exitCodes.size(), 1);
    }

    // The login checks run in order, each a toast and no request.
    void loginChecks_data() {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<QString>("img");
        QTest::addColumn<QString>("sms");
        QTest::addColumn<QString>("toast");
        QTest::newRow("all empty") << "" << "" << "" << "请输入手机号！";
        QTest::newRow("blank mobile") << "   " << "abcd" << "1" << "请输入手机号！";
        QTest::newRow("mobile only") << "138" << "" << "" << "请输入图形验证码！";
        QTest::newRow("no sms code") << "138" << "ab" << "" << "请输入手机验证码！";
    }
    void loginChecks() {
        QFETCH(QString, mobile);
        QFETCH(QString, img);
        QFETCH(QString, sms);
        QFETCH(QString, toast);
        MyApp &app = startApp();
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        _server.clearRequests();
        page->mobileField()->setText(mobile);
        page->imgCodeField()->setText(img);
        page->smsField()->setText(sms);
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_COMPARE(toastTexts(app), QStringList{toast});
        QVERIFY(_server.requestsTo(kLoginPath).isEmpty());
        QVERIFY(topAs<LoginPage>(app));
    }

    // The typed fields keep to their rules.
    void fieldRules() {
        MyApp &app = startApp();
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        type(page->mobileField(), QStringLiteral("13a 8000012345"));
        QCOMPARE(page->mobileField()->text(), QStringLiteral("13800001234"));
        type(page->smsField(), QStringLiteral("12x34567"));
        QCOMPARE(page->smsField()->text(), QStringLiteral("123456"));
        type(page->imgCodeField(), QStringLiteral("abcde"));
        QCOMPARE(page->imgCodeField()->text(), QStringLiteral("abcd"));
    }

    // The SMS button: no number, a wrong picture code, then a code sent and the countdown.
    void smsCountdown() {
        MyApp &app = startApp();
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTRY_VERIFY(page->model()->imgBytes().has_value());
        QVERIFY(page->imgCodeField()->text().isEmpty()); // never pre-filled
        shot(QStringLiteral("login"));
        SmsCodeBtn *btn = page->smsField()->smsButton();
        _server.clearRequests();
        QTest::mouseClick(btn, Qt::LeftButton);
        QTRY_COMPARE(toastTexts(app), QStringList{QStringLiteral("请输入手机号！")});
        type(page->mobileField(), QStringLiteral("13800001234"));
        type(page->imgCodeField(), QStringLiteral("abce"));
        QTest::mouseClick(btn, Qt::LeftButton);
        QTRY_VERIFY(toastTexts(app).contains(QStringLiteral("请输入正确的图形验证码！")));
        QVERIFY(_server.requestsTo(kSmsPath).isEmpty());
        QVERIFY(!btn->isCounting());
        type(page->imgCodeField(), QStringLiteral("abcd")); // lower case matches "AbCd"
        QTest::mouseClick(btn, Qt::LeftButton);
        QTRY_VERIFY(btn->isCounting());
        QCOMPARE(_server.requestsTo(kSmsPath).size(), 1);
        QVERIFY(!_server.requestsTo(kSmsPath).first().query.contains("imgCode"));
        QVERIFY(btn->text().startsWith(QStringLiteral("获取验证码（")));
        QVERIFY(!btn->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(btn->text(), QStringLiteral("获取验证码"), 5000);
        QVERIFY(btn->isEnabled());
        QCOMPARE(page->model()->codeId(), QStringLiteral("sms1"));
    }

    // A refused sign-in shows the platform's text and keeps the fields; a good one stores the user
    // and the login name and opens the main window in place of every other page.
    void loginRefusedThenSignedIn() {
        MyApp &app = startApp();
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTRY_VERIFY(page->model()->imgBytes().has_value());
        _server.replyEnvelope("POST", kLoginPath, nullptr, 500, QStringLiteral("验证码错误"));
        type(page->mobileField(), QStringLiteral("13800001234"));
        type(page->imgCodeField(), QStringLiteral("abcd"));
        type(page->smsField(), QStringLiteral("123456"));
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_VERIFY(toastTexts(app).contains(QStringLiteral("验证码错误")));
        QVERIFY(topAs<LoginPage>(app));
        QCOMPARE(page->smsField()->text(), QStringLiteral("123456"));
        QVERIFY(!SpHelper::getUserInfo());

        install(_server);
        _server.clearRequests();
        QTest::mouseClick(page->loginButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<TabPage>(app), kPageTimeoutMs);
        QCOMPARE(app.rootStack()->depth(), 1);
        const RecordedRequest login = _server.requestsTo(kLoginPath).value(0);
        QVERIFY(login.query.contains("imgCode=abcd"));
        QVERIFY(login.query.contains("codeId=sms1") || login.query.contains("codeId"));
        QCOMPARE(SpHelper::getUserId(), QStringLiteral("u1"));
        QCOMPARE(SpHelper::getLoginName(), QStringLiteral("13800001234"));
        QVERIFY(UserModel::instance().isLogin());
        QTRY_VERIFY(!_server.requestsTo(kCompanyPath).isEmpty()); // organisations preloaded
    }

    // The main window: five tabs, the unread dot, the watermark on the case tab only, and which
    // tabs reload the organisations.
    void mainWindowTabs() {
        MyApp &app = *_app;
        TabPage *tabs = topAs<TabPage>(app);
        QVERIFY(tabs);
        QTRY_VERIFY(tabs->railItem(3)->hasDot()); // 3 unread
        // The dot sits at the top right corner of the item's content, over the icon's corner, clear
        // of the label.
        TabRailItem *news = tabs->railItem(3);
        const QRectF content = news->contentRect();
        QCOMPARE(news->dotRect(), QRectF(content.right() - 8, content.top(), 8, 8));
        QVERIFY(news->dotRect().bottom() <= content.top() + 24); // within the icon's row, above the label
        shot(QStringLiteral("main_window"));
        QVERIFY(!WatermarkUtil::current());
        struct Step {
            int tab;
            bool watermark;
            bool reloads;
        };
        const Step steps[] = {{1, true, true}, {1, true, true}, {3, false, false}, {2, false, true},
                              {4, false, false}, {0, false, true}};
        for (const Step &s : steps) {
            _server.clearRequests();
            QTest::mouseClick(tabs->railItem(s.tab), Qt::LeftButton);
            QCOMPARE(tabs->model()->index(), s.tab);
            QCOMPARE(bool(WatermarkUtil::current()), s.watermark);
            // The case tab asks for its own lists and notice at the same moment: wait for the reload
            // rather than for a fixed time.
            if (s.reloads) {
                QTRY_VERIFY(!_server.requestsTo(kCompanyPath).isEmpty());
            } else {
                QTest::qWait(50); // nothing may be reloaded within 50 ms
                QVERIFY(_server.requestsTo(kCompanyPath).isEmpty());
            }
        }
        // A page opened inside the case tab stays there while another tab is shown.
        QTest::mouseClick(tabs->railItem(1), Qt::LeftButton);
        shot(QStringLiteral("main_window_case_tab"));
        tabs->navigator(1)->push(new QWidget);
        QTest::mouseClick(tabs->railItem(0), Qt::LeftButton);
        QTest::mouseClick(tabs->railItem(1), Qt::LeftButton);
        QCOMPARE(tabs->navigator(1)->depth(), 2);
        (void)JPushModel::instance().clearMsgNum();
        QVERIFY(!tabs->railItem(3)->hasDot());
    }

    // Socket commands: "1020202" reloads organisations and the count; any other refreshes the count;
    // "1010101" twice shows one alert, and confirming it signs out: no user, no socket, no watermark.
    void socketCommands() {
        MyApp &app = *_app;
        TabPage *tabs = topAs<TabPage>(app);
        QVERIFY(tabs);
        QTRY_VERIFY(_broker.lastOpen() >= 0 && !_broker.connection(_broker.lastOpen()).subscriptionId.isEmpty());
        _server.clearRequests();
        _broker.sendMessage("{\"command\":\"1020202\"}");
        QTRY_VERIFY(!_server.requestsTo(kCompanyPath).isEmpty());
        QTRY_VERIFY(!_server.requestsTo(kUnreadPath).isEmpty());
        _server.clearRequests();
        _broker.sendMessage("{\"command\":\"9\"}");
        QTRY_VERIFY(!_server.requestsTo(kUnreadPath).isEmpty());
        QTest::qWait(50); // nothing may be reloaded within 50 ms
        QVERIFY(_server.requestsTo(kCompanyPath).isEmpty());

        QTest::mouseClick(tabs->railItem(1), Qt::LeftButton); // logging out from the case tab
        QVERIFY(WatermarkUtil::current());
        CaseIndexRegisterNotifyModel::instance().setAlertShown(); // the case-index reminder came earlier in the run
        _server.clearRequests();
        _broker.sendMessage("{\"command\":\"1010101\"}");
        _broker.sendMessage("{\"command\":\"1010101\"}");
        QTRY_VERIFY(openAlert(app));
        QTest::qWait(100); // no second alert may show within 100 ms
        QCOMPARE(alertCount(app), 1);
        QVERIFY(_server.requestsTo(kUnreadPath).isEmpty());
        CenterAlert *alert = openAlert(app);
        QVERIFY(alert->findChild<QLabel *>(QStringLiteral("centerAlertContent")));
        QCOMPARE(alert->findChild<QLabel *>(QStringLiteral("centerAlertContent"))->text(),
                 QStringLiteral("该账号已在其他设备上登录，请重新登录！"));
        EventBus::instance().commit(QStringLiteral("Logout")); // ignored while the alert is up
        QVERIFY(topAs<CenterAlert>(app));
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginPage>(app), kPageTimeoutMs);
        QCOMPARE(app.rootStack()->depth(), 1);
        QTRY_VERIFY(!SpHelper::getUserInfo());
        QVERIFY(!UserModel::instance().isLogin());
        QVERIFY(!WatermarkUtil::current());
        QVERIFY(CompanySelectModel::instance().companies().isEmpty());
        QVERIFY(!JPushModel::instance().hasNewMessage());
        QVERIFY(CaseIndexRegisterNotifyModel::instance().alertShown()); // once in a run, whoever signs in next
        QTRY_COMPARE(_broker.openCount(), 0);
    }

    // An HTTP 401 with a text signs out after "账户安全提示" shows that text.
    void unauthorisedSignsOut() {
        MyApp &app = startApp(); // the agreement is stored, nobody signed in
        signIn(app);
        TabPage *tabs = topAs<TabPage>(app);
        _server.setReply("GET", kCompanyPath,
                         PlatformReply::jsonBody(json::object{{"code", 401}, {"msg", "登录已失效"}}, 401));
        QTest::mouseClick(tabs->railItem(0), Qt::LeftButton);
        QTRY_VERIFY(openAlert(app));
        QCOMPARE(openAlert(app)->findChild<QLabel *>(QStringLiteral("centerAlertContent"))->text(),
                 QStringLiteral("登录已失效"));
        QTest::mouseClick(openAlert(app)->confirmButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginPage>(app), kPageTimeoutMs);
        QTRY_VERIFY(!SpHelper::getUserInfo());
        install(_server);
    }

    // A later start with a stored user signs in quietly: the main window when the platform accepts,
    // the login page (and the user still stored) when it refuses.
    void restartWithStoredUser() {
        {
            MyApp &app = startApp();
            signIn(app);
        }
        _server.clearRequests();
        MyApp &app = startApp();
        QTRY_VERIFY_WITH_TIMEOUT(topAs<TabPage>(app), kPageTimeoutMs);
        QCOMPARE(_server.requestsTo(kFastLoginPath).size(), 1);
        QVERIFY(_server.requestsTo(kFastLoginPath).first().query.contains("mobile=13800001234"));

        _server.replyEnvelope("GET", kFastLoginPath, nullptr, 500, QStringLiteral("设备已失效"));
        MyApp &refused = startApp();
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginPage>(refused), kPageTimeoutMs);
        QVERIFY(toastTexts(refused).isEmpty());
        QVERIFY(SpHelper::getUserInfo());
        install(_server);
    }

    // Registration: its checks in order, then the account is made and the main window opens.
    void registration_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("toast");
        QTest::newRow("blank name") << "  " << true << "请输入真实姓名！";
        QTest::newRow("latin name") << "Tom" << true << "请输入中文姓名！";
        QTest::newRow("not agreed") << "张三" << false << "请阅读并同意协议！";
        QTest::newRow("registered") << "张三" << true << "注册成功";
    }
    void registration() {
        QFETCH(QString, name);
        QFETCH(bool, agree);
        QFETCH(QString, toast);
        (void)testsupport::runTask(UserModel::instance().clearUser());
        MyApp &app = startApp();
        LoginPage *login = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((login = topAs<LoginPage>(app)), kPageTimeoutMs);
        QTest::mouseClick(login->registerButton(), Qt::LeftButton);
        RegisterPage *page = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((page = topAs<RegisterPage>(app)), kPageTimeoutMs);
        QTRY_VERIFY(page->model()->imgBytes().has_value());
        if (QTest::currentDataTag() == QByteArrayLiteral("registered"))
            shot(QStringLiteral("register"));
        page->nameField()->setText(name);
        type(page->mobileField(), QStringLiteral("13800001234"));
        type(page->imgCodeField(), QStringLiteral("abcd"));
        type(page->smsField(), QStringLiteral("123456"));
        if (agree)
            QTest::mouseClick(page->agreeMarker(), Qt::LeftButton, {}, QPoint(6, page->agreeMarker()->height() / 2));
        QCOMPARE(page->agreeMarker()->isChecked(), agree);
        _server.clearRequests();
        QTest::mouseClick(page->registerButton(), Qt::LeftButton);
        QTRY_VERIFY(toastTexts(app).contains(toast));
        if (toast == QStringLiteral("注册成功")) {
            QTRY_VERIFY_WITH_TIMEOUT(topAs<TabPage>(app), kPageTimeoutMs);
            const RecordedRequest r = _server.requestsTo(kRegisterPath).value(0);
            QVERIFY(r.query.contains("companyId=&") || r.query.endsWith("companyId=") ||
                    r.query.contains("companyId&") || r.query.endsWith("companyId"));
            QTRY_COMPARE(SpHelper::getUserId(), QStringLiteral("u1"));
        } else {
            QVERIFY(_server.requestsTo(kRegisterPath).isEmpty());
        }
    }

    // Enter in a field submits the form, as its button does.
    void enterSubmits() {
        MyApp &app = startSignedOut();
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTest::keyClick(page->mobileField()->edit(), Qt::Key_Return);
        QTRY_COMPARE(toastTexts(app), QStringList{QStringLiteral("请输入手机号！")}); // the checks ran
        QTest::mouseClick(page->registerButton(), Qt::LeftButton);
        RegisterPage *reg = nullptr;
        QTRY_VERIFY((reg = topAs<RegisterPage>(app)));
        QTest::keyClick(reg->organField()->edit(), Qt::Key_Enter);
        QTRY_VERIFY(toastTexts(app).contains(QStringLiteral("请输入真实姓名！")));
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : reg, Qt::Key_Escape);
        QTRY_COMPARE(topAs<LoginPage>(app), page);

        QTRY_VERIFY(page->model()->imgBytes().has_value());
        type(page->mobileField(), QStringLiteral("13800001234"));
        type(page->imgCodeField(), QStringLiteral("abcd"));
        type(page->smsField(), QStringLiteral("123456"));
        QTest::keyClick(page->smsField()->edit(), Qt::Key_Return);
        QTRY_VERIFY(topAs<TabPage>(app));
        (void)testsupport::runTask(UserModel::instance().clearUser());
    }

    // "查询机构ID" opens a page of its own; every way back returns to the registration with what was
    // typed kept and the organisation ID left alone.
    void registrationSurvivesTheOrganisationRoundTrip_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("escape") << "escape";
        QTest::newRow("mouse back button") << "mouseBack";
        QTest::newRow("back button") << "button";
    }
    void registrationSurvivesTheOrganisationRoundTrip() {
        QFETCH(QString, how);
        MyApp &app = startSignedOut();
        LoginPage *login = nullptr;
        QTRY_VERIFY((login = topAs<LoginPage>(app)));
        QTest::mouseClick(login->registerButton(), Qt::LeftButton);
        RegisterPage *page = nullptr;
        QTRY_VERIFY((page = topAs<RegisterPage>(app)));
        page->nameField()->setText(QStringLiteral("张三"));
        type(page->mobileField(), QStringLiteral("13800001234"));
        type(page->organField(), QStringLiteral("42"));
        QTest::mouseClick(page->organField()->queryLink(), Qt::LeftButton);
        QWidget *opened = nullptr;
        QTRY_VERIFY((opened = topPage(app)) && opened != page);
        QCOMPARE(app.rootStack()->depth(), 3);
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus && opened->isAncestorOf(focus)); // the keyboard is on the new page
        if (how == "escape")
            shot(QStringLiteral("organisation_route"));
        if (how == "escape") {
            QTest::keyClick(focus, Qt::Key_Escape);
        } else if (how == "mouseBack") {
            QTest::mouseClick(opened, Qt::BackButton, {}, opened->rect().center());
        } else {
            auto *search = qobject_cast<OrganSearchPage *>(opened);
            QVERIFY(search);
            QTest::mouseClick(search->appBar()->backButton(), Qt::LeftButton);
        }
        QTRY_COMPARE(topAs<RegisterPage>(app), page);
        QCOMPARE(app.rootStack()->depth(), 2);
        QCOMPARE(page->nameField()->text(), QStringLiteral("张三"));
        QCOMPARE(page->mobileField()->text(), QStringLiteral("13800001234"));
        QCOMPARE(page->organField()->text(), QStringLiteral("42"));
        QTRY_COMPARE(QApplication::focusWidget(), page->organField()->queryLink()); // where the user left
        // Escape once more leaves the registration for the login page.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(topAs<LoginPage>(app), login);
    }

    // The login page at a wide, a portrait and the smallest window: the form is as wide as it may be
    // (at most 420) and no control lies outside what can be seen.
    void loginLayoutAtEveryWindowShape_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("vertical");
        QTest::addColumn<int>("formWidth");
        QTest::newRow("1400x900") << QSize(1400, 900) << false << 420;
        QTest::newRow("700x880 portrait") << QSize(700, 880) << true << 420;
        QTest::newRow("667x375 smallest") << QSize(667, 375) << false << -1; // whatever room is left
    }
    void loginLayoutAtEveryWindowShape() {
        QFETCH(QSize, size);
        QFETCH(bool, vertical);
        QFETCH(int, formWidth);
        MyApp &app = startSignedOut(size);
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTRY_VERIFY(page->model()->imgBytes().has_value());
        QTRY_COMPARE(page->frame()->isVertical(), vertical);
        QVERIFY(testsupport::laidOutAt(&app, size));
        QWidget *form = page->frame()->form();
        if (formWidth > 0)
            QCOMPARE(form->width(), formWidth);
        else
            QVERIFY2(form->width() >= 360 && form->width() <= 420, qPrintable(QString::number(form->width())));
        verifyNothingClipped(app, page->frame(),
                             {page->mobileField()->edit(), page->imgCodeField()->imgBox(), page->imgCodeField()->edit(),
                              page->smsField()->smsButton(), page->smsField()->edit(), page->loginButton(),
                              page->registerButton(), page->frame()->findChild<QLabel *>(QStringLiteral("loginTitle"))});
        QCOMPARE(page->frame()->scrollArea()->focusPolicy(), Qt::NoFocus); // no unnamed tab stop
        shot(QStringLiteral("login_layout_%1x%2").arg(size.width()).arg(size.height()));

        // The window changes shape: the layout follows about 200 ms later, the form keeps its rules.
        app.resize(vertical ? QSize(1400, 900) : QSize(700, 880));
        QTRY_COMPARE(page->frame()->isVertical(), !vertical);
        QTRY_COMPARE(form->width(), 420);
    }

    // The registration at the smallest window: never wider than the window; the form scrolls to its
    // fields after a change of the window.
    void registrationAtTheSmallestWindow() {
        MyApp &app = startSignedOut(QSize(900, 600));
        LoginPage *login = nullptr;
        QTRY_VERIFY((login = topAs<LoginPage>(app)));
        QTest::mouseClick(login->registerButton(), Qt::LeftButton);
        RegisterPage *page = nullptr;
        QTRY_VERIFY((page = topAs<RegisterPage>(app)));
        app.resize(667, 375);
        auto *frame = page->findChild<LoginFrame *>();
        QTRY_VERIFY(!frame->isVertical());
        QTRY_VERIFY(frame->scrollArea()->verticalScrollBar()->value() > 0); // scrolled towards the fields
        shot(QStringLiteral("register_667x375"));
        QVERIFY(!frame->scrollArea()->horizontalScrollBar()->isVisible());
        for (QWidget *c : QList<QWidget *>{page->organField()->queryLink(), page->imgCodeField()->imgBox(),
                                           page->smsField()->smsButton(), page->registerButton()}) {
            const QRect g(c->mapTo(&app, QPoint(0, 0)), c->size());
            QVERIFY2(g.left() >= 0 && g.right() < app.width(), qPrintable(c->objectName()));
        }
        // The agreement links: three links a screen reader names and presses one by one.
        QStringList names;
        for (LinkText *l : page->agreementLinks()) {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(l);
            QCOMPARE(a->role(), QAccessible::Link);
            names << a->text(QAccessible::Name);
            QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
        }
        QCOMPARE(names, (QStringList{QStringLiteral("服务协议"), QStringLiteral("隐私政策"), QStringLiteral("保密协议")}));
    }

    // The way at the widest and the smallest window: login page, main window, and the forced-logout
    // alert over the case tab's watermark, readable above it (SIGNIN_SHOTS keeps the pictures).
    // After sign-in each page loads its data once for each reason its part gives (the tab shown, the
    // organisation chosen): a page built again, or a second listener, sends no request twice. The law
    // firm's list arrives after the home page opened, as at a first sign-in.
    // The first sign-in on a computer (no organisation list stored yet) asks the platform for each
    // thing once, though several pages want it at the same moment: the organisations (the sign-in's
    // preload and the home page), the notices (the home page before and after the organisations
    // came), the newest message (the message tab and the unread count), the settlements and every
    // banner picture (the carousel and its automatic play).
    void signInAsksEachThingOnce() {
        _server.replyEnvelope("GET", kCompanyPath,
                              json::array{json::object{{"id", "c1"}, {"companyName", "甲律所"}, {"businessType", "2"}}});
        installFirstScreen(_server, QStringLiteral("first"));
        (void)QCoro::waitFor(SpHelper::setCompanyList({}));
        (void)QCoro::waitFor(SpHelper::setSelectCompanyId(QString()));
        CompanySelectModel::instance().reset();
        MyApp &app = startSignedOut();
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTRY_VERIFY(page->model()->imgBytes().has_value());
        _server.clearRequests();
        signIn(app);
        const QString version = QStringLiteral("/version-service/version/checkVersion");
        QTRY_VERIFY_WITH_TIMEOUT(!_server.requestsTo(version).isEmpty(), kPageTimeoutMs);
        HomePage *home = app.findChild<HomePage *>();
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->carousel() && home->carousel()->hasPicture(0) &&
                                     home->carousel()->hasPicture(1) && home->carousel()->hasPicture(2),
                                 kPageTimeoutMs);
        QTRY_VERIFY(home->dynamics() && !home->dynamics()->dynamics().isEmpty());
        // The last of the home page's requests: those of the organisation chosen.
        QTRY_VERIFY(!_server.requestsTo(QStringLiteral("/order-service/caseInfoI/getCaseInfoByEmployee/c1")).isEmpty());
        QVERIFY(_server.waitUntilAnswered());
        QMap<QString, int> perRequest;
        for (const RecordedRequest &r : _server.requests())
            ++perRequest[QString::fromLatin1(r.method) + QLatin1Char(' ') + r.path +
                         (r.hasQuery ? QLatin1Char('?') + QString::fromUtf8(r.query) : QString()) +
                         (r.body.isEmpty() ? QString() : QLatin1Char(' ') + QString::fromUtf8(r.body))];
        QStringList repeated;
        for (auto it = perRequest.cbegin(); it != perRequest.cend(); ++it)
            if (it.value() > 1)
                repeated << it.key() + QStringLiteral(" x") + QString::number(it.value());
        QVERIFY2(repeated.isEmpty(), qPrintable(repeated.join(QStringLiteral("; "))));
        for (const QString &path : {QString::fromLatin1(kCompanyPath), QStringLiteral("/msg-service/msgRecord/findPage"),
                                    QStringLiteral("/order-service/withdrawalApply/getLastBill"),
                                    QStringLiteral("/file-service/file/preview/banner-first-1")})
            QVERIFY2(!_server.requestsTo(path).isEmpty(), qPrintable(path));
        _server.clearRoutes();
        install(_server);
    }

    void firstRoadAtTwoSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1400x900") << QSize(1400, 900);
        QTest::newRow("667x375") << QSize(667, 375);
    }
    void firstRoadAtTwoSizes() {
        QFETCH(QSize, size);
        const QString tag = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        MyApp &app = startSignedOut(size);
        LoginPage *page = nullptr;
        QTRY_VERIFY((page = topAs<LoginPage>(app)));
        QTRY_VERIFY(page->imgCodeField()->imgBox()->hasImage());
        shot(QStringLiteral("login") + tag);
        signIn(app);
        TabPage *tabs = topAs<TabPage>(app);
        QTRY_VERIFY(tabs->railItem(3)->hasDot());
        shot(QStringLiteral("main_window") + tag);
        QTest::mouseClick(tabs->railItem(1), Qt::LeftButton);
        QVERIFY(WatermarkUtil::current());
        EventBus::instance().commit(QStringLiteral("Logout"), json::value(json::string("登录已失效，请重新登录")));
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = openAlert(app)));
        MyToast::show(QStringLiteral("登录已失效"));
        const QObjectList order = app.rootStack()->children();
        QVERIFY(order.indexOf(alert) > order.indexOf(WatermarkUtil::current()));
        QVERIFY(order.indexOf(alert) > order.indexOf(app.toasts()));
        shot(QStringLiteral("alert_over_watermark") + tag);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); // the keyboard is on "知道了"
        QTRY_VERIFY(topAs<LoginPage>(app));
        QVERIFY(!WatermarkUtil::current());
    }

    // The case-index reminder comes once in a run of the application: a law firm's user with a month to
    // register sees it at the first sign-in; signed out and in again, the month is asked for again (it
    // is still pending, and signing out kept it) but no second alert shows.
    void caseIndexReminderOncePerRun() {
        const QString push = QStringLiteral("/order-service/caseIndexReport/caseIndexReportPush");
        const QString version = QStringLiteral("/version-service/version/checkVersion"); // the dialog before it
        // The user's law firm. The home page asks with the organisation kept from the sign-in before,
        // so a first sign-in keeps the law firm, and then the application starts afresh.
        const json::object firm{{"id", "c7"}, {"companyName", "乙律所"}, {"businessType", "2"}};
        _server.replyEnvelope("GET", kCompanyPath, json::array{firm});
        _server.replyEnvelope("GET", push, json::object{{"reportYear", 2026}, {"reportMonth", 11}});
        {
            MyApp &first = startSignedOut();
            signIn(first);
            QTRY_VERIFY_WITH_TIMEOUT(CompanySelectModel::sCompany() && CompanySelectModel::sCompany()->id == "c7",
                                     kPageTimeoutMs);
            EventBus::instance().commit(QStringLiteral("Logout"));
            QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginPage>(first), kPageTimeoutMs);
        }
        CaseIndexRegisterNotifyModel::instance().resetForTesting();
        MyApp &app = startSignedOut();
        _server.clearRequests();
        signIn(app);
        QTRY_COMPARE_WITH_TIMEOUT(_server.requestsTo(push).size(), 1, kPageTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(openAlert(app), kPageTimeoutMs);
        QCOMPARE(alertCount(app), 1);
        QVERIFY(openAlert(app)
                    ->findChild<QLabel *>(QStringLiteral("centerAlertContent"))
                    ->text()
                    .contains(QStringLiteral("11月份的立案指标")));
        QTest::mouseClick(openAlert(app)->cancelButton(), Qt::LeftButton); // 暂不填写
        QTRY_VERIFY(!openAlert(app));

        EventBus::instance().commit(QStringLiteral("Logout"));
        QTRY_VERIFY_WITH_TIMEOUT(topAs<LoginPage>(app), kPageTimeoutMs);
        QVERIFY(CaseIndexRegisterNotifyModel::instance().caseIndexNotify());
        _server.clearRequests();
        signIn(app);
        QTRY_COMPARE_WITH_TIMEOUT(_server.requestsTo(push).size(), 1, kPageTimeoutMs);
        QTRY_VERIFY_WITH_TIMEOUT(!_server.requestsTo(version).isEmpty(), kPageTimeoutMs);
        QTest::qWait(300); // the reminder's turn has come: no alert may show within 300 ms
        QCOMPARE(alertCount(app), 0);
        QVERIFY(CaseIndexRegisterNotifyModel::instance().caseIndexNotify()); // the mine tab's dot stays
        install(_server);
    }
};

QTEST_MAIN(TestSigninFlow)
#include "tst_signin_flow.moc"
