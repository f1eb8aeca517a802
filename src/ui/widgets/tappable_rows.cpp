#include "ui/widgets/tappable_rows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTreeView>

#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/accessible_registry.h"

namespace {
class Relay;

// The relay of each list tapped through here (a relay goes with its list, before the list is gone).
QHash<const QObject *, Relay *> &relays() {
    static QHash<const QObject *, Relay *> all;
    return all;
}

// What a list's rows do when tapped, kept with the list, and the accessibility interfaces of its rows
// (part -1) and of the buttons they paint (part 0, 1, ...), one per row and part while the row stands
// for the same item: a screen reader that holds an id finds the same row on its next question.
class Relay : public QObject {
public:
    Relay(QAbstractItemView *view, tappablerows::Tap tap, QList<tappablerows::Part> parts)
        : QObject(view), view(view), tree(qobject_cast<QTreeView *>(view)), tap(std::move(tap)),
          parts(std::move(parts)) {
        relays().insert(view, this);
        if (tree) {
            // A tree's rows are the rows it shows, in order: opening or closing a region changes them.
            connect(tree, &QTreeView::expanded, this, &Relay::forget);
            connect(tree, &QTreeView::collapsed, this, &Relay::forget);
        }
    }
    ~Relay() override {
        if (relays().value(view) == this)
            relays().remove(view);
        forget();
    }

    QModelIndex index(int row) const {
        if (tree) {
            const QList<QPersistentModelIndex> &all = treeRows();
            return row >= 0 && row < all.size() ? QModelIndex(all.at(row)) : QModelIndex();
        }
        const auto *list = static_cast<QListView *>(view);
        const QAbstractItemModel *m = view->model();
        return m && row >= 0 && row < rows() ? m->index(row, list->modelColumn(), view->rootIndex()) : QModelIndex();
    }
    int rows() const {
        if (tree)
            return int(treeRows().size());
        return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    }
    // The row that shows `i` (-1: none shows it, hidden or inside a closed region).
    int rowOf(const QModelIndex &i) const {
        if (!i.isValid())
            return -1;
        if (tree)
            return int(treeRows().indexOf(QPersistentModelIndex(i)));
        return static_cast<QListView *>(view)->isRowHidden(i.row()) ? -1 : i.row();
    }
    // A tree's shown rows, made again after any change.
    const QList<QPersistentModelIndex> &treeRows() const {
        watch(view->model());
        if (!shownValid) {
            shown.clear();
            addShown(view->rootIndex());
            shownValid = true;
        }
        return shown;
    }
    void addShown(const QModelIndex &parent) const {
        const QAbstractItemModel *m = view->model();
        if (!m)
            return;
        for (int r = 0; r < m->rowCount(parent); ++r) {
            if (tree->isRowHidden(r, parent))
                continue;
            const QModelIndex i = m->index(r, 0, parent);
            shown.append(i);
            if (tree->isExpanded(i))
                addShown(i);
        }
    }
    QAccessibleInterface *accessible(int row, int part) const;
    // Rows that go or move stand for other items: their interfaces go with them at once. Rows added
    // after the last keep those above.
    void watch(QAbstractItemModel *model) const {
        if (model == watched)
            return;
        if (watched)
            QObject::disconnect(watched, nullptr, this, nullptr);
        watched = model;
        if (!model)
            return;
        auto *self = const_cast<Relay *>(this);
        connect(model, &QAbstractItemModel::modelAboutToBeReset, self, &Relay::forget);
        connect(model, &QAbstractItemModel::layoutAboutToBeChanged, self, &Relay::forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, self, &Relay::forget);
        connect(model, &QAbstractItemModel::rowsAboutToBeMoved, self, &Relay::forget);
        if (tree) {
            // A tree's shown rows are made again once the model has changed, too.
            connect(model, &QAbstractItemModel::modelReset, self, &Relay::forget);
            connect(model, &QAbstractItemModel::layoutChanged, self, &Relay::forget);
            connect(model, &QAbstractItemModel::rowsInserted, self, &Relay::forget);
            connect(model, &QAbstractItemModel::rowsRemoved, self, &Relay::forget);
            connect(model, &QAbstractItemModel::rowsMoved, self, &Relay::forget);
        }
    }
    void forget() {
        shownValid = false;
        for (const QAccessible::Id id : std::as_const(ids))
            QAccessible::deleteAccessibleInterface(id);
        ids.clear();
    }
    // A tap as a hand makes it: the row becomes the current one, then the tap (a copy: the tap may
    // close the list, and this with it).
    void press(const QModelIndex &i, tappablerows::Tap what) {
        view->setCurrentIndex(i);
        what(i);
    }

