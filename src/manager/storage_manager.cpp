/*
 * Keeps preferences in an INI file and the access token in the system's credential store, with a
 * copy of the token in memory that accessToken() returns without waiting. openPreferences() comes
 * first; without an open file the getters give defaults and the setters false. The token is loaded
 * separately: openPreferences(true) holds the load back until startAccessTokenLoad(), and
 * accessTokenReady() runs it under a lock and lets callers wait for it. Token changes are counted,
 * so a slow load can tell that it was overtaken. All state is global and meant for one thread.
 */
#include "manager/storage_manager.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <qt6keychain/keychain.h>

#include <chrono>
#include <coroutine>
#include <deque>
#include <memory>
#include <type_traits>

namespace {

// A mutual-exclusion lock for coroutines on one thread: a waiter suspends instead of blocking the
// event loop, and is resumed from the event loop when the lock passes to it.
class AsyncLock {
public:
    // Owns the lock until it is destroyed. Keep it in a named variable: a discarded result of
    // co_await lock() would release the lock at the end of that statement.
    class Guard {
    public:
        explicit Guard(AsyncLock *lock) : _lock(lock) {}
        // The moved-from guard is left with null, so the lock is released once only.
        Guard(Guard &&other) noexcept : _lock(std::exchange(other._lock, nullptr)) {}
        Guard(const Guard &) = delete;
        Guard &operator=(const Guard &) = delete;
        Guard &operator=(Guard &&) = delete;
        ~Guard() {
            if (_lock)
                _lock->unlock();
        }

    private:
        AsyncLock *_lock;
    };

    // A free lock is taken in await_ready() without suspending; otherwise the caller joins the
    // queue, which is served in order of arrival.
    auto lock() {
        struct Awaiter {
            AsyncLock &lock;
            bool await_ready() noexcept {
                if (lock._locked)
                    return false;
                lock._locked = true;
                return true;
            }
            void await_suspend(std::coroutine_handle<> waiter) { lock._waiters.push_back(waiter); }
            // The lock is already held here on both paths: taken in await_ready() or passed on by
            // unlock().
            Guard await_resume() noexcept { return Guard(&lock); }
        };
        return Awaiter{*this};
    }

private:
    void unlock() {
        if (_waiters.empty()) {
            _locked = false;
            return;
        }
        // The lock passes straight to the next waiter (it stays locked).
        const std::coroutine_handle<> next = _waiters.front();
        // Taken off the queue before it is resumed, as the resumed coroutine may itself release
        // the lock and come back here. The queued call keeps it from running inside the destructor
        // of the guard that is letting go.
        _waiters.pop_front();
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [next]() { next.resume(); }, Qt::QueuedConnection);
        else
            next.resume();
    }

    bool _locked = false;
    std::deque<std::coroutine_handle<>> _waiters;
};

// Must stay the same text as SpHelper::kUser, since the token move below rewrites that entry.
const QString kUserKey = QStringLiteral("kUser");
const QString kTokenEntry = QStringLiteral("accessToken");
constexpr std::chrono::seconds kKeychainTimeout{20};

// Two locks are needed: init() holds this one while accessTokenReady() takes g_tokenLock. With a
// single lock init() would wait for itself.
AsyncLock g_lock;
AsyncLock g_tokenLock;
std::unique_ptr<QSettings> g_prefs;
StorageManager *g_singleton = nullptr;
int g_openCount = 0;
// True once opening was tried, even if it failed; whether there is a usable file is told by
// g_prefs.
bool g_preferencesOpened = false;
bool g_tokenPending = false; // the store is open, its token not loaded yet
bool g_tokenHeld = false;    // ... and not to be read before startAccessTokenLoad()
std::vector<std::coroutine_handle<>> g_tokenHeldWaiters;
// Counts the changes of the token held in memory: a load that was overtaken by a sign-in or a
// sign-out while the credential store answered keeps what they set.
quint64 g_tokenChanges = 0;
// The value of g_tokenChanges when the store was opened; loadAccessToken() compares the two.
quint64 g_tokenChangesAtOpen = 0;
QString g_keychainService = QStringLiteral("orvalin-client");
QString g_token;

