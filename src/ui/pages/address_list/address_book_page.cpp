#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/create/create_company_page.h"
#include "ui/pages/address_list/join_company_page.h"
#include "ui/pages/address_list/review/join_or_create_company_review_list_page.h"

#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/pages/address_list/detail/company_info_page.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_app_bar.h"
#include "res/image_names.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/tappable_rows.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/pages/address_list/widget/entry_list_delegate.h"

#include "res/theme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QListView>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
QList<QPointer<AddressBookPage>> &mounted() {
    static QList<QPointer<AddressBookPage>> pages;
    return pages;
}

QWidget *card(QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("addressBookCard"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#addressBookCard{background:white;border-radius:5px;}"));
    return w;
}

void styleEntryList(QListView *list) {
    list->setFrameShape(QFrame::NoFrame);
    list->setItemDelegate(new EntryListDelegate(list));
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFocusPolicy(Qt::StrongFocus);
    list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
}
} // namespace

AddressBookPage::AddressBookPage(TabModel *tabModel, QWidget *parent)
    : QWidget(parent), _model(new AddressListModel(this)) {
    setObjectName(QStringLiteral("AddressBookPage"));
    // A click on the page's grey takes the keyboard from a field; a screen reader then names the page.
    setAccessibleName(QStringLiteral("通讯录"));
    setFocusPolicy(Qt::ClickFocus);
    mounted().append(this);
    fillBackground(this, Colours::argb(Colours::kDivider));

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new AppBarTitle(QStringLiteral("通讯录"), this));

    _stack = new QStackedWidget(this);
    v->addWidget(_stack, 1);
    _busy = new ViewStateBusyWidget(_stack);
    _stack->addWidget(_busy);

    _body = new QWidget(_stack);
    auto *row = new QHBoxLayout(_body);
    row->setContentsMargins(14, 0, 14, 14);
    row->setSpacing(12);
    // The column scrolls as a whole: in a low window its organisations are not squeezed into a box
    // with a scroll bar of its own below the fixed entries.
    _columnScroll = new QScrollArea(_body);
    _columnScroll->setObjectName(QStringLiteral("addressBookColumnScroll"));
    _columnScroll->setFrameShape(QFrame::NoFrame);
    _columnScroll->setWidgetResizable(true);
    _columnScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(_columnScroll); // the entries
    _columnScroll->viewport()->setAutoFillBackground(false);
    auto *column = new QWidget;
    column->setObjectName(QStringLiteral("addressBookColumn"));
    auto *col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);

    // Member search: nothing else leads to it, so it sits where a user looks for a search, at the top
    // of the column, looking like the search bar it opens.
    auto *searchBody = new QWidget;
    auto *searchRow = new QHBoxLayout(searchBody);
    searchRow->setContentsMargins(12, 0, 12, 0);
    searchRow->setSpacing(6);
    auto *searchIcon = new QLabel;
    searchIcon->setPixmap(IconStore::pixmap(ImageNames::iconSearch, QSize(24, 24), devicePixelRatioF()));
    searchRow->addWidget(searchIcon);
    auto *searchHint = new QLabel(QStringLiteral("查询"));
    searchHint->setStyleSheet(QStringLiteral("color:" QSS_TEXT_SEARCH_HINT ";font-size:13px;background:transparent;"));
    searchRow->addWidget(searchHint, 1);
    _searchEntry = new RippleWidget(
        searchBody, [this] { openMemberSearch(); }, Colours::argb(Colours::kSearchBackground), 17);
    _searchEntry->setObjectName(QStringLiteral("addressBookSearch"));
    _searchEntry->setAccessibleName(QStringLiteral("查询"));
    _searchEntry->setFixedHeight(34);
    auto *searchCard = card(column);
    auto *searchLayout = new QVBoxLayout(searchCard);
    searchLayout->setContentsMargins(10, 8, 10, 8);
    searchLayout->addWidget(_searchEntry);
    col->addWidget(searchCard);

    auto *fixedCard = card(column);
    auto *fixedLayout = new QVBoxLayout(fixedCard);
    fixedLayout->setContentsMargins(0, 6, 0, 6);
    _fixedList = new QListView(fixedCard);
    _fixedList->setObjectName(QStringLiteral("addressBookFixedEntries"));
    _fixedList->setAccessibleName(QStringLiteral("通讯录功能"));
    styleEntryList(_fixedList);
    _fixedList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _fixedItems = new QStandardItemModel(_fixedList);
    const struct {
        const char16_t *label;
        const char *icon;
    } fixed[4] = {{u"加入机构", ":/images/address_list/icon_join_company.svg"},
                  {u"创建律所", ":/images/address_list/icon_create_company.svg"},
                  {u"创建调解机构", ":/images/address_list/icon_create_company.svg"},
                  {u"申请历史", ":/images/address_list/icon_history.svg"}};
    for (const auto &f : fixed)
        _fixedItems->appendRow(EntryListDelegate::makeItem(QString::fromUtf16(f.label), QString::fromLatin1(f.icon), 20));
    _fixedList->setModel(_fixedItems);
    _fixedList->setFixedHeight(4 * EntryListDelegate::kRowHeight);
    fixedLayout->addWidget(_fixedList);
    col->addWidget(fixedCard);

    auto *companyCard = card(column);
    auto *companyLayout = new QVBoxLayout(companyCard);
    companyLayout->setContentsMargins(0, 6, 0, 6);
    _companyList = new RefreshListView(companyCard);
    _companyList->setObjectName(QStringLiteral("addressBookCompanies"));
    _companyList->setAccessibleName(QStringLiteral("我的机构"));
    styleEntryList(_companyList);
    _companyList->setEnablePullUp(false);
    // At least as tall as its rows (see rebuildEntries), so the column's scroll bar is the only one.
    _companyList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _companyItems = new QStandardItemModel(_companyList);
    _companyList->setModel(_companyItems);
    companyLayout->addWidget(_companyList);
    col->addWidget(companyCard, 1);
    _columnScroll->setWidget(column);
    column->setAutoFillBackground(false); // the cards are white on the page's grey
    row->addWidget(_columnScroll);
    // The arrow keys move through the organisations: the column follows the current one.
    connect(_companyList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &i) {
        if (!i.isValid())
            return;
        const QRect r = _companyList->visualRect(i);
        const QPoint at = _companyList->viewport()->mapTo(_columnScroll->widget(), r.center());
        _columnScroll->ensureVisible(at.x(), at.y(), 0, r.height() / 2 + 6);
    });
    connect(_companyList, &RefreshListView::refreshRequested, this, [this] {
        QPointer<AddressBookPage> self(this);
        // The list shows the outcome of this reload only (tab changes reload quietly).
        _model->refreshController().attach(_companyList);
        [](QPointer<AddressBookPage> self) -> QCoro::Task<void> {
            AddressListModel *model = self->_model;
            co_await model->refresh();
            if (!self)
                co_return;
            model->refreshController().detach();
            model->showErrorMessage();
        }(self);
    });

    // A tap, Return and a screen reader's press open an entry alike.
    auto activate = [this](QListView *list, int offset) {
        tappablerows::onTap(list, this, [this, offset](const QModelIndex &i) { (void)tapEntry(offset + i.row()); });
    };
    activate(_fixedList, 0);
    activate(_companyList, kFirstCompany);

    _viewHost = new QWidget(_body);
    _viewHost->setObjectName(QStringLiteral("addressBookView"));
    auto *hostLayout = new QVBoxLayout(_viewHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_viewHost, 1);
    _stack->addWidget(_body);

    connect(_model, &BaseModel::changed, this, &AddressBookPage::rebuild);

    // Choosing the tab reloads the book quietly; a failure keeps what is shown.
    _tabModel = tabModel ? tabModel : TabModel::mainWindowModel();
    if (_tabModel) {
        QPointer<AddressBookPage> self(this);
        _tabListener = std::make_shared<TabModel::Listener>([self](int index) {
            if (self && index == 2)
                self->refresh();
        });
        _tabModel->addPageChangedListener(_tabListener);
    }
    // The first build is the busy view; the selection is chosen once the book has loaded.
    (void)_model->initData();
}

