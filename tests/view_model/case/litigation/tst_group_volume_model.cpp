// The package checklist: loading the sample and the catalogue, the selection flags sent back on
// saving, and the template page's replacement and download.
#include <QtTest>

#include "../../model_test_support.h"
#include "litigation_docs_fixture.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/litigation/group_volume_model.h"
#include "view_model/case/litigation/group_volume_replace_model.h"

#include <QTemporaryDir>

using namespace modeltest;
using namespace docsfixture;
using testsupport::parseQuotedJson;
using testsupport::runTask;

namespace {
// Turns the whole selection into one string, each document id followed by + or - in catalogue
// order, so one comparison covers both flags and order. A document without an id shows as the bare
// sign.
QString flags(const GroupVolumeModel &m) {
    QStringList out;
    for (const auto &g : m.templateList())
        for (const auto &d : g.evidenceDetails)
            out << d.id.value_or(QString()) + (d.need ? QStringLiteral("+") : QStringLiteral("-"));
    return out.join(QLatin1Char(' '));
}
} // namespace

// The server is shared by the whole class, so its routes and recorded requests would carry over
// between tests. Qt Test calls init() before each test function and each data row, which is what
// lets a test expect exactly one request to a path.
class TestGroupVolumeModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        // When a check fails in initTestCase(), Qt Test runs none of the test functions, so the
        // tests need not check the server again.
        QVERIFY(testsupport::startPlatform(_server));
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
    }

    void loadsSampleAndCatalogue_data() {
        QTest::addColumn<bool>("sampleFails");
        QTest::addColumn<bool>("emptyCatalogue");
        QTest::addColumn<bool>("catalogueFails");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("sample");
        QTest::newRow("both") << false << false << false << "idle" << "案本.pdf";
        // The sample is optional: its failure still ends in idle, while a failing catalogue ends
        // in error even though the sample has arrived.
        QTest::newRow("sample fails silently") << true << false << false << "idle" << "";
        QTest::newRow("empty catalogue keeps the sample") << false << true << false << "empty" << "案本.pdf";
        QTest::newRow("catalogue fails") << false << false << true << "error" << "案本.pdf";
    }
    void loadsSampleAndCatalogue() {
        QFETCH(bool, sampleFails);
        QFETCH(bool, emptyCatalogue);
        QFETCH(bool, catalogueFails);
        QFETCH(QString, state);
        QFETCH(QString, sample);
        if (sampleFails)
            _server.replyEnvelope("GET", kSample, nullptr, 500, QStringLiteral("无样例"));
        else
            _server.replyEnvelope("GET", kSample,
                                  parseQuotedJson("{'sampleFileId':'s1','sampleFileName':'案本.pdf','sampleFileSuffix':'pdf'}"));
        if (catalogueFails)
            _server.replyEnvelope("GET", kCatalogue, nullptr, 500, QStringLiteral("服务异常"));
        else
            _server.replyEnvelope("GET", kCatalogue, emptyCatalogue ? json::value(json::array()) : catalogue());
        GroupVolumeModel m;
        Listener listener(&m);
        // The failure rows also expect a finished task, so finishing says nothing about success;
        // the outcome is read from the view state below.
        QVERIFY(runTask(m.initData(QStringLiteral("pkg1"), QStringLiteral("pe1"))).finished);
        // The first ten characters of the state's text are cut off because the state column holds
        // only the rest, such as "idle". A prefix of another length would break every row.
        QCOMPARE(toString(m.viewState()).mid(10), state);
        // A missing sample and a sample without a name both become an empty string, which is what
        // the "sample fails silently" row expects.
        QCOMPARE(m.caseDocSample() ? m.caseDocSample()->sampleFileName.value_or(QString()) : QString(), sample);
        QCOMPARE(listener.states.first(), QStringLiteral("busy"));
        // Both requests carry the package id.
        QCOMPARE(_server.requestsTo(kCatalogue).size(), 1);
        // The whole query is compared, so an additional parameter, for instance one carrying pe1,
        // would fail here.
        QCOMPARE(_server.requestsTo(kCatalogue).first().query, QByteArray("assetPkgId=pkg1"));
        QCOMPARE(_server.requestsTo(kSample).first().query, QByteArray("assetPkgId=pkg1"));
        // The other two states have no catalogue to list. The row with the failing sample is idle
        // too, so this also shows that its failure leaves the documents and their flags alone.
        if (state == u"idle")
            QCOMPARE(flags(m), QStringLiteral("d1+ d2+ d3-"));
    }

    // The catalogue alone (the external-mediation material view): no sample is asked for.
    void catalogueAlone() {
        _server.replyEnvelope("GET", kCatalogue, catalogue());
        GroupVolumeModel m;
        Listener listener(&m);
        runTask(m.getAssetPackageDocTemplateList(QStringLiteral("pkg1"), QStringLiteral("pe1")));
        QCOMPARE(listener.states, (QStringList{"busy", "idle"}));
        QCOMPARE(m.templateList().size(), 2);
        QVERIFY(_server.requestsTo(kSample).isEmpty());
        // Registering the same route again replaces its answer. The second load runs on the same
        // model and has to remove the two groups left by the first.
        _server.replyEnvelope("GET", kCatalogue, json::array());
        runTask(m.getAssetPackageDocTemplateList(QStringLiteral("pkg1"), QStringLiteral("pe1")));
        QVERIFY(m.isEmpty());
        QVERIFY(m.templateList().isEmpty());
    }

    // Every document goes back with its flag: the server's flags, a change, and after "重置".
    void saveSendsEveryDocumentWithItsFlag_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("detailList");
        QTest::newRow("as loaded") << ""
                                   << QByteArray(R"([{"id":"d1","code":"C1","need":true},{"id":"d2","code":"C2","need":true},{"id":"d3","code":"C3","need":false}])");
        // Starts from d1+ d2+ d3- as loaded; ticking d3 and clearing d1 gives false, true, true.
        // The untouched d2 is still sent.
        QTest::newRow("d3 ticked, d1 cleared") << "tick"
                                              << QByteArray(R"([{"id":"d1","code":"C1","need":false},{"id":"d2","code":"C2","need":true},{"id":"d3","code":"C3","need":true}])");
        // Reset clears every flag instead of going back to the loaded ones: d1 and d2 were true on
        // loading and are sent as false.
        QTest::newRow("after reset") << "reset"
                                     << QByteArray(R"([{"id":"d1","code":"C1","need":false},{"id":"d2","code":"C2","need":false},{"id":"d3","code":"C3","need":false}])");
    }
    void saveSendsEveryDocumentWithItsFlag() {
        QFETCH(QString, action);
        QFETCH(QByteArray, detailList);
        // The sample is answered with null data, which must not keep the catalogue from loading or
        // the selection from being saved.
        _server.replyEnvelope("GET", kSample, nullptr);
        _server.replyEnvelope("GET", kCatalogue, catalogue());
        _server.replyEnvelope("POST", kSave, nullptr);
        GroupVolumeModel m;
        runTask(m.initData(QStringLiteral("pkg1"), QStringLiteral("pe1")));
        if (action == u"tick") {
            // The arguments are group index, document index and flag: (1, 0) is d3, the first
            // document of the second group, and (0, 0) is d1.
            m.setSelected(1, 0, true);
            m.setSelected(0, 0, false);
        } else if (action == u"reset") {
            m.reset();
        }
        // The task's value is optional, so value_or(false) makes a task that ended without a
        // result fail the check as well.
        const auto ok = runTask(m.saveSelectedDoc(QStringLiteral("pkg1"), QStringLiteral("pe1")));
        QVERIFY(ok.value.value_or(false));
        const auto sent = _server.requestsTo(kSave);
        QCOMPARE(sent.size(), 1);
        // The body is compared byte by byte, with the row's array placed between the two ids. This
        // fixes the key order and rules out additional fields, so reordering the keys in the model
        // breaks all three rows.
        QCOMPARE(sent.first().body,
                 QByteArray(R"({"assetPkgId":"pkg1","detailList":)") + detailList + R"(,"projectEvidenceId":"pe1"})");
    }

    void saveWithoutIdsOrGroupsSendsNothing() {
        RecordingToastSink toasts;
        GroupVolumeModel m;
        // Both ids are given here, but nothing has been loaded, so there are no groups to send.
        // Comparing with false also rejects a task without a value, since an empty optional does
        // not equal false.
        QCOMPARE(runTask(m.saveSelectedDoc(QStringLiteral("pkg1"), QStringLiteral("pe1"))).value, false);
        _server.replyEnvelope("GET", kSample, nullptr);
        _server.replyEnvelope("GET", kCatalogue, catalogue());
        runTask(m.initData(QStringLiteral("pkg1"), QStringLiteral("pe1")));
        // From here on the groups are loaded, so each refusal comes from the one id that is
        // missing.
        QCOMPARE(runTask(m.saveSelectedDoc(std::nullopt, QStringLiteral("pe1"))).value, false);
        QCOMPARE(runTask(m.saveSelectedDoc(QStringLiteral("pkg1"), std::nullopt)).value, false);
        QVERIFY(_server.requestsTo(kSave).isEmpty());
        // Refusing to save is silent: the caller learns of it only from the false result.
        QVERIFY(toasts.errorToasts.isEmpty());
    }

    void saveFailureShowsTheServerTextAndKeepsTheChoice() {
        RecordingToastSink toasts;
        _server.replyEnvelope("GET", kSample, nullptr);
        _server.replyEnvelope("GET", kCatalogue, catalogue());
        _server.replyEnvelope("POST", kSave, nullptr, 500, QStringLiteral("组卷失败，请稍后再试"));
        GroupVolumeModel m;
        runTask(m.initData(QStringLiteral("pkg1"), QStringLiteral("pe1")));
        m.setSelected(1, 0, true);
        QCOMPARE(runTask(m.saveSelectedDoc(QStringLiteral("pkg1"), QStringLiteral("pe1"))).value, false);
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("组卷失败，请稍后再试")});
        // Loaded as d1+ d2+ d3-, then d3 was ticked. The refused save must neither undo the tick
        // nor restore the server's flags, so the user can try again.
        QCOMPARE(flags(m), QStringLiteral("d1+ d2+ d3+"));
    }

    // The replacement names the case only at case level, in the platform's key order.
    void replaceSendsTheUploadedFile_data() {
        QTest::addColumn<bool>("packageLevel");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("package") << true << "/order-service/evidenceDetail/assetPkgReplace"
                                 << QByteArray(R"({"id":"d1","assetPkgId":"pkg1","projectEvidenceId":"pe1","fileId":"up1","catalogId":"cat1","projectId":"pr1","name":"新起诉状.docx","fileSuffix":"docx","fileUrl":"/u/up1","fileSize":2048})");
        // The trailing slash belongs to the path, and the route must be registered in the same
        // form. The model gets c1001 in both rows, but only this body contains it.
        QTest::newRow("case") << false << "/order-service/evidenceDetail/caseReplace/"
                              << QByteArray(R"({"id":"d1","assetPkgId":"pkg1","caseId":"c1001","projectEvidenceId":"pe1","fileId":"up1","catalogId":"cat1","projectId":"pr1","name":"新起诉状.docx","fileSuffix":"docx","fileUrl":"/u/up1","fileSize":2048})");
    }
    void replaceSendsTheUploadedFile() {
        QFETCH(bool, packageLevel);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        // The request body is put together from two answers: id, catalogue, project and evidence
        // ids come from this template detail, while file id, name, suffix, address and size come
        // from the upload below.
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/d1",
                              parseQuotedJson("{'id':'d1','catalogId':'cat1','projectId':'pr1','projectEvidenceId':'pe1',"
                                              "'name':'起诉状','isTemplate':true,'fileId':'f1','fileSuffix':'docx'}"));
        _server.replyEnvelope("POST", "/file-service/file/upload",
                              parseQuotedJson("{'id':'up1','fileName':'新起诉状.docx','fileSuffix':'docx','fileUrl':'/u/up1','fileSize':2048}"));
        _server.replyEnvelope("POST", path,
                              parseQuotedJson("{'id':'d1','name':'新起诉状','isTemplate':true,'fileId':'up1','fileSuffix':'docx'}"));
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("新起诉状.docx"));
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The local file has 7 bytes, yet the expected fileSize is 2048, which shows that the size
        // is taken from the upload answer and not from the disk.
        f.write("PK-word");
        // Closing writes the buffered bytes out before the model opens the file by its path. The
        // temporary directory deletes itself when it goes out of scope, so it has to outlive the
        // replacement.
        f.close();
        GroupVolumeReplaceModel m(QStringLiteral("pkg1"), QStringLiteral("c1001"));
        runTask(m.initData(QStringLiteral("d1")));
        QVERIFY(m.isIdle());
        QVERIFY(runTask(m.replaceDocTemplate(packageLevel, local)).value.value_or(false));
        QCOMPARE(_server.requestsTo(path).size(), 1);
        QCOMPARE(_server.requestsTo(path).first().body, body);
        // The detail started with file f1. Now it must hold up1, so a successful replacement also
        // updates the model without another load.
        QCOMPARE(m.templateDetail()->fileId, QStringLiteral("up1"));
    }

    // Each row stops the chain at a later step: before any template is loaded, after the upload,
    // and at the replacement itself.
    void replaceFailures_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QStringList>("errorToasts");
        QTest::newRow("no template loaded") << "none" << QStringList{QStringLiteral("文件路径错误")};
        // An upload answer without an id ends the replacement with false but without an error
        // toast, unlike the other two rows.
        QTest::newRow("upload without id") << "noId" << QStringList{};
        QTest::newRow("replace refused") << "refused" << QStringList{QStringLiteral("模板格式错误")};
    }
    void replaceFailures() {
        QFETCH(QString, failure);
        QFETCH(QStringList, errorToasts);
        RecordingToastSink toasts;
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/d1",
                              parseQuotedJson("{'id':'d1','name':'起诉状','isTemplate':true,'fileId':'f1','fileSuffix':'docx'}"));
        _server.replyEnvelope("POST", "/file-service/file/upload",
                              failure == u"noId" ? parseQuotedJson("{'fileName':'x.docx'}")
                                                 : parseQuotedJson("{'id':'up1','fileName':'x.docx'}"));
        // Only the case route gets an answer, because the test calls replaceDocTemplate with
        // false, which selects the case level.
        _server.replyEnvelope("POST", "/order-service/evidenceDetail/caseReplace/", nullptr, 500,
                              QStringLiteral("模板格式错误"));
        QTemporaryDir dir;
        const QString local = dir.filePath(QStringLiteral("x.docx"));
        QFile f(local);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("PK");
        f.close();
        GroupVolumeReplaceModel m(QStringLiteral("pkg1"), QStringLiteral("c1001"));
        if (failure != u"none")
            runTask(m.initData(QStringLiteral("d1")));
        QCOMPARE(runTask(m.replaceDocTemplate(false, local)).value, false);
        QCOMPARE(toasts.errorToasts, errorToasts);
        // A failed replacement must keep the old file f1. The row without a loaded template is
        // left out because it has no detail to read.
        if (failure != u"none")
            QCOMPARE(m.templateDetail()->fileId, QStringLiteral("f1"));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included after
// it, under a name that matches this source file.
QTEST_MAIN(TestGroupVolumeModel)
#include "tst_group_volume_model.moc"