    QAbstractItemView *view;
    QTreeView *tree; // null for a list
    tappablerows::Tap tap;
    QList<tappablerows::Part> parts;
    tappablerows::Tap toggle; // what Toggle does to a row holding a tick (none: its tick flips)
    mutable QHash<quint64, QAccessible::Id> ids;
    mutable QPointer<QAbstractItemModel> watched;
    mutable QList<QPersistentModelIndex> shown;
    mutable bool shownValid = false;
};

// A row a tap ticks: checkable, and holding a tick (a list widget's rows are checkable by default).
bool ticks(const QModelIndex &i) {
    return (i.flags() & Qt::ItemIsUserCheckable) && i.data(Qt::CheckStateRole).isValid();
}

Relay *relayOf(const QObject *view) { return relays().value(view); }

class RowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(const Relay *relay, const QModelIndex &index, int part)
        : _relay(const_cast<Relay *>(relay)), _index(index), _part(part) {}
    const QPersistentModelIndex &index() const { return _index; }
    int part() const { return _part; }
    const Relay *relay() const { return _relay; }

    bool isValid() const override {
        return _relay && _index.isValid() && (_part < 0 || (_part < _relay->parts.size() && !partRect(_part).isEmpty()));
    }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return _relay ? _relay->view->window()->windowHandle() : nullptr; }
    QAccessibleInterface *parent() const override {
        if (!_relay)
            return nullptr;
        return _part < 0 ? QAccessible::queryAccessibleInterface(_relay->view)
                         : _relay->accessible(_relay->rowOf(_index), -1);
    }
    int childCount() const override { return int(shownParts().size()); }
    QAccessibleInterface *child(int i) const override {
        const QList<int> shown = shownParts();
        return i >= 0 && i < shown.size() ? _relay->accessible(_relay->rowOf(_index), shown[i]) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        const auto *c = dynamic_cast<const RowAccessible *>(child);
        if (!c || c->_relay != _relay || c->_index != _index)
            return -1;
        return int(shownParts().indexOf(c->_part));
    }
    QAccessibleInterface *childAt(int x, int y) const override { return childUnder(this, x, y); }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (_part >= 0)
            return t == QAccessible::Name ? _relay->parts[_part].name : QString();
        if (t == QAccessible::Description)
            return _index.data(Qt::AccessibleDescriptionRole).toString();
        if (t != QAccessible::Name)
            return {};
        const QString told = _index.data(Qt::AccessibleTextRole).toString();
        return told.isEmpty() ? _index.data(Qt::DisplayRole).toString() : told;
    }
    void setText(QAccessible::Text, const QString &) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = _part < 0 ? _relay->view->visualRect(_index) : partRect(_part);
        return QRect(_relay->view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override {
        if (_part >= 0)
            return QAccessible::Button;
        return _relay && _relay->tree ? QAccessible::TreeItem : QAccessible::ListItem;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        const QAbstractItemView *view = _relay ? _relay->view : nullptr;
        if (!isValid() || !view->isVisible() || _relay->rowOf(_index) < 0) {
            s.invisible = true;
            return s;
        }
        if (_part < 0 && _relay->tree && view->model()->hasChildren(_index)) {
            s.expandable = true;
            s.expanded = _relay->tree->isExpanded(_index);
            s.collapsed = !s.expanded;
        }
        s.offscreen = !view->viewport()->rect().intersects(view->visualRect(_index));
        const Qt::ItemFlags flags = _index.flags();
        s.disabled = !(flags & Qt::ItemIsEnabled) || !view->isEnabled();
        if (_part >= 0)
            return s;
        s.focusable = true;
        s.focused = view->hasFocus() && view->currentIndex() == _index;
        if (view->selectionMode() != QAbstractItemView::NoSelection && (flags & Qt::ItemIsSelectable)) {
            s.selectable = true;
            s.selected = view->selectionModel() && view->selectionModel()->isSelected(_index);
        }
        if (ticks(_index)) {
            s.checkable = true;
            s.checked = _index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        }
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType t) override {
        return t == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this) : nullptr;
    }
    QStringList actionNames() const override {
        if (!isValid() || state().disabled)
            return {};
        if (_part >= 0)
            return {pressAction()};
        QStringList names{setFocusAction()};
        if (_relay->tap)
            names.prepend(pressAction());
        if (ticks(_index))
            names << toggleAction();
        return names;
    }
    void doAction(const QString &name) override {
        if (!actionNames().contains(name))
            return;
        QAbstractItemView *view = _relay->view;
        const QModelIndex i = _index;
        if (name == setFocusAction()) {
            view->setFocus(Qt::OtherFocusReason);
            view->setCurrentIndex(i);
        } else if (name == toggleAction() && _relay->toggle) {
            _relay->press(i, _relay->toggle);
        } else if (name == toggleAction()) {
            const bool ticked = i.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            view->model()->setData(i, ticked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        } else if (_part >= 0) {
            _relay->press(i, _relay->parts[_part].press);
        } else {
            _relay->press(i, _relay->tap);
        }
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        return name == pressAction() && _part < 0 && _relay && _relay->tap ? QStringList{QStringLiteral("Return")}
                                                                            : QStringList();
    }

private:
    QRect partRect(int part) const {
        const auto &rect = _relay->parts[part].rect;
        return rect ? rect(_index) : QRect();
    }
    QList<int> shownParts() const {
        QList<int> shown;
        if (_part < 0 && _relay && _index.isValid())
            for (int p = 0; p < _relay->parts.size(); ++p)
                if (!partRect(p).isEmpty())
                    shown << p;
        return shown;
    }

    QPointer<Relay> _relay;
    QPersistentModelIndex _index;
    int _part;
};

