/*
 * Lists the packages on offer as cards in two groups and carries out the action behind a card's
 * button. The model's view state decides what the body shows: build() returns a busy, error or
 * empty view, or a grid filled from the model's list. The grid splits that list into rows and has
 * the page make the cards, anew when its settled width changes. Taking a package, applying for one
 * or viewing an application runs as a coroutine that ends by reloading the list. The page or the
 * model may be gone after a co_await, so these coroutines hold QPointers and test them before
 * going on.
 */
#include "ui/pages/case/litigation/litigation_pending_list_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/case/dialog/apply_case_dialog.h"
#include "ui/pages/case/dialog/case_sign_widget.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/widget_row_delegate.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {
constexpr int kGap = 20;
// The smallest card width handed to SettledLayout::grid(), which answers with the number of
// columns.
constexpr int kMinCard = 280;
constexpr int kReceivableHeight = 180;
constexpr int kApplicableHeight = 160;
constexpr int kGroupHeaderHeight = 44;
} // namespace

// A list whose rows are drawn by index widgets, while the items beneath carry the row heights and
// texts. The class has no Q_OBJECT, so the page recognises it with dynamic_cast; qobject_cast can
// reach only its base.
class PendingGridView : public RefreshListView {
public:
    PendingGridView(LitigationPendingListPage *page, QWidget *parent = nullptr)
        : RefreshListView(parent), _page(page), _rows(new QStandardItemModel(this)),
          // The cards' columns and width follow the grid's width once the size has settled: the columns
          // that the list area's whole width holds, the cards sharing the width that keeps the scroll bar's
          // room.
          _layout(new SettledLayout(this, {.layout = [this](int width) { rebuild(_layout->grid(width, kMinCard)); }})) {
        setObjectName(QStringLiteral("pendingGrid"));
        setAccessibleName(QStringLiteral("待接单"));
        // Row heights differ: 44 for a header, 200 or 180 for a row of cards, 20 for the tail.
        // With uniform sizes QListView would give them one height.
        setUniformItemSizes(false);
        setEnablePullUp(false);
        setRowsAreWidgets(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setModel(_rows);
        setItemDelegate(new WidgetRowDelegate(this));
        setStyleSheet(QStringLiteral("QListView{background:" QSS_DIVIDER ";} QListView::item{border:none;}"));
    }

    // Keeps its own list, so a later change of width can lay the cards out again without asking
    // the model. New packages are laid out at once, not after the delay that a resize gets.
    void setPackages(const QList<CaseAssetPackageInfo> &packages) {
        _packages = packages;
        _layout->layoutNow();
    }
    QList<LitigationPendingItem *> cards() const { return _cards; }
    QStringList headers() const { return _headers; }

protected:
    void resizeEvent(QResizeEvent *e) override {
        RefreshListView::resizeEvent(e);
        // A rebuild recreates the cards, so it is put off while resize events keep coming.
        _layout->schedule();
    }

private:
    void addHeader(const QString &text) {
        auto *item = new QStandardItem(text);
        item->setData(QSize(1, kGroupHeaderHeight), Qt::SizeHintRole);
        item->setEditable(false);
        // The item must be in the model before setIndexWidget() below, because an item outside a
        // model has no valid index. addGroup() keeps the same order.
        _rows->appendRow(item);
        auto *label = new QLabel(text);
        label->setObjectName(QStringLiteral("pendingHeader"));
        label->setContentsMargins(kGap, 12, kGap, 0);
        QFont f = label->font();
        f.setPixelSize(15);
        f.setWeight(QFont::Medium);
        label->setFont(f);
        label->setStyleSheet(QStringLiteral("background:transparent;"));
        label->setAccessibleName(text);
        setIndexWidget(item->index(), label);
        _headers << text;
    }
    void addGroup(const QList<CaseAssetPackageInfo> &group, int cardHeight) {
        // Takes one row's worth of cards per pass: 7 packages in 3 columns start rows at 0, 3 and
        // 6, the last holding one card. _columns must be at least 1, or a group with packages
        // would loop without end; rebuild() sets it before calling here. An empty group adds no
        // rows and leaves its header alone.
        for (int at = 0; at < group.size(); at += _columns) {
            auto *item = new QStandardItem;
            // The extra kGap is the row's top margin, as its bottom margin is 0: a card of 180
            // needs a row of 200.
            item->setData(QSize(1, cardHeight + kGap), Qt::SizeHintRole);
            item->setEditable(false);
            QStringList names;
            auto *row = new QWidget;
            row->setStyleSheet(QStringLiteral("background:transparent;"));
            auto *h = new QHBoxLayout(row);
            h->setContentsMargins(kGap, kGap, kGap, 0);
            h->setSpacing(kGap);
            for (int i = at; i < std::min<int>(int(group.size()), at + _columns); ++i) {
                LitigationPendingItem *card = _page->buildPendingItem(group[i]);
                card->setFixedSize(_cardWidth, cardHeight);
                h->addWidget(card);
                _cards << card;
                names << LitigationPendingItem::title(group[i]);
            }
            // Takes up the width left over, so a short last row stays at the left, in line with
            // the columns above.
            h->addStretch(1);
            item->setText(names.join(QLatin1Char(' ')));
            _rows->appendRow(item);
            setIndexWidget(item->index(), row);
        }
    }
    // Columns and card width come first because addGroup() reads both. The groups are then added
    // in the order that cards() and headers() report them.
    void rebuild(SettledLayout::Grid grid) {
        _columns = grid.columns;
        _cardWidth = LitigationPendingListPage::cardWidthFor(grid.room, grid.columns);
        // Clearing the model makes the view discard its index widgets, the cards among them. The
        // pointers are dropped first, and a list taken from cards() earlier must not be used after
        // a rebuild.
        _cards.clear();
        _headers.clear();
        _rows->clear();
        QList<CaseAssetPackageInfo> receivable, applicable;
        for (const auto &p : _packages)
            (p.claimableFlag ? applicable : receivable).append(p);
        addHeader(QStringLiteral("待接单案件(") + QString::number(receivable.size()) + QLatin1Char(')'));
        addGroup(receivable, kReceivableHeight);
        addHeader(QStringLiteral("可申领案件(") + QString::number(applicable.size()) + QLatin1Char(')'));
        addGroup(applicable, kApplicableHeight);
        // Card rows have no space beneath them, so this empty row gives the last one the same gap
        // at the end of the list.
        auto *tail = new QStandardItem;
        tail->setData(QSize(1, kGap), Qt::SizeHintRole);
        tail->setEditable(false);
        _rows->appendRow(tail);
    }

    LitigationPendingListPage *_page;
    QStandardItemModel *_rows;
    SettledLayout *_layout;
    QList<CaseAssetPackageInfo> _packages;
    QList<LitigationPendingItem *> _cards;
    QStringList _headers;
    int _columns = 0;
    int _cardWidth = 0;
};

// Takes off one gap per column plus one more, which covers both side margins and the gaps between
// cards. With a room of 1000 and 3 columns, (1000 - 60 - 20) / 3 gives 306, and the row takes 3 *
// 306 + 80 = 998. The result is at least 1 even in a tiny room; columns must not be 0.
int LitigationPendingListPage::cardWidthFor(int room, int columns) {
    return std::max(1, (room - kGap * columns - kGap) / columns);
}

// A package that is not claimable is taken directly, whatever its apply status. A claimable one
// can be applied for when it has no application or the last was rejected or cancelled; any other
// status leads to the application's details. buildPendingItem() compares these exact texts, so a
// changed wording must be changed there too.
QString LitigationPendingListPage::actionText(const CaseAssetPackageInfo &package) {
    if (!package.claimableFlag)
        return QStringLiteral("接单");
    if (!package.applyStatus || *package.applyStatus == CaseApplyStatus::reject ||
        *package.applyStatus == CaseApplyStatus::cancel)
        return QStringLiteral("申请代理案件");
    return QStringLiteral("查看申领详情");
}

LitigationPendingListPage::LitigationPendingListPage(bool execution, std::function<void()> nextPage,
                                                     std::function<QString()> searchKey,
                                                     std::function<void()> clearSearch, QWidget *parent)
    : QWidget(parent), _execution(execution), _nextPage(std::move(nextPage)), _searchKey(std::move(searchKey)),
      _clearSearch(std::move(clearSearch)) {
    setObjectName(QStringLiteral("LitigationPendingListPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pendingToolbar"));
    bar->setStyleSheet(QStringLiteral("#pendingToolbar{background:white;}"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 0);
    col->addWidget(bar);

    // The company is read through a function, so the model can ask for the current one instead of
    // keeping the one from construction.
    _model = new LitigationListModel(CaseStatus::pending, [] { return CompanySelectModel::sCompany(); }, execution);
    QPointer<LitigationListModel> guard(_model);
    _toolbar = new CaseFilterToolbar(std::nullopt, {}, {},
                                     [this, guard](const CaseSearchCondition &c) {
                                         if (!guard)
                                             return;
                                         // The condition goes into the model before the reload
                                         // that is to use it. Passing true also empties the case
                                         // tab's search, so the filter is applied without a
                                         // keyword.
                                         guard->onMultipleFilter(c);
                                         (void)refresh(true);
                                     },
                                     true, bar);
    barRow->addWidget(_toolbar, 1);
    _body = new ProviderWidget<LitigationListModel>(
        _model,
        [this](ProviderWidget<LitigationListModel> *, LitigationListModel *m, QWidget *current) { return build(m, current); },
        [](LitigationListModel *m) { (void)m->initData(); }, this);
    col->addWidget(_body, 1);
    // Brings the toolbar back in step with the filter options the model holds after a change.
    connect(_model, &BaseModel::changed, this, [this] { _toolbar->setCondition(_model->filterOptions()); });
}

RefreshListView *LitigationPendingListPage::grid() const { return qobject_cast<RefreshListView *>(_body->content()); }

QList<LitigationPendingItem *> LitigationPendingListPage::cards() const {
    auto *g = dynamic_cast<PendingGridView *>(_body->content());
    return g ? g->cards() : QList<LitigationPendingItem *>();
}

QStringList LitigationPendingListPage::headers() const {
    auto *g = dynamic_cast<PendingGridView *>(_body->content());
    return g ? g->headers() : QStringList();
}

// Picks the view for the model's state. Returning current keeps the widget in place; a busy view
// is kept this way through repeated changes, while error and empty views are made afresh.
QWidget *LitigationPendingListPage::build(LitigationListModel *m, QWidget *current) {
    QPointer<LitigationPendingListPage> self(this);
    switch (m->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), [self] {
            if (self)
                (void)self->refresh();
        });
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("没有符合您服务区域的案件，敬请期待"));
    case ViewState::idle:
        break;
    }
    auto *g = dynamic_cast<PendingGridView *>(current);
    // Attaching and connecting belong to a new grid only. A grid that is kept has them already,
    // and connecting again would start several reloads for one pull.
    if (!g) {
        g = new PendingGridView(this);
        m->refreshController().attach(g);
        connect(g, &RefreshListView::refreshRequested, this, [self] {
            if (self)
                (void)self->refresh();
        });
    }
    g->setPackages(m->list());
    return g;
}

