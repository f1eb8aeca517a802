#include <QtTest>

#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_asset_package_rows.h"
#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/api/streaming_decoder.h"
#include "net/service/case_service.h"
#include "net/service/service_frame.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"

namespace {

const QByteArray kJson = "application/json;charset=UTF-8";

QString opt(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }

// Every field a package keeps, nested records by count and first key.
QString describe(const CaseAssetPackageInfo &p) {
    QStringList f{opt(p.id), opt(p.pkgName), QString::number(p.pkgMaxSize), QString::number(p.pkgSize),
                  opt(p.creditorName), opt(p.jurisdictions), opt(p.contractFileId),
                  QString::number(p.averageDisposalAmount, 'g', 17), QString::number(p.amountOfAppointment, 'g', 17),
                  opt(p.caseCommission), opt(p.incentiveAmountStr), opt(p.projectEvidenceId), opt(p.delegationEndTime),
                  p.claimableFlag ? QStringLiteral("claimable") : QStringLiteral("-"), opt(p.applyRecordId),
                  opt(getCaseApplyStatusCode(p.applyStatus)), QString::number(p.caseInfoList.size())};
    for (const CaseInfo &c : p.caseInfoList)
        f << opt(c.caseId);
    if (p.projectEvidenceSampleFile)
        f << opt(p.projectEvidenceSampleFile->sampleFileId) << opt(p.projectEvidenceSampleFile->sampleFileName)
          << opt(p.projectEvidenceSampleFile->sampleFileSuffix);
    else
        f << QStringLiteral("no sample");
    return f.join(u'|');
}

// How a read ended: the records, or the kind and text of the failure.
template <class F>
QString outcome(F &&read) {
    try {
        QStringList rows;
        for (const CaseAssetPackageInfo &p : read())
            rows << describe(p);
        return QStringLiteral("records[%1]").arg(rows.join(QStringLiteral(" / ")));
    } catch (const NotSuccessException &e) {
        return QStringLiteral("NotSuccess: ") + opt(e.message());
    } catch (const JsonTypeError &e) {
        return QStringLiteral("TypeError: ") + QString::fromUtf8(e.what());
    } catch (const JsonFormatError &e) {
        return QStringLiteral("FormatError: ") + QString::fromUtf8(e.what());
    }
}

QList<QByteArray> split(const QByteArray &body, qsizetype size) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += size)
        pieces.append(body.mid(at, size));
    return pieces;
}

// Streams the body in pieces of `size` bytes: "streamed" when the streaming reader settled it
// (records or a failure of its own), "handed over" when it left it to the tree road.
QString streamedOrHandedOver(const QByteArray &body, qsizetype size) {
    FieldTableBuilder<CaseAssetPackageInfo> builder(CaseAssetPackageInfo::fieldRules());
    StreamingPageReader reader(builder);
    for (const QByteArray &piece : split(body, size))
        reader.write(piece);
    try {
        return reader.finish() ? QStringLiteral("streamed") : QStringLiteral("handed over");
    } catch (...) {
        return QStringLiteral("streamed");
    }
}

// Both roads over the body in pieces of 1 byte, 7 bytes and whole: the same outcome every time.
void compareRoads(const QByteArray &body, const QString &road) {
    const QString tree = outcome([&] { return streamingdecode::treeRecords<CaseAssetPackageInfo>(body, kJson); });
    for (const qsizetype size : {qsizetype(1), qsizetype(7), qsizetype(body.size())}) {
        const QString streamed =
            outcome([&] { return streamingdecode::records<CaseAssetPackageInfo>(split(body, size), kJson); });
        QCOMPARE(streamed, tree);
        QCOMPARE(streamedOrHandedOver(body, size), road);
    }
}

QByteArray page(const QByteArray &content) {
    return R"({"code":200,"msg":null,"data":{"content":)" + content + R"(,"totalElements":2}})";
}

const QString kFindPage = QStringLiteral("/order-service/assetPackage/condition/findPage");

