/*
 * Checks that a list reply read piece by piece, while it arrives, ends exactly as the same reply
 * decoded whole, for packages, cases and messages. Results are turned into text first (records, or
 * the kind and wording of a failure), so that one string comparison covers both. Some tests feed
 * bytes straight to the two readers. Others install a reply on the loopback server and run a real
 * service call beside a plain call that decodes the whole body. The rest bound what a reply may
 * cost in memory, using a lowered record budget or an announced size far above what is sent.
 */
#include <QtTest>

#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_asset_package_rows.h"
#include "model/entity/case_info_rows.h"
#include "model/entity/message_info.h"
#include "model/entity/message_rows.h"
#include "net/api/api.h"
#include "net/api/request_error.h"
#include "net/api/streaming_decoder.h"
#include "net/service/address_service.h"
#include "net/service/case_service.h"
#include "net/service/message_service.h"
#include "net/service/service_frame.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/base/base_model.h"
#include "view_model/base/my_toast.h"

namespace {

// The declared type takes part in choosing the reader: the same bytes sent as text/plain are not
// streamed and do not read as a list.
const QByteArray kJson = "application/json;charset=UTF-8";

// An absent value still fills its place in the joined row, so expected starts such as
// "records[null|null|" can address a field by position.
QString opt(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }

// Every field a package keeps, nested records by count and first key.
QString describe(const CaseAssetPackageInfo &p) {
    // The order matters to the tests: an expected start like "null|null|9223372036854775807|16|"
    // reads id, pkgName, pkgMaxSize, pkgSize. Amounts are written with 17 significant digits,
    // enough to tell any two different doubles apart, so a last-bit difference between the two
    // readers shows as a different string.
    QStringList f{opt(p.id), opt(p.pkgName), QString::number(p.pkgMaxSize), QString::number(p.pkgSize),
                  opt(p.creditorName), opt(p.jurisdictions), opt(p.contractFileId),
                  QString::number(p.averageDisposalAmount, 'g', 17), QString::number(p.amountOfAppointment, 'g', 17),
                  opt(p.caseCommission), opt(p.incentiveAmountStr), opt(p.projectEvidenceId), opt(p.delegationEndTime),
                  p.claimableFlag ? QStringLiteral("claimable") : QStringLiteral("-"), opt(p.applyRecordId),
                  opt(getCaseApplyStatusCode(p.applyStatus)), QString::number(p.caseInfoList.size())};
    // Nested cases appear by id alone. Differences in their other fields are caught where cases
    // are read as the top list and go through the CaseInfo overload.
    for (const CaseInfo &c : p.caseInfoList)
        f << opt(c.caseId);
    // A missing sample file prints as one fixed text, not as three nulls, so it stays distinct
    // from a sample file that is present but has no values.
    if (p.projectEvidenceSampleFile)
        f << opt(p.projectEvidenceSampleFile->sampleFileId) << opt(p.projectEvidenceSampleFile->sampleFileName)
          << opt(p.projectEvidenceSampleFile->sampleFileSuffix);
    else
        f << QStringLiteral("no sample");
    return f.join(u'|');
}

// Chosen by record type inside outcome(), which lets the same comparison run over lists of cases.
QString describe(const CaseInfo &c) {
    return QStringList{opt(c.partyACoName), opt(c.caseId), getLitigationStatusCode(c.litigationStatus),
                       opt(c.debtorName), opt(c.debtorDomicileArea), c.isRepayment ? QStringLiteral("repaying") : QStringLiteral("-"),
                       c.reviewStatus ? QStringLiteral("reviewed") : QStringLiteral("-"),
                       QString::number(c.sueAmount, 'g', 17), opt(c.lawyerId), opt(c.disposalLawyerId)}
        .join(u'|');
}

// Prints both the stored _title and what title() returns. The content and extras are serialized
// whole, so a difference deep inside either of them changes the text.
QString describe(const MessageInfo &m) {
    return QStringList{opt(m.id), opt(m.businessRecordId), opt(m._title), opt(m.title()),
                       getMessageCommandDesc(m.command), QString::fromUtf8(jsonutil::serialize(m.content)),
                       QString::fromUtf8(jsonutil::serialize(m.extras)), opt(m.createTime)}
        .join(u'|');
}

// How a read ended: the records, or the kind and text of the failure.
template <class F>
QString outcome(F &&read) {
    // The failure's wording goes into the result along with its kind, so two readers that both
    // fail but for different reasons do not compare equal. An exception of another kind is not
    // caught here and leaves the function.
    try {
        QStringList rows;
        // The reader runs once, here, inside the try. The list it returns is kept alive for the
        // whole loop by the range-for.
        for (const auto &p : read())
            rows << describe(p);
        return QStringLiteral("records[%1]").arg(rows.join(QStringLiteral(" / ")));
    } catch (const NotSuccessException &e) {
        // The server's message may be absent; it then prints as "NotSuccess: null", which one of
        // the reply rows expects.
        return QStringLiteral("NotSuccess: ") + opt(e.message());
    } catch (const JsonTypeError &e) {
        return QStringLiteral("TypeError: ") + QString::fromUtf8(e.what());
    } catch (const JsonFormatError &e) {
        return QStringLiteral("FormatError: ") + QString::fromUtf8(e.what());
    } catch (const ReplyLimitError &e) {
        return QStringLiteral("LimitError: ") + e.text();
    }
}

// The last piece may be shorter: 16 bytes cut by 7 give pieces of 7, 7 and 2. An empty body gives
// no pieces at all. The size must be above zero for a body that has bytes, or the loop would not
// advance.
QList<QByteArray> split(const QByteArray &body, qsizetype size) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += size)
        pieces.append(body.mid(at, size));
    return pieces;
}