// The handlers hold copies of the package and the action text, so a click acts on what the card
// showed when it was made, even if the model's list has since been replaced.
LitigationPendingItem *LitigationPendingListPage::buildPendingItem(const CaseAssetPackageInfo &package) {
    const QString action = actionText(package);
    auto *row = new PendingActionRow(action);
    auto *card = new LitigationPendingItem(package, row, std::nullopt, package.claimableFlag);
    QPointer<LitigationPendingListPage> self(this);
    connect(row, &PendingActionRow::sampleClicked, this, [self, package] {
        if (self)
            (void)self->seeSample(package);
    });
    connect(row, &PendingActionRow::actionClicked, this, [self, package, action] {
        if (!self)
            return;
        // Any text other than the first two opens the application's details.
        if (action == QStringLiteral("接单"))
            (void)self->caseReceiving(package);
        else if (action == QStringLiteral("申请代理案件"))
            (void)self->caseApply(package);
        else
            (void)self->seeApplyDetail(package);
    });
    return card;
}

// With clearSearchKey the search box is emptied and the keyword stays empty; otherwise the keyword
// is read from the box when the reload starts.
QCoro::Task<void> LitigationPendingListPage::refresh(bool clearSearchKey) {
    QPointer<LitigationPendingListPage> self(this);
    QPointer<LitigationListModel> m(_model);
    QString keyword;
    if (clearSearchKey) {
        if (_clearSearch)
            _clearSearch();
    } else if (_searchKey) {
        keyword = _searchKey();
    }
    co_await m->refresh(false, keyword);
    // A hidden tab stays silent, so its failed load does not raise a toast over another page.
    if (self && m && self->isVisible())
        m->showErrorMessage();
}

