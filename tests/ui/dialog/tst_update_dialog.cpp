// The update dialog: forced and not forced (what closes it and what does not), "立即更新" opening the
// offered build's web address and leaving the dialog up, and the home page's check at start with a forced answer.
#include <QtTest>

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include "../../view_model/home/home_fixture.h"
#include "../../view_model/mine/settings_fixture.h"
#include "config/build_config.h"
#include "config/build_settings.h"
#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/update_dialog.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "view_model/home/home_model.h"
#include "view_model/root/tab_model.h"

using namespace settingsfixture;

namespace {
AppRemoteVersionInfo offer(bool forced, const std::optional<QString> &path = QStringLiteral("https://dl.example.cn/c"),
                           const QString &content = QStringLiteral("1. 新增案件筛选\n2. 修复已知问题")) {
    AppRemoteVersionInfo i;
    i.hasUpdate = true;
    i.isForce = forced;
    i.path = path;
    i.content = content;
    return i;
}
} // namespace

// Stands in for the system browser: records what would have been opened.
class Browser : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class TestUpdateDialog : public QObject {
    Q_OBJECT
    PlatformServer _server;
    Browser _browser;
    std::unique_ptr<MyApp> _app;

    UpdateDialog *openDialog() const {
        for (Route *r : _app->rootStack()->routes())
            if (auto *d = qobject_cast<UpdateDialog *>(r->widget()))
                return d;
        return nullptr;
    }
    QStringList toasts() const {
        QStringList out;
        for (Toast *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }
    void shot(const QString &name) {
        const QString dir = qEnvironmentVariable("SETTINGS_SHOTS");
        if (dir.isEmpty())
            return;
        for (const QSize size : {QSize(1400, 900), QSize(667, 375)}) {
            _app->resize(size);
            (void)testsupport::laidOutAt(_app.get(), size);
            _app->grab().save(QStringLiteral("%1/%2_%3x%4.png").arg(dir, name).arg(size.width()).arg(size.height()));
        }
        _app->resize(1400, 900);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000);
        for (const char *scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &_browser, "open");
    }
    void cleanupTestCase() {
        for (const char *scheme : {"http", "https", "ftp", "file"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void init() {
        _browser.opened.clear();
        _server.clearRoutes();
        _server.clearRequests();
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404, QStringLiteral("无")); });
        _app = std::make_unique<MyApp>();
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->resize(1400, 900);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app.get()));
    }
    void cleanup() {
        _app.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // What the card shows, forced or not.
    void content_data() {
        QTest::addColumn<bool>("forced");
        QTest::newRow("not forced") << false;
        QTest::newRow("forced") << true;
    }
    void content() {
        QFETCH(bool, forced);
        openUpdateDialog(_app->rootStack(), offer(forced, QStringLiteral("https://dl.example.cn/c"), "<b>不是标记</b>"));
        UpdateDialog *d = openDialog();
        QVERIFY(d);
        QCOMPARE(d->findChild<QLabel *>(QStringLiteral("updateDialogTitle"))->text(), QStringLiteral("系统升级"));
        QCOMPARE(d->contentLabel()->text(), QStringLiteral("<b>不是标记</b>"));
        QCOMPARE(d->contentLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(d->cancelButton() != nullptr, !forced);
        QCOMPARE(d->updateButton()->text(), QStringLiteral("立即更新"));
        QCOMPARE(d->updateButton()->accessibleName(), QStringLiteral("立即更新"));
        // The card is at most 500 wide, 32 from the sides of a narrower area, and fits the smallest window;
        // both buttons share the width.
        QCOMPARE(d->card()->width(), 500);
        _app->resize(667, 375);
        QVERIFY(testsupport::laidOutAt(_app.get(), QSize(667, 375)));
        QVERIFY(d->rect().contains(d->card()->geometry()));
        QVERIFY(d->updateButton()->isVisible());
        d->resize(400, 300);
        QCOMPARE(d->card()->width(), 400 - 64);
        QVERIFY(d->rect().contains(d->card()->geometry()));
        if (!forced)
            QVERIFY(qAbs(d->cancelButton()->width() - d->updateButton()->width()) <= 1);
        shot(forced ? QStringLiteral("update_dialog_forced") : QStringLiteral("update_dialog"));
    }

    // A click beside the card closes neither; Escape and the back action close only what is not forced;
    // "取消" closes.
    void waysOut_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        for (bool forced : {false, true}) {
            const char *f = forced ? "forced" : "not forced";
            QTest::addRow("%s: click beside", f) << forced << "barrier" << false;
            QTest::addRow("%s: Escape", f) << forced << "escape" << !forced;
            QTest::addRow("%s: back action", f) << forced << "back" << !forced;
        }
        QTest::newRow("not forced: 取消") << false << "cancel" << true;
    }
    void waysOut() {
        QFETCH(bool, forced);
        QFETCH(QString, how);
        QFETCH(bool, closes);
        openUpdateDialog(_app->rootStack(), offer(forced));
        UpdateDialog *d = openDialog();
        QVERIFY(d);
        QTRY_VERIFY(d->isAncestorOf(QApplication::focusWidget()));
        if (how == u"barrier")
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
        else if (how == u"escape")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (how == u"back")
            PageStack::goBack(d->updateButton());
        else
            QTest::mouseClick(d->cancelButton(), Qt::LeftButton);
        if (closes)
            QTRY_VERIFY(!openDialog());
        else
            QTest::qWait(50); // it may not close within 50 ms
        QCOMPARE(openDialog() == nullptr, closes);
    }

    // "立即更新" opens the address of the offered build (the answer's "path"), not the build's own
    // download page. Only web addresses reach the browser; anything else, and an address no browser
    // takes, says "打开链接失败！". The dialog stays up either way.
    void updateNow_data() {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("browser"); // a browser takes web addresses
        QTest::addColumn<bool>("opens");
        QTest::newRow("https, forced") << true << "https://dl.example.cn/client-1.1.0.deb" << true << true;
        QTest::newRow("http, the demo's own page") << false << "http://127.0.0.1:18080/download.html" << true << true;
        QTest::newRow("another scheme") << false << "ftp://dl.example.cn/client.deb" << true << false;
        QTest::newRow("a local file") << true << "file:///usr/bin/env" << true << false;
        QTest::newRow("malformed") << false << "https://dl exa mple/%zz" << true << false;
        QTest::newRow("no browser opens") << false << "https://dl.example.cn/client-1.1.0.deb" << false << false;
    }
    void updateNow() {
        QFETCH(bool, forced);
        QFETCH(QString, path);
        QFETCH(bool, browser);
        QFETCH(bool, opens);
        const QString configured = buildConfig().downloadUrl;
        buildConfig().downloadUrl = QStringLiteral("https://platform.example.cn/download.html");
        const auto restore = qScopeGuard([this, configured] {
            buildConfig().downloadUrl = configured;
            for (const char *scheme : {"http", "https"})
                QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &_browser, "open");
        });
        if (!browser) {
            // No handler: the platform's own opener, which opens nothing offscreen.
            for (const char *scheme : {"http", "https"})
                QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
        }
        openUpdateDialog(_app->rootStack(), offer(forced, path));
        UpdateDialog *d = openDialog();
        QVERIFY(d);
        QTest::mouseClick(d->updateButton(), Qt::LeftButton);
        QTRY_VERIFY(opens ? _browser.opened.size() == 1 : toasts().contains(QStringLiteral("打开链接失败！")));
        QCOMPARE(_browser.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(_browser.opened.first(), QUrl(path));
        QCOMPARE(toasts(), opens ? QStringList() : QStringList{QStringLiteral("打开链接失败！")});
        QCOMPARE(openDialog(), d);
        // Space on the focused button does the same.
        d->updateButton()->setFocus();
        QTest::keyClick(d->updateButton(), Qt::Key_Space);
        QTRY_VERIFY(!opens || _browser.opened.size() == 2);
        QCOMPARE(_browser.opened.size(), opens ? 2 : 0);
        QCOMPARE(openDialog(), d);
    }

    // The home page checks once, 2 seconds after its model is ready, with a model of its own, and a
    // forced answer leaves the window with the dialog alone.
    void homePageChecksAtStart_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("forced");
        const auto env = [](const json::object &data) {
            return QByteArray(jsonutil::serialize(json::object{{"code", 200}, {"msg", "ok"}, {"data", data}}));
        };
        QTest::newRow("forced update") << env(version("https://dl.example.cn/c", true, true, "必须升级")) << true << true;
        QTest::newRow("update") << env(version("https://dl.example.cn/c", true, false, "可选升级")) << true << false;
        QTest::newRow("update without a path") << env(version(nullptr, true, true)) << false << false;
        QTest::newRow("no update") << env(version(nullptr, false, false)) << false << false;
        QTest::newRow("refused") << QByteArray(R"({"code":500,"msg":"坏了","data":null})") << false << false;
    }
    void homePageChecksAtStart() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, shown);
        QFETCH(bool, forced);
        homefixture::answerAll(_server);
        homefixture::select({});
        _server.replyRaw("GET", kVersionPath, 200, "application/json;charset=UTF-8", answer);
        setStartUpdateCheckDelayForTesting(1500);
        setNewestNoticeDelayForTesting(10); // no notice: the offer is next in turn
        TabModel tabs([](int) {});
        QElapsedTimer clock;
        clock.start();
        auto *page = new HomePage(&tabs);
        _app->rootStack()->push(page, RouteTransition::none);
        QTest::qWait(300); // elapsed time is the point: no check before its delay
        QVERIFY(_server.requestsTo(kVersionPath).isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(_server.requestsTo(kVersionPath).size(), 1, 8000);
        QVERIFY(clock.elapsed() >= 1400); // a coarse timer may fire up to 5 % early
        QCOMPARE(QString::fromUtf8(_server.requestsTo(kVersionPath).first().query),
                 QStringLiteral("versionCode=%1&projectType=1&projectCode=%2&optSystem=3")
                     .arg(QStringLiteral(APP_VERSION_CODE), QStringLiteral(APP_BUNDLE_ID)));
        if (!shown) {
            QTest::qWait(300); // the failed check may show nothing within 300 ms
            QVERIFY(!openDialog());
            QVERIFY(!toasts().contains(QStringLiteral("坏了"))); // a failed check says nothing
            return;
        }
        QTRY_VERIFY(openDialog());
        UpdateDialog *d = openDialog();
        QCOMPARE(d->info().isForce, forced);
        QCOMPARE(d->cancelButton() == nullptr, forced);
        // Selecting the home tab again checks nothing more.
        tabs.changeSelectPage(0);
        QTest::qWait(900); // nothing more may be checked within this time
        QCOMPARE(_server.requestsTo(kVersionPath).size(), 1);
        if (forced) {
            // Nothing gets past it: Escape, the back action and clicks leave it up.
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : d, Qt::Key_Escape);
            PageStack::goBack(page);
            QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::qWait(50); // it may not close within 50 ms
            QCOMPARE(openDialog(), d);
            QCOMPARE(_app->rootStack()->top()->widget(), d);
            shot(QStringLiteral("home_forced_update"));
        }
        setStartUpdateCheckDelayForTesting(2000);
    }

    // A page that is gone before the wait is over checks nothing.
    void homePageGoneBeforeTheCheck() {
        homefixture::answerAll(_server);
        _server.replyEnvelope("GET", kVersionPath, version("https://dl.example.cn/c", true, true));
        setStartUpdateCheckDelayForTesting(1500);
        setNewestNoticeDelayForTesting(10); // no notice: the offer is next in turn
        TabModel tabs([](int) {});
        auto *page = new HomePage(&tabs);
        _app->rootStack()->push(page, RouteTransition::slide);
        QTRY_VERIFY(page->isVisible());
        _app->rootStack()->pop();
        QTest::qWait(1800); // elapsed time is the point: the check's delay passes without a check
        QVERIFY(_server.requestsTo(kVersionPath).isEmpty());
        QVERIFY(!openDialog());
        setStartUpdateCheckDelayForTesting(2000);
    }
};

QTEST_MAIN(TestUpdateDialog)
#include "tst_update_dialog.moc"
