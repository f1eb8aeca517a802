// The settings page in the main window's mine tab: its rows, the push switch, the two choice lists,
// the agreements, the cache, the version row with its dialog, the download page and "退出登录".
#include "settings_page_fixture.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include "config/build_config.h"
#include "config/build_settings.h"
#include "ui/pages/mine/account_cancellation_page.h"
#include "ui/pages/mine/login_device_page.h"
#include "ui/pages/mine/update_phone_verify_old_page.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/switch_button.h"
#include "util/file_util.h"
#include "view_model/mine/system_settings_model.h"

#include <QDir>

using namespace settingspage;

namespace {
const QString kPushOff = QStringLiteral("/user-service/employeeI/updatePushFlag/1");
const QString kPushOn = QStringLiteral("/user-service/employeeI/updatePushFlag/0");

bool writeBytes(const QString &path, int size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
}

json::object newer(bool forced = false) {
    return json::object{{"hasUpdate", true}, {"isForce", forced}, {"path", "https://dl.example.cn/c.deb"},
                        {"content", "1. 新增设置页"}};
}
} // namespace

// Notes the loading overlay's status text each time it shows.
class OverlayWatch : public QObject {
public:
    QStringList shown;
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show)
            if (auto *overlay = qobject_cast<LoadingOverlay *>(o))
                shown << overlay->status() + QLatin1Char('/') + overlay->accessibleName();
        return false;
    }
};

class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestSystemSettingPage : public QObject {
    Q_OBJECT
    Fixture _f;
    Browser _browser;

    SystemSettingPage *page() {
        SystemSettingPage *p = _f.settings();
        if (p)
            (void)QTest::qWaitFor([p] { return p->model() && p->model()->remoteVersionInfo().has_value(); }, 5000);
        return p;
    }

private slots:
    void initTestCase() { _f.initTestCase(&_browser); }
    void cleanupTestCase() { _f.cleanupTestCase(); }
    void init() {
        _browser.opened.clear();
        QDir(FileUtil::cacheDir()).removeRecursively();
        _f.init();
    }
    void cleanup() { _f.cleanup(); }

    // The rows, top to bottom, with their texts; every one is reachable by keyboard and named by its
    // text; the version row says whether a newer build is offered.
    void rows_data() {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("status");
        QTest::newRow("up to date") << false << "已是最新版本";
        QTest::newRow("newer build") << true << "获取最新版本";
    }
    void rows() {
        QFETCH(bool, offered);
        QFETCH(QString, status);
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/images/x.bin"), 3 * 1024 * 1024 + 100));
        if (offered)
            _f.server.replyEnvelope("GET", kVersionPath, newer());
        _f.start(); // the page is built anew with this answer
        SystemSettingPage *p = page();
        QVERIFY(p);
        QCOMPARE(p->pushSwitch()->accessibleName(), QStringLiteral("消息推送"));
        QVERIFY(p->pushSwitch()->isChecked()); // nothing stored: on
        QCOMPARE(p->findChild<QLabel *>(QStringLiteral("pushNote"))->text(),
                 QStringLiteral("要开启或关闭推送通知，可在系统“设置”-“应用通知”中 进行设置"));
        QCOMPARE(p->accountSecurityRow()->accessibleName(), QStringLiteral("账户安全"));
        QTRY_COMPARE(p->cacheTitle()->text(), QStringLiteral("清除缓存（3.00M）"));
        QCOMPARE(p->clearCacheRow()->accessibleName(), QStringLiteral("清除缓存（3.00M）"));
        QCOMPARE(p->agreementRow()->accessibleName(), QStringLiteral("服务协议和隐私政策"));
        const QString version = QStringLiteral("系统版本：V") + QStringLiteral(APP_VERSION_NAME).section(u'+', 0, 0);
        QCOMPARE(p->versionTitle()->text(), version);
        QTRY_COMPARE(p->versionStatus()->text(), status);
        QCOMPARE(p->versionRow()->accessibleName(), version + QLatin1Char(' ') + status);
        QCOMPARE(p->downloadRow()->accessibleName(), QStringLiteral("软件下载"));
        QCOMPARE(p->logoutButton()->text(), QStringLiteral("退出登录"));
        // Top to bottom, each wholly inside the window.
        const QList<QWidget *> order{p->pushSwitch(), p->accountSecurityRow(), p->clearCacheRow(), p->agreementRow(),
                                     p->versionRow(), p->downloadRow()};
        for (int i = 0; i < order.size(); ++i) {
            QVERIFY(order[i]->focusPolicy() & Qt::TabFocus);
            if (i > 0)
                QVERIFY(order[i]->mapTo(p, QPoint()).y() > order[i - 1]->mapTo(p, QPoint()).y());
        }
        QVERIFY(p->logoutButton()->mapTo(p, QPoint()).y() > p->downloadRow()->mapTo(p, QPoint()).y());
        for (const QSize size : {QSize(1400, 900), QSize(667, 375)}) {
            _f.app->resize(size);
            QVERIFY(testsupport::laidOutAt(_f.app.get(), size));
            const QRect window = _f.app->rect();
            const QRect button(p->logoutButton()->mapTo(_f.app.get(), QPoint()), p->logoutButton()->size());
            QVERIFY2(window.contains(button), "退出登录 is clipped");
            QVERIFY(p->logoutButton()->isVisible());
        }
        _f.app->resize(1400, 900);
        _f.shot(offered ? QStringLiteral("settings_newer") : QStringLiteral("settings"));
    }

