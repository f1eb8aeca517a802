#include "ui/pages/case/external_mediation/external_mediate_list_pages.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/case/dialog/case_sign_widget.h"
#include "ui/pages/case/external_mediation/external_mediate_update_page.h"
#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "ui/router/app_router.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/elided_label.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/my_toast.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kSlot = 280; // a package card's least width in the grid, and the package pane's width
constexpr int kGap = 20;
constexpr int kCardHeight = 150;

QString packageTitle(const CaseAssetPackageInfo &p) {
    return QStringLiteral("%1(%2件)").arg(p.pkgName.value_or(QString())).arg(p.pkgSize);
}

// A line cut with an ellipsis to the width its layout gives it.
QLabel *elidedLine(const QString &full, const QString &style, QWidget *parent) {
    auto *l = new ElidedLabel(full, parent);
    l->setStyleSheet(style);
    l->setMinimumWidth(1);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

// A "label：value" line of a card.
QLabel *cardLine(const QString &label, const QString &value, QWidget *parent) {
    return elidedLine(label + QStringLiteral("：") + value, Qss::text(QSS_TEXT_HINT, Dimens::font_sp12), parent);
}

QPushButton *linkButton(const QString &label, QWidget *parent) {
    auto *b = new QPushButton(label, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(label);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;color:" QSS_THEME ";font-size:13px;padding:4px 6px;}"
                                    "QPushButton[keyboardFocus=true]:focus{outline:1px dotted " QSS_THEME ";}"));
    return b;
}

// The state views: busy, error with "重试", empty; null while the list is to be shown.
template <class M>
QWidget *stateView(M *model, std::function<void()> retry) {
    switch (model->viewState()) {
    case ViewState::busy:
        return new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(model->viewStateError(), std::move(retry));
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    return nullptr;
}

// A quiet reload; a failure is told as a toast once it is known.
template <class M>
void quietly(QPointer<M> model, QCoro::Task<QList<typename M::Item>> task) {
    [](QPointer<M> model, QCoro::Task<QList<typename M::Item>> task) -> QCoro::Task<void> {
        co_await std::move(task);
        if (model && model->isError())
            model->showErrorMessage();
    }(model, std::move(task));
}
} // namespace

// ---- ControlRowList

ControlRowList::ControlRowList(QWidget *parent) : WidgetRowList(parent) { setRowsAreWidgets(true); }

int ControlRowList::scrollPosition() const { return _pendingScroll >= 0 ? _pendingScroll : verticalScrollBar()->value(); }

void ControlRowList::restoreScroll(int position) {
    _pendingScroll = position > 0 ? position : -1;
    if (_pendingScroll < 0)
        return;
    doItemsLayout();
    verticalScrollBar()->setValue(position);
    // The view lays its rows out once more when control returns to the event loop; the position
    // asked for holds until then.
    QTimer::singleShot(0, this, [this] {
        if (_pendingScroll < 0)
            return;
        doItemsLayout();
        verticalScrollBar()->setValue(_pendingScroll);
        _pendingScroll = -1;
    });
}

void ControlRowList::keyPressEvent(QKeyEvent *e) {
    // A row's button ignores the arrows; they reach the list, which moves to the previous or next
    // row's control and brings it into view.
    if (e->key() == Qt::Key_Up || e->key() == Qt::Key_Down) {
        const QList<QWidget *> chain = rowWidgetTabChain();
        const int at = int(chain.indexOf(QApplication::focusWidget()));
        const int next = at + (e->key() == Qt::Key_Down ? 1 : -1);
        if (at >= 0 && next >= 0 && next < chain.size()) {
            QWidget *target = chain[next];
            for (int r = 0; r < rowCount(); ++r) {
                QWidget *row = rowWidget(r);
                if (row && (row == target || row->isAncestorOf(target))) {
                    scrollTo(model()->index(r, 0));
                    break;
                }
            }
            updateEditorGeometries();
            target->setFocus(Qt::TabFocusReason);
            return;
        }
        if (at >= 0)
            return; // at either end the focus stays
    }
    WidgetRowList::keyPressEvent(e);
}

// ---- "待接单"

int ExternalMediatePendingListPage::cardWidthFor(SettledLayout::Grid grid) {
    return std::max(1, (grid.room - kGap * (grid.columns + 1)) / grid.columns);
}