// A list of packages large enough to arrive in many pieces.
QByteArray bigPage(int count) {
    QByteArray content = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            content += ',';
        content += R"({"id":"P)" + QByteArray::number(i) + R"(","pkgName":"华东区不良资产包)" + QByteArray::number(i) +
                   R"(","pkgSize":")" + QByteArray::number(i % 900) + R"(","averageDisposalAmount":)" +
                   QByteArray::number(9876.5 + i) + R"(,"claimableFlag":true,"caseInfoList":[{"caseId":"C)" +
                   QByteArray::number(i) + R"("}],"applyStatus":"4"})";
    }
    return page(content + "]");
}

QString callOutcome(const testsupport::TaskOutcome<QList<CaseAssetPackageInfo>> &out) {
    if (!out.finished)
        return QStringLiteral("unfinished");
    if (out.error)
        return QStringLiteral("error: ") + errorText(out.error);
    QStringList rows;
    for (const CaseAssetPackageInfo &p : *out.value)
        rows << describe(p);
    return QStringLiteral("records[%1]").arg(rows.join(QStringLiteral(" / ")));
}

// The call as it read its reply before the stream: the whole body decoded, then the list read.
QCoro::Task<QList<CaseAssetPackageInfo>> treeCall() {
    HttpResponse reply = co_await apiClient().post(kFindPage, json::value(json::object()));
    co_return serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
}

struct StreamedCall {
    bool streamed = false;
    QList<CaseAssetPackageInfo> records;
};

QCoro::Task<StreamedCall> streamedCall() {
    auto stream = std::make_shared<RecordListStream<CaseAssetPackageInfo>>();
    CallOptions options;
    options.bodyStream = stream;
    HttpResponse reply = co_await apiClient().post(kFindPage, json::value(json::object()), {}, std::move(options));
    StreamedCall out;
    out.streamed = reply.streamed;
    if (reply.streamed)
        out.records = stream->take();
    else
        out.records = serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
    co_return out;
}

} // namespace

class TestStreamingDecoder : public QObject {
    Q_OBJECT