// Streams the body in pieces of `size` bytes: "streamed" when the streaming reader settled it
// (records or a failure of its own), "handed over" when it left it to the tree road.
template <class R = CaseAssetPackageInfo>
QString streamedOrHandedOver(const QByteArray &body, qsizetype size, const ListShape &shape = {}) {
    // The builder holds the field rules and collects the records; the reader works through the
    // envelope and feeds it. Both are made afresh for each run, so nothing carries over between
    // piece sizes.
    FieldTableBuilder<R> builder(R::fieldRules());
    StreamingPageReader reader(builder, shape);
    // Announces the full length before the first piece, as a reply with a known length would.
    reader.expectBytes(body.size());
    for (const QByteArray &piece : split(body, size))
        reader.write(piece);
    try {
        // A false result means the reader declined the body without judging it. A throw means it
        // reached a verdict, for example a refusal or a field of the wrong type, and that counts
        // as settled too. Only finish() is inside the try, so an exception out of write() would
        // not be taken for a verdict.
        return reader.finish() ? QStringLiteral("streamed") : QStringLiteral("handed over");
    } catch (...) {
        return QStringLiteral("streamed");
    }
}

// The call's own tree reader of a list reply: the lenient list under "content" (packages), or the
// page record holding it (messages).
template <class R>
QList<R> callTreeRecords(const QByteArray &body) {
    // The two calls differ on a reply without data: the package list comes out empty, while the
    // message page record fails with a TypeError. Reading messages through the generic list reader
    // alone would leave that difference unchecked against the real call.
    if constexpr (std::is_same_v<R, MessageInfo>) {
        HttpResponse reply;
        // No request is made here, so the decoded tree is put into the response by hand, where the
        // frame reader looks for it.
        reply.data = streamingdecode::treeData(body, kJson);
        return serviceframe::record<MessageInfoResponse>(reply).content;
    } else
        return streamingdecode::treeRecords<R>(body, kJson);
}

template <class R>
ListShape shapeOf() {
    // Messages need the shape whose data must be an object; packages and cases use the default,
    // under which null data is an empty list.
    return std::is_same_v<R, MessageInfo> ? kRecordContentShape : ListShape{};
}

// Both roads over the body in pieces of 1 byte, 7 bytes and whole: the same outcome every time.
template <class R = CaseAssetPackageInfo>
void compareRoads(const QByteArray &body, const QString &road) {
    // The reference result, computed once from the whole body. A failed QCOMPARE below leaves only
    // this helper: the test is marked as failed, but the calling test function goes on to its next
    // statement.
    const QString tree = outcome([&] { return callTreeRecords<R>(body); });
    // The generic tree reader with the call's shape is the call's own reader.
    QCOMPARE(outcome([&] { return streamingdecode::treeRecords<R>(body, kJson, shapeOf<R>()); }), tree);
    // Pieces of one byte cut through everything longer than a byte: a Chinese character of three
    // UTF-8 bytes arrives in three writes, and escapes, numbers and keys are split as well. Pieces
    // of 7 put the cuts at shifting places in the tokens, and the whole body has no cut. An empty
    // body gives size 0 here, which split() turns into no pieces.
    for (const qsizetype size : {qsizetype(1), qsizetype(7), qsizetype(body.size())}) {
        // When the streaming reader declines the body, records() is still expected to give the
        // tree's outcome, so this comparison holds for both values of `road`.
        const QString streamed =
            outcome([&] { return streamingdecode::records<R>(split(body, size), kJson, shapeOf<R>()); });
        QCOMPARE(streamed, tree);
        // Equal outcomes alone would also come from a reader that hands over whatever it gets.
        // This pins which replies it must settle by itself and which it must leave.
        QCOMPARE(streamedOrHandedOver<R>(body, size, shapeOf<R>()), road);
    }
}

// A call within the budget reads; one past it fails with the budget's message, in the toast and in
// the page's error view alike.
void checkBudgetOutcome(const std::exception_ptr &error, bool fails) {
    // Success is the absence of an error; the error's text is put in the failure report if there
    // is one.
    if (!fails) {
        QVERIFY2(!error, qPrintable(errorText(error)));
        return;
    }
    // Must come before the text checks: a null pointer here means the call went through although
    // it should have run out of budget.
    QVERIFY(error);
    // The exact text a user sees. The toast and the error view are asked separately because each
    // derives its message from the exception on its own path.
    const QString text = QStringLiteral("服务器返回的数据条目过多，已停止读取");
    QCOMPARE(MyToast::errorText(error, std::nullopt), std::optional<QString>(text));
    QCOMPARE(BaseModel::describeError(error).error.message, text);
}

// The content is spliced in as raw JSON, so a caller can pass a list, an object or a bare text to
// stand in the list's place. The total stays 2 whatever the list holds, even with 3000 records.
QByteArray page(const QByteArray &content) {
    return R"({"code":200,"msg":null,"data":{"content":)" + content + R"(,"totalElements":2}})";
}

// Has to be the path that filterAssetPackages(false, ...) posts to, as the server's replies are
// installed by method and path.
const QString kFindPage = QStringLiteral("/order-service/assetPackage/condition/findPage");

// A list of packages large enough to arrive in many pieces.
QByteArray bigPage(int count) {
    // Each record carries its index in several fields, so a lost, repeated or swapped record
    // changes the outcome text.
    QByteArray content = "[";
    for (int i = 0; i < count; ++i) {
        if (i)
            content += ',';
        // Mixes the forms a field can arrive in: pkgSize is a number in a text,
        // averageDisposalAmount a bare number. For i = 901 the record has id "P901", pkgSize "1"
        // and amount 10777.5. QByteArray::number writes six significant digits by default, which
        // still holds 12875.5, the amount of record 2999.
        content += R"({"id":"P)" + QByteArray::number(i) + R"(","pkgName":"华东区不良资产包)" + QByteArray::number(i) +
                   R"(","pkgSize":")" + QByteArray::number(i % 900) + R"(","averageDisposalAmount":)" +
                   QByteArray::number(9876.5 + i) + R"(,"claimableFlag":true,"caseInfoList":[{"caseId":"C)" +
                   QByteArray::number(i) + R"("}],"applyStatus":"4"})";
    }
    return page(content + "]");
}

