/*
 * Runs one status tab of the mediation list: a filter bar, the cards, and a floating button that
 * accepts the checked cases. Filters, pull-to-refresh and a changed search or company all go
 * through _refresh, which notes what it loaded so that a later tab rebuild can tell whether the
 * list is out of date. Each change of the model brings the filter bar, the button and the spare
 * room under the cards back in line with it.
 */
#include "ui/pages/case/mediate/mediate_list_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/mediate/mediate_card_list.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/case_routes.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace {
// No selected company gives an empty id, so having none can be compared like any other choice.
QString selectedCompanyId() {
    const auto &c = CompanySelectModel::sCompany();
    return c ? c->id : QString();
}
} // namespace

MediateListPage::MediateListPage(CaseStatus status, std::function<void()> goNext, std::function<QString()> searchKey,
                                 std::function<void()> clearSearch, QWidget *parent)
    : QWidget(parent), _status(status), _goNext(std::move(goNext)), _searchKey(std::move(searchKey)),
      _clearSearch(std::move(clearSearch)) {
    setObjectName(QStringLiteral("MediateListPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    auto *model = new MediateListModel(status, [] { return CompanySelectModel::sCompany(); });
    // The filter and change callbacks hold the model through this guarded pointer and do nothing
    // once it is destroyed.
    QPointer<MediateListModel> m(model);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("mediateListBar"));
    bar->setStyleSheet(QStringLiteral("#mediateListBar{background:white;}"));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 0);
    _toolbar = new CaseFilterToolbar(
        std::nullopt, {},
        [this, m](const CaseSearchCondition &c) {
            if (!m)
                return;
            m->onSingleFilter(c);
            (void)_refresh();
        },
        [this, m](const CaseSearchCondition &c) {
            if (!m)
                return;
            m->onMultipleFilter(c);
            (void)_refresh();
        },
        true, bar);
    barRow->addWidget(_toolbar, 1);
    col->addWidget(bar);

    _body = new ProviderWidget<MediateListModel>(
        model, [this](ProviderWidget<MediateListModel> *, MediateListModel *mm, QWidget *current) {
            return buildMainWidget(mm, current);
        });
    col->addWidget(_body, 1);

    // The button is a child of the page but in no layout, so it floats over the cards and has to
    // be placed by hand.
    _receive = new AppBottomButton(QStringLiteral("接单"), [this] { (void)receive(); }, true, true, {}, this);
    _receive->setAttribute(Qt::WA_TranslucentBackground);
    _receive->hide();

    connect(model, &BaseModel::changed, this, [this, m] {
        if (!m)
            return;
        _toolbar->setCondition(m->filterOptions());
        _receive->setVisible(m->hasChecked());
        // There is no card list while the busy, error or empty view is shown.
        if (MediateCardList *list = cardList())
            list->setFloatingButtonSpace(m->hasChecked());
        if (_receive->isVisible()) {
            placeFloatButton();
            _receive->raise();
        }
    });
    // The first load uses no search text, and this records that. If the search box already holds
    // "abc", the next caseTabRebuilt(true) sees a difference and loads again.
    _loadedSearch = QString();
    _loadedCompany = selectedCompanyId();
    (void)model->initData();
}

MediateCardList *MediateListPage::cardList() const { return qobject_cast<MediateCardList *>(_body->content()); }

