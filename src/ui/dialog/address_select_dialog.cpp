/*
 * Lets the user pick regions from a tree in a side window, either one region or several with check
 * marks. The tree's rows are a copy of the model's nodes in the same order, and each row carries
 * the path of its node, so a click or key press becomes a path that the page looks up in the
 * model. The marks live in the model: when it changes, the page's build step runs again and copies
 * them to the rows, the chips and the "全选" box without replacing the view. A confirmed choice
 * passes through a callback, which reduces the whole tree to the chosen regions and closes the
 * window.
 */
#include "ui/dialog/address_select_dialog.h"

#include "ui/widgets/focus_frame.h"

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tappable_rows.h"
#include "ui/widgets/view_state_widget.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Holds the row's NodePath, the positions to follow from the top: {2, 0} is the first child of the
// third top-level region.
constexpr int kPathRole = Qt::UserRole + 1;
// Painting and hit testing share these widths: the delegate, namePoint, arrowPoint and
// mousePressEvent all count with them, so what is drawn as the arrow is also what acts as the
// arrow.
constexpr int kArrowWidth = 24;
constexpr int kBoxWidth = 24;

// A node without a text gets an empty name, so its row still exists and the row numbers stay equal
// to the node numbers.
QString nameOf(const AddressInfo &node) { return node.text.value_or(QString()); }

// Paints a row: indent, arrow (or a blank for a leaf), check box in multiple choice, name.
class AreaRowDelegate : public QStyledItemDelegate {
public:
    AreaRowDelegate(AreaTreeView *view, bool isSingle) : QStyledItemDelegate(view), _view(view), _isSingle(isSingle) {}

    // The height is the same for each row, which the view relies on through setUniformRowHeights.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), AreaTreeView::kRowHeight};
    }

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        // The view paints its rows with one painter, so the pen set below must not carry over to
        // the next row.
        p->save();
        const QRect r = option.rect;
        // Selection is tested before hover, so the pointer does not change the look of the current
        // row. Its tint tells whether the tree has the keyboard.
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, _view->hasFocus() ? QColor::fromRgba(Colours::kFocusTint)
                                             : Colours::argb(Colours::kSelectedRow));
        else if (option.state & QStyle::State_MouseOver)
            p->fillRect(r, Colours::argb(Colours::kSelectedRow));
        int x = r.left() + AreaTreeView::indentOf(AreaTreeView::levelOf(index));
        if (index.model()->hasChildren(index)) {
            const QString icon = _view->isExpanded(index) ? ImageNames::iconArrowDown : ImageNames::iconArrowRight;
            IconStore::icon(icon).paint(p, QRect(x + 4, r.center().y() - 8, 16, 16));
        }
        // The arrow column is skipped for a leaf too, so names of one level line up. The name
        // starts 24 pixels after the indent in single choice and 24 + 24 + 6 = 54 pixels after it
        // in multiple choice.
        x += kArrowWidth;
        if (!_isSingle) {
            // The mark comes from the row's item, not from the node: a change in the model shows
            // only once refreshMarks has copied it.
            const bool marked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
            NoStateRoundCheckBox::paintMark(*p, QRectF(x + 2, r.center().y() - 10, 20, 20), marked);
            x += kBoxWidth + 6;
        }
        p->setPen(Colours::argb(Colours::kText));
        const QRect text(x, r.top(), r.right() - x - 8, r.height());
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, text.width()));
        p->restore();
    }

    // The rows take no edits and no check-box clicks of their own: every tap goes through the view.
    bool editorEvent(QEvent *, QAbstractItemModel *, const QStyleOptionViewItem &, const QModelIndex &) override {
        return false;
    }

private:
    // The view is also the delegate's QObject parent, so this pointer stays good as long as the
    // delegate lives.
    AreaTreeView *_view;
    bool _isSingle;
};

} // namespace

// ---- AreaChip ---------------------------------------------------------------------------------

