/*
 * Shows the user's fee bills by case and keeps the search bar in place once a first list has
 * appeared. The provider calls build() with the model and the view now on show, and build()
 * returns the view to show next. Until there are items that is a bare busy, error or empty view;
 * afterwards it is _content, where either the list or _stateView sits under the search field. The
 * search text lives in _keyword, which paging, refresh and retry share with the field.
 */
#include "ui/pages/mine/bill/bill_detail_list_page.h"

#include "res/theme.h"
#include "ui/pages/mine/bill/bill_detail_item.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/view_state_widget.h"

#include <QLineEdit>
#include <QVBoxLayout>

BillDetailListPage::BillDetailListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BillDetailListPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _provider = new ProviderWidget<BillDetailListModel>(
        new BillDetailListModel,
        [this](ProviderWidget<BillDetailListModel> *, BillDetailListModel *m, QWidget *current) {
            return build(m, current);
        },
        [](BillDetailListModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
}

QWidget *BillDetailListPage::build(BillDetailListModel *m, QWidget *current) {
    const bool busy = m->isBusy();
    const bool error = m->isError();
    const bool items = !busy && !error && !m->isEmpty() && !m->list().isEmpty();
    // Retry starts over without a filter. The field is cleared where there is one, and _keyword is
    // cleared in either case, before the refresh runs.
    const auto retry = [this, m] {
        if (_search)
            _search->field()->clear();
        _keyword.clear();
        (void)m->refresh();
    };
    // Before any bill was shown there is nothing to search: the state's view alone. Once the search
    // bar is up it stays, and a search's busy view, its failure or its empty result shows under it,
    // so the user can search again without closing the window.
    if (!_content && !items) {
        // A busy view already on show is handed back as it is, so repeated busy builds do not
        // replace it.
        if (busy)
            return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
        if (error)
            return new ViewStateErrorWidget(m->viewStateError(), retry);
        return new ViewStateEmptyWidget(QStringLiteral("暂无费用明细记录"));
    }
    // Built once and then reused by later builds, which keeps the search field and what was typed
    // in it.
    if (!_content) {
        _content = new QWidget;
        auto *v = new QVBoxLayout(_content);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        _search = new CommonSearchView(QStringLiteral("请输入被告姓名"), [m](const QString &text) {
            (void)m->refresh(true, text);
        });
        // The text is put back before textChanged is connected, so restoring it does not write to
        // _keyword again.
        _search->field()->setText(_keyword);
        connect(_search->field(), &QLineEdit::textChanged, this, [this](const QString &t) { _keyword = t; });
        v->addWidget(_search);
        _list = new FinanceRowList;
        _list->setObjectName(QStringLiteral("billDetailList"));
        _list->setAccessibleName(QStringLiteral("费用明细"));
        _list->setContentsMargins(0, 10, 0, 0);
        _list->bindPaged(
            m, [this, m] { (void)m->refresh(false, _keyword); }, [this, m] { (void)m->loadMore(_keyword); });
        // Enter on a row opens or closes its case. The tile's toggled signal then has the row
        // measured again.
        connect(_list, &FinanceRowList::rowActivated, this, [this](int row) {
            if (auto *w = _list->rowWidget(row))
                if (auto *item = qobject_cast<BillDetailItem *>(w))
                    item->tile()->toggle();
        });
        v->addWidget(_list, 1);
    }
    // The cast relies on _content having been given a QVBoxLayout above; a change of layout there
    // must be made here too.
    auto *v = static_cast<QVBoxLayout *>(_content->layout());
    // Just a busy view followed by another busy state is kept. An error or empty view is made anew
    // each time, so its message fits the present state.
    const bool keepBusy = busy && qobject_cast<ViewStateBusyWidget *>(_stateView.data());
    if (_stateView && !keepBusy) {
        v->removeWidget(_stateView);
        // Deletion waits for the event loop, because the retry of this very error view may have
        // led to this build.
        _stateView->deleteLater();
        _stateView = nullptr;
    }
    if (!items) {
        _list->hide();
        if (!_stateView) {
            if (busy)
                _stateView = new ViewStateBusyWidget;
            else if (error)
                _stateView = new ViewStateErrorWidget(m->viewStateError(), retry);
            else
                _stateView = new ViewStateEmptyWidget(QStringLiteral("暂无费用明细记录"));
            v->addWidget(_stateView, 1);
        }
        return _content;
    }
    _list->show();
    const auto &list = m->list();
    // The toggled handler outlives this call and so holds a guarded pointer. The reference to the
    // model's list is used just while showItems() runs.
    QPointer<FinanceRowList> rows(_list);
    _list->showItems(int(list.size()), [&list, rows](int i) {
        auto *row = new BillDetailItem(list.at(i));
        // Opening or closing changes the row's height; the state is not kept across a rebuild.
        QObject::connect(row, &BillDetailItem::toggled, row, [rows, row] {
            if (rows)
                rows->rowHeightChanged(row);
        });
        return FinanceRowList::Row{row, BillDetailItem::accessibleText(list.at(i))};
    });
    return _content;
}