    // The switch starts from the stored flag and shows a change only once the platform accepted it.
    void pushSwitch_data() {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("switched off") << true << true;
        QTest::newRow("switched on") << false << true;
        QTest::newRow("switching off refused") << true << false;
        QTest::newRow("switching on refused") << false << false;
    }
    void pushSwitch() {
        QFETCH(bool, stored);
        QFETCH(bool, accepted);
        QVERIFY(QCoro::waitFor(SpHelper::setNewsStatus(stored)));
        const QString path = stored ? kPushOff : kPushOn;
        // The platform's user record carries the push flag it was last given ("1": off), so the
        // refresh of the user that follows an accepted change stores that change, whenever it lands.
        auto flag = std::make_shared<std::string>(stored ? "0" : "1");
        _f.server.setHandler("GET", QStringLiteral("/user-service/employeeI/getEmployeeInfo"), [flag](const RecordedRequest &) {
            json::object user = signinfixture::user().as_object();
            user["mobile"] = jsonutil::fromQString(kUserMobile);
            user["pushFlag"] = *flag;
            return PlatformReply::envelope(user);
        });
        _f.server.setHandler("GET", path, [flag, accepted, path](const RecordedRequest &) {
            if (!accepted)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("推送设置失败")).delayed(200);
            *flag = path.endsWith(QLatin1Char('1')) ? "1" : "0";
            return PlatformReply::envelope(nullptr).delayed(200);
        });
        _f.start();
        SystemSettingPage *p = page();
        SwitchButton *sw = p->pushSwitch();
        QCOMPARE(sw->isChecked(), stored);
        _f.server.clearRequests();
        QTest::mouseClick(sw, Qt::LeftButton);
        QCOMPARE(sw->isChecked(), stored); // not before the platform answered
        QVERIFY(!sw->isEnabled());         // one change at a time
        QTRY_VERIFY(sw->isEnabled());
        QCOMPARE(sw->isChecked(), accepted ? !stored : stored);
        QCOMPARE(SpHelper::getNewsStatus(), accepted ? !stored : stored);
        QCOMPARE(_f.server.requestsTo(path).size(), 1);
        QCOMPARE(_f.toasts(), accepted ? QStringList() : QStringList{QStringLiteral("推送设置失败")});
        // The keyboard works the switch too: it asks for the other state.
        const QString next = sw->isChecked() ? kPushOff : kPushOn;
        sw->setFocus();
        _f.server.clearRequests();
        QTest::keyClick(sw, Qt::Key_Space);
        QTRY_COMPARE(_f.server.requestsTo(next).size(), 1);
        QTRY_VERIFY(sw->isEnabled());
    }

    // Cancelling either choice list does nothing.
    void cancellingAChoiceListDoesNothing_data() {
        QTest::addColumn<QString>("row");
        QTest::newRow("账户安全") << "security";
        QTest::newRow("服务协议和隐私政策") << "agreements";
    }
    void cancellingAChoiceListDoesNothing() {
        QFETCH(QString, row);
        SystemSettingPage *p = page();
        QTest::mouseClick(row == u"security" ? p->accountSecurityRow() : p->agreementRow(), Qt::LeftButton);
        QTRY_VERIFY(_f.sheet());
        const int depth = _f.mineStack()->depth();
        QVERIFY(_f.choose(QString()));
        QTRY_VERIFY(!_f.sheet());
        QTRY_COMPARE(_f.mineStack()->depth(), depth - 1);
        QCOMPARE(_f.mineStack()->depth(), depth - 1);
        QVERIFY(_browser.opened.isEmpty());
        QVERIFY(!_f.sideWindow());
    }

    // Each account-security choice opens its page in a side window with its title.
    void accountSecurity_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("修改登录手机号") << "修改登录手机号" << "修改登录手机号" << "UpdatePhoneVerifyOldPage";
        QTest::newRow("登录设备管理") << "登录设备管理" << "账户安全" << "LoginDevicePage";
        QTest::newRow("账户注销") << "账户注销" << "账户注销" << "AccountCancellationPage";
    }
    void accountSecurity() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, pageName);
        SystemSettingPage *p = page();
        p->accountSecurityRow()->setFocus();
        QTest::keyClick(p->accountSecurityRow(), Qt::Key_Return);
        QTRY_VERIFY(_f.sheet());
        QStringList items;
        for (ActionSheetRow *r : _f.sheet()->rows())
            items << r->text();
        QCOMPARE(items, (QStringList{"修改登录手机号", "登录设备管理", "账户注销"}));
        QVERIFY(_f.choose(item));
        QTRY_VERIFY(_f.sideWindow());
        QCOMPARE(_f.sideWindow()->titleLabel()->text(), title);
        QCOMPARE(_f.sideWindow()->page()->objectName(), pageName);
        QCOMPARE(_f.sideWindow()->widthFlex(), 2.6);
    }

    // Each agreement opens in the browser at the build's address.
    void agreements_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("address");
        QTest::newRow("服务协议") << "服务协议" << buildConfig().userAgreementUrl();
        QTest::newRow("隐私政策") << "隐私政策" << buildConfig().privacyAgreementUrl();
        QTest::newRow("保密协议") << "保密协议" << buildConfig().secrecyAgreementUrl();
    }
    void agreements() {
        QFETCH(QString, item);
        QFETCH(QString, address);
        SystemSettingPage *p = page();
        QTest::mouseClick(p->agreementRow(), Qt::LeftButton);
        QTRY_VERIFY(_f.sheet());
        QVERIFY(_f.choose(item));
        QTRY_COMPARE(_browser.opened.size(), 1);
        QCOMPARE(_browser.opened.first(), QUrl(address));
    }

    void downloadPage() {
        QTest::mouseClick(page()->downloadRow(), Qt::LeftButton);
        QTRY_COMPARE(_browser.opened.size(), 1);
        QCOMPARE(_browser.opened.first(), QUrl(buildConfig().downloadUrl));
        QVERIFY(_f.toasts().isEmpty());
    }

    // A download page that cannot be opened shows nothing (no "打开链接失败！", which belongs to the
    // agreements and to "立即更新") and hands nothing to the browser.
    void downloadPageThatCannotOpen_data() {
        QTest::addColumn<QString>("address");
        QTest::newRow("no address") << "";
        QTest::newRow("not an address") << "下载页";
        QTest::newRow("not a web address") << "ftp://dl.example.cn/client.deb";
        QTest::newRow("a local program") << "file:///usr/bin/xterm";
    }
    void downloadPageThatCannotOpen() {
        QFETCH(QString, address);
        const QString configured = buildConfig().downloadUrl;
        buildConfig().downloadUrl = address;
        const auto restore = qScopeGuard([configured] { buildConfig().downloadUrl = configured; });
        SystemSettingPage *p = page();
        p->downloadRow()->setFocus();
        QTest::keyClick(p->downloadRow(), Qt::Key_Return);
        QTest::mouseClick(p->downloadRow(), Qt::LeftButton);
        QCOMPARE(_f.toasts(), QStringList());
        QVERIFY(_browser.opened.isEmpty());
    }

    // "立即清除" asks first; "取消" keeps everything; confirming clears and shows the size after.
    void clearCache_data() {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("取消") << false;
        QTest::newRow("立即清除") << true;
    }
    void clearCache() {
        QFETCH(bool, confirm);
        QVERIFY(writeBytes(FileUtil::cacheDir() + QStringLiteral("/images/x.bin"), 5000));
        _f.start();
        SystemSettingPage *p = page();
        QTRY_COMPARE(p->cacheTitle()->text(), QStringLiteral("清除缓存（4.88K）"));
        QTest::mouseClick(p->clearCacheRow(), Qt::LeftButton);
        QTRY_VERIFY(_f.alert());
        CenterAlert *a = _f.alert();
        QCOMPARE(a->accessibleName(), QStringLiteral("是否清除缓存？"));
        QCOMPARE(a->findChild<QLabel *>(QStringLiteral("centerAlertContent"))->text(),
                 QStringLiteral("清除缓存后，不会丢失你的设备数据和个人信息"));
        QCOMPARE(a->cancelButton()->text(), QStringLiteral("取消"));
        QCOMPARE(a->confirmButton()->text(), QStringLiteral("立即清除"));
        OverlayWatch watch;
        LoadingOverlay *overlay = LoadingOverlay::instance();
        QVERIFY(overlay);
        overlay->installEventFilter(&watch);
        QTest::mouseClick(confirm ? a->confirmButton() : a->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!_f.alert());
        if (!confirm) {
            QTest::qWait(100); // nothing may be cleared within 100 ms
            QVERIFY(QFileInfo::exists(FileUtil::cacheDir() + QStringLiteral("/images/x.bin")));
            QCOMPARE(p->cacheTitle()->text(), QStringLiteral("清除缓存（4.88K）"));
            QVERIFY(_f.toasts().isEmpty());
            return;
        }
        QTRY_COMPARE(_f.toasts(), QStringList{QStringLiteral("已清空全部缓存")});
        // The indicator said what it was doing while it was up, and forgets it once down.
        QCOMPARE(watch.shown, QStringList{QStringLiteral("正在清除/正在清除")});
        QTRY_VERIFY(!overlay->isVisible());
        QCOMPARE(overlay->status(), QString());
        QCOMPARE(overlay->accessibleName(), QStringLiteral("加载中"));
        QCOMPARE(p->cacheTitle()->text(), QStringLiteral("清除缓存（0.00B）"));
        QVERIFY(!QFileInfo::exists(FileUtil::cacheDir() + QStringLiteral("/images/x.bin")));
    }

    // The version row: with a newer build the dialog, and after it (or at once without one) a new check.
    void versionRow_data() {
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer build") << true;
        QTest::newRow("up to date") << false;
    }
    void versionRow() {
        QFETCH(bool, offered);
        if (offered)
            _f.server.replyEnvelope("GET", kVersionPath, newer());
        _f.start();
        SystemSettingPage *p = page();
        QTRY_COMPARE(p->model()->isHaveNewVersion(), offered);
        _f.server.clearRequests();
        QTest::mouseClick(p->versionRow(), Qt::LeftButton);
        if (offered) {
            QTRY_VERIFY(_f.updateDialog());
            QCOMPARE(_f.updateDialog()->contentLabel()->text(), QStringLiteral("1. 新增设置页"));
            QTest::qWait(50); // nothing may be sent within 50 ms
            QVERIFY(_f.server.requestsTo(kVersionPath).isEmpty()); // no new check while it is up
            _f.server.replyEnvelope("GET", kVersionPath, json::object{{"hasUpdate", false}});
            QTest::mouseClick(_f.updateDialog()->cancelButton(), Qt::LeftButton);
            QTRY_VERIFY(!_f.updateDialog());
        }
        QTRY_COMPARE(_f.server.requestsTo(kVersionPath).size(), 1);
        QTRY_COMPARE(p->versionStatus()->text(), QStringLiteral("已是最新版本"));
        QVERIFY(!_f.updateDialog());
    }

    // "退出登录" signs out at once, the way the forced logout does: the login page alone, nobody stored.
    void logout() {
        SystemSettingPage *p = page();
        QVERIFY(UserModel::instance().isLogin());
        QTest::mouseClick(p->logoutButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(_f.onLoginPage(), kPageTimeoutMs);
        QVERIFY(!_f.alert()); // no question first
        QTRY_VERIFY(!UserModel::instance().isLogin());
        QTRY_VERIFY(!SpHelper::getUserInfo());
    }
};

QTEST_MAIN(TestSystemSettingPage)
#include "tst_system_setting_page.moc"
