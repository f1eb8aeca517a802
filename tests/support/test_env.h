#pragma once
#include <QString>

namespace testenv {
// Gives the test process its own preferences location so tests never share state with each other
// or touch the developer's own settings. Call first thing in initTestCase().
void isolateSettings();

// A keychain service name unique to this test process, so tests never see each other's entries.
QString uniqueKeychainService();
} // namespace testenv