QWidget *MediateListPage::buildMainWidget(MediateListModel *m, QWidget *current) {
    QPointer<MediateListModel> guard(m);
    switch (m->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), [guard] {
            if (guard)
                (void)guard->refresh(false, QString());
        });
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    if (m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    // An existing list is kept and only given new cards. The controller and the signals are
    // attached once, when it is made; connecting them on every build would make one click act
    // several times.
    auto *list = qobject_cast<MediateCardList *>(current);
    if (!list) {
        list = new MediateCardList(_status);
        m->refreshController().attach(list);
        connect(list, &RefreshListView::refreshRequested, this, [this, guard] {
            if (!guard)
                return;
            guard->clearMultipleSearchCondition();
            (void)_refresh();
        });
        connect(list, &RefreshListView::loadMoreRequested, this, [this, guard] {
            if (guard)
                (void)guard->loadMore(searchKey());
        });
        connect(list, &MediateCardList::checkToggled, this, [guard](int card) {
            // The model's list may have become shorter since the card was drawn, so the index is
            // checked first, here and in the next two handlers.
            if (guard && card < guard->list().size())
                guard->setSelect(guard->list()[card], !guard->list()[card].selected);
        });
        connect(list, &MediateCardList::viewClicked, this, [this, guard](int card) {
            if (guard && card < guard->list().size())
                openCase(guard->list()[card]);
        });
        connect(list, &MediateCardList::updateClicked, this, [this, guard](int card) {
            if (!guard || card >= guard->list().size())
                return;
            // The list is not reloaded when the window closes.
            (void)showMediateUpdateDialog(this, guard->list()[card].mediateId);
        });
    }
    list->setEnablePullUp(!m->list().isEmpty());
    list->setCards(m->list());
    // The change handler can run while another view is on screen, so a newly made list gets its
    // spare room here.
    list->setFloatingButtonSpace(m->hasChecked());
    return list;
}

// The row is copied into the route argument, so a later reload of the list doesn't affect the
// opened page. Outside a page stack nothing happens.
void MediateListPage::openCase(const MediateInfo &row) {
    if (PageStack *stack = PageStack::of(this))
        AppRouter::pushNamed(stack, caseroutes::mediateCaseDetail, QVariant::fromValue(row));
}

QCoro::Task<void> MediateListPage::_refresh() {
    QPointer<MediateListPage> self(this);
    QPointer<MediateListModel> m(model());
    // Search and company are noted before the await, so a tab rebuild during the load finds them
    // equal and doesn't start a second one.
    _loadedSearch = searchKey();
    _loadedCompany = selectedCompanyId();
    co_await m->refresh(false, _loadedSearch);
    // An error is reported only if the page is still visible when the load ends.
    if (self && m && self->isVisible())
        m->showErrorMessage();
}

// A change made while the tab is hidden is not lost: the noted values stay old, so the next call
// with the tab shown finds the difference.
void MediateListPage::caseTabRebuilt(bool caseTabShown) {
    if (!caseTabShown)
        return;
    if (searchKey() != _loadedSearch || selectedCompanyId() != _loadedCompany)
        (void)_refresh();
}

QCoro::Task<void> MediateListPage::receive() {
    QPointer<MediateListPage> self(this);
    QPointer<MediateListModel> m(model());
    if (!m->hasChecked()) {
        _receive->hide();
        co_return;
    }
    bool confirmed = false;
    CenterAlertOptions options;
    options.cancel = QStringLiteral("取消");
    options.content = QStringLiteral("确认是否接单？");
    // The flag lives in the coroutine's frame, which stays alive while the alert is awaited.
    // Closing the alert in any way that doesn't run this callback leaves it false, and nothing is
    // accepted.
    options.confirmCallback = [&confirmed] { confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("确认"), QStringLiteral("诉调接单"), options);
    if (!self || !m || !confirmed)
        co_return;
    const bool received = co_await showProgressDialog<bool>([m]() -> QCoro::Task<bool> {
        if (!m)
            co_return false;
        co_return co_await m->mediateReceiving();
    });
    if (!self || !m || !received)
        co_return;
    (void)m->refresh(false, QString());
    MyToast::showSuccess(QStringLiteral("接单成功"));
    _receive->setVisible(m->hasChecked());
    // The callback may be empty, and calling an empty std::function throws.
    if (_goNext)
        _goNext();
}

// Keeps 20 free at each side and 24 below. With a hint 180 wide, a page of 1000 gives a width of
// 240 at x 380; a page of 250 gives 210 at x 20.
void MediateListPage::placeFloatButton() {
    const QSize hint = _receive->sizeHint();
    const int w = std::min(width() - 40, std::max(hint.width(), 240));
    _receive->setGeometry((width() - w) / 2, height() - hint.height() - 24, w, hint.height());
}

void MediateListPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    placeFloatButton();
}
