/*
 * Covers the "mine" page in two parts: the pure functions in minemenu, which build the menu from
 * the selected organisation and clamp the selected index, and MineModel, which loads the pending
 * amount from a loopback PlatformServer. The menu tests need no model and pass the organisation in
 * directly. The amount tests depend on the user's organisations set through belongTo(), which
 * init() resets along with the routes and recorded requests. Their focus is on failing,
 * overlapping and abandoned loads.
 */
#include <QtTest>

#include "../model_test_support.h"
#include "mine_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "view_model/mine/mine_model.h"

using namespace minefixture;
using namespace modeltest;

namespace {
// Reduces the entries to their titles, so one comparison covers both which entries are present and
// their order.
QStringList titles(const QList<MineMenuEntry> &entries) {
    QStringList out;
    for (const MineMenuEntry &e : entries)
        out << e.title;
    return out;
}
} // namespace

class TestMineModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        // Starts each test without an organisation, so one set by an earlier test cannot decide
        // whether the amount is requested.
        belongTo({});
    }

    // The menu follows the selected organisation's kind and the user's role in it.
    void menuByOrganisation_data() {
        QTest::addColumn<QString>("type"); // "" for no organisation
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("expected");
        const QString organ = QStringLiteral("机构账单"), bank = QStringLiteral("银行卡管理"),
                      caseIndex = QStringLiteral("立案指标登记"), assess = QStringLiteral("律师能力评估"),
                      history = QStringLiteral("案件申领记录"), lawRules = QStringLiteral("律师律所代理管理办法"),
                      medRules = QStringLiteral("调解供应商代理管理办法"), help = QStringLiteral("帮助与反馈"),
                      settings = QStringLiteral("系统设置");
        // Compared with the mediation menu, three entries come in after the bank cards and the
        // rule document is the law firm's own.
        const QStringList lawFirm{organ, bank, caseIndex, assess, history, lawRules, help, settings};
        // Also the expected menu when no organisation is selected and when its kind is unknown.
        const QStringList mediation{organ, bank, medRules, help, settings};
        QTest::newRow("law firm super admin") << "2" << "-1" << lawFirm;
        QTest::newRow("law firm staff") << "2" << "1" << lawFirm;
        QTest::newRow("mediation admin") << "1" << "0" << mediation;
        QTest::newRow("mediation staff") << "1" << "1" << mediation;
        // External mediation never lists the organisation bills. The bank cards depend on the
        // role: "-1" and "0" see them, while "1" and unknown roles such as "7" do not.
        QTest::newRow("external mediation super admin") << "4.1" << "-1" << QStringList{bank, medRules, help, settings};
        QTest::newRow("external mediation admin") << "4.1" << "0" << QStringList{bank, medRules, help, settings};
        QTest::newRow("external mediation staff") << "4.1" << "1" << QStringList{medRules, help, settings};
        QTest::newRow("external mediation unknown role is staff") << "4.1" << "7" << QStringList{medRules, help, settings};
        QTest::newRow("no organisation") << "" << "" << mediation;
        QTest::newRow("unknown kind") << "9" << "-1" << mediation;
    }
    void menuByOrganisation() {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(QStringList, expected);
        // An empty type in the row stands for no selection, so the function gets nullopt and not a
        // company with an empty type.
        const std::optional<Company> selected =
            type.isEmpty() ? std::nullopt : std::optional<Company>(company(QStringLiteral("c1"), type, role));
        const auto entries = minemenu::entries(selected);
        QCOMPARE(titles(entries), expected);
        // Only a law firm's rule documents are the law firm's set; only one entry carries the red dot.
        for (const MineMenuEntry &e : entries) {
            if (e.item == MineMenuItem::proxyRules)
                QCOMPARE(e.lawFirm, type == u"2");
            // Compares two conditions, so it checks both directions: the case index entry must
            // have this icon, and no other entry may have it.
            QCOMPARE(e.icon == minemenu::kCaseIndexIcon, e.item == MineMenuItem::caseIndexRegister);
        }
    }

    void selectionIsClamped_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("expected");
        QTest::newRow("inside") << 3 << 8 << 3;
        // Index 7 kept from an eight-entry menu becomes 4, the last index of a menu with five.
        QTest::newRow("past the end of a shorter menu") << 7 << 5 << 4;
        QTest::newRow("last") << 4 << 5 << 4;
        // An empty menu gives 0 and not count - 1, which would be -1. The result is then not a
        // valid index, so the count has to be checked before it is used.
        QTest::newRow("empty menu") << 2 << 0 << 0;
        QTest::newRow("negative") << -1 << 3 << 0;
    }
    void selectionIsClamped() {
        QFETCH(int, selected);
        QFETCH(int, count);
        QFETCH(int, expected);
        QCOMPARE(minemenu::clampSelection(selected, count), expected);
    }

    void amountLoads() {
        // All three amounts differ, so only reading repaymentAmount can give 1234.5.
        _server.replyEnvelope("GET", kIncome, js("{'settle':1,'repaymentAmount':1234.5,'applyAmount':2}"));
        belongTo({company(QStringLiteral("c1"), QStringLiteral("2"))});
        MineModel model;
        Listener listener(&model);
        testsupport::await(model.initData());
        QCOMPARE(model.pendingAmount(), 1234.5);
        // A successful load notifies listeners once.
        QCOMPARE(listener.count(), 1);
        QCOMPARE(sentTo(_server, kIncome).size(), 1);
        QCOMPARE(sentTo(_server, kIncome).first().hasQuery, false);
    }

    // A failure shows the server's text and keeps the amount shown before.
    void failureKeepsAmount() {
        RecordingToastSink toasts;
        // The first load has to succeed with an amount other than 0; otherwise a kept amount could
        // not be told from a reset one.
        _server.replyEnvelope("GET", kIncome, js("{'repaymentAmount':88}"));
        MineModel model;
        testsupport::await(model.initData());
        QCOMPARE(model.pendingAmount(), 88.0);
        _server.replyEnvelope("GET", kIncome, nullptr, 500, QStringLiteral("统计服务繁忙"));
        testsupport::await(model.initData());
        QCOMPARE(model.pendingAmount(), 88.0);
        QVERIFY(model.isError());
        settle();
        QCOMPARE(toasts.toasts, QStringList{QStringLiteral("统计服务繁忙")});
    }

    // External-mediation staff see "***": the amount is not even asked for.
    void externalStaffAsksNothing() {
        // Kind "4.1" with role "1" is the combination whose menu also lacks the bank cards.
        belongTo({company(QStringLiteral("c3"), QStringLiteral("4.1"), QStringLiteral("1"))});
        MineModel model;
        testsupport::await(model.initData());
        QVERIFY(sentTo(_server, kIncome).isEmpty());
        // The amount keeps its initial 0, since no answer can set it.
        QCOMPARE(model.pendingAmount(), 0.0);
    }

    // A slow answer never overwrites a newer one.
    void newestLoadWins() {
        int n = 0;
        // The first request is answered with 1 after 400 ms and the second at once with 2, so the
        // answers arrive in reverse order. The handler refers to the local n, which stays valid
        // while this test awaits both loads.
        _server.setHandler("GET", kIncome, [&n](const RecordedRequest &) {
            ++n;
            auto reply = PlatformReply::envelope(json::object{{"repaymentAmount", n == 1 ? 1 : 2}});
            return n == 1 ? reply.delayed(400) : reply;
        });
        MineModel model;
        auto first = model.initData();
        testsupport::await(model.initData());
        // The older load must be awaited to its end, because only then has its late 1 had the
        // chance to replace the 2.
        testsupport::await(std::move(first));
        QCOMPARE(model.pendingAmount(), 2.0);
    }

    // A model that goes while its request runs is left alone.
    void disposedWhileLoading() {
        // The 200 ms delay keeps the request open past the deletion below, so the answer arrives
        // when the model no longer exists.
        _server.setReply("GET", kIncome, PlatformReply::envelope(json::object{{"repaymentAmount", 5}}).delayed(200));
        auto *model = new MineModel;
        auto task = model->initData();
        model->dispose();
        delete model;
        // Awaits the task after the model is gone, so the coroutine resumes without it. There is
        // no value to compare: the test passes if the task ends without touching the deleted
        // model.
        testsupport::await(std::move(task));
    }
};

QTEST_GUILESS_MAIN(TestMineModel)
#include "tst_mine_model.moc"