AddressBookPage::~AddressBookPage() {
    if (_tabModel && _tabListener)
        _tabModel->removePageChangedListener(_tabListener);
    mounted().removeAll(QPointer<AddressBookPage>(this));
    mounted().removeAll(QPointer<AddressBookPage>());
    // The views go first: a creation form unregisters from its controller as it leaves.
    delete _view;
    _model->dispose();
}

AddressBookPage *AddressBookPage::addressBookPageKey() {
    auto &pages = mounted();
    for (auto it = pages.crbegin(); it != pages.crend(); ++it) {
        if (*it)
            return *it;
    }
    return nullptr;
}

void AddressBookPage::openMemberSearch() {
    if (PageStack *stack = PageStack::of(this))
        stack->push(new AddressListSearchPage, RouteTransition::slide);
}

void AddressBookPage::refresh() { (void)_model->refresh(); }

void AddressBookPage::pullRefresh() { _companyList->requestRefresh(); }

void AddressBookPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        pullRefresh();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AddressBookPage::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // 280 wide; a narrow window gives the view beside it the larger share.
    _columnScroll->setFixedWidth(std::clamp(int(width() * 0.34), 170, 280));
}

std::optional<int> AddressBookPage::selectedIndex() const {
    if (_shownIndex < 0)
        return std::nullopt;
    return resolvedIndex();
}

