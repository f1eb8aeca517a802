#pragma once
// The client of the two mediation areas: court-attached mediation (lists, receiving, detail, time
// line, outcome reports and their review) and external mediation (offered packages, cases, detail
// with update history, remarks, repayment reports and their review). Stateless; one shared
// instance, mediateService().
#include "model/entity/case_annex.h"
#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_review_info.h"
#include "model/entity/case_review_item_data.h"
#include "model/entity/case_search_condition.h"
#include "model/entity/external_mediation_info.h"
#include "model/entity/mediate_info.h"
#include "model/entity/repayment_info.h"
#include "net/api/http_response.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

class MediateService {
public:
    using Text = std::optional<QString>;
    using Annexes = QList<CaseAnnex>;

    // ---- Court-attached mediation

    // searchExample is sent unchanged.
    QCoro::Task<MediateInfoResponse> filterMediateInfo(std::int64_t pageNumber, json::object searchExample);
    QCoro::Task<CaseSearchCondition> getFilterCondition(Text lawyerCoId, Text mediateStatus);
    // One entry per mediation id, all with the receiving organisation.
    QCoro::Task<void> mediateReceiving(QStringList mediateIds, Text mediatorCoId, Text mediatorCoName);
    QCoro::Task<MediateInfoDetail> getMediateDetail(QString mediateId);
    QCoro::Task<QList<CaseMediateDealTimeLine>> getTimeLine(QString caseId);
    // mediationStatus: "391" mediated (with the repayment record) or "380" no result (with result).
    QCoro::Task<void> mediateRegister(Annexes annexes, Text mediationDate, Text id, Text mediationStatus,
                                      std::optional<RepaymentInfo> repaymentInfo = std::nullopt,
                                      Text result = std::nullopt);
    // Completes with the text the platform answers; any other data fails.
    QCoro::Task<QString> startLitigationProcess(Text caseId);
    QCoro::Task<MediateInfoResponse> getCaseReviewList(Text searchText, Text lawyerCoId, std::int64_t pageNumber,
                                                       Text reviewStatus);
    QCoro::Task<QList<CaseReviewCountInfo>> getMediateReviewCondition(Text lawyerCoId);
    QCoro::Task<MediateInfoDetail> getCaseReviewDetail(QString mediateId);
    QCoro::Task<void> cancelReview(Text id);

    // ---- External mediation

    QCoro::Task<QList<CaseAssetPackageInfo>> getExternalMediationList(Text lawyerCoId, std::int64_t pageNumber,
                                                                      Text role, Text searchText, Text status);
    QCoro::Task<QList<ExternalMediationInfo>> getExternalMediationCaseList(Text assetPkgId, Text lawyerCoId,
                                                                           std::int64_t pageNumber, Text role,
                                                                           Text searchText, Text status);
    QCoro::Task<ExternalMediationInfo> getExternalMediationDetail(QString caseId, Text lawyerCoId);
    QCoro::Task<QList<CaseReviewInfo>> getExternalMediationUpdateHistories(QString caseId, Text lawyerCoId);
    QCoro::Task<void> externalMediateReceiving(Text id, Text lawyerCoId, Text lawyerCoName, Text role);
    // id: the case's latest mediation note, null when it has none.
    QCoro::Task<void> externalMediateUpdateRemark(Text caseId, Text caseNo, Text content, Text mediatorCoId,
                                                  Text mediatorCoName, Text id);
    QCoro::Task<RepaymentChannel> getExternalMediatePayeeList(QString caseId);
    // Asked for beside the payee list; its answer is not used.
    QCoro::Task<void> getExternalMediatePreviousUpdateInfo(QString caseId, Text lawyerCoId);
    // Completes with the platform's text, or null; any other data fails.
    QCoro::Task<std::optional<QString>> externalMediateUpdate(Annexes annexes, Text caseId, Text caseNo,
                                                              Text lawyerCoId, Text lawyerCoName, Text lawyerId,
                                                              Text lawyerName, RepaymentInfo repaymentInfoDto);
    QCoro::Task<QList<CaseReviewItemData>> getExternalMediationReviewList(Text debtorName, Text lawyerCoId,
                                                                          std::int64_t pageNumber,
                                                                          Text reviewStatus, Text role);
    QCoro::Task<QList<CaseReviewCountInfo>> getExternalMediationReviewCondition(Text lawyerCoId, Text role);
    // The client's request task itself: completes with the whole reply.
    QCoro::Task<HttpResponse> externalMediateCancelReview(Text caseId, Text caseStage, QString reviewId);

private:
    QCoro::Task<void> report(QString path, json::value body);
};

// The one application-wide instance.
MediateService &mediateService();