ExternalMediatePendingListPage::ExternalMediatePendingListPage(std::function<void()> onReceived,
                                                               extmed::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _model(new ExternalMediationPendingListModel(company, this)),
      _company(company ? company : [] { return CompanySelectModel::sCompany(); }),
      _onReceived(std::move(onReceived)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _list = new ControlRowList(this);
    _list->setObjectName(QStringLiteral("pendingPackages"));
    _list->setAccessibleName(QStringLiteral("待接单"));
    _list->setStyleSheet(QStringLiteral("QListView{background:" QSS_DIVIDER ";} QListView::item{border:none;}"));
    l->addWidget(_list);
    // What the cards tell apart: their columns and width, and the state view's height. The columns are
    // those of the list's whole width, the cards share the width that keeps the scroll bar's room: the
    // bar's coming and going lays nothing anew.
    _relay = new SettledLayout(
        this, {.measure = SettledLayout::Measure::areaWidth,
               .area = [this] { return _list; },
               .mode = [this] { return _stateHeight > 0 ? std::max(200, _list->viewport()->height()) : 0; },
               .key =
                   [this](int width) {
                       const SettledLayout::Grid grid = _relay->grid(width, kSlot);
                       return qint64(grid.columns) << 32 | cardWidthFor(grid);
                   },
               .layout = [this](int width) { relayIfNeeded(width); }});
    _list->viewport()->installEventFilter(this);
    _model->refreshController().attach(_list);
    // Everything the tab shows, its busy, error and empty views too, can be pulled down.
    connect(_list, &RefreshListView::refreshRequested, this, [this] { refresh(); });
    connect(_list, &RefreshListView::loadMoreRequested, this, [this] {
        if (!_model->list().isEmpty())
            (void)_model->loadMore(QString());
    });
    connect(_model, &BaseModel::changed, this, &ExternalMediatePendingListPage::rebuild);
    rebuild();
    (void)_model->initData();
}

ExternalMediatePendingListPage::~ExternalMediatePendingListPage() { _model->dispose(); }

void ExternalMediatePendingListPage::refresh() { quietly(QPointer(_model), _model->refresh(false, QString())); }

void ExternalMediatePendingListPage::caseTabRebuilt(bool caseTabShown) {
    if (caseTabShown && !_model->isLoading())
        refresh();
}

void ExternalMediatePendingListPage::rebuild() {
    const int scrolled = _list->scrollPosition();
    _list->clearRows();
    _cards.clear();
    _receive.clear();
    _stateHeight = 0;
    if (QWidget *state = stateView(_model, [this] { refresh(); })) {
        // The state view fills the list, which can still be pulled down (or F5) to reload.
        _stateHeight = std::max(200, _list->viewport()->height());
        _list->setEnablePullUp(false);
        // With no card to focus, the list itself takes the keyboard, so F5 reloads there too.
        _list->setFocusPolicy(Qt::StrongFocus);
        const auto *panel = qobject_cast<ViewStateWidget *>(state);
        _list->addRow(state, _stateHeight, panel ? panel->title() : QStringLiteral("加载中"));
        return;
    }
    _list->setFocusPolicy(Qt::NoFocus); // the cards' "接单" take the focus
    const SettledLayout::Grid grid = _relay->grid(kSlot);
    _columns = grid.columns;
    const int cardWidth = cardWidthFor(grid);
    _list->setEnablePullUp(!_model->list().isEmpty());
    for (int at = 0; at < _model->list().size(); at += _columns) {
        auto *row = new QWidget;
        row->setStyleSheet(QStringLiteral("background:transparent;"));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(kGap, kGap, kGap, 0);
        h->setSpacing(kGap);
        QStringList names;
        for (int i = at; i < std::min<int>(int(_model->list().size()), at + _columns); ++i) {
            const CaseAssetPackageInfo &p = _model->list().at(i);
            auto *card = new DecoratedBox(getCardBoxDecoration(), row);
            card->setFixedSize(cardWidth, kCardHeight);
            auto *v = new QVBoxLayout(card);
            v->setContentsMargins(14, 12, 14, 0);
            v->setSpacing(4);
            v->addWidget(elidedLine(packageTitle(p), QStringLiteral("color:black;font-size:15px;font-weight:500;"), card));
            v->addWidget(cardLine(QStringLiteral("债权方"), p.creditorName.value_or(QString()), card));
            v->addWidget(cardLine(QStringLiteral("调解金额"), extmed::plainAmount(p.amountOfAppointment) + QStringLiteral("元"), card));
            v->addWidget(cardLine(QStringLiteral("件均标的额"), extmed::plainAmount(p.averageDisposalAmount) + QStringLiteral("元"), card));
            v->addStretch();
            auto *line = new QFrame(card);
            line->setFixedHeight(1);
            line->setStyleSheet(QStringLiteral("background:" QSS_ROW_LINE ";"));
            v->addWidget(line);
            auto *take = linkButton(QStringLiteral("接单"), card);
            take->setFixedHeight(36);
            connect(take, &QPushButton::clicked, this, [this, i] { receive(i); });
            v->addWidget(take);
            h->addWidget(card);
            _cards << card;
            _receive << take;
            names << packageTitle(p);
        }
        h->addStretch(1);
        _list->addRow(row, kGap + kCardHeight, names.join(QLatin1Char(' ')));
    }
    // The last line keeps its gap below it.
    auto *tail = new QWidget;
    tail->setStyleSheet(QStringLiteral("background:transparent;"));
    _list->addRow(tail, kGap, QString());
    _list->restoreScroll(scrolled);
}

bool ExternalMediatePendingListPage::eventFilter(QObject *o, QEvent *e) {
    if (o != _list->viewport() || e->type() != QEvent::Resize)
        return QWidget::eventFilter(o, e);
    // Laid anew once the size has settled.
    _relay->schedule();
    return false;
}

void ExternalMediatePendingListPage::relayIfNeeded(int width) {
    const SettledLayout::Grid grid = _relay->grid(width, kSlot);
    const bool columnsChanged = !_cards.isEmpty() && grid.columns != _columns;
    const bool cardsWider = !_cards.isEmpty() && _cards.first()->width() != cardWidthFor(grid);
    const bool stateTaller = _stateHeight > 0 && _stateHeight != std::max(200, _list->viewport()->height());
    if (columnsChanged || cardsWider || stateTaller)
        rebuild();
}

void ExternalMediatePendingListPage::receive(int index) {
    if (index < 0 || index >= _model->list().size())
        return;
    const CaseAssetPackageInfo package = _model->list().at(index);
    const std::optional<Company> company = _company();
    // The platform checks the right again; the client stops a staff member before the agreement.
    if (!company || company->isStaff()) {
        MyToast::showInfo(QStringLiteral("只有管理员才能接单"));
        return;
    }
    QPointer<ExternalMediatePendingListPage> self(this);
    [](QPointer<ExternalMediatePendingListPage> self, CaseAssetPackageInfo package) -> QCoro::Task<void> {
        const auto agreed = co_await showSignCaseDialog(self, package.contractFileId, false);
        if (!self || agreed != true)
            co_return;
        QPointer<ExternalMediationPendingListModel> model(self->_model);
        const bool received = co_await showProgressDialog<bool>([model, package]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            co_return co_await model->caseReceiving(package);
        });
        if (!self || !received)
            co_return;
        self->refresh();
        MyToast::showSuccess(QStringLiteral("接单成功"));
        if (self->_onReceived)
            self->_onReceived();
    }(self, package);
}

