#include "ui/pages/case/external_mediation/external_mediate_list_pages.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/case/dialog/case_sign_dilaog.h"
#include "ui/pages/case/external_mediation/external_mediate_update_page.h"
#include "ui/pages/case/external_mediation/external_mediation_detail_page.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/company_select_model.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int kSlot = 280; // a package card's slot in the grid, and the package pane's width
constexpr int kGap = 20;

QString packageTitle(const CaseAssetPackageInfo &p) {
    return QStringLiteral("%1(%2件)").arg(p.pkgName.value_or(QString())).arg(p.pkgSize);
}

QLabel *text(const QString &s, const QString &style, QWidget *parent) {
    auto *l = new QLabel(s, parent);
    l->setStyleSheet(style);
    l->setTextFormat(Qt::PlainText);
    return l;
}

// A "label：value unit" line cut with an ellipsis to the card's width.
QLabel *elidedLine(const QString &label, const QString &value, QWidget *parent) {
    const QString all = label + QStringLiteral("：") + value;
    auto *l = text(all, QStringLiteral("color:#999999;font-size:12px;"), parent);
    l->setAccessibleName(all);
    l->setMinimumWidth(1);
    l->setText(l->fontMetrics().elidedText(all, Qt::ElideRight, kSlot - 40));
    return l;
}

QPushButton *linkButton(const QString &label, QWidget *parent) {
    auto *b = new QPushButton(label, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setAccessibleName(label);
    b->setFlat(true);
    b->setStyleSheet(QStringLiteral("QPushButton{border:none;color:#62B9F6;font-size:13px;padding:4px 6px;}"
                                    "QPushButton:focus{outline:1px dotted #62B9F6;}"));
    return b;
}

void clearLayout(QLayout *layout) {
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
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

// ---- PagedScrollArea

PagedScrollArea::PagedScrollArea(QWidget *parent) : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    _content = new QWidget(_scroll);
    _content->setObjectName(QStringLiteral("pagedContent"));
    _content->setStyleSheet(QStringLiteral("#pagedContent{background:transparent;}"));
    _scroll->setWidget(_content);
    l->addWidget(_scroll);
    _scroll->installEventFilter(this);
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value > 0 && value == _scroll->verticalScrollBar()->maximum() && onLoadMore)
            onLoadMore();
    });
}

