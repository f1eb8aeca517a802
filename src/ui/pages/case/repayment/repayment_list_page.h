#pragma once
// The 还款 section of the case tab: the state chips with their counters and a debtor search of the
// section's own above the organisation's repayment plans; a card opens the plan's repayment bill.
#include "ui/pages/case/case_list_slot.h"
#include "view_model/case/repayment/repayment_list_model.h"

#include <QPointer>
#include <QWidget>

class CaseCardList;
class CaseSearchWidget;
class RepaymentFilterToolbar;
template <typename M> class ProviderWidget;

class RepaymentListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    // `company` is for tests; the page otherwise follows the application-wide organisation choice.
    explicit RepaymentListPage(RepaymentListModel::CompanyGetter company = {}, QWidget *parent = nullptr);

    RepaymentListModel *model() const;
    RepaymentFilterToolbar *toolbar() const { return _toolbar; }
    CaseSearchWidget *searchBox() const { return _search; }
    // The card list while the model has rows to show; null otherwise.
    CaseCardList *cardList() const;
    QWidget *content() const;

    // The case tab rebuilt while this page is shown: page 1 again with the search field's text.
    void caseTabRebuilt(bool caseTabShown) override;
    // Page 1 with the search field's text (or, with clearSearchKey, with the field emptied first);
    // a failure is then also a toast.
    void refresh(bool clearSearchKey = false);
    // Opens the repayment bill of a row; an abolished row, or one without a case id, opens nothing.
    void openBill(int row);

private:
    QWidget *build(RepaymentListModel *model, QWidget *current);

    RepaymentFilterToolbar *_toolbar;
    CaseSearchWidget *_search;
    ProviderWidget<RepaymentListModel> *_body;
};
