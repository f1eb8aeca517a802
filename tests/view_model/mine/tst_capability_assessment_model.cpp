/*
 * Loads a questionnaire from the loopback platform, records answers in the model and checks what
 * is submitted. A test usually loads the questions first, fetches one by id, saves an answer for
 * it and then submits or inspects the recorded answers. The exact request body, the text first
 * shown in a field and the form of file answers are all checked. Refused requests and overlapping
 * submissions are covered too. The server is shared between tests, so its routes and recorded
 * requests are reset before each of them.
 */
#include <QtTest>

#include "../model_test_support.h"
#include "mine_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "view_model/mine/capability_assessment_model.h"

using namespace minefixture;
using namespace modeltest;

namespace {
// Two sections (the second empty), with a single choice, a multiple choice, two typed answers
// (one answered earlier with commas) and a file question.
const char *kQuestionnaireJson =
    "[{'id':'s1','qnrId':'1','title':'执业情况','type':'0','child':["
    "  {'id':'q1','qnrId':'1','title':'执业地区','type':'1','answer':'浙江',"
    "   'options':[{'id':'o1','name':'浙江'},{'id':'o2','name':'江苏'}]},"
    "  {'id':'q2','qnrId':'1','title':'擅长领域','type':'2','answer':'金融,合同',"
    "   'options':[{'id':'o3','name':'金融'},{'id':'o4','name':'合同'},{'id':'o5','name':'劳动'}]},"
    "  {'id':'q3','qnrId':'1','title':'合作法院','type':'4','answer':'西湖法院,上城法院'},"
    "  {'id':'q4','qnrId':'1','title':'团队人数','type':'4'},"
    "  {'id':'q5','qnrId':'1','title':'执业证书','type':'4','isUpload':true,'answer':'f7^*^证书.pdf'}]},"
    " {'id':'s2','qnrId':'1','title':'空','type':'0','child':[]}]";

// Returns a copy of the loaded question with this id, so changing the result does not touch the
// model. An unknown id, or a model that has not loaded yet, gives a default question instead of a
// failure.
QuestionnaireInfo question(const CapabilityAssessmentModel &m, const QString &id) {
    for (const QuestionnaireInfo &q : m.questions())
        if (q.id == id)
            return q;
    return {};
}
QuestionnaireOption option(const QString &id, const QString &name) {
    QuestionnaireOption o;
    o.id = id;
    o.name = name;
    return o;
}
} // namespace

