#pragma once
// The area selector "地区选择": a side window with the platform's region tree, in which the user marks
// provinces, cities and districts (or, in single choice, taps one region), and which hands the chosen
// regions back to its opener.
//
//   auto areas = co_await showAddressSelectDialog(this, false, false, company.serviceAreas);
//   if (areas) ...  // confirmed: maybe an empty list; nullopt: closed without confirming
//
// Driving it from a GUI test (object names, all inside the side window's page):
//   "addressSelectorPage"     the AddressSelectorDialogPage
//   "addressSelectChips"      the chip area; each chip is an AreaChip named "addressSelectChip" whose
//                             text and accessible name are the area's name (a click removes it)
//   "addressSelectAll"        the "全选" check box (NoStateRoundCheckBox)
//   "addressSelectTree"       the AreaTreeView; rows are items of its model, named by the area's name.
//                             tree->indexOfNames({"浙江省", "杭州市"}) finds a row;
//                             QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->namePoint(i))
//                             ticks it (single choice: picks a leaf, opens or closes a parent), and
//                             tree->arrowPoint(i) opens or closes it. The keyboard works as well:
//                             arrows move, Right/Left open/close, Space or Enter ticks.
//   "addressSelectCancel"     "取消" (closes without a result)
//   "addressSelectConfirm"    "确认" (closes with the chosen regions)
// Multiple choice has chips, "全选" and the two buttons; single choice shows the tree alone.
#include "model/entity/address_info.h"
#include "view_model/base/address_model.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QTreeView>
#include <QWidget>
#include <functional>
#include <optional>

class QStandardItemModel;
class QStandardItem;
class FlowLayout;
class NoStateRoundCheckBox;
class MyButton;

// Opens the selector in a side window titled "地区选择". Completes with the chosen regions, or
// std::nullopt when the window was closed without confirming (close icon, "取消", a click beside it,
// Escape). Without parents the result is the topmost marked regions with their subtrees; with
// parents one path per chosen region from its province down (see AddressModel). Single choice loads
// the reduced tree and ends on the first tap on a region without children.
// selectedAreaIds: region ids separated by "," to show as chosen.
QCoro::Task<std::optional<QList<AddressInfo>>> showAddressSelectDialog(QWidget *context, bool isSingle = false,
    bool isWithParent = false, const std::optional<QString> &selectedAreaIds = std::nullopt);

// A chosen area above the tree: a rounded pill with the name and a clear icon; a click (or Space or
// Enter) removes the area.
class AreaChip : public QAbstractButton {
    Q_OBJECT
public:
    explicit AreaChip(const QString &name, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
};

// The region tree: one row per region with its open/close arrow, its check box (multiple choice) and
// its name. A click on the indent or the arrow opens or closes the row; a click on the check box or
// the name is a tap (see AddressSelectorDialogPage), as are Space and Enter on the current row.
class AreaTreeView : public QTreeView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 36;

    AreaTreeView(AddressModel *model, bool isSingle, QWidget *parent = nullptr);
    // Builds the rows again from the model's tree (after a load) and opens the rows marked open.
    void rebuildRows();
    // Takes over the marks of the model's nodes.
    void refreshMarks();
    AddressModel::NodePath pathOf(const QModelIndex &index) const;
    QModelIndex indexOfPath(const AddressModel::NodePath &path) const;
    // The row reached by following names from a province down; invalid when there is none.
    QModelIndex indexOfNames(const QStringList &names) const;
    // Points in the viewport that hit the row's name and its arrow (the row is scrolled into view and
    // its ancestors opened first).
    QPoint namePoint(const QModelIndex &index);
    QPoint arrowPoint(const QModelIndex &index);
    static int indentOf(int level) { return 14 + 20 * level; }
    static int levelOf(const QModelIndex &index);

signals:
    void tapped(const AddressModel::NodePath &path);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;

private:
    void addRows(QStandardItem *parent, const QList<AddressInfo> &nodes, AddressModel::NodePath &path);
    void refreshMarks(QStandardItem *parent, const QList<AddressInfo> &nodes);
    void openMarked(const QModelIndex &parent, const QList<AddressInfo> &nodes);
    AddressModel *_model;
    bool _isSingle;
    QStandardItemModel *_rows;
    QPersistentModelIndex _pressed;
    bool _pressedOnArrow = false;
};

class AddressSelectorDialogPage : public QWidget {
    Q_OBJECT
public:
    // onConfirm receives the model's whole province list; selectedAreaIds is split at "," (no trimming)
    // when present and not empty.
    AddressSelectorDialogPage(std::function<void(const QList<AddressInfo> &)> onConfirm,
                              const std::optional<QString> &selectedAreaIds, bool isSingle, QWidget *parent = nullptr);

    const QStringList &selectedAddressInfoIds() const { return _selectedAddressInfoIds; }
    bool isSingle() const { return _isSingle; }
    AddressModel *model() const { return _model; }
    // Null until the tree is shown.
    AreaTreeView *tree() const;

protected:
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *build(AddressModel *model, QWidget *current);
    QWidget *buildSelection(AddressModel *model);
    void refreshSelection();
    void onTapped(const AddressModel::NodePath &path);
    void removeChip(int chipIndex, const AddressModel::NodePath &path);

    std::function<void(const QList<AddressInfo> &)> _onConfirm;
    QStringList _selectedAddressInfoIds;
    bool _isSingle;
    AddressModel *_model = nullptr;
    QPointer<QWidget> _selection;
    QPointer<AreaTreeView> _tree;
    QPointer<QWidget> _chips;
    FlowLayout *_chipFlow = nullptr;
    QPointer<NoStateRoundCheckBox> _all;
    QPointer<QWidget> _chipScroll;
    QPointer<QWidget> _cancel;
    QPointer<QWidget> _confirm;
    int _focusChipAfterRefresh = -1;
    bool _loadStarted = false;
};
