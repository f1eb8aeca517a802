#pragma once
// The one check of a request as it went over the wire, shared by the service tables and the tests
// that look at what a model sent: its method, its path as sent (percent-encoding kept), its raw
// query and its raw body bytes. A failed check ends the helper; callers that go on check
// QTest::currentTestFailed().
#include "support/platform_server.h"

#include <QByteArray>
#include <QTest>
#include <optional>

namespace servicetest {

// path: below the server's base path, exactly as sent; query: the raw query, nullopt for no "?"
// at all; body: the raw bytes, empty for none.
inline void checkRequest(const PlatformServer &server, const RecordedRequest &request, const QByteArray &method,
                         const QByteArray &path, const std::optional<QByteArray> &query, const QByteArray &body) {
    QCOMPARE(request.method, method);
    QCOMPARE(request.rawPath, server.basePath().toUtf8() + path);
    if (query) {
        QVERIFY2(request.hasQuery, request.target.constData());
        QCOMPARE(request.query, *query);
    } else {
        QVERIFY2(!request.hasQuery, request.target.constData());
    }
    QCOMPARE(request.body, body);
}

} // namespace servicetest