AreaChip::AreaChip(const QString &name, QWidget *parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("addressSelectChip"));
    setText(name);
    setAccessibleName(name);
    setAccessibleDescription(QStringLiteral("移除"));
    // The full name, since the chip itself cuts a long one.
    setToolTip(name);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    // Repaints the chip when the pointer enters or leaves, which the underMouse() test in
    // paintEvent needs.
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setPixelSize(13);
    setFont(f);
}

QSize AreaChip::sizeHint() const {
    // Long names are cut so that a chip never grows wider than a narrow side window.
    const int textW = std::min(fontMetrics().horizontalAdvance(text()), 200);
    // Left margin, text, gap, icon, right margin: a text of 50 pixels gives a chip 90 wide, and
    // the cut at 200 makes 240 the widest. paintEvent takes the same numbers off again, so both
    // must change together.
    return {12 + textW + 4 + 14 + 10, 30};
}

void AreaChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
    p.fillPath(pill, underMouse() || isDown() ? QColor::fromRgba(Colours::kPillPressed)
                                              : QColor::fromRgba(Colours::kPillTint));
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1.5));
        p.drawPath(pill);
    }
    // Laid out from the right edge: in a chip 90 wide and 30 high the icon starts at x 66, y 8,
    // and the text gets 66 - 4 - 12 = 50 pixels, just what sizeHint measured.
    const QRect icon(width() - 10 - 14, height() / 2 - 7, 14, 14);
    const QRect textRect(12, 0, icon.left() - 4 - 12, height());
    p.setPen(Colours::argb(Colours::kTheme));
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));
    IconStore::icon(ImageNames::iconClose).paint(&p, icon);
}

// Adds Enter to the Space that QAbstractButton handles itself. The click can lead to removeChip,
// which retires this very chip, so nothing is done with the chip after it.
void AreaChip::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// ---- AreaTreeView -----------------------------------------------------------------------------

AreaTreeView::AreaTreeView(AddressModel *model, bool isSingle, QWidget *parent)
    : QTreeView(parent), _model(model), _isSingle(isSingle), _rows(new QStandardItemModel(this)) {
    setObjectName(QStringLiteral("addressSelectTree"));
    setAccessibleName(QStringLiteral("地区"));
    setModel(_rows);
    setHeaderHidden(true);
    // The delegate draws the indent and the arrows itself, as wide as the spacing of the levels.
    setIndentation(0);
    setRootIsDecorated(false);
    setItemsExpandable(true);
    // The second press of a double click is handled as a tap of its own; opening the row here as
    // well would act twice.
    setExpandsOnDoubleClick(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without it, moves with no button held would not reach mouseMoveEvent and the hover highlight
    // would not follow.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setItemDelegate(new AreaRowDelegate(this, isSingle));
    // The open state lives in the nodes, so that each rebuild starts from it.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &i) { _model->setExpanded(pathOf(i), true); });
    // These signals cover every way a row opens or closes: a click on the arrow, the arrow keys
    // and calls from the page.
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &i) { _model->setExpanded(pathOf(i), false); });
    // A screen reader's Press (and Toggle, where the row holds a tick) is a tap on the row.
    tappablerows::pressable(this, [this](const QModelIndex &i) { emit tapped(pathOf(i)); });
    // Reads the nodes at once, so the model must have its regions before the view is made.
    rebuildRows();
}

// Counts the ancestors: 0 for a top-level row, 1 for its children, 2 for theirs.
int AreaTreeView::levelOf(const QModelIndex &index) {
    int level = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++level;
    return level;
}

