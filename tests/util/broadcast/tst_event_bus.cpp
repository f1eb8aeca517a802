/*
 * Checks an event bus that holds at most one listener per name, each tied to an owner object. The
 * tests register lambdas that write into local variables, commit events and then compare what was
 * recorded. The bus is a shared instance that outlives each test, so init() has to empty it before
 * the next one starts.
 */
#include <QtTest>
#include "util/broadcast/event_bus.h"

class TestEventBus : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function. A name used by a new test belongs in this
    // list, or its listener could leak into the next test.
    void init() {
        for (const char *name : {"Logout", "changeTabIndex", "userInfo", "amountChanged", "nobody"})
            EventBus::instance().off(name);
    }

    void oneListenerPerName() {
        QObject first, second;
        QStringList calls;
        auto &bus = EventBus::instance();
        bus.on("Logout", &first, [&](const json::value &v) { calls << "first:" + QString::fromUtf8(jsonutil::serialize(v)); });
        bus.on("Logout", &second, [&](const json::value &v) { calls << "second:" + QString::fromUtf8(jsonutil::serialize(v)); });
        bus.commit("Logout", jsonutil::fromQString("账号已在其他设备登录"));
        bus.commit("Logout");                 // null argument
        bus.fire("changeTabIndex", 2);        // nobody listens: nothing happens
        bus.commit("nobody", json::value{});  // nor here
        // The second registration replaced the first, so no "first:" entry appears. The commit
        // without an argument reaches the listener as JSON null.
        QCOMPARE(calls, QStringList({"second:\"账号已在其他设备登录\"", "second:null"}));

        // The replaced owner cannot remove the newer listener.
        bus.off("Logout", &first);
        QVERIFY(bus.hasListener("Logout"));
        bus.off("Logout", &second);
        QVERIFY(!bus.hasListener("Logout"));
        bus.commit("Logout");
        QCOMPARE(calls.size(), 2);
    }

    void destroyedOwnerIsNeverCalled() {
        auto &bus = EventBus::instance();
        int calls = 0;
        auto *page = new QObject;
        bus.on("userInfo", page, [&](const json::value &) { ++calls; });
        bus.commit("userInfo");
        QCOMPARE(calls, 1);
        delete page;
        // Deleting the owner must itself drop the listener; no off() is called here.
        QVERIFY(!bus.hasListener("userInfo"));
        bus.commit("userInfo");
        QCOMPARE(calls, 1);

        // A page replaced by a newer one: destroying the old page leaves the new listener alone.
        auto *oldPage = new QObject;
        QObject newPage;
        bus.on("amountChanged", oldPage, [&](const json::value &) { calls += 100; });
        bus.on("amountChanged", &newPage, [&](const json::value &) { calls += 10; });
        delete oldPage;
        bus.commit("amountChanged");
        // 1 from the first half plus 10 from newPage. A surviving old listener would add 100, and
        // a lost new one would leave 1.
        QCOMPARE(calls, 11);
    }

    void listenerMayReplaceItselfAndThrow() {
        auto &bus = EventBus::instance();
        QObject owner;
        QString seen;
        bus.on("changeTabIndex", &owner, [&](const json::value &v) {
            const std::int64_t index = v.as_int64(); // captured state must survive the replacement below
            bus.on("changeTabIndex", &owner, [&](const json::value &) { seen += "later"; });
            seen += QString::number(index);
        });
        bus.commit("changeTabIndex", 3);
        bus.commit("changeTabIndex", 4);
        // The first commit appends "3" after replacing its own listener; the second runs the
        // replacement, which ignores the 4.
        QCOMPARE(seen, QStringLiteral("3later"));

        bus.on("Logout", &owner, [](const json::value &) { throw std::runtime_error("listener failed"); });
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, bus.commit("Logout"));

        // Has to be set up before the call that warns; the test fails if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("needs an owner"));
        bus.on("userInfo", nullptr, [](const json::value &) {});
        QVERIFY(!bus.hasListener("userInfo"));
    }
};

QTEST_GUILESS_MAIN(TestEventBus)
#include "tst_event_bus.moc"
