#pragma once
// The generic list of a status tab: its chip bar (by stage with "筛选", by repayment or review state)
// over the cards of the platform's list call, until the section's own list page takes the slot.
#include "ui/pages/case/case_list_slot.h"
#include "view_model/case/case_list_model.h"
#include "ui/widgets/provider_widget.h"

#include <QWidget>

class CaseFilterToolbar;
class RepaymentFilterToolbar;
class CaseReviewFilterToolbar;
class CaseSearchWidget;

class CaseListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    explicit CaseListPage(const CaseListContext &context, QWidget *parent = nullptr);
    CaseListModel *model() const { return _body->model(); }
    CaseFilterToolbar *caseToolbar() const { return _caseToolbar; }
    RepaymentFilterToolbar *repaymentToolbar() const { return _repaymentToolbar; }
    CaseReviewFilterToolbar *reviewToolbar() const { return _reviewToolbar; }
    CaseSearchWidget *searchBox() const { return _search; }
    QWidget *content() const { return _body->content(); }

    // Loads again when the organisation or the search text changed since the last load.
    void caseTabRebuilt(bool caseTabShown) override;

private:
    void syncToolbar();
    CaseListContext _context;
    ProviderWidget<CaseListModel> *_body;
    CaseFilterToolbar *_caseToolbar = nullptr;
    RepaymentFilterToolbar *_repaymentToolbar = nullptr;
    CaseReviewFilterToolbar *_reviewToolbar = nullptr;
    CaseSearchWidget *_search = nullptr;
    QString _repaymentSearch;
};