// ---- The package pane

ExternalMediateAssetListWidget::ExternalMediateAssetListWidget(ExternalMediationAssetListModel *model,
                                                               SearchGetter search, QWidget *parent)
    : QWidget(parent), _model(model), _search(std::move(search)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _list = new ControlRowList(this);
    _list->setObjectName(QStringLiteral("packagePane"));
    _list->setAccessibleName(QStringLiteral("资产包"));
    connect(_list, &RefreshListView::refreshRequested, this, [this] {
        if (_model)
            quietly(_model, _model->refresh(false, _search ? _search() : QString()));
    });
    connect(_list, &RefreshListView::loadMoreRequested, this, [this] {
        if (_model && !_model->list().isEmpty())
            (void)_model->loadMore(_search ? _search() : QString());
    });
    if (_model)
        _model->refreshController().attach(_list);
    l->addWidget(_list);
    rebuild();
}

void ExternalMediateAssetListWidget::rebuild() {
    const int scrolled = _list->scrollPosition();
    _list->clearRows();
    _rows.clear();
    if (!_model)
        return;
    _list->setEnablePullUp(!_model->list().isEmpty());
    const bool mediating = _model->status() == ExternalMediationCaseStatus::mediating;
    for (const CaseAssetPackageInfo &p : _model->list()) {
        const bool selected = _model->isSelected(p);
        const bool deadline = mediating && p.delegationEndTime;
        auto *holder = new QWidget;
        holder->setStyleSheet(QStringLiteral("background:transparent;"));
        auto *hl = new QVBoxLayout(holder);
        hl->setContentsMargins(10, 8, 10, 0);
        auto *row = new QPushButton(holder);
        row->setCheckable(true);
        row->setChecked(selected);
        row->setCursor(Qt::PointingHandCursor);
        row->setObjectName(QStringLiteral("packageRow"));
        row->setStyleSheet(
            QStringLiteral("#packageRow{border:none;border-radius:5px;text-align:left;background:" QSS_DIVIDER ";}"
                           "#packageRow:checked{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                           "stop:0 " QSS_THEME ", stop:1 " QSS_THEME_HALF ");}"
                           "#packageRow[keyboardFocus=true]:focus{border:1px solid " QSS_FOCUS_BLUE ";}"));
        auto *v = new QVBoxLayout(row);
        v->setContentsMargins(12, 6, 12, 6);
        v->setSpacing(2);
        const QString colour = selected ? QStringLiteral("white") : QStringLiteral("black");
        auto *title = elidedLine(packageTitle(p), QStringLiteral("color:%1;font-size:14px;").arg(colour), row);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        v->addWidget(title);
        QString spoken = packageTitle(p);
        if (deadline) {
            const QString due = QStringLiteral("截止调解时间：") + StringUtils::getYMDDay(p.delegationEndTime);
            auto *line = elidedLine(due,
                                    QStringLiteral("color:%1;font-size:12px;")
                                        .arg(selected ? QStringLiteral("white") : QStringLiteral(QSS_TEXT_HINT)),
                                    row);
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            v->addWidget(line);
            spoken += QLatin1Char(' ') + due;
        }
        // A cut name reads in full from the tool tip.
        row->setToolTip(spoken);
        row->setAccessibleName(spoken);
        const int height = deadline ? 56 : 40;
        row->setFixedHeight(height);
        hl->addWidget(row);
        connect(row, &QPushButton::clicked, this, [this, row, p] {
            if (!_model)
                return;
            if (_model->isSelected(p)) {
                row->setChecked(true); // a tap on the selected package does nothing
                return;
            }
            _model->setSelectState(p);
        });
        _list->addRow(holder, height + 8, spoken);
        _rows << row;
    }
    auto *tail = new QWidget;
    tail->setStyleSheet(QStringLiteral("background:transparent;"));
    _list->addRow(tail, 10, QString());
    _list->restoreScroll(scrolled);
}