bool PagedScrollArea::eventFilter(QObject *o, QEvent *e) {
    // A row's button ignores the arrows; they reach the scroll area, which would only scroll.
    if (o == _scroll && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(e)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && moveFocus(key == Qt::Key_Down ? 1 : -1))
            return true;
        if (key == Qt::Key_F5 && onRefresh) {
            onRefresh();
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

bool PagedScrollArea::moveFocus(int step) {
    QWidget *focus = QApplication::focusWidget();
    if (!focus || !_content->isAncestorOf(focus))
        return false;
    QList<QWidget *> controls;
    for (QWidget *w : _content->findChildren<QWidget *>())
        if (w->isVisible() && w->focusPolicy() & Qt::TabFocus)
            controls << w;
    std::stable_sort(controls.begin(), controls.end(), [this](QWidget *a, QWidget *b) {
        const QPoint pa = a->mapTo(_content, QPoint()), pb = b->mapTo(_content, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    });
    const int at = int(controls.indexOf(focus));
    const int next = at + step;
    if (at < 0 || next < 0 || next >= controls.size())
        return false;
    controls[next]->setFocus(Qt::TabFocusReason);
    _scroll->ensureWidgetVisible(controls[next]);
    return true;
}

void PagedScrollArea::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5 && onRefresh) {
        onRefresh();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- "待接单"

ExternalMediatePendingListPage::ExternalMediatePendingListPage(std::function<void()> onReceived,
                                                               extmed::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _model(new ExternalMediationPendingListModel(company, this)),
      _company(company ? company : [] { return CompanySelectModel::sCompany(); }),
      _onReceived(std::move(onReceived)) {
    _stack = new QStackedLayout(this);
    _list = new PagedScrollArea(this);
    _grid = new QGridLayout(_list->content());
    _grid->setContentsMargins(kGap, kGap, kGap, kGap);
    _grid->setSpacing(kGap);
    _grid->setAlignment(Qt::AlignTop);
    _list->onRefresh = [this] { refresh(); };
    _list->onLoadMore = [this] {
        if (!_model->list().isEmpty() && !_model->isLoading())
            (void)_model->loadMore(QString());
    };
    _stack->addWidget(_list);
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
    if (_state) {
        _stack->removeWidget(_state);
        _state->deleteLater();
        _state = nullptr;
    }
    clearLayout(_grid);
    _cards.clear();
    _receive.clear();
    if ((_state = stateView(_model, [this] { refresh(); }))) {
        // Pulling the state views (F5 on them) reloads as well.
        _stack->addWidget(_state);
        _stack->setCurrentWidget(_state);
        return;
    }
    _stack->setCurrentWidget(_list);
    _columns = std::max(1, (width() - kGap) / (kSlot + kGap));
    for (int i = 0; i < _model->list().size(); ++i) {
        const CaseAssetPackageInfo &p = _model->list().at(i);
        auto *card = new DecoratedBox(getCardBoxDecoration(), _list->content());
        card->setFixedHeight(150);
        auto *v = new QVBoxLayout(card);
        v->setContentsMargins(14, 12, 14, 0);
        v->setSpacing(4);
        auto *title = text(packageTitle(p), QStringLiteral("color:black;font-size:15px;font-weight:500;"), card);
        title->setText(title->fontMetrics().elidedText(title->text(), Qt::ElideRight, kSlot - 30));
        v->addWidget(title);
        v->addWidget(elidedLine(QStringLiteral("债权方"), p.creditorName.value_or(QString()), card));
        v->addWidget(elidedLine(QStringLiteral("调解金额"), extmed::plainAmount(p.amountOfAppointment) + QStringLiteral("元"), card));
        v->addWidget(elidedLine(QStringLiteral("件均标的额"), extmed::plainAmount(p.averageDisposalAmount) + QStringLiteral("元"), card));
        v->addStretch();
        auto *line = new QFrame(card);
        line->setFixedHeight(1);
        line->setStyleSheet(QStringLiteral("background:#EEEEEE;"));
        v->addWidget(line);
        auto *take = linkButton(QStringLiteral("接单"), card);
        take->setFixedHeight(36);
        connect(take, &QPushButton::clicked, this, [this, i] { receive(i); });
        v->addWidget(take);
        _grid->addWidget(card, i / _columns, i % _columns);
        _cards << card;
        _receive << take;
    }
    for (int c = 0; c < _columns; ++c)
        _grid->setColumnStretch(c, 1);
}

void ExternalMediatePendingListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    if (std::max(1, (width() - kGap) / (kSlot + kGap)) != _columns && !_cards.isEmpty())
        rebuild();
}

void ExternalMediatePendingListPage::receive(int index) {
    if (index < 0 || index >= _model->list().size())
        return;
    const CaseAssetPackageInfo package = _model->list().at(index);
    const std::optional<Company> company = _company();
    // The platform checks the right again; the client stops a staff member before the agreement.
    if (!company || company->isStaff()) {
        showInfoToast(QStringLiteral("只有管理员才能接单"));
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
        showSuccessToast(QStringLiteral("接单成功"));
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
    _list = new PagedScrollArea(this);
    _column = new QVBoxLayout(_list->content());
    _column->setContentsMargins(10, 10, 10, 10);
    _column->setSpacing(8);
    _column->setAlignment(Qt::AlignTop);
    _list->onRefresh = [this] {
        if (_model)
            quietly(_model, _model->refresh(false, _search ? _search() : QString()));
    };
    _list->onLoadMore = [this] {
        if (_model && !_model->list().isEmpty() && !_model->isLoading())
            (void)_model->loadMore(_search ? _search() : QString());
    };
    l->addWidget(_list);
    rebuild();
}

void ExternalMediateAssetListWidget::rebuild() {
    clearLayout(_column);
    _rows.clear();
    if (!_model)
        return;
    const bool mediating = _model->status() == ExternalMediationCaseStatus::mediating;
    for (const CaseAssetPackageInfo &p : _model->list()) {
        const bool selected = _model->isSelected(p);
        auto *row = new QPushButton(_list->content());
        row->setCheckable(true);
        row->setChecked(selected);
        row->setCursor(Qt::PointingHandCursor);
        row->setObjectName(QStringLiteral("packageRow"));
        row->setStyleSheet(
            QStringLiteral("#packageRow{border:none;border-radius:5px;text-align:left;background:#EDEDED;}"
                           "#packageRow:checked{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                           "stop:0 #62B9F6, stop:1 rgba(98,185,246,128));}"
                           "#packageRow:focus{border:1px solid #3A7AFE;}"));
        auto *v = new QVBoxLayout(row);
        v->setContentsMargins(12, 8, 12, 8);
        v->setSpacing(2);
        const QString colour = selected ? QStringLiteral("white") : QStringLiteral("black");
        auto *title = text(packageTitle(p), QStringLiteral("color:%1;font-size:14px;").arg(colour), row);
        title->setWordWrap(true);
        title->setAttribute(Qt::WA_TransparentForMouseEvents);
        v->addWidget(title);
        QString spoken = title->text();
        if (mediating && p.delegationEndTime) {
            const QString deadline = QStringLiteral("截止调解时间：") + StringUtils::getYMDDay(p.delegationEndTime);
            auto *line = text(deadline,
                              QStringLiteral("color:%1;font-size:12px;")
                                  .arg(selected ? QStringLiteral("white") : QStringLiteral("#999999")),
                              row);
            line->setAttribute(Qt::WA_TransparentForMouseEvents);
            v->addWidget(line);
            spoken += QLatin1Char(' ') + deadline;
        }
        row->setAccessibleName(spoken);
        row->setMinimumHeight(mediating && p.delegationEndTime ? 60 : 44);
        connect(row, &QPushButton::clicked, this, [this, row, p] {
            if (!_model)
                return;
            if (_model->isSelected(p)) {
                row->setChecked(true); // a tap on the selected package does nothing
                return;
            }
            _model->setSelectState(p);
        });
        _column->addWidget(row);
        _rows << row;
    }
}

// ---- The case pane

ExternalMediateCaseListPage::ExternalMediateCaseListPage(ExternalMediationAssetListModel *assets, SearchGetter search,
                                                         extmed::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _assets(assets), _model(new ExternalMediationCaseListModel(this)), _search(std::move(search)),
      _company(company ? company : [] { return CompanySelectModel::sCompany(); }) {
    _stack = new QStackedLayout(this);
    _table = new QWidget(this);
    auto *tv = new QVBoxLayout(_table);
    tv->setContentsMargins(0, 0, 0, 0);
    tv->setSpacing(0);
    auto *header = new QWidget(_table);
    header->setObjectName(QStringLiteral("caseHeader"));
    header->setStyleSheet(QStringLiteral("#caseHeader{background:#F2F2F2;}"));
    header->setMinimumHeight(40);
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(12, 0, 12, 0);
    const QStringList titles{QStringLiteral("案件编号"), QStringLiteral("债务方"), QStringLiteral("剩余调解额(元)"),
                             QStringLiteral("案件状态"), QStringLiteral("操作")};
    for (int i = 0; i < titles.size(); ++i) {
        auto *t = text(titles[i], QStringLiteral("color:#666666;font-size:13px;"), header);
        t->setAlignment(i == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        t->setMinimumWidth(1);
        t->setWordWrap(true); // a narrow window wraps the titles rather than cutting them
        t->setAccessibleName(titles[i]);
        hh->addWidget(t, i == 0 ? 3 : 2);
    }
    tv->addWidget(header);
    _list = new PagedScrollArea(_table);
    _rowsColumn = new QVBoxLayout(_list->content());
    _rowsColumn->setContentsMargins(0, 0, 0, 0);
    _rowsColumn->setSpacing(0);
    _rowsColumn->setAlignment(Qt::AlignTop);
    _list->onRefresh = [this] { refresh(false); };
    _list->onLoadMore = [this] {
        if (!_model->list().isEmpty() && !_model->isLoading())
            (void)_model->loadMore(_search ? _search() : QString());
    };
    tv->addWidget(_list, 1);
    _stack->addWidget(_table);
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
    clearLayout(_rowsColumn);
    _rows.clear();
    _view.clear();
    _update.clear();
    if ((_state = stateView(_model, [this] { refresh(); }))) {
        _stack->addWidget(_state);
        _stack->setCurrentWidget(_state);
        return;
    }
    _stack->setCurrentWidget(_table);
    const bool mediating = _assets && _assets->status() == ExternalMediationCaseStatus::mediating;
    for (int i = 0; i < _model->list().size(); ++i) {
        const ExternalMediationInfo &c = _model->list().at(i);
        auto *row = new QWidget(_list->content());
        row->setObjectName(QStringLiteral("caseRow"));
        row->setStyleSheet(QStringLiteral("#caseRow{background:white;border-bottom:1px solid #F0F0F0;}"));
        row->setAttribute(Qt::WA_StyledBackground);
        row->setMinimumHeight(44);
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(12, 4, 12, 4);
        const QStringList cells{c.caseNo.value_or(QString()), c.debtorName.value_or(QString()),
                                extmed::remainingAmount(c.remainingAmount),
                                mediating ? QStringLiteral("调解中") : QStringLiteral("已完成")};
        for (int k = 0; k < cells.size(); ++k) {
            auto *t = text(cells[k], QStringLiteral("color:#333333;font-size:13px;"), row);
            t->setAlignment(k == 0 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
            t->setWordWrap(true);
            t->setMinimumWidth(1);
            t->setAccessibleName(cells[k]);
            h->addWidget(t, k == 0 ? 3 : 2);
        }
        auto *actions = new QWidget(row);
        auto *ah = new QHBoxLayout(actions);
        ah->setContentsMargins(0, 0, 0, 0);
        ah->setSpacing(0);
        ah->addStretch();
        auto *view = linkButton(QStringLiteral("查看"), actions);
        connect(view, &QPushButton::clicked, this, [this, i] { openDetail(i); });
        ah->addWidget(view);
        _view << view;
        if (mediating) {
            auto *update = linkButton(QStringLiteral("更新"), actions);
            connect(update, &QPushButton::clicked, this, [this, i] { openUpdate(i); });
            ah->addWidget(update);
            _update << update;
        }
        ah->addStretch();
        h->addWidget(actions, 2);
        _rowsColumn->addWidget(row);
        _rows << row;
    }
}

void ExternalMediateCaseListPage::openDetail(int row) {
    if (row >= 0 && row < _model->list().size())
        ExternalMediationDetailPage::nav(_model->list().at(row), this);
}

void ExternalMediateCaseListPage::openUpdate(int row) {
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
    auto *right = new DecoratedBox(getCardBoxDecoration(), row);
    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    _casePane = new ExternalMediateCaseListPage(_model, _search, _company, right);
    rv->addWidget(_casePane);
    h->addWidget(right, 1);
    _current = row;
    _layout->addWidget(_current);
}