// The wire counterpart of outcome(): it works on a finished task, where the failure is already
// stored as an exception pointer. The checks come in this order because the value may be
// dereferenced only once the call has finished without an error.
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
    // Sends no bodyStream option, which is what makes this the reference: the reply arrives as a
    // decoded tree. An exception thrown while reading the list ends up in the task's outcome like
    // a network failure would.
    HttpResponse reply = co_await apiClient().post(kFindPage, json::value(json::object()));
    co_return serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
}

// The message call as it read its reply before the stream: the page record of the whole body.
QCoro::Task<QList<MessageInfo>> messageTreeCall(QString path) {
    // The path is taken by value because the coroutine may suspend, and a reference could outlive
    // the caller's string.
    HttpResponse reply = co_await apiClient().post(path, json::value(json::object()));
    co_return serviceframe::record<MessageInfoResponse>(reply).content;
}

// Same order of checks and same text form as callOutcome(), for the message records.
QString messagesOutcome(const testsupport::TaskOutcome<QList<MessageInfo>> &out) {
    if (!out.finished)
        return QStringLiteral("unfinished");
    if (out.error)
        return QStringLiteral("error: ") + errorText(out.error);
    QStringList rows;
    for (const MessageInfo &m : *out.value)
        rows << describe(m);
    return QStringLiteral("records[%1]").arg(rows.join(QStringLiteral(" / ")));
}

// Carries the flag out together with the records, as the service's own result does not tell which
// reader produced them.
struct StreamedCall {
    bool streamed = false;
    QList<CaseAssetPackageInfo> records;
};

QCoro::Task<StreamedCall> streamedCall() {
    // Shared ownership: the options keep the stream alive while the request is running, and this
    // coroutine still needs it afterwards to take the records.
    auto stream = std::make_shared<RecordListStream<CaseAssetPackageInfo>>();
    CallOptions options;
    options.bodyStream = stream;
    HttpResponse reply = co_await apiClient().post(kFindPage, json::value(json::object()), {}, std::move(options));
    StreamedCall out;
    // Read before the reply is moved from in the second branch.
    out.streamed = reply.streamed;
    // The flag decides where the records are. If the stream settled the reply they are in the
    // stream; otherwise the reply carries the tree and has to be read in the usual way.
    if (reply.streamed)
        out.records = stream->take();
    else
        out.records = serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
    co_return out;
}

} // namespace

// Qt Test pairs each test with the function of the same name ending in _data and runs it once per
// row. The loopback server is shared by the tests that make calls, so each of them installs its
// own reply before it sends anything.
class TestStreamingDecoder : public QObject {
    Q_OBJECT

