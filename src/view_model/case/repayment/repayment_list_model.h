#pragma once
// The organisation's repayment plans: paged, narrowed by a repayment state, searched by the debtor's
// name, with the counters of the state chips. External mediation organisations are served by the
// platform's mediation variant of the calls; every other organisation by the ordinary one.
#include "model/entity/case_repayment_info.h"
#include "model/entity/company.h"
#include "view_model/base/base_refresh_list_search_model.h"

#include <cstdint>
#include <functional>
#include <optional>

class RepaymentListModel : public BaseRefreshListSearchModel<CaseRepaymentInfo> {
    Q_OBJECT
public:
    using CompanyGetter = std::function<std::optional<Company>()>;

    // `company` is read anew at every load; without it the application-wide organisation choice.
    explicit RepaymentListModel(CompanyGetter company = {}, QObject *parent = nullptr);

    // The counters of the newest page-1 load that answered; none before the first answer.
    const std::optional<CaseRepaymentSearchCondition> &searchCondition() const { return _condition; }
    std::optional<CaseRepaymentStatus> filterValue() const { return _filter; }
    // The keyword every further page of the list is asked with: that of the last page-1 load.
    const QString &searchKeyword() const { return _searchKeyword; }

    // Narrows the list to one state (none: all) and reloads page 1 with an empty keyword.
    QCoro::Task<void> filter(std::optional<CaseRepaymentStatus> status);

    // Whether the organisation is served by the mediation variant.
    static bool usesMediationVariant(const std::optional<Company> &company);

protected:
    QCoro::Task<QList<CaseRepaymentInfo>> loadData(int pageNum, QString keyword) override;

private:
    QCoro::Task<void> loadCondition(bool mediation, Company company, QString keyword);

    CompanyGetter _company;
    std::optional<CaseRepaymentSearchCondition> _condition;
    std::optional<CaseRepaymentStatus> _filter;
    QString _searchKeyword;
    std::uint64_t _conditionGeneration = 0;
};