// Runs in three steps, each depending on the one before: get the contract id, have the agreement
// signed, then take the package. The package is passed by value because the coroutine outlives the
// click that started it.
QCoro::Task<void> LitigationPendingListPage::caseReceiving(CaseAssetPackageInfo package) {
    QPointer<LitigationPendingListPage> self(this);
    QPointer<LitigationListModel> m(_model);
    const auto contractId = co_await showProgressDialog<std::optional<QString>>(
        [m, package]() -> QCoro::Task<std::optional<QString>> {
            if (!m)
                co_return package.contractFileId;
            co_return co_await m->getContractId(package.id, package.contractFileId);
        });
    if (!self || !m)
        co_return;
    const auto agreed = co_await showSignCaseDialog(this, contractId, true);
    // Both a refusal and a dialog closed without an answer stop here; only an explicit true goes
    // on.
    if (!self || !m || agreed != std::optional<bool>(true))
        co_return;
    const bool claimed = co_await showProgressDialog<bool>([m, package]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->litigationReceiving(package);
    });
    // A failed claim leaves the list as it is. After a success the reload is started but not
    // awaited, so the toast and the move to the next tab need not wait for it.
    if (!self || !claimed)
        co_return;
    (void)self->refresh();
    MyToast::showSuccess(QStringLiteral("接单成功"));
    if (self->_nextPage)
        self->_nextPage();
}