// With both flags false the job failed or timed out, and errorText says why. The text is filled
// only by a successful read.
struct KeychainOutcome {
    bool ok = false;
    bool notFound = false;
    QString errorText;
    QString text;
};

// Runs one credential-store job to its end (or a time-out) and reports how it went.
template <typename JobType>
QCoro::Task<KeychainOutcome> runKeychainJob(JobType *job) {
    // The outcome is read from the job after it has finished, so it must not delete itself; this
    // function disposes of it on both paths.
    job->setAutoDelete(false);
    job->setInsecureFallback(false); // never fall back to a plain-text file
    job->setKey(kTokenEntry);
    QKeychain::Job *base = job;
    // Listen before starting, so a job that finishes at once is not missed.
    auto finished = qCoro(base, &QKeychain::Job::finished, kKeychainTimeout);
    job->start();
    const auto result = co_await finished;
    KeychainOutcome out;
    // An empty result means that the 20 seconds passed without the signal.
    if (!result) {
        // Let the job end on its own; deleting a running job is not safe.
        QObject::connect(base, &QKeychain::Job::finished, base, &QObject::deleteLater);
        out.errorText = QStringLiteral("no answer from the credential store");
        co_return out;
    }
    out.ok = job->error() == QKeychain::NoError;
    out.notFound = job->error() == QKeychain::EntryNotFound;
    out.errorText = job->errorString();
    // Decided at compile time, because only a read job brings a text back.
    if constexpr (std::is_same_v<JobType, QKeychain::ReadPasswordJob>) {
        if (out.ok)
            out.text = job->textData();
    }
    job->deleteLater();
    co_return out;
}

void warnNoCredentialStore(const QString &why) {
    qWarning().noquote() << "StorageManager: the credential store is unavailable (" + why +
                                "); the access token is kept in memory for this run only";
}

// Writes to disk at once, so a setter's true means more than a change in memory. Needs g_prefs to
// be set; callers check that first.
bool flush() {
    g_prefs->sync();
    return g_prefs->status() == QSettings::NoError;
}

json::object decodeObject(const QString &text) {
    json::value v = jsonutil::parse(text.toUtf8());
    if (auto *o = v.if_object())
        return std::move(*o);
    // Reached by valid JSON of another kind, such as [1]. Callers of getObject() and
    // getObjectList() must be ready to catch.
    throw JsonTypeError("stored value: expected a JSON object");
}

} // namespace

// The folder depends on the application name, which is why main() sets that name before opening
// the store.
QString StorageManager::storePath() {
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation) + QStringLiteral("/preferences.ini");
}

bool StorageManager::isOpen() { return g_prefs != nullptr; }

// Waits for the token too, so after openPreferences(true) it does not complete before
// startAccessTokenLoad() is called.
QCoro::Task<StorageManager *> StorageManager::init() {
    if (g_singleton)
        co_return g_singleton;
    auto guard = co_await g_lock.lock();
    // Checked again because another caller may have finished the work while this one waited for
    // the lock.
    if (!g_singleton) {
        openPreferences();
        co_await accessTokenReady();
        g_singleton = new StorageManager;
    }
    co_return g_singleton;
}

bool StorageManager::isAccessTokenLoaded() { return g_preferencesOpened && !g_tokenPending; }

namespace {
// Suspends its caller for as long as the token load is held back; startAccessTokenLoad() resumes
// those parked here.
struct TokenLoadAllowed {
    bool await_ready() const noexcept { return !g_tokenHeld; }
    void await_suspend(std::coroutine_handle<> waiter) { g_tokenHeldWaiters.push_back(waiter); }
    void await_resume() const noexcept {}
};
} // namespace

QCoro::Task<void> StorageManager::accessTokenReady() {
    if (!g_tokenPending)
        co_return;
    co_await TokenLoadAllowed{};
    auto guard = co_await g_tokenLock.lock();
    // Of several callers waiting for the lock, the first does the load and the others find it
    // done. The flag falls only after the load has ended, so isAccessTokenLoaded() does not turn
    // true early.
    if (g_tokenPending) {
        co_await loadOrMoveAccessToken();
        g_tokenPending = false;
    }
}

