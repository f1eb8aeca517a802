/*
 * Runs HelpFeedbackModel against a loopback PlatformServer and checks both what it sends and the
 * state it ends in. One server is started for the whole class, and init() clears its routes and
 * recorded requests before every test and data row. A test therefore registers its replies first,
 * then awaits the model's task, and last compares the recorded bodies, the model's lists and
 * state, and the toasts.
 */
#include <QtTest>

#include "../model_test_support.h"
#include "mine_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "view_model/mine/help_feedback_model.h"

using namespace minefixture;
using namespace modeltest;

class TestHelpFeedbackModel : public QObject {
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
    }

    void helpList() {
        _server.replyEnvelope("GET", kHelp, js("[{'id':'h1','title':'如何接单','content':'<p>先认证</p>'},{'title':'无内容'}]"));
        HelpFeedbackModel model;
        Listener listener(&model);
        QVERIFY(testsupport::await(model.loadHelpList(true)));
        QCOMPARE(listener.joined(), QStringLiteral("busy idle"));
        QCOMPARE(model.helpList().size(), 2);
        // The second article arrives with neither id nor content. Its id reads as "0", which is a
        // default and not its index 1, and its content reads as an empty string.
        QCOMPARE(model.helpList().at(1).id, QStringLiteral("0"));
        QCOMPARE(model.helpList().at(1).content, QString());
        // A failed pull keeps the articles and is the error state.
        _server.replyEnvelope("GET", kHelp, nullptr, 500, QStringLiteral("忙"));
        QVERIFY(!testsupport::await(model.loadHelpList()));
        // The listener spans both loads, so "busy idle" is still the first one. The second load,
        // called without true, adds only "error" and shows no busy state.
        QCOMPARE(listener.joined(), QStringLiteral("busy idle error"));
        QCOMPARE(model.helpList().size(), 2);
    }

    void suggestions_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("entries");
        QTest::newRow("answered") << 200 << 2;
        QTest::newRow("refused: nothing changes") << 500 << 0;
    }
    void suggestions() {
        QFETCH(int, code);
        QFETCH(int, entries);
        RecordingToastSink toasts;
        // Both rows send the same two entries and only the code differs, so the refused row shows
        // that data inside a refused envelope is not taken over.
        _server.replyEnvelope("POST", kSuggestions,
                              js("{'content':[{'advice':'能否增加导出','reply':'已排期'},{'advice':'登录慢','reply':null}]}"), code);
        HelpFeedbackModel model;
        QCOMPARE(testsupport::await(model.loadQAList()), code == 200);
        QCOMPARE(model.feedbackList().size(), entries);
        const auto sent = sentTo(_server, kSuggestions);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray("{\"pageNumber\":1,\"pageSize\":200}"));
        // Leaves time for a late toast to appear; without it the empty check could pass too early.
        settle();
        QVERIFY(toasts.toasts.isEmpty());
        QVERIFY(model.isIdle());
        // Guards the index, since the refused row leaves the list empty. A null reply must stay an
        // empty optional, distinct from an empty text.
        if (entries)
            QVERIFY(!model.feedbackList().at(1).reply.has_value());
    }

    void feedbackSent() {
        _server.replyEnvelope("POST", kSaveSuggestion, nullptr);
        HelpFeedbackModel model;
        QVERIFY(testsupport::await(model.feedback(QStringLiteral("希望支持批量上传"))));
        const auto sent = sentTo(_server, kSaveSuggestion);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body, QByteArray("{\"advice\":\"希望支持批量上传\"}"));
    }

    void feedbackRefused() {
        RecordingToastSink toasts;
        _server.replyEnvelope("POST", kSaveSuggestion, nullptr, 500, QStringLiteral("内容含有敏感词"));
        HelpFeedbackModel model;
        QVERIFY(!testsupport::await(model.feedback(QStringLiteral("x"))));
        QVERIFY(model.isError());
        settle();
        QCOMPARE(toasts.toasts, QStringList{QStringLiteral("内容含有敏感词")});
        QVERIFY(!model.isSending());
    }

    // A second send while the first runs sends nothing.
    void oneSendAtATime() {
        // The 300 ms delay keeps the first request open while the second call is made; with an
        // immediate answer the two might not overlap.
        _server.setReply("POST", kSaveSuggestion, PlatformReply::envelope(nullptr).delayed(300));
        HelpFeedbackModel model;
        // A QCoro task starts running when it is called, so the first send is already under way
        // before anything awaits it.
        auto first = model.feedback(QStringLiteral("一"));
        QVERIFY(!testsupport::await(model.feedback(QStringLiteral("一"))));
        QVERIFY(testsupport::await(std::move(first)));
        QCOMPARE(sentTo(_server, kSaveSuggestion).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestHelpFeedbackModel)
#include "tst_help_feedback_model.moc"