// Fetches the areas, lets the user choose among them and sends the application. No areas result or
// no choice ends it without a change. The reload goes straight to the model with an empty keyword,
// so the case tab's search box is not read.
QCoro::Task<void> LitigationPendingListPage::caseApply(CaseAssetPackageInfo package) {
    QPointer<LitigationPendingListPage> self(this);
    QPointer<LitigationListModel> m(_model);
    const auto areas = co_await showProgressDialog<std::optional<QStringList>>(
        [m, package]() -> QCoro::Task<std::optional<QStringList>> {
            if (!m)
                co_return std::nullopt;
            co_return co_await m->getJurisdictionalAddresses(package);
        });
    if (!self || !m || !areas)
        co_return;
    const auto chosen = co_await showApplyCaseDialog(this, *areas);
    if (!self || !m || !chosen)
        co_return;
    const bool applied = co_await showProgressDialog<bool>([m, package, chosen]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->applyCommit(package, *chosen);
    });
    if (!self || !m || !applied)
        co_return;
    (void)m->refresh(false, QString());
    MyToast::showSuccess(QStringLiteral("申请已提交"));
}

QCoro::Task<void> LitigationPendingListPage::seeApplyDetail(CaseAssetPackageInfo package) {
    QPointer<LitigationListModel> m(_model);
    const QString assetPkgId = package.id.value_or(QString());
    // An empty id is passed as no id, so the detail page does not have to tell the two apart.
    auto *page = new ApplyReceiveCaseDetailPage(assetPkgId.isEmpty() ? std::nullopt : std::optional(assetPkgId),
                                                package.applyRecordId);
    // The window's result is ignored and the list reloads after it closes, since the application's
    // status, and with it the card's button, may have changed.
    co_await DialogHelper::showRightWindow<bool>(page, this, QStringLiteral("案件申领详情"), 2.2);
    if (m)
        (void)m->refresh(false, QString());
}

QCoro::Task<void> LitigationPendingListPage::seeSample(CaseAssetPackageInfo package) {
    // This reference points into the by-value parameter, which lives in the coroutine's frame, so
    // it stays valid across the co_await below. A missing sample, a missing file id and an empty
    // one get the same notice.
    const auto &sample = package.projectEvidenceSampleFile;
    if (!sample || !sample->sampleFileId || sample->sampleFileId->isEmpty()) {
        MyToast::showInfo(QStringLiteral("无样本案例文档"));
        co_return;
    }
    co_await showFileReviewDialog(this, sample->sampleFileId, QStringLiteral("样本案例"), sample->sampleFileSuffix);
}