    PlatformServer _server;

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        QVERIFY(_server.listen());
        _server.installAsPlatform();
    }

    // The claimable package call over the wire: the service, which streams its reply, ends exactly as
    // the call that decodes the whole body; `streamed` tells whether the stream settled the reply.
    void callReadsAsBefore_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QString>("expected"); // the start of the outcome
        const QByteArray json = kJson;
        QTest::newRow("large list in many pieces") << 200 << json << bigPage(3000) << true << QStringLiteral("records[P0|");
        QTest::newRow("refusal") << 200 << json << QByteArray(R"({"code":500,"msg":"案件不存在","data":null})") << true
                                 << QStringLiteral("error: RequestError");
        QTest::newRow("element a text") << 200 << json << page(R"([{"id":"1"},"2"])") << true
                                        << QStringLiteral("error: list element");
        QTest::newRow("record a rule refuses") << 200 << json << page(R"([{"id":"1","claimableFlag":"yes"}])") << true
                                               << QStringLiteral("error: claimableFlag");
        QTest::newRow("data null") << 200 << json << QByteArray(R"({"code":200,"data":null})") << true
                                   << QStringLiteral("records[]");
        QTest::newRow("malformed") << 200 << json << QByteArray(R"({"code":200,"data":{"content":[{"id":"1"}}})")
                                   << false << QStringLiteral("error: RequestError");
        QTest::newRow("malformed UTF-8 repaired") << 200 << json << page("[{\"id\":\"a\xfe\"}]") << false
                                                  << QStringLiteral("records[a\uFFFD|");
        QTest::newRow("declared as text") << 200 << QByteArray("text/plain") << page(R"([{"id":"1"}])") << false
                                          << QStringLiteral("error: expected an object");
        QTest::newRow("HTTP error with an envelope")
            << 500 << json << QByteArray(R"({"code":500,"msg":"服务器错误"})") << false
            << QStringLiteral("error: RequestError");
        QTest::newRow("empty body") << 200 << json << QByteArray() << false << QStringLiteral("error: expected an object");
    }
    void callReadsAsBefore() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(bool, streamed);
        QFETCH(QString, expected);
        _server.replyRaw("POST", kFindPage, status, contentType, body);
        const QString before = callOutcome(testsupport::runTask(treeCall(), 30000));
        QVERIFY2(before.startsWith(expected), qPrintable(before.left(300)));
        json::object search;
        const QString now = callOutcome(testsupport::runTask(
            caseService().filterAssetPackages(false, 1, 20, std::nullopt, search, std::nullopt), 30000));
        QCOMPARE(now, before);
        // The hook itself: whether the stream settled the reply.
        const auto hooked = testsupport::runTask(streamedCall(), 30000);
        if (hooked.value)
            QCOMPARE(hooked.value->streamed, streamed);
        else
            QVERIFY(!streamed || expected.startsWith(QStringLiteral("error")));
    }

    // The package record's own table, each row as a list of two packages (the second a plain one)
    // and of the row twice (keys in the same order record after record).
    void packageRowsReadAlike_data() { packagerows::add(); }
    void packageRowsReadAlike() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        const QByteArray record = jsonutil::serialize(testsupport::parseQuotedJson(input.constData()));
        const QByteArray plain = R"({"id":"Q","pkgName":"包二","pkgSize":3})";
        compareRoads(page("[" + record + "," + plain + "]"), QStringLiteral("streamed"));
        compareRoads(page("[" + plain + "," + record + "," + record + "]"), QStringLiteral("streamed"));
        const QString tree = outcome([&] {
            return streamingdecode::treeRecords<CaseAssetPackageInfo>(page("[" + record + "]"), kJson);
        });
        QCOMPARE(tree.startsWith(QStringLiteral("TypeError")), fails);
    }

    // Replies around the records: envelopes, refusals and broken bodies read the same on both roads;
    // `road` tells whether the streaming reader settles the reply itself.
    void repliesReadAlike_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("expected"); // the start of the outcome
        const QString streamed = QStringLiteral("streamed");
        const QString handedOver = QStringLiteral("handed over");
        QTest::newRow("refusal with the server's message")
            << QByteArray(R"({"code":500,"msg":"服务繁忙，请稍后再试","data":null})") << streamed
            << QStringLiteral("NotSuccess: 服务繁忙，请稍后再试");
        QTest::newRow("refusal after its records")
            << QByteArray(R"({"data":{"content":[{"id":"1"},{"pkgSize":true}]},"msg":"无权限","code":403})") << streamed
            << QStringLiteral("NotSuccess: 无权限");
        QTest::newRow("refusal without a message") << QByteArray(R"({"code":401,"msg":null})") << streamed
                                                   << QStringLiteral("NotSuccess: null");
        QTest::newRow("data null") << QByteArray(R"({"code":200,"msg":"ok","data":null})") << streamed
                                   << QStringLiteral("records[]");
        QTest::newRow("data absent") << QByteArray(R"({"code":200})") << streamed << QStringLiteral("records[]");
        QTest::newRow("content not a list") << page(R"({"id":"1"})") << streamed << QStringLiteral("records[]");
        QTest::newRow("content absent") << QByteArray(R"({"code":200,"data":{"total":0}})") << streamed
                                        << QStringLiteral("records[]");
        QTest::newRow("element a number") << page(R"([{"id":"1"},2])") << streamed
                                          << QStringLiteral("TypeError: list element");
        QTest::newRow("first refusing element counts")
            << page(R"([{"id":"1"},{"pkgSize":[]},[],{"claimableFlag":1}])") << streamed
            << QStringLiteral("TypeError: \"pkgSize\"");
        QTest::newRow("first refusing row in table order")
            << page(R"([{"claimableFlag":"x","pkgSize":false}])") << streamed << QStringLiteral("TypeError: \"pkgSize\"");
        QTest::newRow("repeated key keeps the last") << page(R"([{"id":"a","pkgSize":"x","id":"b","pkgSize":4}])")
                                                      << streamed << QStringLiteral("records[b|");
        QTest::newRow("unknown keys of every kind")
            << page(R"([{"x":{"y":[1,{"z":null}]},"id":"1","w":[true,"t",-1,2.5,18446744073709551615]}])") << streamed
            << QStringLiteral("records[1|");
        QTest::newRow("escapes and long texts")
            << page("[{\"id\":\"a\\\"b\\\\c\\u4e2d\\ud83d\\ude00\",\"pkgName\":\"" + QByteArray(3000, 'x') + "\"}]")
            << streamed
            << QStringLiteral("records[a\"b\\c中😀|xxx");
        QTest::newRow("numbers in texts and huge") << page(R"([{"pkgSize":"0x10","pkgMaxSize":1e30}])") << streamed
                                                   << QStringLiteral("records[null|null|9223372036854775807|16|");
        QTest::newRow("malformed") << QByteArray(R"({"code":200,"data":{"content":[{"id":"1"})") << handedOver
                                   << QStringLiteral("FormatError");
        QTest::newRow("bytes after the document") << page(R"([{"id":"1"}])") + " x" << handedOver
                                                  << QStringLiteral("FormatError");
        QTest::newRow("number out of range in a record") << page(R"([{"averageDisposalAmount":1e400}])") << handedOver
                                                         << QStringLiteral("FormatError");
        QTest::newRow("number out of range in the envelope")
            << QByteArray(R"({"code":200,"extra":-1e400,"data":{"content":[]}})") << handedOver
            << QStringLiteral("FormatError");
        QTest::newRow("malformed UTF-8 repaired") << page("[{\"id\":\"a\xff\"}]") << handedOver
                                                  << QStringLiteral("records[a\uFFFD|");
        QTest::newRow("code as text is no envelope")
            << QByteArray(R"({"code":"200","content":[{"id":"top"}]})") << handedOver << QStringLiteral("records[top|");
        QTest::newRow("no code is no envelope") << QByteArray(R"({"msg":"x","content":[{"id":"t"}]})") << handedOver
                                                << QStringLiteral("records[t|");
        QTest::newRow("message a number is no envelope") << QByteArray(R"({"code":500,"msg":5})") << handedOver
                                                         << QStringLiteral("records[]");
        QTest::newRow("code past 64 bits") << QByteArray(R"({"code":18446744073709551615})") << handedOver
                                           << QStringLiteral("records[]");
        QTest::newRow("repeated code") << QByteArray(R"({"code":500,"code":200,"data":{"content":[{"id":"1"}]}})")
                                       << handedOver << QStringLiteral("records[1|");
        QTest::newRow("data a list") << QByteArray(R"({"code":200,"data":[{"id":"1"}]})") << handedOver
                                     << QStringLiteral("TypeError");
        QTest::newRow("body a list") << QByteArray(R"([{"id":"1"}])") << handedOver << QStringLiteral("TypeError");
        QTest::newRow("nested too deep") << page("[{\"caseInfoList\":" + QByteArray(40, '[') + QByteArray(40, ']') + "}]")
                                         << handedOver << QStringLiteral("FormatError");
    }
    void repliesReadAlike() {
        QFETCH(QByteArray, body);
        QFETCH(QString, road);
        QFETCH(QString, expected);
        compareRoads(body, road);
        const QString tree = outcome([&] { return streamingdecode::treeRecords<CaseAssetPackageInfo>(body, kJson); });
        QVERIFY2(tree.startsWith(expected), qPrintable(tree));
    }

    // A reply that is not declared JSON is the tree road's: its text is no list.
    void textReplyIsNoList() {
        const QByteArray body = page(R"([{"id":"1"}])");
        const QByteArray type = "text/plain";
        const QString tree = outcome([&] { return streamingdecode::treeRecords<CaseAssetPackageInfo>(body, type); });
        QVERIFY2(tree.startsWith(QStringLiteral("TypeError")), qPrintable(tree));
        QCOMPARE(outcome([&] { return streamingdecode::records<CaseAssetPackageInfo>({body}, type); }), tree);
    }
};

QTEST_GUILESS_MAIN(TestStreamingDecoder)
#include "tst_streaming_decoder.moc"
