#pragma once
// The table form every service test uses: one row per call with the exact request it must send and
// what it must complete with, run against the loopback platform server.
#include "net/api/request_error.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "request_check.h"
#include "service_test_common.h"
#include "util/json.h"

#include <QCoroTask>
#include <QString>
#include <QTest>
#include <functional>
#include <stdexcept>
#include <vector>

namespace servicetest {

// JSON text written with ' for " so fixtures stay readable in a C++ string.
inline QByteArray q(const char *text) { return testsupport::unquoteJson(text); }
inline json::value js(const char *text) { return testsupport::parseQuotedJson(text); }
inline PlatformReply env(const char *dataText) { return PlatformReply::envelope(js(dataText)); }
inline PlatformReply envError(const char *msg, int code = 500) {
    return PlatformReply::envelope(nullptr, code, QString::fromUtf8(msg));
}

// A finished call as one text: "ok " + what the result shows, or "error " + the error's kind.
inline QString errorKind(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        if (const auto *n = e.notSuccess())
            return QStringLiteral("envelope ") + n->message().value_or(QStringLiteral("<null>"));
        if (e.errorAs<LocalFileError>())
            return QStringLiteral("local file");
        return QStringLiteral("request ") + requestErrorKindName(e.kind());
    } catch (const JsonTypeError &) {
        return QStringLiteral("type");
    } catch (const std::invalid_argument &) {
        return QStringLiteral("invalid");
    } catch (...) {
        return QStringLiteral("other");
    }
}

template <class T, class Show>
QCoro::Task<QString> show(QCoro::Task<T> task, Show describe) {
    T value = co_await std::move(task);
    co_return QStringLiteral("ok ") + describe(value);
}

inline QCoro::Task<QString> showVoid(QCoro::Task<void> task) {
    co_await std::move(task);
    co_return QStringLiteral("ok");
}

template <class List>
QString count(const List &list) {
    return QString::number(list.size());
}

struct Case {
    const char *name;
    std::function<QCoro::Task<QString>()> call;
    PlatformReply reply;
    QByteArray method; // empty: the call must send nothing
    QString path;      // the route, as the server decodes it
    QByteArray query;  // the raw query; "-" for none at all
    QByteArray body;   // the raw body bytes
    QString result;
    QByteArray rawPath = {}; // the path as sent, when it differs from path (percent-encoded ids)
};

// Runs one row; QtTest's checks report a mismatch.
inline void run(PlatformServer &server, const Case &c) {
    server.clearRoutes();
    server.clearRequests();
    if (!c.method.isEmpty())
        server.setReply(c.method, c.path, c.reply);

    const auto outcome = testsupport::runTask(c.call());
    QVERIFY2(outcome.finished, "the call did not finish");
    const QString got = outcome.error ? QStringLiteral("error ") + errorKind(outcome.error) : *outcome.value;
    QCOMPARE(got, c.result);

    if (c.method.isEmpty()) {
        QCOMPARE(server.requests().size(), 0);
        return;
    }
    // Qt resends an idempotent request once when the connection drops before any reply; every copy
    // must still be the row's request.
    QVERIFY(!server.requests().isEmpty());
    if (c.reply.drop == PlatformReply::Drop::none)
        QCOMPARE(server.requests().size(), 1);
    checkRequest(server, server.requests().first(), c.method, c.rawPath.isEmpty() ? c.path.toUtf8() : c.rawPath,
                 c.query == "-" ? std::nullopt : std::optional<QByteArray>(c.query), q(c.body.constData()));
}

} // namespace servicetest
