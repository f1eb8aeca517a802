/*
 * Fetches pages of review rows for one case section and turns the replies of several services into
 * one row type. loadData picks the service by section, and on page 1 it also starts loadCounts,
 * which fills _counts for chipText on its own time. The rows follow the stored filter, while the
 * counts are requested without it. Company and role are read once per load and handed to both
 * requests, so rows and counts ask about the same organisation.
 */
#include "view_model/case/review/case_review_list_model.h"

#include "net/service/case_service.h"
#include "net/service/litigation_service.h"
#include "net/service/mediate_service.h"
#include "view_model/base/company_select_model.h"
#include "view_model/case/review/review_material_items.h"

#include <QPointer>

CaseReviewListModel::CaseReviewListModel(CaseHandleType handleType, CompanyGetter company, QObject *parent)
    : BaseRefreshListSearchModel<CaseReviewItemData>(parent), _handleType(handleType), _company(std::move(company)) {
    // loadData calls _company without testing it, so an empty getter has to be replaced here.
    if (!_company)
        _company = [] { return CompanySelectModel::sCompany(); };
}

// Litigation, execution and repayment share the default label.
QString CaseReviewListModel::handleTypeLabel(CaseHandleType type) {
    switch (type) {
    case CaseHandleType::mediate:
        return QStringLiteral("调解结果：");
    case CaseHandleType::externalMediate:
        return QStringLiteral("提交类型：");
    default:
        return QStringLiteral("案件状态：");
    }
}

// Entries without a review state are left out even of the total. With rejected 2, another state 3
// and no state 4, the chip for no status reads "全部(5)" and the rejected one counts 2.
QString CaseReviewListModel::chipText(std::optional<CaseReviewStatus> status) const {
    qint64 number = 0;
    for (const auto &c : _counts) {
        if (c.reviewStatus && (!status || c.reviewStatus == status))
            number += c.number;
    }
    if (!status)
        return QStringLiteral("全部(%1)").arg(number);
    // The rejected chip has its own wording; the other states use the shared status text.
    const QString label = *status == CaseReviewStatus::rejected ? QStringLiteral("审核不通过") : caseReviewStatusText(status);
    return QStringLiteral("%1(%2)").arg(label).arg(number);
}

// Only external mediation takes the role. The repayment section has no count request and gives an
// empty list.
QCoro::Task<QList<CaseReviewCountInfo>> CaseReviewListModel::fetchCounts(QString companyId, std::optional<QString> role) {
    switch (_handleType) {
    case CaseHandleType::litigation:
    case CaseHandleType::execution:
        co_return co_await caseService().findPageCount(_handleType == CaseHandleType::execution, companyId);
    case CaseHandleType::mediate:
        co_return co_await mediateService().getMediateReviewCondition(companyId);
    case CaseHandleType::externalMediate:
        co_return co_await mediateService().getExternalMediationReviewCondition(companyId, role);
    case CaseHandleType::repayment:
        break;
    }
    co_return QList<CaseReviewCountInfo>();
}

QCoro::Task<void> CaseReviewListModel::loadCounts(QString companyId, std::optional<QString> role) {
    QPointer<CaseReviewListModel> self(this);
    // Each load takes the next number. If loads 1 and 2 overlap and reply 1 lands last, 1 no
    // longer equals _countGeneration and the reply is dropped.
    const auto generation = ++_countGeneration;
    try {
        auto counts = co_await fetchCounts(companyId, role);
        // Only the newest count load may set the chips: an earlier one landing last is stale.
        if (!self || self->isDisposed() || generation != _countGeneration)
            co_return;
        _counts = std::move(counts);
        notifyListeners();
    } catch (...) {
        // A failed count keeps the chips as they were; it is not reported.
    }
}

QCoro::Task<QList<CaseReviewItemData>> CaseReviewListModel::loadData(int pageNum, QString keyword) {
    // All that the requests need from the model is read here, before the first wait.
    const std::optional<Company> company = _company();
    const QString companyId = company ? company->id : QString();
    const std::optional<QString> role = company ? company->role : std::nullopt;
    const std::optional<QString> filter = caseReviewStatusCode(_filter);
    const CaseHandleType type = _handleType;
    // Returning before the count load means this section sends no request at all.
    if (type == CaseHandleType::repayment)
        co_return QList<CaseReviewItemData>();
    // A QCoro task starts at once and runs on after its handle is dropped, so the rows need not
    // wait for the counts, and a failed count cannot fail the page. Later pages leave the chips
    // alone.
    if (pageNum == 1)
        loadCounts(companyId, role); // beside the rows, not awaited
    // Nothing of the model is touched after a wait here: the model may be gone by then.
    QList<CaseReviewItemData> rows;
    switch (type) {
    case CaseHandleType::litigation:
    case CaseHandleType::execution: {
        const auto infos = co_await litigationService().getCaseReviewList(keyword, type == CaseHandleType::execution,
                                                                          companyId, pageNum, filter);
        for (const CaseReviewInfo &info : infos) {
            // A stage code outside the litigation table is shown as unknown, not as the pending stage.
            const bool known = knownLitigationStage(info).has_value();
            rows.append(CaseReviewItemData{info.id, info.debtorName, known ? info.getStatusDesc() : QStringLiteral("未知阶段"),
                         info.reviewStatus});
        }
        break;
    }
    case CaseHandleType::mediate: {
        const auto page = co_await mediateService().getCaseReviewList(keyword, companyId, pageNum, filter);
        for (const MediateInfo &m : page.content)
            rows.append(CaseReviewItemData{m.mediateId, m.debtorName, getMediateStatusDescription(m.mediationStatus), m.reviewStatus});
        break;
    }
    case CaseHandleType::externalMediate:
        // This service already answers in the row type, so nothing is converted.
        rows = co_await mediateService().getExternalMediationReviewList(keyword, companyId, pageNum, filter, role);
        break;
    case CaseHandleType::repayment:
        break;
    }
    co_return rows;
}