void StorageManager::startAccessTokenLoad() {
    if (!g_tokenHeld)
        return;
    // Cleared before accessTokenReady() is called below, which would otherwise park itself in the
    // list. That call starts the load even when nobody is waiting for it.
    g_tokenHeld = false;
    // Resumed from the event loop, like the lock's waiters.
    for (const std::coroutine_handle<> waiter : std::exchange(g_tokenHeldWaiters, {})) {
        if (auto *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, [waiter]() { waiter.resume(); }, Qt::QueuedConnection);
        else
            waiter.resume();
    }
    (void)accessTokenReady();
}

void StorageManager::openPreferences(bool holdTokenLoad) {
    if (g_preferencesOpened)
        return;
    // Set before the file is tried, so a failed opening is not repeated by the next call.
    g_preferencesOpened = true;
    g_tokenPending = true;
    g_tokenHeld = holdTokenLoad;
    g_tokenChangesAtOpen = g_tokenChanges;
    ++g_openCount;
    const QString path = storePath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto prefs = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // Something other than a regular file at the path, such as a folder, also counts as a failure.
    // g_prefs then stays null, but the token can still be loaded from the credential store.
    if (prefs->status() != QSettings::NoError || (QFileInfo::exists(path) && !QFileInfo(path).isFile())) {
        qDebug().noquote() << "StorageManager: the preferences store" << path
                           << "cannot be opened; starting without stored data";
    } else {
        g_prefs = std::move(prefs);
    }
}

QCoro::Task<void> StorageManager::loadOrMoveAccessToken() {
    // A token left in "kUser" by an earlier version moves to the credential store.
    std::optional<json::object> strayUser;
    if (g_prefs && g_prefs->contains(kUserKey)) {
        try {
            auto user = getObject(kUserKey);
            if (user) {
                const auto *token = user->if_contains("accessToken");
                // Null, an empty text or another type is no token to move; the credential store is
                // then read as usual.
                if (token && token->is_string() && !token->as_string().empty())
                    strayUser = std::move(user);
            }
        } catch (const std::exception &e) {
            // Caught here so that the load goes on: an exception would leave accessTokenReady()
            // before it clears g_tokenPending.
            qDebug().noquote() << "StorageManager: the stored user is unreadable (" << e.what()
                               << "); treated as no user stored";
        }
    }
    if (strayUser) {
        const QString token = jsonutil::toQString((*strayUser)["accessToken"].as_string());
        // Also sets the token in memory, so this path needs no read from the credential store.
        co_await putAccessToken(token);
        // Rewritten even when the credential store failed: the token must not stay in the clear.
        (*strayUser)["accessToken"] = nullptr;
        g_prefs->setValue(kUserKey, QString::fromUtf8(jsonutil::serialize(*strayUser)));
        if (!flush())
            qDebug().noquote() << "StorageManager: could not rewrite the stored user";
    } else {
        co_await loadAccessToken();
    }
}

QCoro::Task<void> StorageManager::loadAccessToken() {
    auto *job = new QKeychain::ReadPasswordJob(g_keychainService);
    const KeychainOutcome out = co_await runKeychainJob(job);
    if (g_tokenChanges != g_tokenChangesAtOpen)
        co_return; // signed in or out since the store opened: that token is the one that counts
    // An entry that is not found is the ordinary signed-out state and gives no warning; the token
    // just stays empty.
    if (out.ok)
        g_token = out.text;
    else if (!out.notFound)
        warnNoCredentialStore(out.errorText);
}

// Does not wait: before the load has finished it may be empty although a token is stored.
QString StorageManager::accessToken() { return g_token; }

QCoro::Task<bool> StorageManager::putAccessToken(QString token) {
    if (token.isEmpty())
        co_return co_await removeAccessToken();
    // Memory and counter change before the first wait. Requests see the new token at once, and a
    // load still under way will not overwrite it. A failed write returns false but leaves the
    // token usable for this run.
    g_token = token;
    ++g_tokenChanges;
    auto *job = new QKeychain::WritePasswordJob(g_keychainService);
    job->setTextData(token);
    const KeychainOutcome out = co_await runKeychainJob(job);
    if (!out.ok)
        warnNoCredentialStore(out.errorText);
    co_return out.ok;
}

