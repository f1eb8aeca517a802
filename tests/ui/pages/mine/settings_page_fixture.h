#pragma once
// The main window with a signed-in user over the loopback platform and STOMP broker, the settings
// page as the mine tab's page, and helpers to find what is open on top and what the toasts say.
#include "../signin_fixture.h"
#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/stomp_broker.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/pickers.h"
#include "ui/dialog/update_dialog.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/pages/login/login_page.h"
#include "ui/pages/mine/system_setting_page.h"
#include "ui/pages/root/tab_page.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "manager/sp_helper.h"
#include "view_model/base/user_model.h"

#include <QDesktopServices>
#include <QtTest>
#include <memory>

namespace settingspage {

inline const QString kVersionPath = QStringLiteral("/version-service/version/checkVersion");
inline const QString kUserMobile = QStringLiteral("13800001234");
// A page change goes through the keyring and the loopback platform: slow under the sanitizers.
constexpr int kPageTimeoutMs = 20000;

class Fixture {
public:
    PlatformServer server;
    StompBroker broker;
    std::unique_ptr<KSocket> socket;
    std::unique_ptr<MyApp> app;

    // browser: stands in for the system browser (a slot "open(QUrl)").
    void initTestCase(QObject *browser) {
        QVERIFY(testsupport::startPlatform(server));
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
        StorageManager::resetForTesting();
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putString(SpHelper::kDeviceId, QStringLiteral("linux-this-client"))));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        // The home tab's own start-up dialogs stay out of these tests.
        setStartUpdateCheckDelayForTesting(3600 * 1000);
        setNewestNoticeDelayForTesting(3600 * 1000);
        QVERIFY(broker.listen());
        KSocketSettings s;
        s.url = [this] { return broker.url(); };
        s.appName = QStringLiteral("test");
        s.userId = [] { return SpHelper::getUserId(); };
        s.deviceId = []() -> QCoro::Task<QString> { co_return QStringLiteral("linux-this-client"); };
        s.timings.connectWaitMs = 0;
        s.timings.reconnectDelayMs = 100;
        s.timings.disconnectReceiptTimeoutMs = 100;
        socket = std::make_unique<KSocket>(s);
        TabPage::setSocketForTesting(socket.get());
        TabPage::setPageBuilder(4, [] { return static_cast<QWidget *>(new SystemSettingPage); });
        for (const char *scheme : {"http", "https"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), browser, "open");
    }
    void cleanupTestCase() {
        app.reset();
        TabPage::setSocketForTesting(nullptr);
        TabPage::setPageBuilder(4, {});
        for (const char *scheme : {"http", "https"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    // A signed-in user on the main window's mine tab (the settings page).
    void init() {
        server.clearRoutes();
        server.clearRequests();
        signinfixture::install(server);
        json::object user = signinfixture::user().as_object();
        user["mobile"] = jsonutil::fromQString(kUserMobile);
        server.replyEnvelope("GET", QStringLiteral("/user-service/employeeI/getEmployeeInfo"), user);
        server.replyEnvelope("GET", kVersionPath, json::object{{"hasUpdate", false}, {"isForce", false}});
        QCoro::waitFor(UserModel::instance().saveUser(UserInfo::fromJson(json::value(user))));
        start();
    }
    // Builds the window anew with the routes and stored values as they are now.
    void start() {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        app = std::make_unique<MyApp>();
        app->resize(1400, 900);
        app->rootStack()->push(new TabPage, RouteTransition::none);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app.get()));
        tabs()->changeSelectPage(4);
    }
    void cleanup() {
        app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    TabPage *tabs() const {
        for (Route *r : app->rootStack()->routes())
            if (auto *t = qobject_cast<TabPage *>(r->widget()))
                return t;
        return nullptr;
    }
    SystemSettingPage *settings() const {
        TabPage *t = tabs();
        return t ? t->navigator(4)->findChild<SystemSettingPage *>() : nullptr;
    }
    // The mine tab's stack, where the settings page opens its side windows.
    PageStack *mineStack() const { return tabs()->navigator(4); }
    template <class T>
    T *topOverlay(PageStack *stack) const {
        Route *r = stack->top();
        return r ? qobject_cast<T *>(r->widget()) : nullptr;
    }
    // The page of the side window on top of the mine tab, when it is a T.
    template <class T>
    T *sidePage() const {
        auto *w = topOverlay<SideWindow>(mineStack());
        return w ? qobject_cast<T *>(w->page()) : nullptr;
    }
    SideWindow *sideWindow() const { return topOverlay<SideWindow>(mineStack()); }
    ActionSheet *sheet() const { return topOverlay<ActionSheet>(mineStack()); }
    CenterAlert *alert() const { return topOverlay<CenterAlert>(app->rootStack()); }
    UpdateDialog *updateDialog() const { return topOverlay<UpdateDialog>(app->rootStack()); }
    bool onLoginPage() const {
        Route *r = app->rootStack()->top();
        return r && qobject_cast<LoginPage *>(r->widget()) && app->rootStack()->depth() == 1;
    }
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    // Chooses a row of the open action sheet by its text ("" for "取消").
    bool choose(const QString &text) const {
        ActionSheet *s = sheet();
        if (!s)
            return false;
        if (text.isEmpty()) {
            QTest::mouseClick(s->cancelRow(), Qt::LeftButton);
            return true;
        }
        for (ActionSheetRow *row : s->rows())
            if (row->text() == text) {
                QTest::mouseClick(row, Qt::LeftButton);
                return true;
            }
        return false;
    }

    // With SETTINGS_SHOTS set to a folder, the window at both sizes.
    void shot(const QString &name) {
        const QString dir = qEnvironmentVariable("SETTINGS_SHOTS");
        if (dir.isEmpty())
            return;
        const QSize before = app->size();
        for (const QSize size : {QSize(1400, 900), QSize(667, 375)}) {
            app->resize(size);
            (void)testsupport::laidOutAt(app.get(), size);
            app->grab().save(QStringLiteral("%1/%2_%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height()));
        }
        app->resize(before);
        (void)testsupport::laidOutAt(app.get(), before);
    }
};

} // namespace settingspage