QAccessibleInterface *Relay::accessible(int row, int part) const {
    watch(view->model());
    const QModelIndex i = index(row);
    if (!i.isValid())
        return nullptr;
    const quint64 key = (quint64(quint32(row)) << 16) | quint64(quint16(part + 1));
    if (const QAccessible::Id id = ids.value(key)) {
        // The same item still on this row: the same interface.
        auto *known = dynamic_cast<RowAccessible *>(QAccessible::accessibleInterface(id));
        if (known && known->index() == i)
            return known;
        QAccessible::deleteAccessibleInterface(id);
    }
    QAccessibleInterface *made = new RowAccessible(this, i, part);
    ids.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

// The list (or tree): its rows first, then its own child widgets (a pull-to-refresh list's notes).
class ListAccessible : public QAccessibleWidget {
public:
    explicit ListAccessible(QAbstractItemView *view)
        : QAccessibleWidget(view, qobject_cast<QTreeView *>(view) ? QAccessible::Tree : QAccessible::List) {}
    Relay *relay() const { return relayOf(widget()); }
    int rows() const { return relay() ? relay()->rows() : 0; }
    int childCount() const override { return rows() + QAccessibleWidget::childCount(); }
    QAccessibleInterface *child(int index) const override {
        if (index < 0)
            return nullptr;
        return index < rows() ? relay()->accessible(index, -1) : QAccessibleWidget::child(index - rows());
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        if (const auto *c = dynamic_cast<const RowAccessible *>(child))
            return c->relay() == relay() && c->part() < 0 && c->isValid() ? relay()->rowOf(c->index()) : -1;
        const int i = QAccessibleWidget::indexOfChild(child);
        return i < 0 ? -1 : rows() + i;
    }
    QAccessibleInterface *childAt(int x, int y) const override {
        auto *view = static_cast<QAbstractItemView *>(widget());
        const QModelIndex at = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
        const int row = relay() ? relay()->rowOf(at) : -1;
        return row >= 0 ? relay()->accessible(row, -1) : QAccessibleWidget::childAt(x, y);
    }
    QAccessibleInterface *focusChild() const override {
        auto *view = static_cast<QAbstractItemView *>(widget());
        const int current = relay() ? relay()->rowOf(view->currentIndex()) : -1;
        if (view->hasFocus() && current >= 0)
            return relay()->accessible(current, -1);
        return QAccessibleWidget::focusChild();
    }
};

QAccessibleInterface *listFactory(const QString &className, QObject *o) {
    if ((className != QLatin1String("QListView") && className != QLatin1String("QTreeView")) || !relayOf(o))
        return nullptr;
    return new ListAccessible(static_cast<QAbstractItemView *>(o));
}
} // namespace

namespace tappablerows {

namespace {
Relay *install(QAbstractItemView *view, Tap tap, QList<Part> parts) {
    static const bool installed = [] {
        QAccessible::installFactory(listFactory);
        return true;
    }();
    (void)installed;
    delete relayOf(view);
    auto *relay = new Relay(view, std::move(tap), std::move(parts));
    // Qt keeps the first interface made for an object, and one is made as soon as anything reports a
    // change (a name set, a model reset), even with no screen reader about: Qt's own table of rows
    // made while the list was built goes, so that the next question makes the list of tappable rows.
    if (QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(view);
        iface && !dynamic_cast<ListAccessible *>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
    return relay;
}
} // namespace

void pressable(QListView *view, Tap tap, QList<Part> parts) { install(view, std::move(tap), std::move(parts)); }

void pressable(QTreeView *view, Tap tap) {
    Relay *relay = install(view, tap, {});
    relay->toggle = std::move(tap);
}

void onTap(QListView *view, QObject *context, Tap tap, QList<Part> parts) {
    pressable(view, tap, std::move(parts));
    QObject::connect(view, &QAbstractItemView::clicked, context, tap);
    KeyboardUtil::activateRowOnEnter(view, [view, tap](int row) {
        tap(view->model()->index(row, view->modelColumn(), view->rootIndex()));
    });
}

bool isTappable(const QAbstractItemView *view) { return relayOf(view) != nullptr; }

bool tap(QAbstractItemView *view, const QModelIndex &index) {
    Relay *relay = relayOf(view);
    if (!relay || !relay->tap || !index.isValid())
        return false;
    relay->press(index, relay->tap);
    return true;
}

} // namespace tappablerows