// Each test creates its own model, so recorded answers do not leak from one test to the next; the
// server is the shared part.
class TestCapabilityAssessmentModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
    }
    // Routes are cleared before the defaults go in, because tests replace them with refusals or
    // delayed replies.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _server.replyEnvelope("GET", kQuestionnaire, js(kQuestionnaireJson));
        _server.replyEnvelope("POST", kSubmitQuestionnaire, nullptr);
    }

    // Empty data in the first row means that the reply installed by init() stays. Its five
    // questions all come from the first section: sections are not counted as questions, and the
    // empty second one adds none.
    void loadStates_data() {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("states");
        QTest::addColumn<int>("questions");
        QTest::newRow("sections") << QByteArray() << 200 << "busy idle" << 5;
        QTest::newRow("no sections") << QByteArray("[]") << 200 << "busy empty" << 0;
        QTest::newRow("refused") << QByteArray("null") << 500 << "busy error" << 0;
    }
    void loadStates() {
        QFETCH(QByteArray, data);
        QFETCH(int, code);
        QFETCH(QString, states);
        QFETCH(int, questions);
        if (!data.isEmpty())
            _server.replyEnvelope("GET", kQuestionnaire, jsonutil::parse(data), code, QStringLiteral("问卷不存在"));
        CapabilityAssessmentModel model;
        Listener listener(&model);
        // The result is not checked here because it differs by row; the recorded view states tell
        // success, empty and error apart.
        testsupport::await(model.getQuestionnaireData());
        QCOMPARE(listener.joined(), states);
        QCOMPARE(model.questions().size(), questions);
        QCOMPARE(sentTo(_server, kQuestionnaire).size(), 1);
        if (code != 200)
            QCOMPARE(model.viewStateError()->message, QStringLiteral("问卷不存在"));
    }

    // The answers go in the order each question was first answered; answering again replaces in place;
    // a typed answer with commas goes back exactly as it was; a cleared answer is sent empty.
    void submitBody() {
        CapabilityAssessmentModel model;
        testsupport::await(model.getQuestionnaireData());
        // The options are passed as o4 then o3, the reverse of the questionnaire's order. The body
        // keeps the order given, and ids and names stay in step: "o4,o3" with "合同,金融".
        model.saveOptionAnswer(question(model, QStringLiteral("q2")),
                               {option(QStringLiteral("o4"), QStringLiteral("合同")), option(QStringLiteral("o3"), QStringLiteral("金融"))});
        model.saveOptionAnswer(question(model, QStringLiteral("q1")), {option(QStringLiteral("o1"), QStringLiteral("浙江"))});
        FileUploadInfo f;
        f.id = QStringLiteral("f8");
        f.fileName = QStringLiteral("新证书.pdf");
        f.fileSuffix = QStringLiteral("pdf");
        // A file answer travels in content as "f8^*^新证书.pdf" with options null. The suffix is not
        // sent on its own, just as part of the name.
        model.saveFileAnswer(question(model, QStringLiteral("q5")), {f});
        // q1 was first answered right after q2. This second answer changes its option from o1 to
        // o2 but leaves it in second place, ahead of q5.
        model.saveOptionAnswer(question(model, QStringLiteral("q1")), {option(QStringLiteral("o2"), QStringLiteral("江苏"))});
        model.saveAnswer(QStringLiteral("q3"), CapabilityAssessmentModel::initialFieldText(question(model, QStringLiteral("q3"))));
        // A null string still counts as an answer: q4 is sent with content "" and is not left out.
        model.saveAnswer(QStringLiteral("q4"), QString());
        // No loaded question has this id, so nothing is recorded and the body below has five
        // entries.
        model.saveAnswer(QStringLiteral("nope"), QStringLiteral("ignored"));
        QVERIFY(testsupport::await(model.submit()));
        const auto sent = sentTo(_server, kSubmitQuestionnaire);
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent.first().body,
                 QByteArray("[{\"qnrId\":\"1\",\"queId\":\"q2\",\"options\":\"o4,o3\",\"content\":\"合同,金融\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q1\",\"options\":\"o2\",\"content\":\"江苏\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q5\",\"options\":null,\"content\":\"f8^*^新证书.pdf\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q3\",\"options\":null,\"content\":\"西湖法院,上城法院\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q4\",\"options\":null,\"content\":\"\"}]"));
    }

    // Both q2 and q3 are stored with plain commas. For the multiple choice the comma separates
    // options and is shown full-width; in typed text it belongs to the answer and must stay, or
    // submitting the field unchanged would alter it. q5 has the same type as q3, so its isUpload
    // mark is what leaves the text empty.
    void initialFieldTexts_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("text");
        QTest::newRow("single choice") << "q1" << "浙江";
        QTest::newRow("multiple choice shows full-width commas") << "q2" << "金融，合同";
        QTest::newRow("typed answer keeps its commas") << "q3" << "西湖法院,上城法院";
        QTest::newRow("never answered") << "q4" << "";
        QTest::newRow("file question has no text") << "q5" << "";
    }
    void initialFieldTexts() {
        QFETCH(QString, id);
        QFETCH(QString, text);
        CapabilityAssessmentModel model;
        testsupport::await(model.getQuestionnaireData());
        QCOMPARE(CapabilityAssessmentModel::initialFieldText(question(model, id)), text);
    }

    // After a refusal the user must be able to try again, so the recorded answer stays and the
    // submitting state ends.
    void submitRefused() {
        RecordingToastSink toasts;
        _server.replyEnvelope("POST", kSubmitQuestionnaire, nullptr, 500, QStringLiteral("提交过于频繁"));
        CapabilityAssessmentModel model;
        testsupport::await(model.getQuestionnaireData());
        model.saveAnswer(QStringLiteral("q4"), QStringLiteral("5"));
        QVERIFY(!testsupport::await(model.submit()));
        settle();
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("提交过于频繁")});
        QCOMPARE(model.answers().size(), 1); // nothing lost
        QVERIFY(!model.isSubmitting());
    }

    // A file answer is "id^*^name" entries joined by ",": a comma in a name is written full-width so
    // that the answer reads back as the one file it is; a file whose id holds one is refused.
    void fileAnswerWithACommaStaysOneFile_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("content"); // empty: refused, nothing recorded
        QTest::newRow("comma in the name") << "file-qa-0001" << "case,list.png" << QStringLiteral("file-qa-0001^*^case，list.png");
        QTest::newRow("semicolon in the name") << "f2" << "a;b.pdf" << QStringLiteral("f2^*^a；b.pdf");
        QTest::newRow("comma in the id") << "f3,f4" << "证书.pdf" << QString();
        QTest::newRow("semicolon in the id") << "f3;f4" << "证书.pdf" << QString();
        QTest::newRow("entry mark in the id") << "f3^*^f4" << "证书.pdf" << QString();
    }
    // Saves one file, then reads the recorded content back through fileInfoList(). Where the id
    // contains a separator, saveFileAnswer() returns false and records nothing, since changing an
    // id would point to another file.
    void fileAnswerWithACommaStaysOneFile() {
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, content);
        CapabilityAssessmentModel model;
        testsupport::await(model.getQuestionnaireData());
        FileUploadInfo f;
        f.id = id;
        f.fileName = name;
        // Takes the text after the last dot, so "case,list.png" gives "png".
        f.fileSuffix = name.section(u'.', -1);
        QCOMPARE(model.saveFileAnswer(question(model, QStringLiteral("q5")), {f}), !content.isEmpty());
        if (content.isEmpty()) {
            QVERIFY(model.answers().isEmpty());
            return;
        }
        QCOMPARE(model.answers().size(), 1);
        QCOMPARE(model.answers().first().content, std::optional<QString>(content));
        // Read back as the platform hands it over next time: one file, its id and suffix whole.
        QuestionnaireInfo back = question(model, QStringLiteral("q5"));
        // Puts the saved content where an earlier answer would be, so the parser sees what the
        // model wrote. With a plain comma, "case,list.png" would break into two entries.
        back.answer = content;
        const QList<FileUploadInfo> files = back.fileInfoList();
        QCOMPARE(files.size(), 1);
        QCOMPARE(files.first().id, std::optional<QString>(id));
        QCOMPARE(files.first().fileSuffix, f.fileSuffix);
    }

    // One submission at a time.
    void secondSubmitWhileRunningSendsNothing() {
        // The 300 ms delay keeps the first submission running while the second one is tried.
        _server.setReply("POST", kSubmitQuestionnaire, PlatformReply::envelope(nullptr).delayed(300));
        CapabilityAssessmentModel model;
        testsupport::await(model.getQuestionnaireData());
        // The task is kept and awaited later, so that the next call meets a submission still in
        // progress.
        auto first = model.submit();
        QVERIFY(!testsupport::await(model.submit()));
        QVERIFY(testsupport::await(std::move(first)));
        QCOMPARE(sentTo(_server, kSubmitQuestionnaire).size(), 1);
    }
};

// This variant runs the tests under a QCoreApplication, so nothing here may need a window or other
// GUI classes.
QTEST_GUILESS_MAIN(TestCapabilityAssessmentModel)
#include "tst_capability_assessment_model.moc"
