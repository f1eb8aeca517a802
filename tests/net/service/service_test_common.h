#pragma once
// What both forms of service-call tables share: starting the loopback platform and registering
// the rows as a test's data rows.
#include "support/platform_server.h"
#include "support/test_env.h"

#include <QTest>
#include <vector>

namespace servicetest {

// Isolates the settings and points the process's clients at the server.
inline bool startPlatform(PlatformServer &server) {
    testenv::isolateSettings();
    if (!server.listen())
        return false;
    server.installAsPlatform();
    return true;
}

// Column "row": the index of each row, named after the row.
template <class Row>
void addRows(const std::vector<Row> &rows) {
    QTest::addColumn<int>("row");
    for (int i = 0; i < int(rows.size()); ++i)
        QTest::newRow(rows[std::size_t(i)].name) << i;
}

} // namespace servicetest
