#include "view_model/base/address_model.h"

#include "view_model/base/area_tree_model.h"

#include <QDebug>
#include <QPointer>

namespace {

void markSubtree(AddressInfo &node, bool value) {
    node.isSelect = value;
    for (AddressInfo &child : node.nodes)
        markSubtree(child, value);
}

void markAll(QList<AddressInfo> &list, bool value) {
    for (AddressInfo &node : list)
        markSubtree(node, value);
}

bool allChildrenMarked(const AddressInfo &node) {
    for (const AddressInfo &child : node.nodes) {
        if (!child.isSelect)
            return false;
    }
    return true;
}

// A preselected node takes its whole subtree; below it nothing is searched. Ancestors are left as they
// are, so a city whose districts are all named one by one stays unmarked.
void applyPreselection(QList<AddressInfo> &list, const QStringList &ids) {
    for (AddressInfo &node : list) {
        if (node.id && ids.contains(*node.id))
            markSubtree(node, true);
        else
            applyPreselection(node.nodes, ids);
    }
}

void collectTopmost(const QList<AddressInfo> &list, AddressModel::NodePath &path, QList<AddressModel::NodePath> *paths,
                    QList<AddressInfo> *nodes) {
    for (int i = 0; i < list.size(); ++i) {
        path.append(i);
        const AddressInfo &node = list.at(i);
        if (node.isSelect) {
            if (paths)
                paths->append(path);
            if (nodes)
                nodes->append(node);
        } else {
            collectTopmost(node.nodes, path, paths, nodes);
        }
        path.removeLast();
    }
}

// The chains of a node: a marked node is one chain, itself without children; an unmarked one gives one
// marked copy of itself per child that leads to a mark, holding that child's chains.
QList<AddressInfo> chainsOf(const AddressInfo &node) {
    if (node.isSelect)
        return {AddressInfo(node.id, node.text, {}, true)};
    QList<AddressInfo> copies;
    for (const AddressInfo &child : node.nodes) {
        QList<AddressInfo> below = chainsOf(child);
        if (!below.isEmpty())
            copies.append(AddressInfo(node.id, node.text, std::move(below), true));
    }
    return copies;
}

} // namespace

AddressModel::AddressModel(QStringList selectedAddressInfoIds, bool isSimple, QObject *parent)
    : BaseModel(parent), _selectedAddressInfoIds(std::move(selectedAddressInfoIds)), _isSimple(isSimple) {}

void AddressModel::dispose() {
    ++_generation; // answers still in flight are dropped
    BaseModel::dispose();
}

const AddressInfo *AddressModel::node(const NodePath &path) const {
    if (path.isEmpty())
        return nullptr;
    const QList<AddressInfo> *level = &_addressInfoList;
    const AddressInfo *found = nullptr;
    for (int row : path) {
        if (row < 0 || row >= level->size())
            return nullptr;
        found = &level->at(row);
        level = &found->nodes;
    }
    return found;
}

AddressInfo *AddressModel::mutableNode(const NodePath &path) {
    if (!node(path))
        return nullptr;
    QList<AddressInfo> *level = &_addressInfoList;
    AddressInfo *found = nullptr;
    for (int row : path) {
        found = &(*level)[row];
        level = &found->nodes;
    }
    return found;
}

QCoro::Task<void> AddressModel::getAddressInfo() {
    QPointer<AddressModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    std::exception_ptr failure;
    try {
        std::optional<QList<AddressInfo>> provinces = co_await loadAreaProvinces(_isSimple);
        if (!self || self->_generation != generation)
            co_return;
        if (!provinces) {
            self->setEmpty(); // what was shown before stays in the list
            co_return;
        }
        self->_addressInfoList = std::move(*provinces);
        if (!self->_selectedAddressInfoIds.isEmpty())
            applyPreselection(self->_addressInfoList, self->_selectedAddressInfoIds);
        self->setIdle();
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || self->_generation != generation)
        co_return;
    self->setError(failure); // also prints the failure
}

void AddressModel::recomputeAncestors(const NodePath &path) {
    for (qsizetype depth = path.size() - 1; depth >= 1; --depth) {
        AddressInfo *ancestor = mutableNode(path.first(depth));
        ancestor->isSelect = allChildrenMarked(*ancestor);
    }
}

void AddressModel::toggleSelectState(const NodePath &path) {
    AddressInfo *target = mutableNode(path);
    if (!target)
        return;
    markSubtree(*target, !target->isSelect);
    recomputeAncestors(path);
    notifyListeners();
}

void AddressModel::chooseSingle(const NodePath &path) {
    AddressInfo *target = mutableNode(path);
    if (!target)
        return;
    markAll(_addressInfoList, false);
    markSubtree(*mutableNode(path), true);
    notifyListeners();
}

void AddressModel::changeSelectState(const NodePath &path) {
    if (AddressInfo *target = mutableNode(path)) {
        markSubtree(*target, false);
        recomputeAncestors(path);
    }
    notifyListeners();
}

void AddressModel::changeAllSelectedState(bool value) {
    markAll(_addressInfoList, value);
    notifyListeners();
}

bool AddressModel::isAllSelected() const {
    for (const AddressInfo &province : _addressInfoList) {
        if (!province.isSelect)
            return false;
    }
    return true;
}

QList<AddressInfo> AddressModel::getSelectedAddressList() const { return selectedAddresses(_addressInfoList); }

QList<AddressModel::NodePath> AddressModel::selectedAddressPaths() const {
    QList<NodePath> paths;
    NodePath path;
    collectTopmost(_addressInfoList, path, &paths, nullptr);
    return paths;
}

void AddressModel::setExpanded(const NodePath &path, bool expanded) {
    if (AddressInfo *target = mutableNode(path))
        target->isExpanded = expanded;
}

QList<AddressInfo> AddressModel::selectedAddresses(const QList<AddressInfo> &provinces) {
    QList<AddressInfo> nodes;
    NodePath path;
    collectTopmost(provinces, path, nullptr, &nodes);
    return nodes;
}

QList<AddressInfo> AddressModel::selectedAddressesWithParent(const QList<AddressInfo> &provinces) {
    QList<AddressInfo> result;
    for (const AddressInfo &province : provinces) {
        for (const AddressInfo &copy : chainsOf(province)) {
            // A province copy that leads to several marks becomes one entry per path.
            if (copy.nodes.size() < 2) {
                result.append(copy);
                continue;
            }
            for (const AddressInfo &child : copy.nodes)
                result.append(AddressInfo(copy.id, copy.text, {child}, true));
        }
    }
    return result;
}
