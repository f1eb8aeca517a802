/*
 * Shows the cases of one status as a column of asset packages beside a table of their cases. One
 * LitigationListModel holds the data: its change signal drives syncSide for the toolbar and
 * members, and its view state drives build, which makes the panes and fills them through
 * syncPanes. Choosing a package filters rows already loaded, while a member or a toolbar filter
 * asks the model for a new load. The page remembers positions in the model's lists, not copies, so
 * they are checked against the current size before use. applyWidth switches the same widgets
 * between a wide and a narrow form.
 */
#include "ui/pages/case/litigation/litigation_list_page.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/settled_layout.h"

#include "view_model/case/litigation/litigation_update_access.h"

#include "manager/sp_helper.h"
#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/litigation/group_volume_page.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "ui/pages/case/case_routes.h"
#include "ui/router/app_router.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/tappable_rows.h"
#include "util/json.h"
#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

// ---- PackageColumn ----------------------------------------------------------------------------------

class PackageListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // The list is borrowed, so it has to outlive its use here. Growth after a load-more is
    // announced as an insertion, which leaves the existing rows and the scroll position alone:
    // going from 20 to 40 packages announces rows 20 to 39. Any other change, an append that added
    // nothing included, resets the model.
    void setPackages(const QList<CaseAssetPackageInfo> *packages, bool appended) {
        const int count = packages ? int(packages->size()) : 0;
        if (appended && count > _count) {
            beginInsertRows({}, _count, count - 1);
            _packages = packages;
            _count = count;
            endInsertRows();
            return;
        }
        beginResetModel();
        _packages = packages;
        _count = count;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _count; }
    QVariant data(const QModelIndex &index, int role) const override {
        // The row is checked against the live list and not against _count: the list may have
        // become shorter since the last setPackages, and a repaint in between would read past its
        // end.
        if (!index.isValid() || !_packages || index.row() >= _packages->size())
            return {};
        // The full title as a tool tip: a narrow column cuts it.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole || role == Qt::ToolTipRole)
            return title(_packages->at(index.row()));
        return {};
    }
    // "A(3/10件)": the name (empty when absent) with the package's fill.
    static QString title(const CaseAssetPackageInfo &p) {
        return p.pkgName.value_or(QString()) + QLatin1Char('(') + QString::number(p.pkgSize) + QLatin1Char('/') +
               QString::number(p.pkgMaxSize) + QStringLiteral("件)");
    }

private:
    const QList<CaseAssetPackageInfo> *_packages = nullptr;
    int _count = 0;
};

