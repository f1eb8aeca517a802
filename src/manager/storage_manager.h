#pragma once
// The client's key-value preferences store, opened once, and the access token of the signed-in
// user, which lives only in the operating system's credential store.
//
// Values are held in memory once the store is open, so reads are immediate; writes complete
// later and report through their task whether they were stored. All calls come from the
// user-interface thread.
#include "util/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>
#include <vector>

class QSettings;

class StorageManager {
public:
    // Opens the store once; concurrent first callers wait for the same opening. Also loads the
    // access token from the credential store, and moves a token still found in "kUser" there.
    // Never fails: a store that cannot be opened is reported on the debug console and then
    // behaves as an empty store that cannot be written.
    static QCoro::Task<StorageManager *> init();
    static bool isOpen();

    // The two halves of init() for the client's start: the store alone, at once (the first frame
    // reads it), and the credential store's token later (the keychain answers over the session bus
    // and loads its own libraries: that waits until the first frame is on the screen).
    // holdTokenLoad: the token is not read before startAccessTokenLoad(), whoever waits for it (the
    // client's first frame may open pages whose requests wait; the keychain must not load first).
    static void openPreferences(bool holdTokenLoad = false);
    static void startAccessTokenLoad();
    // Completes once the token of the open store is loaded (or moved out of "kUser"); the first
    // caller starts the load (once it is not held), later ones wait for the same load. At once
    // when there is nothing to load: the store is not open, or its token was loaded already.
    // Every request waits for it, so none goes out signed out while the token is on its way.
    static QCoro::Task<void> accessTokenReady();
    static bool isAccessTokenLoaded();

    static bool getBool(const QString &key, bool defValue = false);
    static QString getString(const QString &key);
    static bool contains(const QString &key);
    // The stored text decoded as a JSON object; nothing when the store is not open, the key is
    // absent or the text empty. Throws JsonFormatError / JsonTypeError for a text that is no
    // JSON object.
    static std::optional<json::object> getObject(const QString &key);
    // Each stored text decoded as a JSON object; nothing when the store is not open or the key is
    // absent. Throws like getObject for an element that is no JSON object.
    static std::optional<std::vector<json::object>> getObjectList(const QString &key);

    // Each completes with true when the value was stored; false while the store is not open.
    static QCoro::Task<bool> putBool(QString key, bool value);
    static QCoro::Task<bool> putString(QString key, QString value);
    static QCoro::Task<bool> putObject(QString key, json::object value);
    static QCoro::Task<bool> putObjectList(QString key, std::vector<json::object> list);
    static QCoro::Task<bool> remove(QString key);

    // The access token as last loaded or set (the empty text for none). Held in memory, so a
    // request does not query the credential store; set/remove take effect at once.
    static QString accessToken();
    // Keeps the token in memory at once and completes with true when the credential store holds
    // it. Without a usable credential store the token is kept for this run only (never in the
    // clear), and the task completes with false.
    static QCoro::Task<bool> putAccessToken(QString token);
    // Forgets the token at once; completes with true when the credential store no longer has it.
    static QCoro::Task<bool> removeAccessToken();

    // The credential store's service name under which the token is kept. Tests give each run its
    // own name; the client keeps the default.
    static void setKeychainService(const QString &service);
    static QString keychainService();

    // Where the store keeps its file.
    static QString storePath();

    // Test-only: forgets the open store and the token held in memory (nothing on disk or in the
    // credential store), so a test can open the store again; and how often a store was opened.
    static void resetForTesting();
    static int openCountForTesting();

private:
    StorageManager() = default;
    static QCoro::Task<void> loadOrMoveAccessToken();
    static QCoro::Task<void> loadAccessToken();
};
