#pragma once
// Process-wide named notifications between parts that do not know each other ("Logout",
// "changeTabIndex", "userInfo", "amountChanged"). Each name has at most one listener.
//
// Every listener is registered together with an owner object and is dropped when the owner is
// destroyed, so an event that arrives after a page has closed never reaches the closed page.
#include "util/json.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>

class EventBus : public QObject {
    Q_OBJECT
public:
    // The argument is any JSON value: a text, a number, or null for "nothing".
    using Listener = std::function<void(const json::value &)>;

    // The single instance, created on first use; used from the user-interface thread only.
    static EventBus &instance();

    // Makes `listener` the listener of `name`, replacing any earlier one. `owner` must not be null;
    // the registration ends when the owner is destroyed.
    void on(const QString &name, QObject *owner, Listener listener);
    void addListener(const QString &name, QObject *owner, Listener listener) { on(name, owner, std::move(listener)); }

    // Removes the listener of `name`; with an owner, only when that owner registered it, so a
    // closing page cannot remove the listener a newer page has put in place.
    void off(const QString &name, QObject *owner = nullptr);

    // Calls the listener of `name` at once with `argument`; does nothing when there is none.
    // An exception thrown by the listener reaches the caller.
    void commit(const QString &name, const json::value &argument = nullptr);
    void fire(const QString &name, const json::value &argument = nullptr) { commit(name, argument); }

    bool hasListener(const QString &name) const;

private:
    EventBus() = default;
    struct Entry {
        QPointer<QObject> owner;
        const QObject *ownerId = nullptr; // identity, still valid for comparison while it is destroyed
        QMetaObject::Connection destroyedConnection;
        std::shared_ptr<Listener> listener;
    };
    void removeEntry(const QString &name);
    QHash<QString, Entry> _listeners;
};
