#include "util/broadcast/event_bus.h"

#include <QDebug>

EventBus &EventBus::instance() {
    static EventBus *bus = new EventBus; // never destroyed: events may be sent during shutdown
    return *bus;
}

void EventBus::on(const QString &name, QObject *owner, Listener listener) {
    if (!owner || !listener) {
        qWarning().noquote() << "EventBus: listener for" << name << "ignored: it needs an owner and a function";
        return;
    }
    removeEntry(name);
    Entry entry;
    entry.owner = owner;
    entry.ownerId = owner;
    entry.listener = std::make_shared<Listener>(std::move(listener));
    entry.destroyedConnection = connect(owner, &QObject::destroyed, this, [this, name, owner]() {
        const auto it = _listeners.constFind(name);
        if (it != _listeners.constEnd() && it->ownerId == owner)
            removeEntry(name);
    });
    _listeners.insert(name, std::move(entry));
}

void EventBus::off(const QString &name, QObject *owner) {
    const auto it = _listeners.constFind(name);
    if (it == _listeners.constEnd())
        return;
    if (owner && it->ownerId != owner)
        return;
    removeEntry(name);
}

void EventBus::removeEntry(const QString &name) {
    const auto it = _listeners.find(name);
    if (it == _listeners.end())
        return;
    disconnect(it->destroyedConnection);
    _listeners.erase(it);
}

bool EventBus::hasListener(const QString &name) const {
    const auto it = _listeners.constFind(name);
    return it != _listeners.constEnd() && !it->owner.isNull();
}

void EventBus::commit(const QString &name, const json::value &argument) {
    const auto it = _listeners.constFind(name);
    if (it == _listeners.constEnd() || it->owner.isNull())
        return;
    // Held by a copy so the listener may replace or remove itself while it runs.
    const std::shared_ptr<Listener> listener = it->listener;
    (*listener)(argument);
}