namespace {
// Paints a package row as a rounded card with its title and, where offered, the "组卷" button. Which
// row is chosen comes from the column's own selected(), not from Qt's selection model, so the
// keyboard can move the current row without choosing a package.
class PackageDelegate : public QStyledItemDelegate {
public:
    explicit PackageDelegate(PackageColumn *column) : QStyledItemDelegate(column), _column(column) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        return {1, PackageColumn::kRowHeight}; // as wide as the column: rows follow its width
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool chosen = _column->selected() == index.row();
        const QRectF r = QRectF(opt.rect).adjusted(8, 4, -8, -4);
        if (chosen) {
            QLinearGradient g(r.topLeft(), r.topRight());
            g.setColorAt(0, Colours::argb(Colours::kTheme));
            g.setColorAt(1, Colours::argb(Colours::kThemeGradientEnd));
            p->setPen(Qt::NoPen);
            p->setBrush(g);
            p->drawRoundedRect(r, 5, 5);
        } else if (opt.state & QStyle::State_MouseOver) {
            p->fillRect(r, Colours::argb(Colours::kRowHover));
        }
        if (focusframe::shows(opt) && _column->hasFocus()) {
            p->setPen(QPen(chosen ? QColor(Qt::white) : Colours::argb(Colours::kTheme), 1, Qt::DotLine));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(r.adjusted(2, 2, -2, -2), 4, 4);
        }
        QFont f = opt.font;
        f.setPixelSize(14);
        p->setFont(f);
        // groupVolumeRect answers in viewport coordinates, and the shift carries it over to
        // wherever opt places the row. Painting and clicking share that one rectangle, so the
        // drawn button and its hit area agree.
        const QRect gv = _column->groupVolumeRect(index.row()).translated(0, opt.rect.top() - _column->visualRect(index).top());
        // The title ends 8 pixels before the button, or 10 pixels inside the card when the row has
        // none; the rest is elided so the two never overlap.
        const int right = gv.isEmpty() ? int(r.right()) - 10 : gv.left() - 8;
        const QRect tr(int(r.left()) + 12, opt.rect.top(), right - int(r.left()) - 12, opt.rect.height());
        p->setPen(chosen ? QColor(Qt::white) : QColor(Qt::black));
        p->drawText(tr, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(f).elidedText(index.data().toString(), Qt::ElideRight, tr.width()));
        if (!gv.isEmpty()) {
            QFont bf = f;
            bf.setPixelSize(12);
            p->setFont(bf);
            p->setPen(QPen(chosen ? QColor(Qt::white) : Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRoundedRect(QRectF(gv).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
            p->drawText(gv, Qt::AlignCenter, QStringLiteral("组卷"));
        }
        p->restore();
    }

private:
    PackageColumn *_column;
};

QString text(const std::optional<QString> &s) { return s.value_or(QString()); }
} // namespace

PackageColumn::PackageColumn(bool groupVolume, QWidget *parent)
    : QListView(parent), _model(new PackageListModel(this)), _groupVolume(groupVolume) {
    setObjectName(QStringLiteral("packageColumn"));
    setAccessibleName(QStringLiteral("资产包"));
    setModel(_model);
    setItemDelegate(new PackageDelegate(this));
    // Rows share the height kRowHeight, so the view can measure one and lay out the others without
    // asking the delegate again.
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    setStyleSheet(QStringLiteral("QListView{background:white;}"));
    // A screen reader presses a package to choose it, and its "组卷" where the row shows one.
    QList<tappablerows::Part> parts;
    if (_groupVolume)
        parts << tappablerows::Part{QStringLiteral("组卷"),
                                    [this](const QModelIndex &i) { return groupVolumeRect(i.row()); },
                                    [this](const QModelIndex &i) { emit groupVolumeClicked(i.row()); }};
    tappablerows::pressable(this, [this](const QModelIndex &i) { emit packageChosen(i.row()); }, parts);
}

// The selection is stored before the model changes, since the repaint that follows asks for it.
// The explicit update is for rows already on show: an insertion at the end gives them no reason to
// repaint, though the chosen one may have changed.
void PackageColumn::setPackages(const QList<CaseAssetPackageInfo> *packages, std::optional<int> selected, bool appended) {
    _selected = selected;
    _model->setPackages(packages, appended);
    viewport()->update();
}

QRect PackageColumn::groupVolumeRect(int row) const {
    // An empty rectangle stands for "no button", which the painting and the hit test both rely on.
    if (!_groupVolume || row < 0 || row >= _model->rowCount())
        return {};
    const QRect r = visualRect(_model->index(row));
    // The button is 56 by 24 pixels and sits 10 pixels inside the card, which is itself inset by
    // 8. In a row whose right edge is at 319, its left edge is 319 - 8 - 10 - 56 = 245.
    return QRect(r.right() - 8 - 10 - 56, r.center().y() - 12, 56, 24);
}

void PackageColumn::resizeEvent(QResizeEvent *e) {
    // QListView places its scroll bars inside the resize, which would resize the viewport again inside its
    // own resize when the bar comes or goes: the rows are laid out at the new width and drawn again once the
    // event loop is free (the geometries alone would leave the rows drawn at the old width).
    QAbstractScrollArea::resizeEvent(e);
    QMetaObject::invokeMethod(
        this, [this] { doItemsLayout(); }, Qt::QueuedConnection);
}

void PackageColumn::mouseReleaseEvent(QMouseEvent *e) {
    const QPoint at = e->position().toPoint();
    const QModelIndex index = indexAt(at);
    QListView::mouseReleaseEvent(e);
    // Exactly one signal follows a left click on a row: the button's when the release is inside
    // it, otherwise the choice of the package. Other mouse buttons and the blank area below the
    // rows emit nothing.
    if (!index.isValid() || e->button() != Qt::LeftButton)
        return;
    if (groupVolumeRect(index.row()).contains(at))
        emit groupVolumeClicked(index.row());
    else
        emit packageChosen(index.row());
}

void PackageColumn::keyPressEvent(QKeyEvent *e) {
    // Space chooses the package under the keyboard; Enter opens its case-file assembly where offered.
    if (currentIndex().isValid()) {
        if (e->key() == Qt::Key_Space) {
            emit packageChosen(currentIndex().row());
            return;
        }
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            // Where no assembly is offered, Enter chooses the package just as Space does.
            if (_groupVolume)
                emit groupVolumeClicked(currentIndex().row());
            else
                emit packageChosen(currentIndex().row());
            return;
        }
    }
    QListView::keyPressEvent(e);
}

// ---- LitigationListPage ----------------------------------------------------------------------------

LitigationListPage::LitigationListPage(CaseStatus status, bool execution, std::function<QString()> searchKey,
                                       std::function<void()> clearSearch, TabModel *tabModel, QWidget *parent)
    : QWidget(parent), _status(status), _execution(execution), _searchKey(std::move(searchKey)),
      _clearSearch(std::move(clearSearch)), _tabModel(tabModel) {
    setObjectName(QStringLiteral("LitigationListPage"));
    // The narrow and wide arrangements, and the package column's width, once the width has settled.
    _widthLayout = new SettledLayout(
        this,
        {.key = [this](int width) { return (isNarrowAt(width) ? 1 : 0) | qint64(packageColumnWidthAt(width)) << 1; },
         .layout =
             [this](int) {
                 // The key above packs the narrow flag into the lowest bit and the package
                 // column's width above it, so a change of either gives another key: a width of
                 // 900 gives a 270 pixel column, hence 540 when wide and 541 when narrow.
                 // Activating the layout applies the new sizes now instead of at the next layout
                 // event.
                 applyWidth();
                 if (layout())
                     layout()->activate();
             }});
    if (!_tabModel)
        _tabModel = TabModel::mainWindowModel();
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    _members = new QListWidget(this);
    _members->setObjectName(QStringLiteral("memberColumn"));
    _members->setAccessibleName(QStringLiteral("成员"));
    _members->setFixedWidth(120);
    _members->setFrameShape(QFrame::NoFrame);
    _members->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _members->setStyleSheet(
        QStringLiteral("QListWidget{background:white;outline:0;}"
                       "QListWidget::item{height:40px;color:" QSS_LABEL_GREY ";background:white;padding-left:12px;}"
                       "QListWidget::item:selected{background:" QSS_BACKGROUND_PRESSED ";color:" QSS_THEME ";}"));
    _members->hide();
    row->addWidget(_members);
    // Chooses a member by position. The package choice is dropped before the filter is set,
    // because it is a row number in the former member's list and would point at an unrelated
    // package in the next. The highlighted row is stored as well, so syncSide can put it back
    // after refilling the column.
    const auto chooseMember = [this](int index) {
        LitigationListModel *m = model();
        if (index < 0 || index >= m->memberList().size())
            return;
        _highlightedMember = index;
        _members->setCurrentRow(index);
        _selectedPackage.reset();
        (void)m->onMemberFilter(m->memberList()[index]);
    };
    // The member chooser of the narrow form taps this same list, so both ways of picking a member
    // end in chooseMember.
    tappablerows::onTap(_members, this, [chooseMember](const QModelIndex &i) { chooseMember(i.row()); });

    auto *col = new QVBoxLayout;
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _toolbarSlot = new QWidget(this);
    _toolbarSlot->setObjectName(QStringLiteral("litigationToolbar"));
    _toolbarSlot->setStyleSheet(QStringLiteral("#litigationToolbar{background:white;}"));
    auto *bar = new QHBoxLayout(_toolbarSlot);
    bar->setContentsMargins(20, 0, 20, 0);
    col->addWidget(_toolbarSlot);

    // Guarded, because the tab model is not owned here and the callbacks below may run after it
    // has gone.
    const QPointer<TabModel> tabs = _tabModel;
    // Handed over as a function, so the company can be asked for when it is needed instead of
    // being fixed when the page is built.
    auto company = [] { return CompanySelectModel::sCompany(); };
    auto *model = _model = new LitigationListModel(status, company, execution);
    // The first callback turns each state of the model into a widget. The second starts the
    // loading: the stage filter has to be set before initData, or the first load would go out
    // without it.
    _body = new ProviderWidget<LitigationListModel>(
        model, [this](ProviderWidget<LitigationListModel> *, LitigationListModel *m, QWidget *current) {
            return build(m, current);
        },
        [tabs](LitigationListModel *m) {
            // A jump from the home page's counters narrows the first load to its stage.
            m->onFilterByLitigationStatus(tabs ? tabs->getInitLitigationStatus(false) : std::nullopt);
            (void)m->initData();
        },
        this);
    col->addWidget(_body, 1);
    row->addLayout(col, 1);
    // The toolbar must exist before syncSide first runs, which uses it without a check when the
    // member has not changed.
    makeToolbar();
    connect(model, &BaseModel::changed, this, &LitigationListPage::syncSide);
    syncSide();
}

void LitigationListPage::makeToolbar() {
    LitigationListModel *m = model();
    if (_toolbar)
        _toolbar->deleteLater();
    QPointer<TabModel> tabs = _tabModel;
    QPointer<LitigationListModel> guard(m);
    // Both handlers work in the same order: drop the package choice, store the condition in the
    // model, then reload, so that the load sees the new condition. Passing true to refresh also
    // clears the search text, so a filter picked here is not combined with an earlier keyword.
    _toolbar = new CaseFilterToolbar(
        m->filterOptions(), [tabs] { return tabs ? tabs->getInitLitigationStatus(true) : std::nullopt; },
        [this, guard](const CaseSearchCondition &c) {
            if (!guard)
                return;
            _selectedPackage.reset();
            guard->onSingleFilter(c);
            (void)refresh(true);
        },
        [this, guard](const CaseSearchCondition &c) {
            if (!guard)
                return;
            _selectedPackage.reset();
            guard->onMultipleFilter(c);
            (void)refresh(true);
        },
        true, _toolbarSlot);
    _toolbarSlot->layout()->addWidget(_toolbar);
    // Remembers whose toolbar this is, with an empty id for no member; syncSide compares against
    // it to decide between a new bar and an update of this one.
    _toolbarMember = m->selectedMember() ? m->selectedMember()->employeeId : QString();
}

// Runs after every change the model reports, so it has to be repeatable: it compares before it
// rebuilds, and a call that finds nothing new leaves the widgets in place.
void LitigationListPage::syncSide() {
    LitigationListModel *m = model();
    // The chip bar starts afresh for another member.
    const QString member = m->selectedMember() ? m->selectedMember()->employeeId : QString();
    if (member != _toolbarMember)
        makeToolbar();
    else
        _toolbar->setCondition(m->filterOptions());

    const auto &members = m->memberList();
    // The column is refilled when the count or a name at some position differs. An ordinary reload
    // of cases therefore does not disturb it.
    bool same = members.size() == _members->count();
    for (int i = 0; same && i < members.size(); ++i)
        same = _members->item(i)->text() == members[i].employeeName;
    if (!same) {
        _members->clear();
        for (const auto &mem : members) {
            auto *item = new QListWidgetItem(mem.employeeName, _members);
            item->setData(Qt::AccessibleTextRole, mem.employeeName);
            item->setSizeHint(QSize(120, 40));
        }
    }
    // Clearing the column lost its current row, so the stored position is applied again. A
    // position beyond a shorter list is left unapplied.
    if (_highlightedMember < _members->count())
        _members->setCurrentRow(_highlightedMember);
    // Beside the member column the two panes share one card.
    applyWidth();
    syncChoosers();
}

// Returns the widget for the model's present state. Handing back `current` keeps what is on show;
// anything else takes its place.
QWidget *LitigationListPage::build(LitigationListModel *m, QWidget *current) {
    QPointer<LitigationListPage> self(this);
    switch (m->viewState()) {
    case ViewState::busy:
        // The panes are about to be replaced, so the pointers to them and to their children are
        // cleared together. applyWidth, syncPanes and syncChoosers test these pointers and do
        // nothing to the panes until makePanes has set them again.
        _panes = nullptr, _packages = nullptr, _table = nullptr;
        _chooserRow = nullptr, _packageChooser = nullptr, _memberChooser = nullptr, _groupVolumeButton = nullptr;
        // A busy view already on show is kept, so repeated busy notifications do not replace it.
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        _panes = nullptr, _packages = nullptr, _table = nullptr;
        _chooserRow = nullptr, _packageChooser = nullptr, _memberChooser = nullptr, _groupVolumeButton = nullptr;
        return new ViewStateErrorWidget(m->viewStateError(), [self] {
            if (self)
                (void)self->refresh();
        });
    case ViewState::empty:
        _panes = nullptr, _packages = nullptr, _table = nullptr;
        _chooserRow = nullptr, _packageChooser = nullptr, _memberChooser = nullptr, _groupVolumeButton = nullptr;
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    // Set by the load-more handler and used up by the next build that has data. Clearing it here
    // keeps a later refresh from being taken for an append.
    const bool appended = _appending;
    _appending = false;
    // Panes still on show are reused, which keeps their scroll positions. After a busy, error or
    // empty view they have gone and are built anew.
    if (!_panes || current != _panes)
        makePanes(m);
    syncPanes(appended);
    return _panes;
}

// Builds the panes and their connections without data; syncPanes fills them afterwards. The parts
// of the wide form (package column) and of the narrow form (chooser row) are both created, and
// applyWidth shows the ones that fit.
QWidget *LitigationListPage::makePanes(LitigationListModel *m) {
    _panes = new QWidget;
    _panes->setObjectName(QStringLiteral("litigationPanes"));
    auto *row = new QHBoxLayout(_panes);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(model()->memberList().isEmpty() ? 10 : 0);
    // The list of running cases offers more: "组卷" on each package row, the same button in the
    // chooser row and a second action per case, for which the last column gets 96 pixels instead
    // of 56.
    const bool doing = _status == CaseStatus::doing;

    _packages = new PackageColumn(doing, _panes);
    _packages->setFixedWidth(packageColumnWidth());
    row->addWidget(_packages);

    auto *tableBox = new QWidget(_panes);
    tableBox->setObjectName(QStringLiteral("caseTableBox"));
    auto *tableCol = new QVBoxLayout(tableBox);
    tableCol->setContentsMargins(0, 0, 0, 0);
    tableCol->setSpacing(0);
    _chooserRow = new QWidget(tableBox);
    _chooserRow->setObjectName(QStringLiteral("caseChoosers"));
    auto *choosers = new QHBoxLayout(_chooserRow);
    choosers->setContentsMargins(8, 6, 8, 6);
    choosers->setSpacing(8);
    _memberChooser = new QComboBox(_chooserRow);
    _memberChooser->setObjectName(QStringLiteral("memberChooser"));
    _memberChooser->setAccessibleName(QStringLiteral("成员"));
    _packageChooser = new QComboBox(_chooserRow);
    _packageChooser->setObjectName(QStringLiteral("packageChooser"));
    _packageChooser->setAccessibleName(QStringLiteral("资产包"));
    // Sized for six characters instead of the longest title, so a long package name cannot force
    // the page wider; the full title is in the tool tip.
    _packageChooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _packageChooser->setMinimumContentsLength(6);
    choosers->addWidget(_memberChooser);
    choosers->addWidget(_packageChooser, 1);
    if (doing) {
        // The package column's "组卷" goes with the column: here it assembles the chosen package's file.
        MyButtonStyle st;
        st.fontSize = 12;
        st.height = 28;
        st.radius = 14;
        st.padding = {14, 0, 14, 0};
        st.outlined = true;
        st.backgroundColor = Qt::white;
        st.disabledBackgroundColor = Qt::white;
        st.textColor = Colours::argb(Colours::kTheme);
        st.disabledTextColor = Colours::argb(Colours::kTextHint);
        st.borderColor = Colours::argb(Colours::kTheme);
        _groupVolumeButton = new MyButton(
            QStringLiteral("组卷"), st,
            [this] {
                // The target is worked out at the click and not when the button is made, so it
                // refers to the list as it is then.
                if (const std::optional<int> row = groupVolumeTarget())
                    (void)openGroupVolume(model()->list()[*row]);
            },
            _chooserRow);
        _groupVolumeButton->setObjectName(QStringLiteral("groupVolumeButton"));
        _groupVolumeButton->setAccessibleName(QStringLiteral("组卷"));
        choosers->addWidget(_groupVolumeButton);
    }
    tableCol->addWidget(_chooserRow);
    // An amount cut short reads as another figure: its column keeps the width of a six-figure amount.
    const int amountWidth = CaseTableView::cellWidth(QStringLiteral("528000.0元"), font());
    _table = new CaseTableView({{QStringLiteral("债权方"), 2},
                                {QStringLiteral("债务人")},
                                {QStringLiteral("管辖地址")},
                                {QStringLiteral("起诉金额"), 1, Qt::AlignCenter, amountWidth},
                                {QStringLiteral("案件状态")},
                                {QStringLiteral("操作"), 1, Qt::AlignCenter, doing ? 96 : 56}},
                               tableBox);
    _table->setObjectName(QStringLiteral("caseTable"));
    _table->setAccessibleName(QStringLiteral("案件"));
    tableCol->addWidget(_table->header());
    tableCol->addWidget(_table, 1);
    row->addWidget(tableBox, 1);
    _panes->setStyleSheet(
        QStringLiteral("#litigationPanes{background:" QSS_DIVIDER ";} #caseTableBox{background:white;}"));

    QPointer<LitigationListModel> guard(m);
    // Done for each new table, since the model's controller would otherwise still be tied to the
    // one that was replaced.
    m->refreshController().attach(_table);
    // Pulling to refresh also drops the multiple-choice condition and, through refresh(true), the
    // search text, before the list is loaded again.
    connect(_table, &RefreshListView::refreshRequested, this, [this, guard] {
        if (!guard)
            return;
        guard->clearMultipleSearchCondition();
        (void)refresh(true);
    });
    connect(_table, &RefreshListView::loadMoreRequested, this, [this, guard] {
        // An empty list has no page to continue from.
        if (!guard || guard->list().isEmpty())
            return;
        // The flag goes up before the load starts, so that the build caused by its result finds
        // it. The keyword in use is passed along, so the next page belongs to the same search as
        // the ones on show.
        _appending = true;
        (void)guard->loadMore(_searchKey ? _searchKey() : QString());
    });
    // The table reports positions, which shownCases turns into cases. Action 0 is "查看"; the other
    // one, "更新", is what syncPanes adds as the second entry for running cases.
    connect(_table, &CaseTableView::actionTriggered, this, [this](int row, int action) {
        const QList<CaseInfo> cases = shownCases();
        if (row < 0 || row >= cases.size())
            return;
        if (action == 0)
            openCase(cases[row]);
        else
            (void)updateCase(cases[row]);
    });
    // The cases of each package are already in the model's list, so a choice just rebuilds the
    // rows and needs no request.
    connect(_packages, &PackageColumn::packageChosen, this, [this](int row) {
        _selectedPackage = row;
        syncPanes(false);
    });
    // The choosers: the first package entry is "全部资产包" (no package selected).
    connect(_packageChooser, &QComboBox::activated, this, [this](int index) {
        if (index <= 0)
            _selectedPackage.reset();
        else
            _selectedPackage = index - 1;
        syncPanes(false);
    });
    // `activated` is emitted for a user's choice and not for setCurrentIndex, so syncChoosers can
    // set the current member without starting another load.
    connect(_memberChooser, &QComboBox::activated, this, [this](int index) {
        if (_members->item(index))
            (void)tappablerows::tap(_members, _members->model()->index(index, 0));
    });
    // The new widgets are put into the form for the present width at once; otherwise the chooser
    // row and the package column would both be visible until the next resize.
    applyWidth();
    connect(_packages, &PackageColumn::groupVolumeClicked, this, [this, guard](int row) {
        if (guard && row >= 0 && row < guard->list().size())
            (void)openGroupVolume(guard->list()[row]);
    });
    return _panes;
}

// Flattens the packages into _rows, pairs of package and case position, and gives the table
// functions that look a case up when it is needed. Packages with 2 and 1 cases give (0,0), (0,1),
// (1,0); with package 1 chosen, just (1,0) remains.
void LitigationListPage::syncPanes(bool appended) {
    LitigationListModel *m = model();
    if (!_table)
        return;
    const auto &packages = m->list();
    // A position that no longer exists counts as no choice, so a list that became shorter shows
    // the cases of all its packages.
    const bool onePackage = _selectedPackage && *_selectedPackage >= 0 && *_selectedPackage < packages.size();
    const int before = int(_rows.size());
    _rows.clear();
    for (int p = 0; p < packages.size(); ++p) {
        if (onePackage && p != *_selectedPackage)
            continue;
        for (int c = 0; c < packages[p].caseInfoList.size(); ++c)
            _rows.append({p, c});
    }
    _packages->setPackages(&packages, onePackage ? _selectedPackage : std::nullopt, appended);
    _table->setEnablePullUp(!packages.isEmpty());
    const bool doing = _status == CaseStatus::doing;
    QPointer<LitigationListModel> guard(m);
    // The table keeps these functions and may call them after the model's list has changed but
    // before the next syncPanes, so each call checks both positions again. Null then gives a row
    // without texts. The pointer leads into the model's list and must not be kept.
    auto caseAt = [this, guard](int row) -> const CaseInfo * {
        if (!guard || row < 0 || row >= _rows.size())
            return nullptr;
        const auto [p, c] = _rows[row];
        if (p >= guard->list().size() || c >= guard->list()[p].caseInfoList.size())
            return nullptr;
        return &guard->list()[p].caseInfoList[c];
    };
    // The rows count as appended when their number really grew. With one package chosen, a
    // load-more may bring new packages and still add no row here.
    _table->tableModel()->setRows(
        int(_rows.size()),
        [caseAt](int row) {
            const CaseInfo *c = caseAt(row);
            if (!c)
                return QStringList();
            return QStringList{text(c->partyACoName), text(c->debtorName), text(c->debtorDomicileArea),
                               jsonutil::decimalQString(c->sueAmount) + QStringLiteral("元"),
                               getLitigationStatusDescription(c->litigationStatus)};
        },
        [caseAt, doing](int row) {
            QList<CaseTableAction> actions{{QStringLiteral("查看"), true}};
            const CaseInfo *c = caseAt(row);
            // The entry is added to each row of running cases, and the flag beside it says whether
            // this user may update the case. The positions of the actions therefore do not vary
            // between rows, which the actionTriggered handler depends on.
            if (doing)
                actions.append({QStringLiteral("更新"), c && litigationaccess::mayUpdateFromList(*c, SpHelper::getUserId())});
            return actions;
        },
        appended && int(_rows.size()) > before);
    syncChoosers();
}

int LitigationListPage::packageColumnWidthAt(int width) {
    // 320 down to the default window; below that the case table keeps the larger share.
    return width >= 1000 ? 320 : std::max(150, width * 30 / 100);
}

int LitigationListPage::packageColumnWidth() const {
    return packageColumnWidthAt(width());
}

bool LitigationListPage::isNarrowAt(int width) const {
    // The width the table's columns would share decides, not the window's: beside the member and package
    // columns a window of middling width leaves the table too little to show its columns, which the narrow
    // form shows whole. The table sizes its columns from that same width, so the wide form shows only
    // where every title reads whole.
    if (width < kNarrowWidth)
        return true;
    // Before the panes exist there is no table to measure, and the fixed limit alone decides.
    return _table && wideTableWidthAt(width) < _table->readableWidth();
}

// Works out how wide the columns would be in the wide form, even while the narrow one is on show.
// Members are counted from the model and not from the column's visibility; otherwise hiding the
// column would change the result and the page could flip between its two forms.
int LitigationListPage::wideTableWidthAt(int width) const {
    // The panes' margins, the member column where shown (the panes then share one card) and the package
    // column; then what the table itself keeps beside its columns (the scroll bar's room).
    const bool members = !model()->memberList().isEmpty();
    // At a width of 1000 without members this is 1000 - 20 - 10 - 320 = 650. With the member
    // column of 120, which replaces the gap of 10, it is 540.
    const int box = width - 2 * 10 - (members ? _members->width() : 10) - packageColumnWidthAt(width);
    return _table ? _table->columnsWidthFor(box) : box;
}

void LitigationListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Left to the settled layout, because applyWidth changes the widths of child widgets and need
    // not run for each step of a resize.
    _widthLayout->schedule();
}

// Safe to repeat: it derives everything from the present width and the member list and keeps no
// state of its own. Callers use it after either of them, or the set of widgets, has changed.
void LitigationListPage::applyWidth() {
    const bool narrow = isNarrow();
    _members->setVisible(!narrow && !model()->memberList().isEmpty());
    // While a busy, error or empty view is shown there are no panes. Their pointers are cleared
    // together, so this one test covers the chooser row and the table too.
    if (!_packages)
        return;
    _packages->setFixedWidth(packageColumnWidth());
    _packages->setVisible(!narrow);
    _chooserRow->setVisible(narrow);
    _memberChooser->setVisible(narrow && !model()->memberList().isEmpty());
    // Debtor, status and actions stay; creditor, area and amount are read on the case page.
    _table->setHiddenColumns(narrow ? QList<int>{0, 2, 3} : QList<int>{});
    // The gap belongs to the wide form without members, where the two panes are separate cards; in
    // the narrow form the package column is hidden and a gap would have nothing to divide.
    if (_panes)
        _panes->layout()->setSpacing(model()->memberList().isEmpty() && !narrow ? 10 : 0);
}

void LitigationListPage::syncChoosers() {
    if (!_packageChooser)
        return;
    const auto &packages = model()->list();
    QStringList titles{QStringLiteral("全部资产包")};
    for (const auto &p : packages)
        titles << PackageListModel::title(p);
    QStringList shown;
    for (int i = 0; i < _packageChooser->count(); ++i)
        shown << _packageChooser->itemText(i);
    // The entries are replaced when a title differs, which includes a package's changed fill.
    // Refilling also loses the tool tips and the current entry, so both are set again.
    if (shown != titles) {
        _packageChooser->clear();
        _packageChooser->addItems(titles);
        for (int i = 0; i < titles.size(); ++i)
            _packageChooser->setItemData(i, titles[i], Qt::ToolTipRole);
    }
    const bool one = _selectedPackage && *_selectedPackage >= 0 && *_selectedPackage < packages.size();
    // Entry 0 stands for all packages, so package 2 is entry 3; the handler of the chooser
    // subtracts the same 1.
    _packageChooser->setCurrentIndex(one ? *_selectedPackage + 1 : 0);
    _packageChooser->setToolTip(_packageChooser->currentText());
    // The button is created for running cases alone, so other lists skip this part.
    if (_groupVolumeButton) {
        const bool target = groupVolumeTarget().has_value();
        _groupVolumeButton->setEnabled(target);
        // Which package it assembles, or what it waits for.
        const QString about =
            target ? PackageListModel::title(packages[*groupVolumeTarget()]) : QStringLiteral("请先选择资产包");
        _groupVolumeButton->setToolTip(about);
        _groupVolumeButton->setAccessibleDescription(about);
    }
    QStringList members;
    for (const auto &m : model()->memberList())
        members << m.employeeName;
    QStringList memberShown;
    for (int i = 0; i < _memberChooser->count(); ++i)
        memberShown << _memberChooser->itemText(i);
    if (memberShown != members) {
        _memberChooser->clear();
        _memberChooser->addItems(members);
    }
    // Chooser and member column list the members in the same order, so one stored position serves
    // both and an entry can be tapped as a row of the column.
    if (_highlightedMember < _memberChooser->count())
        _memberChooser->setCurrentIndex(_highlightedMember);
    // The member list may have become empty or gained its first entry, which decides whether the
    // member chooser is shown.
    applyWidth();
}

// A result is a valid position in the list at the time of the call, so callers index with it
// directly. No result means that several packages, or none, are loaded and none is chosen; the
// button is then disabled.
std::optional<int> LitigationListPage::groupVolumeTarget() const {
    const auto &packages = model()->list();
    if (_selectedPackage && *_selectedPackage >= 0 && *_selectedPackage < packages.size())
        return _selectedPackage;
    // "全部资产包" of a list of one package means that package.
    if (packages.size() == 1)
        return 0;
    return std::nullopt;
}

// Returns copies, so a case handed on to a dialog or another page does not depend on the model
// keeping its list.
QList<CaseInfo> LitigationListPage::shownCases() const {
    QList<CaseInfo> out;
    const auto &packages = model()->list();
    for (const auto &[p, c] : _rows)
        if (p < packages.size() && c < packages[p].caseInfoList.size())
            out.append(packages[p].caseInfoList[c]);
    return out;
}

bool LitigationListPage::isMine(const CaseInfo &c) const {
    return litigationaccess::isOwnCase(SpHelper::getUserId(), c.lawyerId, c.disposalLawyerId);
}

void LitigationListPage::openCase(const CaseInfo &c) {
    // A page that is not inside a page stack has nowhere to open the case, and the click has no
    // effect.
    PageStack *stack = PageStack::of(this);
    if (!stack)
        return;
    // The user's own case is editable; another lawyer's is read-only.
    AppRouter::pushNamed(stack, isMine(c) ? caseroutes::litigationCaseDetail : caseroutes::litigationCaseDetailReadOnly,
                         text(c.caseId));
}

// The case comes by value because the coroutine goes on using it after the caller's list has gone.
// A case without an id is left alone.
QCoro::Task<void> LitigationListPage::updateCase(CaseInfo c) {
    if (!c.caseId)
        co_return;
    QPointer<LitigationListPage> self(this);
    const auto company = CompanySelectModel::sCompany();
    // The organisation that resumes executions reopens one that ended.
    const auto initStatus =
        litigationaccess::initStatusListFor(company ? std::optional(company->id) : std::nullopt, c.litigationStatus);
    co_await showLitigationUpdateDialog(*c.caseId, this, initStatus);
    // The page may be destroyed while the dialog is open, so it is checked before it is used
    // again. The list is reloaded whatever the dialog's outcome was.
    if (self)
        co_await self->refresh();
}

// The package is copied: callers pass an element of the model's list, which a reload can replace
// while the window is open.
QCoro::Task<void> LitigationListPage::openGroupVolume(CaseAssetPackageInfo package) {
    auto *page = new GroupVolumePage(package);
    co_await DialogHelper::showRightWindow<bool>(page, this,
                                                 QStringLiteral("材料列表"), 2.2);
}

// Reloads the list from its start. With clearSearchKey the search field is emptied and no keyword
// is sent; otherwise the field's present text is used. Either function may be missing, which means
// no keyword.
QCoro::Task<void> LitigationListPage::refresh(bool clearSearchKey, std::function<void()> onComplete) {
    QPointer<LitigationListPage> self(this);
    QPointer<LitigationListModel> m(model());
    QString keyword;
    if (clearSearchKey) {
        if (_clearSearch)
            _clearSearch();
    } else if (_searchKey) {
        keyword = _searchKey();
    }
    co_await m->refresh(false, keyword);
    // Page or model may have been destroyed during the request, so nothing of either is touched
    // before this check, and onComplete is then not called.
    if (!self || !m)
        co_return;
    if (onComplete)
        onComplete();
    // A page in the background stays quiet, so its failed load does not put a message over the
    // page the user is looking at.
    if (self->isVisible())
        m->showErrorMessage();
}

void LitigationListPage::caseTabRebuilt(bool caseTabShown) {
    if (!caseTabShown)
        return;
    // The stage is set before the reload that uses it. Without a tab model the stage filter is
    // removed.
    model()->onFilterByLitigationStatus(_tabModel ? _tabModel->getInitLitigationStatus(false) : std::nullopt);
    QPointer<LitigationListPage> self(this);
    (void)refresh(false, [self] {
        // With a keyword in use the package choice is dropped, so matches in every loaded package
        // are shown. The rows were already built with the old choice when the load ended, hence
        // the extra syncPanes. Without a keyword the choice stays.
        if (self && self->_searchKey && !self->_searchKey().isEmpty()) {
            self->_selectedPackage.reset();
            self->syncPanes(false);
        }
    });
}