// ---- The case pane

ExternalMediateCaseListPage::ExternalMediateCaseListPage(ExternalMediationAssetListModel *assets, SearchGetter search,
                                                         extmed::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _assets(assets), _model(new ExternalMediationCaseListModel(this)), _search(std::move(search)),
      _company(company ? company : [] { return CompanySelectModel::sCompany(); }) {
    _stack = new QStackedLayout(this);
    _tableBox = new QWidget(this);
    auto *tv = new QVBoxLayout(_tableBox);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    const bool mediating = _assets && _assets->status() == ExternalMediationCaseStatus::mediating;
    _table = new CaseTableView({{QStringLiteral("案件编号"), 3, Qt::AlignLeft},
                                {QStringLiteral("债务方"), 2},
                                {QStringLiteral("剩余调解额(元)"), 2},
                                {QStringLiteral("案件状态"), 2},
                                {QStringLiteral("操作"), 2, Qt::AlignCenter, mediating ? 96 : 56}},
                               _tableBox);
    _table->setObjectName(QStringLiteral("externalCaseTable"));
    _table->setAccessibleName(QStringLiteral("案件"));
    tv->addWidget(_table->header());
    tv->addWidget(_table, 1);
    _stack->addWidget(_tableBox);
    _model->refreshController().attach(_table);
    connect(_table, &RefreshListView::refreshRequested, this, [this] { refresh(false); });
    connect(_table, &RefreshListView::loadMoreRequested, this, [this] {
        if (!_model->list().isEmpty())
            (void)_model->loadMore(_search ? _search() : QString());
    });
    connect(_table, &CaseTableView::actionTriggered, this, [this](int row, int action) {
        if (action == 0)
            openDetail(row);
        else
            openUpdate(row);
    });
    connect(_model, &BaseModel::changed, this, &ExternalMediateCaseListPage::rebuild);
    if (_assets)
        _listenerId = _assets->addOnChildNeedRefreshListener([this](const std::optional<QString> &) { refresh(); });
    rebuild();
    refresh();
}

ExternalMediateCaseListPage::~ExternalMediateCaseListPage() {
    if (_assets)
        _assets->removeOnChildNeedRefreshListener(_listenerId);
    _model->dispose();
}

bool ExternalMediateCaseListPage::tableShown() const { return _stack->currentWidget() == _tableBox; }

void ExternalMediateCaseListPage::setNarrow(bool narrow) { _table->setHiddenColumns(narrow ? QList<int>{3} : QList<int>{}); }

void ExternalMediateCaseListPage::refresh(bool isInit) {
    if (!_assets)
        return;
    QPointer<ExternalMediationCaseListModel> model(_model);
    [](QPointer<ExternalMediationCaseListModel> model, QCoro::Task<void> task, bool quiet) -> QCoro::Task<void> {
        co_await std::move(task);
        if (quiet && model && model->isError())
            model->showErrorMessage();
    }(model,
      _model->setConditionAndRefresh(_assets->selectedId(), _assets->status(), _company(), isInit,
                                     _search ? _search() : QString()),
      !isInit);
}

void ExternalMediateCaseListPage::rebuild() {
    if (_state) {
        _stack->removeWidget(_state);
        _state->deleteLater();
        _state = nullptr;
    }
    if ((_state = stateView(_model, [this] { refresh(); }))) {
        _stack->addWidget(_state);
        _stack->setCurrentWidget(_state);
        _table->tableModel()->setRows(0, {}, {});
        return;
    }
    _stack->setCurrentWidget(_tableBox);
    const bool mediating = _assets && _assets->status() == ExternalMediationCaseStatus::mediating;
    QPointer<ExternalMediationCaseListModel> guard(_model);
    _table->setEnablePullUp(!_model->list().isEmpty());
    _table->tableModel()->setRows(
        int(_model->list().size()),
        [guard, mediating](int row) {
            if (!guard || row < 0 || row >= guard->list().size())
                return QStringList();
            const ExternalMediationInfo &c = guard->list().at(row);
            return QStringList{c.caseNo.value_or(QString()), c.debtorName.value_or(QString()),
                               extmed::remainingAmount(c.remainingAmount),
                               mediating ? QStringLiteral("调解中") : QStringLiteral("已完成")};
        },
        [mediating](int) {
            QList<CaseTableAction> actions{{QStringLiteral("查看"), true}};
            if (mediating)
                actions.append({QStringLiteral("更新"), true});
            return actions;
        });
}

void ExternalMediateCaseListPage::openDetail(int row) {
    if (row < 0 || row >= _model->list().size())
        return;
    if (PageStack *stack = PageStack::of(this))
        AppRouter::pushNamed(stack, caseroutes::externalMediationDetail, QVariant::fromValue(_model->list().at(row)));
}

void ExternalMediateCaseListPage::openUpdate(int row) {
    if (_assets && _assets->status() != ExternalMediationCaseStatus::mediating)
        return; // "已完成" offers "查看" only
    if (row >= 0 && row < _model->list().size())
        ExternalMediateUpdatePage::open(_model->list().at(row), this); // nothing reloads when it closes
}

// ---- "调解中" and "已完成"

ExternalMediateListPage::ExternalMediateListPage(ExternalMediationCaseStatus status, SearchGetter search,
                                                 extmed::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _model(new ExternalMediationAssetListModel(status, company, this)), _search(std::move(search)),
      _company(std::move(company)) {
    _layout = new QVBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    // The narrow and wide arrangements, once the width has settled.
    _widthLayout = new SettledLayout(this, {.key = [](int width) { return width < kNarrowWidth ? 1 : 0; },
                                            .layout =
                                                [this](int) {
                                                    applyWidth();
                                                    _layout->activate();
                                                }});
    connect(_model, &BaseModel::changed, this, &ExternalMediateListPage::rebuild);
    connect(&CompanySelectModel::instance(), &BaseModel::changed, this, [this] { refresh(); });
    rebuild();
    (void)_model->initData();
}

ExternalMediateListPage::~ExternalMediateListPage() {
    // The panes go first: the case pane unregisters from the model it listens to.
    delete _current;
    _model->dispose();
}

void ExternalMediateListPage::refresh(bool init) {
    quietly(QPointer(_model), _model->refresh(init, _search ? _search() : QString()));
}

void ExternalMediateListPage::caseTabRebuilt(bool caseTabShown) {
    if (caseTabShown)
        refresh();
}

void ExternalMediateListPage::rebuild() {
    if (QWidget *state = stateView(_model, [this] { refresh(true); })) {
        if (_current && _current->metaObject() == state->metaObject() && !_model->isError()) {
            delete state; // the same view stays
            return;
        }
        delete _current;
        _current = state;
        _layout->addWidget(_current);
        return;
    }
    if (_assetPane) {
        _assetPane->rebuild(); // the two panes stay; the highlight and rows follow the model
        syncChooser();
        return;
    }
    delete _current;
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(15, 12, 15, 12);
    h->setSpacing(12);
    auto *left = new DecoratedBox(getCardBoxDecoration(), row);
    left->setFixedWidth(kSlot);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    _assetPane = new ExternalMediateAssetListWidget(_model, _search, left);
    lv->addWidget(_assetPane);
    h->addWidget(left);
    _packageCard = left;
    auto *right = new DecoratedBox(getCardBoxDecoration(), row);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->setSpacing(0);
    // The narrow window's package chooser: the same selection as the pane's.
    _chooserRow = new QWidget(right);
    _chooserRow->setObjectName(QStringLiteral("packageChooserRow"));
    auto *ch = new QHBoxLayout(_chooserRow);
    ch->setContentsMargins(10, 8, 10, 8);
    _chooser = new QComboBox(_chooserRow);
    _chooser->setObjectName(QStringLiteral("packageChooser"));
    _chooser->setAccessibleName(QStringLiteral("资产包"));
    _chooser->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    _chooser->setMinimumContentsLength(6);
    ch->addWidget(_chooser, 1);
    connect(_chooser, &QComboBox::activated, this, [this](int index) {
        if (index == _model->list().size() && _chooser->count() > index) {
            // "加载更多资产包": the next page, as the pane's footer would load it.
            syncChooser();
            if (!_model->isLoading())
                (void)_model->loadMore(_search ? _search() : QString());
            return;
        }
        if (index < 0 || index >= _model->list().size())
            return;
        if (!_model->isSelected(_model->list().at(index)))
            _model->setSelectState(_model->list().at(index));
    });
    rv->addWidget(_chooserRow);
    _casePane = new ExternalMediateCaseListPage(_model, _search, _company, right);
    rv->addWidget(_casePane, 1);
    h->addWidget(right, 1);
    _current = row;
    _layout->addWidget(_current);
    syncChooser();
    applyWidth();
}

void ExternalMediateListPage::syncChooser() {
    if (!_chooser)
        return;
    QStringList titles;
    int selected = -1;
    for (int i = 0; i < _model->list().size(); ++i) {
        titles << packageTitle(_model->list().at(i));
        if (_model->isSelected(_model->list().at(i)))
            selected = i;
    }
    // Without the pane's footer, the chooser offers the next page itself while one may follow.
    const qsizetype loaded = _model->list().size();
    const bool more = loaded > 0 && loaded % 20 == 0 && _assetPane &&
                      _assetPane->list()->footerState() != RefreshListView::FooterState::noMore;
    if (more)
        titles << QStringLiteral("加载更多资产包");
    QStringList shown;
    for (int i = 0; i < _chooser->count(); ++i)
        shown << _chooser->itemText(i);
    if (shown != titles) {
        _chooser->clear();
        _chooser->addItems(titles);
        for (int i = 0; i < titles.size(); ++i)
            _chooser->setItemData(i, titles[i], Qt::ToolTipRole);
    }
    _chooser->setCurrentIndex(selected);
    _chooser->setToolTip(_chooser->currentText());
}

void ExternalMediateListPage::applyWidth() {
    const bool narrow = isNarrow();
    if (_packageCard)
        _packageCard->setVisible(!narrow);
    if (_chooserRow)
        _chooserRow->setVisible(narrow);
    if (_casePane)
        _casePane->setNarrow(narrow);
    if (_current && _current->layout())
        _current->layout()->setContentsMargins(narrow ? 10 : 15, narrow ? 8 : 12, narrow ? 10 : 15, narrow ? 8 : 12);
}

void ExternalMediateListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _widthLayout->schedule();
}