    PlatformServer _server;

private slots:
    // Runs once before the other tests. If the platform does not start, Qt Test skips the rest
    // instead of letting each call fail in turn.
    void initTestCase() { QVERIFY(testsupport::startPlatform(_server)); }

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
        // The stream settles a refusal too: no records are needed for a verdict, only the code and
        // the message of the envelope.
        QTest::newRow("refusal") << 200 << json << QByteArray(R"({"code":500,"msg":"案件不存在","data":null})") << true
                                 << QStringLiteral("error: RequestError");
        QTest::newRow("element a text") << 200 << json << page(R"([{"id":"1"},"2"])") << true
                                        << QStringLiteral("error: list element");
        QTest::newRow("record a rule refuses") << 200 << json << page(R"([{"id":"1","claimableFlag":"yes"}])") << true
                                               << QStringLiteral("error: claimableFlag");
        QTest::newRow("data null") << 200 << json << QByteArray(R"({"code":200,"data":null})") << true
                                   << QStringLiteral("records[]");
        // The list is closed by a brace instead of a bracket. The stream does not judge broken
        // JSON itself, so the error comes from the tree road.
        QTest::newRow("malformed") << 200 << json << QByteArray(R"({"code":200,"data":{"content":[{"id":"1"}}})")
                                   << false << QStringLiteral("error: RequestError");
        // The byte 0xFE cannot occur in UTF-8. The tree road replaces it with U+FFFD and reads on,
        // so the stream has to leave such a body alone for the record to come out the same.
        QTest::newRow("malformed UTF-8 repaired") << 200 << json << page("[{\"id\":\"a\xfe\"}]") << false
                                                  << QStringLiteral("records[a\uFFFD|");
        // The body would read fine as JSON; the declared type alone keeps it from the stream and
        // makes it a text, not an object.
        QTest::newRow("declared as text") << 200 << QByteArray("text/plain") << page(R"([{"id":"1"}])") << false
                                          << QStringLiteral("error: expected an object");
        // The status counts before the envelope: a 500 reply is not streamed, though its body is a
        // well-formed refusal.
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
        // Installed once and used by the three calls below, so they answer to identical bytes.
        _server.replyRaw("POST", kFindPage, status, contentType, body);
        const QString before = callOutcome(testsupport::runTask(treeCall(), 30000));
        // Checked before the comparison with the service, since two calls that fail alike for an
        // unrelated reason would otherwise pass as equal.
        QVERIFY2(before.startsWith(expected), qPrintable(before.left(300)));
        json::object search;
        const QString now = callOutcome(testsupport::runTask(
            caseService().filterAssetPackages(false, 1, 20, std::nullopt, search, std::nullopt), 30000));
        QCOMPARE(now, before);
        // The hook itself: whether the stream settled the reply.
        const auto hooked = testsupport::runTask(streamedCall(), 30000);
        // A call that ended in an error has no result to carry the flag. It is then accepted if
        // the row expects an error or expects no streaming; a row such as "data null", streamed
        // and expecting records, fails here.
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
        // The table writes its rows in a quoted form. Parsing and serializing them gives plain
        // JSON bytes that can be spliced into a page.
        const QByteArray record = jsonutil::serialize(testsupport::parseQuotedJson(input.constData()));
        const QByteArray plain = R"({"id":"Q","pkgName":"包二","pkgSize":3})";
        // The row is tried before a plain record and, below, after one and twice in a row.
        // Anything the reader wrongly kept from one record to the next would show in the neighbour
        // or in the second copy.
        compareRoads(page("[" + record + "," + plain + "]"), QStringLiteral("streamed"));
        compareRoads(page("[" + plain + "," + record + "," + record + "]"), QStringLiteral("streamed"));
        // Read alone, so that a type error can come only from the row itself. The comparison works
        // both ways: a row marked as failing must fail, and one not marked must not.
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
        // The code comes last here, after a record with a refused pkgSize has gone by. The refusal
        // still wins, so a record's failure cannot be reported as soon as it is met: it has to
        // wait until the envelope is known.
        QTest::newRow("refusal after its records")
            << QByteArray(R"({"data":{"content":[{"id":"1"},{"pkgSize":true}]},"msg":"无权限","code":403})") << streamed
            << QStringLiteral("NotSuccess: 无权限");
        QTest::newRow("refusal without a message") << QByteArray(R"({"code":401,"msg":null})") << streamed
                                                   << QStringLiteral("NotSuccess: null");
        QTest::newRow("data null") << QByteArray(R"({"code":200,"msg":"ok","data":null})") << streamed
                                   << QStringLiteral("records[]");
        QTest::newRow("data absent") << QByteArray(R"({"code":200})") << streamed << QStringLiteral("records[]");
        // The lenient list: anything but a list under "content" counts as no records, not as an
        // error.
        QTest::newRow("content not a list") << page(R"({"id":"1"})") << streamed << QStringLiteral("records[]");
        QTest::newRow("content absent") << QByteArray(R"({"code":200,"data":{"total":0}})") << streamed
                                        << QStringLiteral("records[]");
        QTest::newRow("element a number") << page(R"([{"id":"1"},2])") << streamed
                                          << QStringLiteral("TypeError: list element");
        // Three elements are bad: the second by its pkgSize, the third by not being an object, the
        // fourth by its flag. The reported error must be that of the second.
        QTest::newRow("first refusing element counts")
            << page(R"([{"id":"1"},{"pkgSize":[]},[],{"claimableFlag":1}])") << streamed
            << QStringLiteral("TypeError: \"pkgSize\"");
        // Inside one record the order of the field table decides, not the order of the keys:
        // claimableFlag arrives first, yet pkgSize is named. The reader therefore cannot report
        // the first bad field it comes across.
        QTest::newRow("first refusing row in table order")
            << page(R"([{"claimableFlag":"x","pkgSize":false}])") << streamed << QStringLiteral("TypeError: \"pkgSize\"");
        // Id "b" replaces "a" and size 4 replaces "x". A value that is replaced later must leave
        // no trace in the record.
        QTest::newRow("repeated key keeps the last") << page(R"([{"id":"a","pkgSize":"x","id":"b","pkgSize":4}])")
                                                      << streamed << QStringLiteral("records[b|");
        // Keys without a rule are skipped whatever they hold, nested values included. The last
        // number is the largest unsigned 64-bit value and does not fit a signed one.
        QTest::newRow("unknown keys of every kind")
            << page(R"([{"x":{"y":[1,{"z":null}]},"id":"1","w":[true,"t",-1,2.5,18446744073709551615]}])") << streamed
            << QStringLiteral("records[1|");
        // The last two escapes are a surrogate pair and must join into one character even when a
        // piece ends between them. The text of 3000 letters spans hundreds of pieces at 7 bytes
        // each.
        QTest::newRow("escapes and long texts")
            << page("[{\"id\":\"a\\\"b\\\\c\\u4e2d\\ud83d\\ude00\",\"pkgName\":\"" + QByteArray(3000, 'x') + "\"}]")
            << streamed
            << QStringLiteral("records[a\"b\\c中😀|xxx");
        // The text "0x10" is read as hexadecimal and gives 16, while 1e30 is held at
        // 9223372036854775807, the largest signed 64-bit value.
        QTest::newRow("numbers in texts and huge") << page(R"([{"pkgSize":"0x10","pkgMaxSize":1e30}])") << streamed
                                                   << QStringLiteral("records[null|null|9223372036854775807|16|");
        QTest::newRow("malformed") << QByteArray(R"({"code":200,"data":{"content":[{"id":"1"})") << handedOver
                                   << QStringLiteral("FormatError");
        // The page is complete before the stray text, so the reader cannot call the reply settled
        // at the closing brace; it has to see the end of the body.
        QTest::newRow("bytes after the document") << page(R"([{"id":"1"}])") + " x" << handedOver
                                                  << QStringLiteral("FormatError");
        // 1e400 is beyond the range of a double, which ends near 1.8e308. The tree parser treats
        // it as a format error, and the next row shows the same for a key that no rule reads.
        QTest::newRow("number out of range in a record") << page(R"([{"averageDisposalAmount":1e400}])") << handedOver
                                                         << QStringLiteral("FormatError");
        QTest::newRow("number out of range in the envelope")
            << QByteArray(R"({"code":200,"extra":-1e400,"data":{"content":[]}})") << handedOver
            << QStringLiteral("FormatError");
        QTest::newRow("malformed UTF-8 repaired") << page("[{\"id\":\"a\xff\"}]") << handedOver
                                                  << QStringLiteral("records[a\uFFFD|");
        // Without a numeric code the body is not taken as an envelope, and the list is looked for
        // at the top level. The two rows after this one reach the same result through a missing
        // code and a message that is not a text.
        QTest::newRow("code as text is no envelope")
            << QByteArray(R"({"code":"200","content":[{"id":"top"}]})") << handedOver << QStringLiteral("records[top|");
        QTest::newRow("no code is no envelope") << QByteArray(R"({"msg":"x","content":[{"id":"t"}]})") << handedOver
                                                << QStringLiteral("records[t|");
        QTest::newRow("message a number is no envelope") << QByteArray(R"({"code":500,"msg":5})") << handedOver
                                                         << QStringLiteral("records[]");
        // The value is 2^64 - 1, too large for a signed 64-bit code, so the body is no envelope;
        // having no list either, it reads as empty.
        QTest::newRow("code past 64 bits") << QByteArray(R"({"code":18446744073709551615})") << handedOver
                                           << QStringLiteral("records[]");
        // The tree keeps the last of two equal keys, so this reads as code 200. The streaming
        // reader does not settle a reply whose code is repeated and leaves the decision to the
        // tree.
        QTest::newRow("repeated code") << QByteArray(R"({"code":500,"code":200,"data":{"content":[{"id":"1"}]}})")
                                       << handedOver << QStringLiteral("records[1|");
        QTest::newRow("data a list") << QByteArray(R"({"code":200,"data":[{"id":"1"}]})") << handedOver
                                     << QStringLiteral("TypeError");
        QTest::newRow("body a list") << QByteArray(R"([{"id":"1"}])") << handedOver << QStringLiteral("TypeError");
        // Forty lists inside one another are past the depth the tree parser accepts.
        QTest::newRow("nested too deep") << page("[{\"caseInfoList\":" + QByteArray(40, '[') + QByteArray(40, ']') + "}]")
                                         << handedOver << QStringLiteral("FormatError");
    }
    void repliesReadAlike() {
        QFETCH(QByteArray, body);
        QFETCH(QString, road);
        QFETCH(QString, expected);
        compareRoads(body, road);
        // compareRoads() proves only that the readers agree. This pins what they agree on.
        const QString tree = outcome([&] { return streamingdecode::treeRecords<CaseAssetPackageInfo>(body, kJson); });
        QVERIFY2(tree.startsWith(expected), qPrintable(tree));
    }

    // The case row's own table: each row read as a list of cases, and as the case list of a package
    // (a nested list, read from its small tree by the same rules).
    void caseRowsReadAlike_data() { caserows::add(); }
    void caseRowsReadAlike() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        // Turned into plain JSON once; the same bytes then serve as a top-level case and as a case
        // inside a package.
        const QByteArray row = jsonutil::serialize(testsupport::parseQuotedJson(input.constData()));
        const QByteArray plain = R"({"caseId":"K","debtorName":"李四","sueAmount":12})";
        compareRoads<CaseInfo>(page("[" + row + "," + plain + "]"), QStringLiteral("streamed"));
        compareRoads<CaseInfo>(page("[" + plain + "," + row + "," + row + "]"), QStringLiteral("streamed"));
        // Here the row goes through the package's rules first, and as the second of two nested
        // cases. Since describe() shows nested cases by id, this checks chiefly that the list is
        // read or refused alike.
        compareRoads(page(R"([{"id":"P","caseInfoList":[)" + plain + "," + row + "]}]"), QStringLiteral("streamed"));
        // The row alone, so that the plain case cannot influence whether a type error occurs.
        const QString tree = outcome([&] { return streamingdecode::treeRecords<CaseInfo>(page("[" + row + "]"), kJson); });
        QCOMPARE(tree.startsWith(QStringLiteral("TypeError")), fails);
    }

    // The message record's own tables, each row as a page of messages beside a plain one.
    void messageContentRowsReadAlike_data() { messagerows::addContentSplit(); }
    void messageContentRowsReadAlike() {
        QFETCH(QByteArray, input);
        QFETCH(QString, content);
        QFETCH(QString, extras);
        const QByteArray row = jsonutil::serialize(testsupport::parseQuotedJson(input.constData()));
        const QByteArray plain = R"({"id":"m2","command":"CL0201","title":"开庭","content":{"债务人":"王"}})";
        compareRoads<MessageInfo>(page("[" + row + "," + plain + "]"), QStringLiteral("streamed"));
        compareRoads<MessageInfo>(page("[" + plain + "," + row + "," + row + "]"), QStringLiteral("streamed"));
        // Reads the row by itself through the stream, in a single piece, to look at the fields
        // directly instead of at a description.
        const QList<MessageInfo> read = streamingdecode::records<MessageInfo>({page("[" + row + "]")}, kJson, kRecordContentShape);
        // A wrong count ends the test here, before read[0] is used.
        QCOMPARE(read.size(), 1);
        // The table writes its expected JSON with single quotes, so the serialized text is brought
        // to that form first.
        QCOMPARE(QString::fromUtf8(jsonutil::serialize(read[0].content)).replace(u'"', u'\''), content);
        QCOMPARE(QString::fromUtf8(jsonutil::serialize(read[0].extras)).replace(u'"', u'\''), extras);
    }
    void messageFailureRowsReadAlike_data() { messagerows::addFailures(); }
    void messageFailureRowsReadAlike() {
        QFETCH(QByteArray, input);
        const QByteArray row = jsonutil::serialize(testsupport::parseQuotedJson(input.constData()));
        const QByteArray plain = R"({"id":"m2","title":"通知"})";
        // The plain message comes first, so the failure strikes after a record has already been
        // read. The road is still "streamed": a refused field is the reader's own verdict.
        compareRoads<MessageInfo>(page("[" + plain + "," + row + "]"), QStringLiteral("streamed"));
        // Both roads agreeing is not enough, as both could accept the row; this makes sure that it
        // really is refused.
        const QString streamed = outcome(
            [&] { return streamingdecode::records<MessageInfo>({page("[" + row + "]")}, kJson, kRecordContentShape); });
        QVERIFY2(streamed.startsWith(QStringLiteral("TypeError")), qPrintable(streamed));
    }

    // The message page around its records: the page must be an object (a null or absent data fails
    // as the page record does, on the tree road), and an element that is no object fails as the
    // page record's list does.
    void messageRepliesReadAlike_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("road");
        QTest::addColumn<QString>("expected"); // the start of the outcome
        const QString streamed = QStringLiteral("streamed");
        const QString handedOver = QStringLiteral("handed over");
        // The content is a text that itself holds JSON. Parsed, it is {"extras":{"infoId":"N"}};
        // the extras are taken out into their own field, which leaves {} as the content. The three
        // nulls before the command's description are businessRecordId, _title and title().
        QTest::newRow("messages") << page("[{\"id\":\"1\",\"command\":\"1020305\",\"content\":\"{\\\"extras\\\":{\\\"infoId\\\":\\\"N\\\"}}\"}]")
                                  << streamed << QStringLiteral("records[1|null|null|null|提现通知|{}|{\"infoId\":\"N\"}|");
        QTest::newRow("refusal") << QByteArray(R"({"code":500,"msg":"无权限","data":null})") << streamed
                                 << QStringLiteral("NotSuccess: 无权限");
        // Unlike for packages, null data is an error for this page. The stream leaves it to the
        // tree road, whose page record words the failure.
        QTest::newRow("data null fails") << QByteArray(R"({"code":200,"data":null})") << handedOver
                                         << QStringLiteral("TypeError: reply data");
        QTest::newRow("data absent fails") << QByteArray(R"({"code":200,"msg":"ok"})") << handedOver
                                           << QStringLiteral("TypeError: reply data");
        QTest::newRow("data a text fails") << QByteArray(R"({"code":200,"data":"x"})") << handedOver
                                           << QStringLiteral("TypeError: reply data");
        // The strictness covers only the page object: inside it, a content that is no list still
        // gives an empty list.
        QTest::newRow("content not a list") << page(R"("x")") << streamed << QStringLiteral("records[]");
        QTest::newRow("content absent") << QByteArray(R"({"code":200,"data":{}})") << streamed << QStringLiteral("records[]");
        // The wording differs from the package list's "list element" for the same mistake, because
        // the message shape has to fail as its page record does.
        QTest::newRow("element a number") << page(R"([{"id":"1"},2])") << streamed
                                          << QStringLiteral("TypeError: \"content\": expected a list of objects");
        QTest::newRow("content nested deep") << page(R"([{"id":"1","content":{"a":[{"b":{"c":[1,2,{"d":null}]}}]}}])")
                                             << streamed << QStringLiteral("records[1|");
    }
    void messageRepliesReadAlike() {
        QFETCH(QByteArray, body);
        QFETCH(QString, road);
        QFETCH(QString, expected);
        compareRoads<MessageInfo>(body, road);
        // Uses the call's own page reader instead of the default list reader, since rows such as
        // "data null fails" depend on it.
        const QString tree = outcome([&] { return callTreeRecords<MessageInfo>(body); });
        QVERIFY2(tree.startsWith(expected), qPrintable(tree));
    }

    // The message call over the wire, with its stream, ends as the call that reads the whole page.
    void messageCallReadsAsBefore_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected"); // the start of the outcome
        QByteArray many = "[";
        // arg(i) fills both places marked %1, so message 5 has id "m5" and case number "AJ5", and
        // a mix-up between messages shows in the text. The extras sit inside the content here as
        // an object, not as quoted JSON.
        for (int i = 0; i < 3000; ++i)
            many += (i ? "," : "") +
                    QStringLiteral("{\"id\":\"m%1\",\"command\":\"1030101\",\"title\":\"案件审核通知\",\"createTime\":"
                                   "\"2026-12-13 17:42:10\",\"content\":{\"案件编号\":\"AJ%1\",\"extras\":{\"infoId\":\"rv-1\"}}}")
                        .arg(i)
                        .toUtf8();
        many += "]";
        QTest::newRow("large page in many pieces") << page(many) << QStringLiteral("records[m0|");
        QTest::newRow("data null") << QByteArray(R"({"code":200,"data":null})") << QStringLiteral("error: ");
        QTest::newRow("refusal") << QByteArray(R"({"code":500,"msg":"无权限"})") << QStringLiteral("error: ");
        // One refused message fails the whole call; the sound one before it is not returned on its
        // own.
        QTest::newRow("message a rule refuses") << page(R"([{"id":"1"},{"command":7}])") << QStringLiteral("error: ");
    }
    void messageCallReadsAsBefore() {
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        // The path getMessages() posts to; the reference call is given the same one.
        const QString path = QStringLiteral("/msg-service/msgRecord/findPage");
        _server.replyRaw("POST", path, 200, kJson, body);
        const QString before = messagesOutcome(testsupport::runTask(messageTreeCall(path), 30000));
        const QString now = messagesOutcome(testsupport::runTask(messageService().getMessages(1, 20), 30000));
        // Pins the reference's own result, so that two equal but unrelated errors do not pass.
        QVERIFY2(before.startsWith(expected), qPrintable(before.left(300)));
        QCOMPARE(now, before);
    }

    // A reply that announces far more than it sends: the list is never given room for what the peer
    // announces (a 241-byte reply announcing 40 MB once asked for tens of GB and crashed on the decode
    // worker). The call ends with the broken connection and the client goes on.
    void announcedSizeIsOnlyThePeersWord_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("claimable packages") << kFindPage;
        QTest::newRow("messages") << QStringLiteral("/msg-service/msgRecord/findPage");
    }
    void announcedSizeIsOnlyThePeersWord() {
        QFETCH(QString, path);
        // The body stops inside the list, after 71 small records and without closing brackets.
        // That is enough for the reader to have begun collecting records when the connection ends.
        QByteArray body = R"({"code":200,"data":{"content":[{"a":1})";
        for (int i = 0; i < 70; ++i)
            body += ",{}";
        // Sends these bytes under an announced length of 40000000, so the client goes on waiting
        // for data that does not come.
        _server.setReply("POST", path, PlatformReply::raw(200, kJson, body).announcing(40000000));
        QString failure;
        if (path == kFindPage) {
            json::object search;
            const auto out = testsupport::runTask(
                caseService().filterAssetPackages(false, 1, 20, std::nullopt, search, std::nullopt), 30000);
            // Tells a call that hangs from one that ends in an error.
            QVERIFY(out.finished);
            QVERIFY(out.error);
            const auto e = out.errorAs<RequestError>();
            // The failure must be reported as a broken connection, not as malformed JSON, though
            // the body is cut short as well.
            QVERIFY2(e && e->socketFailure(), qPrintable(errorText(out.error)));
        } else {
            const auto out = testsupport::runTask(messageService().getMessages(1, 20), 30000);
            QVERIFY(out.finished);
            const auto e = out.errorAs<RequestError>();
            QVERIFY2(e && e->socketFailure(), qPrintable(errorText(out.error)));
        }
        // The client goes on: the same call reads a sound reply.
        _server.replyRaw("POST", path, 200, kJson, page(R"([{"id":"1"}])"));
        if (path == kFindPage) {
            json::object search;
            const auto again = testsupport::runTask(
                caseService().filterAssetPackages(false, 1, 20, std::nullopt, search, std::nullopt), 30000);
            QVERIFY2(again.value && again.value->size() == 1, qPrintable(errorText(again.error)));
        } else {
            const auto again = testsupport::runTask(messageService().getMessages(1, 20), 30000);
            QVERIFY2(again.value && again.value->size() == 1, qPrintable(errorText(again.error)));
        }
    }

    // A reply under the byte cap made of empty records costs a whole record per three bytes: what
    // one reply may build is bounded, and the call fails with the client's message instead of
    // growing by gigabytes. The budget counts nested lists too, on the streaming and the tree road.
    void recordsPastTheBudgetFailTheCall_data() {
        QTest::addColumn<QString>("call"); // "packages", "messages", "applications"
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fails");
        // 20000 empty records in about 60 KB of text: cheap to send, but each one becomes a full
        // record in memory.
        QByteArray many = "[{}";
        for (int i = 1; i < 20000; ++i)
            many += ",{}";
        many += "]";
        // The outer list holds a single package, so a budget that counted only top-level records
        // would let this through.
        QByteArray nested = R"([{"id":"P","caseInfoList":)" + many + "}]";
        // The same one level deeper: an application holds a package, which holds the cases.
        QByteArray applications = R"([{"assetPackage":{"id":"A","caseInfoList":)" + many + "}}]";
        QTest::newRow("claimable packages, streamed") << "packages" << many << true;
        QTest::newRow("messages, streamed") << "messages" << many << true;
        QTest::newRow("cases nested in one package") << "packages" << nested << true;
        QTest::newRow("claim applications, tree road") << "applications" << many << true;
        QTest::newRow("nested on the tree road") << "applications" << applications << true;
        // Shows that the lowered limit still admits an ordinary list, so the failing rows fail
        // because of their size.
        QTest::newRow("a list within the budget") << "packages" << QByteArray("[{},{},{}]") << false;
    }
    void recordsPastTheBudgetFailTheCall() {
        QFETCH(QString, call);
        QFETCH(QByteArray, content);
        QFETCH(bool, fails);
        // The limit is set through a static function and so outlives this call. At 524288 it
        // leaves about 26 for each of 20000 records, less than a record is expected to take.
        RecordBudget::setLimit(512 * 1024);
        // Resets the limit on each way out, including the early return of a failed check;
        // otherwise the lowered limit would carry over into the tests that follow.
        const auto restore = qScopeGuard([] { RecordBudget::setLimit(0); });
        // Whatever is neither "packages" nor "messages" is treated as the claim applications, here
        // and in the branches below.
        const QString path = call == QLatin1String("packages")   ? kFindPage
                             : call == QLatin1String("messages") ? QStringLiteral("/msg-service/msgRecord/findPage")
                                                                  : QStringLiteral("/order-service/assetPkgApply/searchAppPage");
        _server.replyRaw("POST", path, 200, kJson, page(content));
        std::exception_ptr error;
        if (call == QLatin1String("packages")) {
            json::object search;
            error = testsupport::runTask(caseService().filterAssetPackages(false, 1, 20, std::nullopt, search, std::nullopt),
                                         30000).error;
        } else if (call == QLatin1String("messages")) {
            error = testsupport::runTask(messageService().getMessages(1, 20), 30000).error;
        } else {
            error = testsupport::runTask(caseService().getCaseApplyHistories(1), 30000).error;
        }
        // The helper checks the same message for the three calls, whichever reader met the limit.
        checkBudgetOutcome(error, fails);
    }

    // The JSON a reply builds is held to the same budget as its records: the tree of a reply read
    // whole, the small tree of a record's field read while streaming, and the values a record keeps
    // (a message's content, an application's areas). A reply of a few hundred KB of "0," would
    // otherwise build megabytes (gigabytes for one under the byte cap) before anything refused it.
    void jsonPastTheBudgetFailsTheCall_data() {
        QTest::addColumn<QString>("call"); // "messages", "applications", "creation"
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("fails");
        // 100000 zeros take about 200 KB of text, less than the limit of 524288 itself. Counting
        // the bytes received would not stop this reply; the size of the values built from it has
        // to be counted.
        QByteArray zeros = "[0";
        // The keys are numbered so that they stay distinct; equal keys would replace one another
        // and leave a small object.
        QByteArray members = "{\"k0\":0";
        for (int i = 1; i < 100000; ++i)
            zeros += ",0";
        for (int i = 1; i < 20000; ++i)
            members += ",\"k" + QByteArray::number(i) + "\":0";
        zeros += "]";
        members += "}";
        QByteArray areas = "[{\"provinceId\":\"11\"}";
        for (int i = 1; i < 20000; ++i)
            areas += ",{\"provinceId\":\"11\"}";
        areas += "]";
        // Splices the content in unquoted, so the same message can carry a list, an object or a
        // text.
        const auto message = [](const QByteArray &content) {
            return R"({"content":[{"id":"m1","command":"101","content":)" + content + "}]}";
        };
        // Puts a backslash before each quote so that the object can travel inside a JSON text. The
        // keys and values contain nothing else that needs escaping. On the wire the content is
        // then a single string, and the large object appears only when that string is parsed.
        QByteArray quoted = members;
        quoted.replace("\"", "\\\"");
        QTest::newRow("message content a long list, streamed") << "messages" << message(zeros) << true;
        QTest::newRow("message content a large object, streamed") << "messages" << message(members) << true;
        QTest::newRow("message content a text of a large object")
            << "messages" << message("\"" + quoted + "\"") << true;
        // No field rule takes this key, but the tree of the whole reply is built before the rules
        // run, so its cost arises all the same.
        QTest::newRow("a long list in a field nobody reads, tree road")
            << "applications" << R"({"content":[{"id":"A","junk":)" + zeros + "}]}" << true;
        QTest::newRow("an application's areas") << "creation" << R"({"id":"1","areaEntityList":)" + areas + "}" << true;
        // A small content with extras must still pass under the lowered limit, as must the short
        // area list below.
        QTest::newRow("a message within the budget")
            << "messages" << message(R"({"a":[1,2,3],"extras":{"infoId":"9"}})") << false;
        QTest::newRow("areas within the budget")
            << "creation" << QByteArray(R"({"id":"1","areaEntityList":[{"provinceId":"11"}]})") << false;
    }
    void jsonPastTheBudgetFailsTheCall() {
        QFETCH(QString, call);
        QFETCH(QByteArray, data);
        QFETCH(bool, fails);
        // Lowered for this row only; the guard below resets it however the function is left.
        RecordBudget::setLimit(512 * 1024);
        const auto restore = qScopeGuard([] { RecordBudget::setLimit(0); });
        // Does not use page(), because the creation reply carries a single record directly under
        // data and the other rows bring their own content list.
        const QByteArray body = R"({"code":200,"msg":null,"data":)" + data + "}";
        std::exception_ptr error;
        if (call == QLatin1String("messages")) {
            _server.replyRaw("POST", "/msg-service/msgRecord/findPage", 200, kJson, body);
            error = testsupport::runTask(messageService().getMessages(1, 20), 30000).error;
        } else if (call == QLatin1String("applications")) {
            _server.replyRaw("POST", "/order-service/assetPkgApply/searchAppPage", 200, kJson, body);
            error = testsupport::runTask(caseService().getCaseApplyHistories(1), 30000).error;
        } else {
            // The 1 at the end of the path is the id passed to the call below; the two have to
            // match for the reply to be found.
            _server.replyRaw("GET", "/user-service/todoCompany/findById/1", 200, kJson, body);
            error = testsupport::runTask(addressService().getCompanyReviewDetail(QStringLiteral("1")), 30000).error;
        }
        checkBudgetOutcome(error, fails);
    }

    // The list is given room once a few records are in, never more than a fixed number, whatever the
    // reply announces.
    void roomIsBoundedWhateverIsAnnounced() {
        FieldTableBuilder<CaseAssetPackageInfo> builder(CaseAssetPackageInfo::fieldRules());
        StreamingPageReader reader(builder);
        // Three bytes are enough for one more record, so a size derived from this figure could
        // come to more than 13 million records.
        reader.expectBytes(40000000);
        QByteArray body = R"({"code":200,"data":{"content":[{"a":1})";
        for (int i = 0; i < 70; ++i)
            body += ",{}";
        // 71 records in one write. finish() is not called: the room is given while records come
        // in, and the builder can be asked for its list at this point.
        reader.write(body);
        // Looks at the capacity, not the size, because the concern is the memory reserved beyond
        // the records that really came.
        QVERIFY(builder.take().capacity() <= 16384);
    }

    // A reply that is not declared JSON is the tree road's: its text is no list.
    void textReplyIsNoList() {
        // The same page reads as one record when it is declared as JSON, so the type is the only
        // cause of the failure below.
        const QByteArray body = page(R"([{"id":"1"}])");
        const QByteArray type = "text/plain";
        const QString tree = outcome([&] { return streamingdecode::treeRecords<CaseAssetPackageInfo>(body, type); });
        QVERIFY2(tree.startsWith(QStringLiteral("TypeError")), qPrintable(tree));
        // Given the type, records() has to take the tree's way and fail with the same words.
        QCOMPARE(outcome([&] { return streamingdecode::records<CaseAssetPackageInfo>({body}, type); }), tree);
    }
};

// Runs the tests under a QCoreApplication, which gives the calls an event loop without needing a
// display. The moc include after it is required because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_GUILESS_MAIN(TestStreamingDecoder)
#include "tst_streaming_decoder.moc"