// Turns the nodes into items, depth first. The path is one list shared by the whole recursion:
// each round appends its own position and takes it off again, so the caller gets it back
// unchanged.
void AreaTreeView::addRows(QStandardItem *parent, const QList<AddressInfo> &nodes, AddressModel::NodePath &path) {
    QList<QStandardItem *> items;
    items.reserve(nodes.size());
    for (int i = 0; i < nodes.size(); ++i) {
        const AddressInfo &node = nodes.at(i);
        path.append(i);
        auto *item = new QStandardItem(nameOf(node));
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!_isSingle) {
            // A screen reader hears the mark; the delegate keeps clicks from changing it on its own.
            flags |= Qt::ItemIsUserCheckable;
            item->setData(node.isSelect ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
        }
        item->setFlags(flags);
        // Stores a copy, so the later changes to the shared path do not reach the rows already
        // made.
        item->setData(QVariant::fromValue(path), kPathRole);
        addRows(item, node.nodes, path);
        items.append(item);
        path.removeLast();
    }
    // The children were added to items that are not in the model yet, so the view hears of a
    // single insertion, that of the top-level rows.
    if (!items.isEmpty())
        parent->appendRows(items);
}

void AreaTreeView::rebuildRows() {
    // Clearing resets the view, which forgets its open rows without emitting collapsed. The nodes
    // therefore keep their open state for openMarked to restore.
    _rows->clear();
    AddressModel::NodePath path;
    addRows(_rows->invisibleRootItem(), _model->addressInfoList(), path);
    openMarked(QModelIndex(), _model->addressInfoList());
    // Gives the arrow keys a row to start from; an empty tree has no current row.
    if (_rows->rowCount() > 0)
        setCurrentIndex(_rows->index(0, 0));
}

// Opens the rows whose nodes are marked as open. Row i belongs to node i because addRows keeps the
// order.
void AreaTreeView::openMarked(const QModelIndex &parent, const QList<AddressInfo> &nodes) {
    for (int i = 0; i < nodes.size(); ++i) {
        if (nodes.at(i).nodes.isEmpty())
            continue;
        const QModelIndex index = _rows->index(i, 0, parent);
        if (nodes.at(i).isExpanded)
            setExpanded(index, true);
        // Goes below closed rows too, so that a region left open inside a closed one is open again
        // when its parent opens.
        openMarked(index, nodes.at(i).nodes);
    }
}

void AreaTreeView::refreshMarks() {
    // In single choice the rows hold no check state, so a repaint is all there is to do.
    if (!_isSingle)
        refreshMarks(_rows->invisibleRootItem(), _model->addressInfoList());
    viewport()->update();
}

void AreaTreeView::refreshMarks(QStandardItem *parent, const QList<AddressInfo> &nodes) {
    // Rows and nodes are paired by position; the smaller count keeps both lookups in range should
    // the lists differ in length.
    const int n = std::min(parent->rowCount(), int(nodes.size()));
    for (int i = 0; i < n; ++i) {
        QStandardItem *item = parent->child(i);
        const Qt::CheckState state = nodes.at(i).isSelect ? Qt::Checked : Qt::Unchecked;
        // Only rows whose mark differs are written, so the view is not told of changes that did
        // not happen.
        if (item->data(Qt::CheckStateRole).toInt() != state)
            item->setData(state, Qt::CheckStateRole);
        // Visits the children even when the parent's mark stayed, since a mark can change at any
        // depth.
        refreshMarks(item, nodes.at(i).nodes);
    }
}

// An invalid index gives an empty path.
AddressModel::NodePath AreaTreeView::pathOf(const QModelIndex &index) const {
    return index.data(kPathRole).value<AddressModel::NodePath>();
}

// The reverse of pathOf: {2, 0} goes to row 2 of the top level, then to row 0 below it. A position
// that does not exist gives an invalid index, and so does an empty path.
QModelIndex AreaTreeView::indexOfPath(const AddressModel::NodePath &path) const {
    QModelIndex index;
    for (int row : path) {
        index = _rows->index(row, 0, index);
        if (!index.isValid())
            return {};
    }
    return index;
}

// Follows one name for each level and takes the first sibling that matches. A name not found at
// its level ends the search with an invalid index, not with the part found so far.
QModelIndex AreaTreeView::indexOfNames(const QStringList &names) const {
    QModelIndex index;
    for (const QString &name : names) {
        QModelIndex found;
        for (int row = 0; row < _rows->rowCount(index); ++row) {
            const QModelIndex child = _rows->index(row, 0, index);
            if (child.data(Qt::DisplayRole).toString() == name) {
                found = child;
                break;
            }
        }
        if (!found.isValid())
            return {};
        index = found;
    }
    return index;
}

