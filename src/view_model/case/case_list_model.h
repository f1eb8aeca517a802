#pragma once
// The list of one status tab of the case tab, for as long as the section's own list page is not in
// place: the status chips' options and counts, and the rows, page by page, through the platform's
// list calls of the section. The chips' counts and the rows each drop the answer of a load that a
// newer one (another organisation, search, chip or filter) overtook.
#include "model/entity/case_repayment_info.h"
#include "model/entity/case_review_info.h"
#include "model/entity/case_search_condition.h"
#include "view_model/case/case_handle_type.h"
#include "view_model/base/base_refresh_list_model.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

struct CaseListRow {
    QString id;
    QString title;       // the debtor, or the package
    QStringList lines;   // "label：value" lines under the title
    QString status;      // the stage or state, empty when the row has none
};

class CaseListModel : public BaseRefreshListModel<CaseListRow> {
    Q_OBJECT
public:
    // Which chips a tab shows.
    enum class ChipKind { none, caseStage, repayment, review };

    CaseListModel(CaseHandleType section, int tabIndex, std::function<QString()> searchText,
                  QObject *parent = nullptr);

    CaseHandleType section() const { return _section; }
    int tabIndex() const { return _tabIndex; }
    ChipKind chipKind() const;

    // The chips' options as the platform last gave them (none until the first answer).
    const std::optional<CaseSearchCondition> &condition() const { return _condition; }
    const std::optional<CaseRepaymentSearchCondition> &repaymentCondition() const { return _repayment; }
    const QList<CaseReviewCountInfo> &reviewCounts() const { return _reviewCounts; }
    // What the list is narrowed by: the chosen options and bounds.
    const CaseSearchCondition &filter() const { return _filter; }

    // Counts and page 1 again, for the organisation selected now and the current search text.
    QCoro::Task<void> reload();
    // A chip or the filter panel: only the rows load again.
    QCoro::Task<void> applyFilter(CaseSearchCondition filter);
    QCoro::Task<void> applyRepaymentStatus(std::optional<CaseRepaymentStatus> status);
    QCoro::Task<void> applyReviewStatus(std::optional<CaseReviewStatus> status);

    // The organisation and search text of the last reload.
    QString loadedCompanyId() const { return _loadedCompanyId; }
    QString loadedSearch() const { return _loadedSearch; }

protected:
    QCoro::Task<QList<CaseListRow>> loadData(int pageNum) override;

private:
    QCoro::Task<void> loadCounts();
    bool execution() const { return _section == CaseHandleType::execution; }
    std::optional<QString> statusCode() const;

    CaseHandleType _section;
    int _tabIndex;
    std::function<QString()> _searchText;
    std::optional<CaseSearchCondition> _condition;
    std::optional<CaseRepaymentSearchCondition> _repayment;
    QList<CaseReviewCountInfo> _reviewCounts;
    CaseSearchCondition _filter;
    std::optional<CaseRepaymentStatus> _repaymentStatus;
    std::optional<CaseReviewStatus> _reviewStatus;
    QString _loadedCompanyId;
    QString _loadedSearch;
    std::uint64_t _countsGeneration = 0;
};
