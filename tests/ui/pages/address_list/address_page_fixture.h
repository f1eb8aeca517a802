/*
 * Shared steps for page tests, built on a scripted server and a real window. The caller in this
 * document runs setUpPlatform and then signIn once, and standardReplies and openApp before each
 * test. A test's own replies have to be registered after standardReplies, which starts by clearing
 * the routes. A failed QVERIFY in these void helpers marks the test failed but returns from the
 * helper alone.
 */
#pragma once
// What the address book's page tests share: a window over the loopback platform with the demo lawyer
// signed in, his address book on the platform, and helpers to find overlays and toasts.
#include "../../../view_model/address_list/address_fixture.h"
#include "manager/storage_manager.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "manager/sp_helper.h"

#include "ui/widgets/app_bottom_button.h"

#include <QDir>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

namespace addresspages {

using namespace addressfixture;

// Blocks until the save coroutine has finished, so the user is stored before a page is built.
inline void signIn() {
    UserInfo me;
    me.id = kUserId;
    me.mobile = kUserMobile;
    me.employeeName = QStringLiteral("陈律");
    QVERIFY(QCoro::waitFor(SpHelper::saveUser(me)));
}

// The animation switch is static and is not restored here, so it holds for later windows of the
// same process too.
inline void setUpPlatform(PlatformServer &server) {
    QVERIFY(testsupport::startPlatform(server));
    QVERIFY(testsupport::startSessionStore());
    PageStack::setAnimationsEnabled(false);
}

// The platform's standard answers for the address book's requests.
inline void standardReplies(PlatformServer &server) {
    server.clearRoutes();
    server.replyEnvelope("POST", kBook, book());
    // The id comes from the query string, although the request is a POST. It is looked up in a
    // fresh book(), not in whatever a test set as the kBook reply: "co-firm" returns that company,
    // an unknown id gets code 500.
    server.setHandler("POST", kCompanyInfo, [](const RecordedRequest &r) {
        const QString id = QUrlQuery(QString::fromUtf8(r.query)).queryItemValue(QStringLiteral("companyId"));
        for (const auto &entry : book()) {
            const json::object &c = entry.as_object().at("company").as_object();
            if (jsonutil::toQString(c.at("id").as_string()) == id)
                return PlatformReply::envelope(c);
        }
        return PlatformReply::envelope(nullptr, 500, QStringLiteral("机构不存在"));
    });
    server.replyEnvelope("POST", kApplyNum, 2);
    server.replyEnvelope("POST", kApplies,
                         json::array{json::object{{"id", "ap-1"}, {"employeeName", "吴律师"}, {"mobile", "13012345678"}},
                                     json::object{{"id", "ap-2"}, {"employeeName", "郑律师"}, {"mobile", "15987654321"}}});
    server.replyEnvelope("POST", kDecide, nullptr);
    server.replyEnvelope("POST", kResign, nullptr);
    server.replyEnvelope("POST", kSetAdmin, nullptr);
    server.replyEnvelope("POST", kHide, nullptr);
    auto area = [](const char *id, const char *text, json::array nodes = {}) {
        return json::object{{"id", id}, {"text", text}, {"nodes", std::move(nodes)}};
    };
    // The branches differ in depth: 330000 goes down to district 330106, while 310000 ends one
    // level earlier at 310100.
    server.replyEnvelope(
        "GET", QStringLiteral("/user-service/area/getAreaTree"),
        json::array{area("100000", "中国",
                         json::array{area("330000", "浙江省", json::array{area("330100", "杭州市", json::array{area("330106", "西湖区")})}),
                                     area("310000", "上海市", json::array{area("310100", "上海城区")})})});
    server.setHandler("POST", kEdit, [](const RecordedRequest &r) {
        // The answer is always the first organisation with the sent keys laid over it, whichever
        // one was edited. Nothing is kept, so a later book request still returns the old values.
        json::object saved = book().at(0).as_object().at("company").as_object();
        const json::value sent = r.json();
        for (const auto &kv : sent.as_object())
            saved[kv.key()] = kv.value();
        return PlatformReply::envelope(saved);
    });
}

// The caller owns the window and must delete it. QVERIFY can't be used here because it returns no
// value, so an unexposed window only warns.
inline MyApp *openApp(int w = 1400, int h = 900) {
    auto *app = new MyApp;
    app->resize(w, h);
    app->show();
    if (!QTest::qWaitForWindowExposed(app))
        qWarning("window not exposed");
    return app;
}

// Null means an empty stack or a top route of another type; a T lying under another route is not
// found.
template <class T>
T *topOverlay(MyApp *app) {
    auto *r = app->rootStack()->top();
    return r ? qobject_cast<T *>(r->widget()) : nullptr;
}

// Matches the whole text, and only among toasts visible at this moment, so callers poll for one
// still to come.
inline bool toastShown(MyApp *app, const QString &text) {
    for (const auto *t : app->toasts()->visibleToasts()) {
        if (t->text() == text)
            return true;
    }
    return false;
}

// Grabs the window into /tmp/shots/addr when SCREENSHOT_DIR is set (for looking, not checking).
inline void shot(MyApp *app, const QString &name) {
    const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    testsupport::settleForPicture();
    app->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace addresspages