// A point in the viewport where a click ticks the row. The ancestors are opened first, because a
// row inside a closed one has no rectangle; this also records them as open in the model.
QPoint AreaTreeView::namePoint(const QModelIndex &index) {
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        expand(p);
    scrollTo(index);
    const QRect r = visualRect(index);
    // The same sum as in the delegate: the indent plus 54 in multiple choice. The point lies 10
    // pixels further in, but never past the right end of the row.
    const int nameLeft = indentOf(levelOf(index)) + kArrowWidth + (_isSingle ? 0 : kBoxWidth + 6);
    return {std::min(r.right() - 2, nameLeft + 10), r.center().y()};
}

QPoint AreaTreeView::arrowPoint(const QModelIndex &index) {
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        expand(p);
    scrollTo(index);
    const QRect r = visualRect(index);
    // The middle of the arrow column, 12 pixels after the indent, and so inside the 24 that
    // mousePressEvent counts as the arrow.
    return {indentOf(levelOf(index)) + kArrowWidth / 2, r.center().y()};
}

void AreaTreeView::keyPressEvent(QKeyEvent *e) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && e->modifiers() == Qt::NoModifier &&
        (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Handled here so that the key means the same as a click on the name. The arrow keys go on
        // to QTreeView, and the rows they open or close reach the model through expanded and
        // collapsed.
        e->accept();
        emit tapped(pathOf(current));
        return;
    }
    if (e->key() == Qt::Key_Escape) {
        e->ignore(); // the side window closes
        return;
    }
    QTreeView::keyPressEvent(e);
}

void AreaTreeView::mousePressEvent(QMouseEvent *e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    // Persistent, so that it follows its row, or becomes invalid, if the rows change before the
    // button is released.
    _pressed = index;
    if (!index.isValid() || e->button() != Qt::LeftButton) {
        QTreeView::mousePressEvent(e);
        return;
    }
    // QTreeView does not see a left press on a row, so the focus and the current row it would have
    // set are set here.
    setFocus(Qt::MouseFocusReason);
    setCurrentIndex(index);
    // Decided at the press and kept for the release. With an indent of 20, a press at x 43 counts
    // as the arrow and one at x 44 as the check box or name.
    _pressedOnArrow = e->position().x() < indentOf(levelOf(index)) + kArrowWidth;
    e->accept();
}

void AreaTreeView::mouseReleaseEvent(QMouseEvent *e) {
    const QModelIndex index = indexAt(e->position().toPoint());
    const QPersistentModelIndex pressed = _pressed;
    // Cleared before anything else, so a release can only act on a press of its own.
    _pressed = QPersistentModelIndex();
    // A tap needs press and release on the same row; dragging to another row or off the rows
    // cancels it.
    if (e->button() != Qt::LeftButton || !index.isValid() || index != pressed) {
        e->accept();
        return;
    }
    e->accept();
    // The indent and the arrow open and close the row; the check box and the name tick it.
    if (_pressedOnArrow) {
        // On a leaf this column is blank, and a click there does nothing: it does not tick the row
        // either.
        if (_rows->hasChildren(index))
            setExpanded(index, !isExpanded(index));
        return;
    }
    emit tapped(pathOf(index));
}

// Qt sends the second press of a quick pair as a double click. Taken as a press, it sets the
// pressed row again, and the release after it completes the second tap.
void AreaTreeView::mouseDoubleClickEvent(QMouseEvent *e) {
    // A quick second click is a second tap, not an edit.
    mousePressEvent(e);
}

void AreaTreeView::mouseMoveEvent(QMouseEvent *e) {
    // No drag selection: only the hover highlight follows the pointer.
    viewport()->update();
    e->accept();
}

