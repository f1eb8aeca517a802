/*
 * Checks how service replies are turned into records, lists, plain data or bytes, and how paged
 * request bodies are written. A loopback server, started once and shared by the tests, is given a
 * reply for a method and path; a client call then fetches it and the reply goes to one of the
 * serviceframe readers. The call and the reading are separate steps, so a reply of the wrong shape
 * arrives without error and fails only when it is read. For request bodies the direction is
 * reversed: the server's last request is compared with the expected bytes.
 */
#include <QtTest>

#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"

using testsupport::runTask;

namespace {
// A minimal record: reads "id" strictly, as record readers do.
struct Item {
    QString id;
    // A missing id becomes an empty string, while one of another kind, such as the number 7,
    // raises the type error that the "wrong kind" row expects.
    explicit Item(const json::object &o) : id(jsonutil::optString(jsonutil::member(o, "id"), "id").value_or(QString())) {}
};

enum class Form { Record, LenientList, FromContent, FromRecords, UnderContent, StrictList };

// Item has no equality operator, so lists are reduced to their ids, in order, for QCOMPARE to
// compare and print.
QStringList ids(const QList<Item> &items) {
    QStringList out;
    for (const auto &i : items)
        out.append(i.id);
    return out;
}

// Reads the reply in the given form; the record form gives a one-element list.
QStringList readAs(Form form, HttpResponse reply) {
    // The reply is taken by value because the lenient readers consume it; the record and strict
    // readers are handed it without a move.
    switch (form) {
    case Form::Record: return {serviceframe::record<Item>(reply).id};
    case Form::LenientList: return ids(serviceframe::lenientList<Item>(std::move(reply)));
    case Form::FromContent: return ids(serviceframe::lenientListFromContent<Item>(std::move(reply)));
    case Form::FromRecords: return ids(serviceframe::lenientListFromRecords<Item>(std::move(reply)));
    case Form::UnderContent: return ids(serviceframe::lenientListUnderContent<Item>(std::move(reply)));
    case Form::StrictList: return ids(serviceframe::strictList<Item>(reply));
    }
    // Reached only by a value outside the enumerators; without it the function could run off its
    // end with no result.
    return {};
}
} // namespace

// Stands at global scope because the macro specialises a Qt template; addColumn and QFETCH need
// the type registered to carry it through the data table.
Q_DECLARE_METATYPE(Form)