QCoro::Task<bool> StorageManager::removeAccessToken() {
    g_token.clear();
    ++g_tokenChanges;
    auto *job = new QKeychain::DeletePasswordJob(g_keychainService);
    const KeychainOutcome out = co_await runKeychainJob(job);
    if (!out.ok && !out.notFound)
        qWarning().noquote() << "StorageManager: could not remove the access token from the credential store ("
                                    + out.errorText + ")";
    // Nothing to remove counts as success, so signing out twice gives true both times.
    co_return out.ok || out.notFound;
}

// Applies to jobs created from now on; an entry under the former name stays where it is.
void StorageManager::setKeychainService(const QString &service) { g_keychainService = service; }
QString StorageManager::keychainService() { return g_keychainService; }

bool StorageManager::getBool(const QString &key, bool defValue) {
    // The default is for a missing key only: a stored false is returned even when the default is
    // true.
    if (!g_prefs || !g_prefs->contains(key))
        return defValue;
    return g_prefs->value(key).toBool();
}

QString StorageManager::getString(const QString &key) {
    if (!g_prefs)
        return {};
    return g_prefs->value(key).toString();
}

bool StorageManager::contains(const QString &key) { return g_prefs && g_prefs->contains(key); }

// Null covers a closed store, a missing key and an empty text; a text that is no JSON object
// throws instead.
std::optional<json::object> StorageManager::getObject(const QString &key) {
    if (!g_prefs || !g_prefs->contains(key))
        return std::nullopt;
    const QString text = g_prefs->value(key).toString();
    if (text.isEmpty())
        return std::nullopt;
    return decodeObject(text);
}

std::optional<std::vector<json::object>> StorageManager::getObjectList(const QString &key) {
    if (!g_prefs || !g_prefs->contains(key))
        return std::nullopt;
    // A list of one may come back from the INI file as a plain string, which toStringList() turns
    // into one entry again.
    const QStringList texts = g_prefs->value(key).toStringList();
    std::vector<json::object> list;
    list.reserve(std::size_t(texts.size()));
    for (const QString &text : texts)
        list.push_back(decodeObject(text));
    return list;
}

// Like the other setters it never suspends, so the write is done by the time the task is returned,
// even if the caller drops the task.
QCoro::Task<bool> StorageManager::putBool(QString key, bool value) {
    if (!g_prefs)
        co_return false;
    g_prefs->setValue(key, value);
    co_return flush();
}

QCoro::Task<bool> StorageManager::putString(QString key, QString value) {
    if (!g_prefs)
        co_return false;
    g_prefs->setValue(key, value);
    co_return flush();
}

QCoro::Task<bool> StorageManager::putObject(QString key, json::object value) {
    if (!g_prefs)
        co_return false;
    g_prefs->setValue(key, QString::fromUtf8(jsonutil::serialize(value)));
    co_return flush();
}

QCoro::Task<bool> StorageManager::putObjectList(QString key, std::vector<json::object> list) {
    if (!g_prefs)
        co_return false;
    QStringList texts;
    texts.reserve(qsizetype(list.size()));
    for (const auto &o : list)
        texts.append(QString::fromUtf8(jsonutil::serialize(o)));
    // Each object is stored as a JSON text of its own, the form getObjectList() decodes entry by
    // entry.
    g_prefs->setValue(key, texts);
    co_return flush();
}

QCoro::Task<bool> StorageManager::remove(QString key) {
    if (!g_prefs)
        co_return false;
    g_prefs->remove(key);
    co_return flush();
}

// Closes the store so that a test can open it anew. The open count and the credential store's
// service name carry over.
void StorageManager::resetForTesting() {
    g_prefs.reset();
    g_preferencesOpened = false;
    g_tokenPending = false;
    g_tokenHeld = false;
    g_tokenHeldWaiters.clear();
    // Counts as a token change, so a load answered before the next opening leaves the cleared
    // token alone.
    ++g_tokenChanges;
    delete g_singleton;
    g_singleton = nullptr;
    g_token.clear();
}

int StorageManager::openCountForTesting() { return g_openCount; }