// ---- AddressSelectorDialogPage ----------------------------------------------------------------

AddressSelectorDialogPage::AddressSelectorDialogPage(std::function<void(const QList<AddressInfo> &)> onConfirm,
                                                     const std::optional<QString> &selectedAreaIds, bool isSingle,
                                                     QWidget *parent)
    : QWidget(parent), _onConfirm(std::move(onConfirm)), _isSingle(isSingle) {
    setObjectName(QStringLiteral("addressSelectorPage"));
    // Split as given: an empty piece between two commas stays an (unmatchable) empty id.
    if (selectedAreaIds && !selectedAreaIds->isEmpty())
        _selectedAddressInfoIds = selectedAreaIds->split(QLatin1Char(','));
    _model = new AddressModel(_selectedAddressInfoIds, isSingle);
    // The provider hands build the view it shows now, which build may return again to keep it. The
    // last callback starts the load.
    auto *provider = new ProviderWidget<AddressModel>(
        _model,
        [this](ProviderWidget<AddressModel> *, AddressModel *model, QWidget *current) { return build(model, current); },
        [this](AddressModel *model) {
            // Set before the load starts, so that a build caused by the load no longer takes the
            // model for one that has not begun.
            _loadStarted = true;
            (void)model->getAddressInfo();
        },
        this);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(provider);
}

AreaTreeView *AddressSelectorDialogPage::tree() const { return _tree; }

bool AddressSelectorDialogPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _tree && event->type() == QEvent::Show) {
        // Only the first show matters; later ones must not pull the focus back to the tree.
        _tree->removeEventFilter(this);
        QWidget *focus = QApplication::focusWidget();
        // The focus moves only when it rests on something that contains this page, such as the
        // window around it. A control the user has already gone to keeps it.
        if (focus && focus->isAncestorOf(this))
            _tree->setFocus(Qt::OtherFocusReason);
    }
    return QWidget::eventFilter(watched, event);
}

void AddressSelectorDialogPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // In a low window one line of chips leaves the tree room for its rows.
    if (_chipScroll)
        _chipScroll->setFixedHeight(height() < 440 ? 40 : 90);
}

QWidget *AddressSelectorDialogPage::build(AddressModel *model, QWidget *current) {
    // The model is idle before its first load: nothing is known yet.
    if (model->isBusy() || !_loadStarted)
        return new ViewStateBusyWidget;
    if (model->isError()) {
        // The retry button keeps a guarded pointer, as the error view may still be there when the
        // model is gone.
        QPointer<AddressModel> m(model);
        return new ViewStateErrorWidget(model->viewStateError(), [m] {
            if (m)
                (void)m->getAddressInfo();
        });
    }
    if (model->isEmpty())
        return new ViewStateEmptyWidget;
    // Idle: the marks changed, or a load has just finished. The view shown stays (with its focus,
    // scroll position and open rows) while it shows this tree.
    if (current && current == _selection) {
        // After a reload that showed the busy view, the current view is no longer this one, so
        // buildSelection makes a new tree for the new list instead of patching old rows.
        refreshSelection();
        return current;
    }
    return buildSelection(model);
}

