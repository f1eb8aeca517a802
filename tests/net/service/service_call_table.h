#pragma once
// The table every service test runs on: one row per call of a service method with its arguments,
// the reply the loopback platform gives, the exact request expected on the wire, and what the call
// completes with, as a short text.
#include "net/api/http_environment.h"
#include "net/api/request_error.h"
#include "net/service/path_segment.h"
#include "request_check.h"
#include "support/loopback_platform.h"
#include "support/overlapping_calls.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>
#include <vector>

namespace servicetest {

// Single quotes stand for double quotes, so that expected JSON reads without escapes.
inline QByteArray j(const char *text) { return testsupport::unquoteJson(text); }
inline QByteArray j(const QByteArray &text) {
    return QByteArray(text).replace('\'', '"');
}
inline json::value jv(const char *text) { return testsupport::parseQuotedJson(text); }

// The text form of an optional text in a result summary.
inline QString t(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }

// "[a,b,c]" from a list, each element turned into text by f.
template <class L, class F>
QString list(const L &items, F f) {
    QStringList parts;
    for (const auto &item : items)
        parts.append(f(item));
    return QStringLiteral("[") + parts.join(u',') + QStringLiteral("]");
}

inline QString jsonText(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)); }

template <class L>
QString count(const L &items) {
    return QString::number(items.size());
}

// A call's summary: its value as describe puts it.
template <class T, class Describe>
QCoro::Task<QString> show(QCoro::Task<T> task, Describe describe) {
    T value = co_await std::move(task);
    co_return describe(value);
}

// The summary of a call without a value that has ended.
inline QString done() {
    return QStringLiteral("done");
}

inline QCoro::Task<QString> finished(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return done();
}

// What the calls of a row expect on the wire.
struct Wire {
    QByteArray method;               // empty: the call sends nothing at all
    QString path;                    // below the base path, exactly as sent (percent-encoding kept)
    std::optional<QByteArray> query; // the raw query; nullopt: no "?" at all
    QByteArray body;                 // the raw body; empty for none
};

// A call that must end without sending anything.
inline Wire nothingSent() {
    return Wire{};
}

struct Row {
    const char *name;
    std::function<QCoro::Task<QString>()> call;
    PlatformReply reply;
    QString expected;          // the summary, or an error text (see outcomeText)
    std::optional<Wire> wire;  // checked when given
};

// Column "row": the index of each row, named after the row.
template <class R>
void addRows(const std::vector<R> &rows) {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(rows.size()); ++i)
        QTest::newRow(rows[std::size_t(i)].name) << i;
}

// A reply whose envelope carries this data (single quotes for double quotes).
inline PlatformReply data(const char *jsonText) { return PlatformReply::envelope(jv(jsonText)); }
// A refusal by the platform: envelope code 500 with its message.
inline PlatformReply refused(const char *msg = "案件不存在") {
    return PlatformReply::envelope(nullptr, 500, QString::fromUtf8(msg));
}

// How a call failed, as text: "TypeError", "FormatError", "InvalidId", "NotSuccess: <msg>",
// "LocalFileError", "RequestError: <kind>", "Error: <what>".
inline QString failureText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const JsonTypeError &) {
        return QStringLiteral("TypeError");
    } catch (const JsonFormatError &) {
        return QStringLiteral("FormatError");
    } catch (const InvalidPathIdError &) {
        return QStringLiteral("InvalidId");
    } catch (const RequestError &e) {
        if (const auto *refusal = e.notSuccess())
            return QStringLiteral("NotSuccess: ") + refusal->message().value_or(QStringLiteral("null"));
        if (e.errorAs<LocalFileError>())
            return QStringLiteral("LocalFileError");
        return QStringLiteral("RequestError: ") + requestErrorKindName(e.kind());
    } catch (const std::exception &e) {
        return QStringLiteral("Error: ") + QString::fromUtf8(e.what());
    }
    return QStringLiteral("Error: unknown");
}

// How a call ended, as text: its summary, or its error as failureText puts it.
inline QString outcomeText(const testsupport::TaskOutcome<QString> &outcome) {
    if (!outcome.finished)
        return QStringLiteral("(still running)");
    if (!outcome.error)
        return *outcome.value;
    return failureText(outcome.error);
}

// The loopback platform with the process's clients pointed at it.
class Platform {
public:
    Platform() {
        if (!testsupport::startPlatform(server))
            qFatal("the loopback platform does not listen");
        HttpEnvironment &env = HttpEnvironment::current();
        env.userToken = [] { return QStringLiteral("test-token"); };
        env.appVersion = nullptr;
        env.platformName = [] { return QStringLiteral("desktop"); };
        env.logout = [](const std::optional<QString> &) {};
    }

    // Runs one row: every request answered with the row's reply; checks the request and the outcome.
    void run(const Row &row) {
        server.clearRoutes();
        server.clearRequests();
        const PlatformReply reply = row.reply;
        server.setHandler("*", QStringLiteral("*"), [reply](const RecordedRequest &) { return reply; });
        const auto outcome = testsupport::runTask(row.call(), 5000);
        QCOMPARE(outcomeText(outcome), row.expected);
        if (row.expected == u"InvalidId" || (row.wire && row.wire->method.isEmpty())) {
            QCOMPARE(server.requests().size(), 0); // refused before anything went out
            return;
        }
        // Qt resends an idempotent request once when the connection drops before any reply; every
        // copy must still be the row's request.
        QVERIFY(!server.requests().isEmpty());
        if (reply.drop == PlatformReply::Drop::none)
            QCOMPARE(server.requests().size(), 1);
        if (!row.wire)
            return;
        const RecordedRequest &request = server.requests().first();
        checkRequest(server, request, row.wire->method, row.wire->path.toUtf8(), row.wire->query, row.wire->body);
        if (QTest::currentTestFailed())
            return;
        if (!row.wire->body.isEmpty())
            QVERIFY(request.header("Content-Type").startsWith("application/json"));
    }

    // Two calls in flight at once, answered out of order: each must end with its own reply.
    void checkOverlapping(const testsupport::OverlappingReplies &replies,
                          const std::function<QCoro::Task<QString>()> &first,
                          const std::function<QCoro::Task<QString>()> &second, const QString &firstExpected,
                          const QString &secondExpected) {
        const auto [firstOutcome, secondOutcome] = testsupport::runOverlapping(server, replies, first, second);
        QCOMPARE(outcomeText(firstOutcome), firstExpected);
        QCOMPARE(outcomeText(secondOutcome), secondExpected);
    }

    PlatformServer server;
};

} // namespace servicetest
