#pragma once
// The fee details ("费用明细"): the user's fee bills by case, searched by the defendant's name, with
// pull-down refresh and load-more.
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/bill/bill_detail_list_model.h"

#include <QPointer>
#include <QWidget>

#include "ui/widgets/common_search_view.h"
#include "ui/pages/mine/bill/finance_row_list.h"

class BillDetailListPage : public QWidget {
    Q_OBJECT
public:
    explicit BillDetailListPage(QWidget *parent = nullptr);
    BillDetailListModel *model() const { return _provider->model(); }
    CommonSearchView *searchView() const { return _search; } // null until a first list was shown
    FinanceRowList *list() const { return _list; }
    QString keyword() const { return _keyword; }

private:
    QWidget *build(BillDetailListModel *m, QWidget *current);
    ProviderWidget<BillDetailListModel> *_provider;
    QPointer<CommonSearchView> _search;
    QPointer<FinanceRowList> _list;
    QPointer<QWidget> _content;
    QPointer<QWidget> _stateView; // under the search bar: a search's busy, error or empty view
    QString _keyword; // the search field's text, kept while the field is not shown
};