// Builds the view for a loaded model. Single choice gets only the divider and the tree; the chips,
// the "全选" box and the buttons stay unset, which refreshSelection has to allow for.
QWidget *AddressSelectorDialogPage::buildSelection(AddressModel *model) {
    auto *view = new QWidget;
    auto *col = new QVBoxLayout(view);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _tree = new AreaTreeView(model, _isSingle, view);
    connect(_tree, &AreaTreeView::tapped, this, [this](const AddressModel::NodePath &p) { onTapped(p); });
    if (!_isSingle) {
        auto *title = new QLabel(QStringLiteral("已选地区"), view);
        title->setFixedHeight(44);
        title->setContentsMargins(14, 0, 14, 0);
        title->setStyleSheet(QStringLiteral("color:" QSS_TEXT ";font-size:14px;font-weight:bold;"));
        col->addWidget(title);

        auto *scroll = new QScrollArea(view);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setFixedHeight(90);
        _chipScroll = scroll;
        scrollsControls(scroll); // the chips
        // Made without a parent, since the scroll area takes it over in setWidget.
        _chips = new QWidget;
        _chips->setObjectName(QStringLiteral("addressSelectChips"));
        _chips->setAccessibleName(QStringLiteral("已选地区"));
        _chipFlow = new FlowLayout(_chips, 8, 8);
        _chipFlow->setContentsMargins(14, 4, 14, 4);
        scroll->setWidget(_chips);
        col->addWidget(scroll);
    }
    col->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {}, view));
    if (!_isSingle) {
        // A tap only asks the model to mark or clear everything. The value shown comes from the
        // model, here at first and through refreshSelection after that.
        _all = new NoStateRoundCheckBox(
            [this](bool value) {
                if (_model)
                    _model->changeAllSelectedState(value);
            },
            model->isAllSelected(), QStringLiteral("全选"), QMargins(14, 11, 14, 11), view);
        _all->setObjectName(QStringLiteral("addressSelectAll"));
        _all->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        _all->setFixedHeight(50);
        col->addWidget(_all);
    }
    col->addWidget(_tree, 1);
    if (!_isSingle) {
        // The buttons hold a guarded pointer to the page, so a late click on them after the page
        // is gone does nothing.
        QPointer<AddressSelectorDialogPage> self(this);
        auto *buttons = new AppBottomButtons(
            QStringLiteral("取消"), QStringLiteral("确认"),
            [self] {
                if (self)
                    DialogHelper::close(self);
            },
            [self] {
                // Hands over the whole tree with its marks; picking out the chosen regions is left
                // to the callback.
                if (self && self->_onConfirm)
                    self->_onConfirm(self->_model->addressInfoList());
            },
            {}, {14, 6, 14, 6}, view);
        buttons->leftButton()->setObjectName(QStringLiteral("addressSelectCancel"));
        buttons->rightButton()->setObjectName(QStringLiteral("addressSelectConfirm"));
        col->addWidget(buttons);
        _cancel = buttons->leftButton();
        _confirm = buttons->rightButton();
    }
    // Tells build which view it may keep on the next change.
    _selection = view;
    // The side window took the keyboard while the tree was loading (it had no control yet): the tree takes
    // it when it shows, so that the arrow keys move in it at once.
    _tree->installEventFilter(this);
    // The same limit as in resizeEvent, since the page may have its size before the chips exist:
    // 439 pixels give one line of 40, 440 give 90. Keep both alike.
    if (_chipScroll)
        _chipScroll->setFixedHeight(height() < 440 ? 40 : 90);
    refreshSelection();
    return view;
}