int AddressBookPage::resolvedIndex() const {
    const auto &list = _model->list();
    if (_selectedFixed)
        return *_selectedFixed;
    if (_selectedCompanyId) {
        for (int i = 0; i < list.size(); ++i) {
            if (list.at(i).company.id == *_selectedCompanyId)
                return kFirstCompany + i;
        }
    }
    return list.isEmpty() ? kJoin : kFirstCompany;
}

void AddressBookPage::select(int index) {
    if (index >= kFirstCompany && index - kFirstCompany < _model->list().size()) {
        _selectedFixed.reset();
        _selectedCompanyId = _model->list().at(index - kFirstCompany).company.id;
    } else {
        _selectedFixed = std::clamp(index, 0, kFirstCompany - 1);
        _selectedCompanyId.reset();
    }
}

void AddressBookPage::rebuild() {
    if (_model->isBusy()) {
        _stack->setCurrentWidget(_busy);
        return;
    }
    // The selection follows the organisation, not its position: one that left the list falls back to
    // the first organisation, or to the join view when none is left.
    select(resolvedIndex());
    rebuildEntries();
    _stack->setCurrentWidget(_body);
    showView(false);
}

void AddressBookPage::rebuildEntries() {
    const int selected = resolvedIndex();
    const int focusRow = _companyList->currentIndex().row();
    _companyItems->clear();
    for (const AddressListItem &item : _model->list()) {
        _companyItems->appendRow(EntryListDelegate::makeItem(item.company.companyName.value_or(QString()),
                                                             QStringLiteral(":/images/address_list/icon_company.svg"), 24));
    }
    _companyList->setMinimumHeight(_companyItems->rowCount() * EntryListDelegate::kRowHeight);
    for (int i = 0; i < _fixedItems->rowCount(); ++i)
        _fixedItems->item(i)->setData(i == selected, EntryListDelegate::SelectedRole);
    for (int i = 0; i < _companyItems->rowCount(); ++i)
        _companyItems->item(i)->setData(kFirstCompany + i == selected, EntryListDelegate::SelectedRole);
    if (focusRow >= 0 && focusRow < _companyItems->rowCount())
        _companyList->setCurrentIndex(_companyItems->index(focusRow, 0));
}

