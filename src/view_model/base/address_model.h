#pragma once
// The view model of the area selector: the platform's region tree (provinces, their cities, their
// districts) with one mark per node, the preselection given as region ids, and the rules by which
// ticks, removed chips and "全选" change the marks.
//
// There is no partly marked state: a node is marked when it was ticked itself or when every one of
// its children is marked; the marked descendants of an unmarked node are reported one by one.
//
// Nodes are addressed by their path: the row of the province, then of the city inside it, and so on.
#include "model/entity/address_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <cstdint>

class AddressModel : public BaseModel {
    Q_OBJECT
public:
    using NodePath = QList<int>;

    // isSimple loads the reduced tree, otherwise the full one.
    AddressModel(QStringList selectedAddressInfoIds, bool isSimple, QObject *parent = nullptr);

    const QStringList &selectedAddressInfoIds() const { return _selectedAddressInfoIds; }
    bool isSimple() const { return _isSimple; }
    // The provinces in server order; empty until a load succeeds.
    const QList<AddressInfo> &addressInfoList() const { return _addressInfoList; }
    // The node at `path`, or null when there is none.
    const AddressInfo *node(const NodePath &path) const;

    // Busy, then idle with the tree and the preselection applied, empty when the platform has no
    // tree (the provinces held so far stay), or error. A newer load overtakes an older one.
    QCoro::Task<void> getAddressInfo();

    // A tick on a row: the node's mark inverts, its subtree follows, and each ancestor from the
    // parent up is marked exactly when all its children are. Notifies.
    void toggleSelectState(const NodePath &path);
    // Single choice: the node (with its subtree) becomes the only marked node; its ancestors stay
    // unmarked, so a lone city is handed back as that city inside its province. Notifies.
    void chooseSingle(const NodePath &path);
    // Removing a chosen area: the node and its subtree are unmarked and its ancestors recomputed
    // from the bottom up. Notifies, also for a path that names no node.
    void changeSelectState(const NodePath &path);
    // Every node of the tree gets `value`. Notifies.
    void changeAllSelectedState(bool value);
    // Whether every province is marked (so also with no province at all).
    bool isAllSelected() const;

    // The topmost marked nodes in tree order, each with its subtree.
    QList<AddressInfo> getSelectedAddressList() const;
    // Their paths, in the same order.
    QList<NodePath> selectedAddressPaths() const;

    // The expanded state of a row, kept in its node; the view's own state, so nothing is notified.
    void setExpanded(const NodePath &path, bool expanded);

    // What the selector hands back for a tree: the topmost marked nodes with their subtrees.
    static QList<AddressInfo> selectedAddresses(const QList<AddressInfo> &provinces);
    // ... or, with parents, one entry per path from a province down to a topmost marked node: the
    // province alone, province and city, or province, city and district, the marked end without
    // children.
    static QList<AddressInfo> selectedAddressesWithParent(const QList<AddressInfo> &provinces);

    void dispose() override;

private:
    AddressInfo *mutableNode(const NodePath &path);
    void recomputeAncestors(const NodePath &path);

    QStringList _selectedAddressInfoIds;
    bool _isSimple;
    QList<AddressInfo> _addressInfoList;
    std::uint64_t _generation = 0;
};