void AddressSelectorDialogPage::refreshSelection() {
    if (!_tree)
        return;
    _tree->refreshMarks();
    if (_all)
        _all->setValue(_model->isAllSelected());
    // Single choice has no chips and ends here.
    if (!_chipFlow)
        return;
    // The old chips leave at once (one of them may be the one whose click is being handled, so it is
    // only deleted later).
    while (QLayoutItem *item = _chipFlow->takeAt(0)) {
        // takeAt gives up the layout item but not the widget in it, so each is disposed of
        // separately.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->setParent(nullptr);
            w->deleteLater();
        }
        delete item;
    }
    const QList<AddressModel::NodePath> paths = _model->selectedAddressPaths();
    QList<AreaChip *> chips;
    for (int i = 0; i < paths.size(); ++i) {
        const AddressInfo *node = _model->node(paths.at(i));
        auto *chip = new AreaChip(node ? nameOf(*node) : QString(), _chips);
        const AddressModel::NodePath path = paths.at(i);
        // The path names the region to clear, while i is only the chip's place in the row, used
        // for the focus. Both stay right because each refresh makes all chips anew.
        connect(chip, &QAbstractButton::clicked, this, [this, i, path] { removeChip(i, path); });
        _chipFlow->addWidget(chip);
        chip->show(); // at once, so that the focus can move to it now
        chips.append(chip);
    }
    // The order of Tab: the chips, "全选", the rows, then the buttons.
    QList<QWidget *> order(chips.cbegin(), chips.cend());
    order << _all.data() << _tree.data() << _cancel.data() << _confirm.data();
    // Each call places the second widget after the first, so the chain is built from the front:
    // two chips give the six stops chip, chip, "全选", tree, cancel, confirm in five calls.
    for (int i = 0; i + 1 < order.size(); ++i)
        QWidget::setTabOrder(order.at(i), order.at(i + 1));
    // A chip removed by keyboard hands the focus on to its neighbour, so that removing goes on.
    if (_focusChipAfterRefresh >= 0) {
        const int i = _focusChipAfterRefresh;
        // Used up at once, so that a later refresh for another reason does not move the focus.
        _focusChipAfterRefresh = -1;
        // The chip that moved into the gap gets the focus. Of three chips, removing number 0
        // focuses the new number 0, and removing number 2 focuses number 1, now the last. With
        // none left it goes to "全选".
        if (!chips.isEmpty())
            chips.at(std::min(i, int(chips.size()) - 1))->setFocus(Qt::TabFocusReason);
        else if (_all)
            _all->setFocus(Qt::TabFocusReason);
    }
}

void AddressSelectorDialogPage::removeChip(int chipIndex, const AddressModel::NodePath &path) {
    // Has to be noted before the model changes, because the refresh hides the old chips and the
    // focus leaves them.
    QWidget *focus = QApplication::focusWidget();
    if (focus && qobject_cast<AreaChip *>(focus))
        _focusChipAfterRefresh = chipIndex;
    _model->changeSelectState(path); // rebuilds the chips (this chip with them)
}

// A path the model no longer knows is ignored. In multiple choice a tap ticks a region with
// children as well; only its arrow opens it.
void AddressSelectorDialogPage::onTapped(const AddressModel::NodePath &path) {
    const AddressInfo *node = _model->node(path);
    if (!node)
        return;
    if (_isSingle) {
        // Single choice: a region with children only opens or closes; any other ends the dialog.
        if (!node->nodes.isEmpty()) {
            const QModelIndex index = _tree->indexOfPath(path);
            _tree->setExpanded(index, !_tree->isExpanded(index));
            return;
        }
        // Marked first, since the callback reads the chosen region from the marks in the list.
        _model->chooseSingle(path);
        if (_onConfirm)
            _onConfirm(_model->addressInfoList());
        return;
    }
    _model->toggleSelectState(path);
}

// ---- showAddressSelectDialog ------------------------------------------------------------------

QCoro::Task<std::optional<QList<AddressInfo>>> showAddressSelectDialog(QWidget *context, bool isSingle,
                                                                       bool isWithParent,
                                                                       const std::optional<QString> &selectedAreaIds) {
    // The callback needs the page, which does not exist until its constructor has returned. It
    // shares this holder, filled in afterwards; the holder only watches the page, so the page and
    // its own callback do not keep each other alive.
    auto page = std::make_shared<QPointer<AddressSelectorDialogPage>>();
    *page = new AddressSelectorDialogPage(
        [page, isWithParent](const QList<AddressInfo> &provinces) {
            // Taken from the tree before the window closes. With isWithParent the other selection
            // function of the model makes the list.
            const QList<AddressInfo> result = isWithParent ? AddressModel::selectedAddressesWithParent(provinces)
                                                           : AddressModel::selectedAddresses(provinces);
            if (*page)
                DialogHelper::close(*page, QVariant::fromValue(result));
        },
        selectedAreaIds, isSingle);
    // The type named here is the one the callback puts into the QVariant; both have to change
    // together.
    return DialogHelper::showRightWindow<QList<AddressInfo>>(*page, context, QStringLiteral("地区选择"));
}
