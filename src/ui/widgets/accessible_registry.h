#pragma once
// The accessibility interfaces of the parts a control paints itself (a card's texts, a day of a
// month), one per key, registered once so that a part keeps its id while it is shown: a screen
// reader that holds a part's id finds the same part on its next question. clear() ends them all, when
// the parts change or the control goes.
#include <QAccessible>
#include <QHash>

template <typename Key>
class AccessibleRegistry {
public:
    // The interface of `key`, made by `make()` the first time it is asked for (or after clear()).
    template <typename Make>
    QAccessibleInterface *get(const Key &key, Make make) const {
        if (const auto id = _ids.value(key))
            if (QAccessibleInterface *iface = QAccessible::accessibleInterface(id))
                return iface;
        QAccessibleInterface *iface = make();
        _ids.insert(key, QAccessible::registerAccessibleInterface(iface));
        return iface;
    }
    void clear() {
        for (const QAccessible::Id id : std::as_const(_ids))
            QAccessible::deleteAccessibleInterface(id);
        _ids.clear();
    }

private:
    mutable QHash<Key, QAccessible::Id> _ids;
};

// The child of `parent` whose rectangle holds the point (screen coordinates), or null: childAt of the
// parts a control paints.
inline QAccessibleInterface *childUnder(const QAccessibleInterface *parent, int x, int y) {
    for (int i = 0; i < parent->childCount(); ++i)
        if (QAccessibleInterface *c = parent->child(i); c && c->rect().contains(x, y))
            return c;
    return nullptr;
}