class TestServiceFrame : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    // Qt Test runs this once before the other slots, and a failure here stops them from running
    // against a server that never started.
    void initTestCase() { QVERIFY(testsupport::startPlatform(_server)); }

    // Each result form against the envelope's data; "fails" means a type error for the caller.
    void resultForms_data() {
        QTest::addColumn<Form>("form");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QStringList>("expected");
        const QByteArray two("[{\"id\":\"a\"},{\"id\":\"b\"}]");
        // The second element is a text, not an object: the list itself is well formed, so only the
        // reading of its elements can fail.
        const QByteArray textInside("[{\"id\":\"a\"},\"b\"]");
        const QStringList ab{"a", "b"};
        QTest::newRow("record") << Form::Record << QByteArray("{\"id\":\"7\"}") << false << QStringList{"7"};
        QTest::newRow("record of null fails") << Form::Record << QByteArray("null") << true << QStringList{};
        QTest::newRow("record of a list fails") << Form::Record << two << true << QStringList{};
        QTest::newRow("record of a text fails") << Form::Record << QByteArray("\"x\"") << true << QStringList{};
        QTest::newRow("record with a field of the wrong kind fails")
            << Form::Record << QByteArray("{\"id\":7}") << true << QStringList{};
        QTest::newRow("lenient list") << Form::LenientList << two << false << ab;
        QTest::newRow("lenient list of null") << Form::LenientList << QByteArray("null") << false << QStringList{};
        // Lenient means that a container of the wrong kind gives an empty list; the strict list
        // fails on an object instead.
        QTest::newRow("lenient list of an object") << Form::LenientList << QByteArray("{\"content\":[]}") << false
                                                   << QStringList{};
        // The leniency ends at the container: a bad element fails the whole read and is not
        // skipped, so "a" is not returned alone.
        QTest::newRow("lenient list with a text element fails") << Form::LenientList << textInside << true << QStringList{};
        QTest::newRow("from content") << Form::FromContent << "{\"content\":" + two + ",\"total\":2}" << false << ab;
        QTest::newRow("from content of null") << Form::FromContent << QByteArray("null") << false << QStringList{};
        QTest::newRow("from content without content") << Form::FromContent << QByteArray("{\"total\":0}") << false
                                                      << QStringList{};
        QTest::newRow("from content with a text element fails")
            << Form::FromContent << "{\"content\":" + textInside + "}" << true << QStringList{};
        QTest::newRow("from records") << Form::FromRecords << "{\"records\":" + two + "}" << false << ab;
        QTest::newRow("from records of a list fails") << Form::FromRecords << two << true << QStringList{};
        QTest::newRow("under content") << Form::UnderContent << "{\"content\":" + two + "}" << false << ab;
        // Here the leniency covers only the value under "content"; the data around it must be an
        // object, so null and a bare list fail in the next rows.
        QTest::newRow("under content, content not a list")
            << Form::UnderContent << QByteArray("{\"content\":{\"id\":\"a\"}}") << false << QStringList{};
        QTest::newRow("under content of null fails") << Form::UnderContent << QByteArray("null") << true << QStringList{};
        QTest::newRow("under content of a list fails") << Form::UnderContent << two << true << QStringList{};
        QTest::newRow("strict list") << Form::StrictList << two << false << ab;
        QTest::newRow("strict list of an object fails") << Form::StrictList << QByteArray("{}") << true << QStringList{};
        QTest::newRow("strict list of null fails") << Form::StrictList << QByteArray("null") << true << QStringList{};
        QTest::newRow("strict list with a text element fails") << Form::StrictList << textInside << true << QStringList{};
    }
    void resultForms() {
        QFETCH(Form, form);
        QFETCH(QByteArray, data);
        QFETCH(bool, fails);
        QFETCH(QStringList, expected);
        _server.replyEnvelope("POST", "/order-service/list", jsonutil::parse(data));
        auto out = runTask(apiClient().post(QStringLiteral("/order-service/list"), serviceframe::pagedBody(1)));
        // The call must succeed even in rows that fail, which shows that the type error comes from
        // the reader and not from the client.
        QVERIFY2(!out.error, qPrintable(errorText(out.error)));
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, readAs(form, std::move(*out.value)));
        } else {
            QCOMPARE(readAs(form, std::move(*out.value)), expected);
        }
    }

    // The paged body: keys in order, nulls of the filter written, the page size given.
    void pagedBodies_data() {
        QTest::addColumn<json::value>("body");
        QTest::addColumn<QByteArray>("sent");
        // The keys go in as status, then caseNo, the reverse of alphabetical order, so the
        // expected bytes tell insertion order from sorted order.
        json::object search;
        search["status"] = "1";
        search["caseNo"] = nullptr;
        QTest::newRow("default size with filter")
            << json::value(serviceframe::pagedBody(3, search))
            << QByteArray("{\"pageNumber\":3,\"pageSize\":20,\"searchExample\":{\"status\":\"1\",\"caseNo\":null}}");
        // With no filter given, searchExample is still sent as an empty object; only
        // pagedBodyWithoutSearch leaves the key out.
        QTest::newRow("empty filter") << json::value(serviceframe::pagedBody(1))
                                      << QByteArray("{\"pageNumber\":1,\"pageSize\":20,\"searchExample\":{}}");
        QTest::newRow("other size, no filter") << json::value(serviceframe::pagedBodyWithoutSearch(1, 40))
                                               << QByteArray("{\"pageNumber\":1,\"pageSize\":40}");
    }
    void pagedBodies() {
        QFETCH(json::value, body);
        QFETCH(QByteArray, sent);
        // The reply is a mere placeholder, since this test looks only at what was sent.
        _server.replyEnvelope("POST", "/order-service/page", json::array{});
        const auto out = runTask(apiClient().post(QStringLiteral("/order-service/page"), body));
        QVERIFY(!out.error);
        // Compared as bytes, not as parsed JSON, so key order, spacing and written nulls all
        // count.
        QCOMPARE(_server.lastRequest().body, sent);
    }

    // Data, bytes and nothing: what the remaining forms hand back.
    void dataAndBytes() {
        _server.replyEnvelope("GET", "/order-service/count", 12);
        auto count = runTask(apiClient().get(QStringLiteral("/order-service/count")));
        QCOMPARE(serviceframe::data(std::move(*count.value)).as_int64(), 12);

        _server.replyEnvelope("GET", "/order-service/none", nullptr);
        auto none = runTask(apiClient().get(QStringLiteral("/order-service/none")));
        // Null data gives no value at all, which is distinct from an empty byte array.
        QVERIFY(!serviceframe::bytes(*none.value).has_value());

        // The length is explicit because the last byte is zero: 9 characters of text plus 2 bytes
        // make 11, and a length found by scanning for the terminator would stop at 10.
        const QByteArray pdfBytes("%PDF-1.4 \xff\x00", 11);
        _server.replyRaw("GET", "/file-service/file/preview/1", 200, "application/pdf", pdfBytes);
        CallOptions options;
        // This reply is a bare PDF body with no envelope around it, so the call asks for bytes.
        options.responseType = ResponseType::bytes;
        auto pdf = runTask(fileClient().get(QStringLiteral("/file-service/file/preview/1"), {}, options));
        QCOMPARE(serviceframe::bytes(*pdf.value), std::optional<QByteArray>(pdfBytes));
    }
};

QTEST_GUILESS_MAIN(TestServiceFrame)
#include "tst_service_frame.moc"
