#include "view_model/case/repayment/repayment_list_model.h"

#include "net/service/case_service.h"
#include "view_model/base/company_select_model.h"

#include <QPointer>

RepaymentListModel::RepaymentListModel(CompanyGetter company, QObject *parent)
    : BaseRefreshListSearchModel<CaseRepaymentInfo>(parent), _company(std::move(company)) {
    if (!_company)
        _company = [] { return CompanySelectModel::sCompany(); };
}

bool RepaymentListModel::usesMediationVariant(const std::optional<Company> &company) {
    return company && company->companyType() == CompanyType::externalMediation;
}

QCoro::Task<void> RepaymentListModel::filter(std::optional<CaseRepaymentStatus> status) {
    _filter = status;
    co_await refresh(false, QString());
}

QCoro::Task<void> RepaymentListModel::loadCondition(bool mediation, Company company, QString keyword) {
    QPointer<RepaymentListModel> self(this);
    const auto generation = ++_conditionGeneration;
    CaseRepaymentSearchCondition condition;
    try {
        if (mediation) {
            const CaseRepaymentStatusCounts counts =
                co_await caseService().getMediationRepaymentSearchCondition(company.businessType, company.id, keyword);
            // A state the client does not know gets no chip and does not count towards "全部".
            for (const auto &[status, count] : counts) {
                if (!status)
                    continue;
                condition.processNumber.append({*status, count});
                condition.totalElements += count;
            }
        } else {
            condition = co_await caseService().getRepaymentSearchCondition(company.businessType, company.id, keyword);
        }
    } catch (...) {
        co_return; // the chips keep their counts; nothing is shown
    }
    // Only the counters of the newest page-1 load count: an earlier search answering last is stale.
    if (!self || self->isDisposed() || generation != _conditionGeneration)
        co_return;
    _condition = std::move(condition);
    notifyListeners();
}

QCoro::Task<QList<CaseRepaymentInfo>> RepaymentListModel::loadData(int pageNum, QString keyword) {
    const std::optional<Company> company = _company();
    if (!company)
        co_return QList<CaseRepaymentInfo>();
    // Every page belongs to the search of its page 1, whatever the search field holds meanwhile.
    if (pageNum == 1)
        _searchKeyword = keyword;
    else
        keyword = _searchKeyword;
    const bool mediation = usesMediationVariant(company);
    if (pageNum == 1)
        loadCondition(mediation, *company, keyword); // beside the rows, not awaited
    const std::optional<QString> process = getCaseRepaymentStatusCode(_filter);
    // Nothing of the model is touched after the wait: the model may be gone by then.
    if (mediation)
        co_return co_await caseService().getMediationRepaymentList(company->businessType, company->id, pageNum,
                                                                   keyword, process);
    co_return co_await caseService().getRepaymentList(company->businessType, company->id, pageNum, keyword, process);
}