QWidget *AddressBookPage::makeView(int index) const {
    auto *self = const_cast<AddressBookPage *>(this);
    QWidget *view = nullptr;
    switch (index) {
    case kJoin:
        view = new JoinCompanyPage;
        break;
    case kCreateLawFirm:
        view = new CreateCompanyPage(CompanyType::lawFirm, &self->_lawFirmController, _resubmitInfo);
        break;
    case kCreateMediation:
        view = new CreateCompanyPage(CompanyType::externalMediation, &self->_externalMediationController, _resubmitInfo);
        break;
    case kHistory:
        view = new JoinCompanyReviewListPage;
        break;
    default:
        if (index - kFirstCompany < _model->list().size())
            view = new CompanyInfoPage(_model->list().at(index - kFirstCompany), _model);
        break;
    }
    if (!view) {
        view = new QWidget;
        view->setObjectName(QStringLiteral("addressBookEmptyView"));
    }
    return view;
}

void AddressBookPage::showView(bool recreate) {
    const int index = resolvedIndex();
    // Every rebuild creates an organisation's profile afresh (it then loads its record again); the
    // other views keep their state while they stay selected.
    const bool same = _view && index == _shownIndex && _shownCompanyId == _selectedCompanyId;
    if (same && !recreate && index < kFirstCompany)
        return;
    QWidget *old = _view;
    _view = makeView(index);
    _shownIndex = index;
    _shownCompanyId = _selectedCompanyId;
    const bool hadFocus = old && old->isAncestorOf(QApplication::focusWidget());
    if (old) {
        _viewHost->layout()->removeWidget(old);
        // At once, so that a creation form leaves its controller before the next one registers.
        delete old;
    }
    _viewHost->layout()->addWidget(_view);
    _view->show();
    if (hadFocus)
        _view->setFocus();
}

QCoro::Task<void> AddressBookPage::tapEntry(int index) {
    const int current = resolvedIndex();
    if (index == current || index < 0 || index >= kFirstCompany + _model->list().size())
        co_return;
    if (_lawFirmController.isEditing() || _externalMediationController.isEditing()) {
        QPointer<AddressBookPage> self(this);
        bool go = false;
        CenterAlertOptions o;
        o.cancel = QStringLiteral("否");
        o.content = QStringLiteral("当前页面存在未提交的数据，是否要切换页面。");
        o.focusCancel = true; // Enter keeps the form being filled
        o.confirmCallback = [&go] { go = true; };
        co_await CenterAlert::show(this, QStringLiteral("是"), QStringLiteral("提示"), std::move(o));
        if (!self || !go)
            co_return;
        if (index >= kFirstCompany + _model->list().size())
            co_return; // the list changed meanwhile
    }
    _resubmitInfo.reset();
    select(index);
    rebuildEntries();
    showView(true);
    // Chosen by the user, the organisation search opens with the keyboard in its field, as the member
    // search does: what is typed at once is the keyword, not keys for the column.
    if (auto *join = qobject_cast<JoinCompanyPage *>(_view.data()))
        join->searchView()->field()->setFocus(Qt::OtherFocusReason);
}

void AddressBookPage::resubmitCreation(const CompanyCreateInfo &info) {
    if (TabModel *tabs = TabModel::mainWindowModel())
        tabs->selectTab(2);
    if (AddressBookPage *book = addressBookPageKey())
        book->showCreateCompany(info);
}

void AddressBookPage::showCreateCompany(const CompanyCreateInfo &info) {
    _resubmitInfo = info;
    select(info.companyType == CompanyType::externalMediation ? kCreateMediation : kCreateLawFirm);
    if (_model->isBusy())
        return; // the view is built when the first load ends
    rebuildEntries();
    // The caller is the application history, a view of this page: it is replaced once its call returned.
    QPointer<AddressBookPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && !self->_model->isBusy())
            self->showView(true);
    });
}
