#pragma once
// The bank chooser of the add form: every bank, filtered by a submitted keyword; a row closes the
// window with its bank.
#include "model/entity/bank_card_info.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/bank_organ_choose_model.h"

#include <QPointer>
#include <QWidget>

#include "ui/widgets/common_search_view.h"
#include "ui/pages/mine/bill/finance_row_list.h"

Q_DECLARE_METATYPE(BankOrgan)

class BankOrganChoosePage : public QWidget {
    Q_OBJECT
public:
    explicit BankOrganChoosePage(QWidget *parent = nullptr);
    BankOrganChooseModel *model() const { return _provider->model(); }
    CommonSearchView *searchView() const { return _search; }
    FinanceRowList *list() const { return _list; }
    void choose(int row);

private:
    QWidget *build(BankOrganChooseModel *m, QWidget *current);
    ProviderWidget<BankOrganChooseModel> *_provider;
    QPointer<CommonSearchView> _search;
    QPointer<FinanceRowList> _list;
};
