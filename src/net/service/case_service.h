#pragma once
// The client of the order service for everything about cases: asset packages and claim
// applications with their contracts; case details, time lines and evidence documents; repayments,
// the monthly case index and the review counters. Stateless; one shared instance, caseService().
#include "model/entity/address_info.h"
#include "model/entity/bill_info.h"
#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_doc_template_info.h"
#include "model/entity/case_index_info.h"
#include "model/entity/case_info.h"
#include "model/entity/case_litigation_status.h"
#include "model/entity/case_repayment_info.h"
#include "model/entity/case_review_info.h"
#include "model/entity/case_search_condition.h"
#include "model/entity/file_upload_info.h"
#include "net/api/http_response.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

// Counts of the mediation repayment list by repayment state, in the order the server gave the
// states; codes that name no state share the entry without a state.
using CaseRepaymentStatusCounts = QList<QPair<std::optional<CaseRepaymentStatus>, std::int64_t>>;

class CaseService {
public:
    using Text = std::optional<QString>;

    // ---- Asset packages, claims and contracts

    // Writes "disposalMode" ("1"/"0"), "assignedLawyerId" and "role" into the caller's searchExample
    // (an existing key keeps its place) before the request goes out, then asks for one page.
    QCoro::Task<QList<CaseAssetPackageInfo>> filterAssetPackages(bool disposalMode, std::int64_t pageNumber,
                                                                 std::int64_t pageSize, Text role,
                                                                 json::object &searchExample, Text assignedLawyerId);
    QCoro::Task<CaseSearchCondition> getFilterCondition(Text assignedLawyerId, bool disposalMode, QString lawyerCoId,
                                                        Text role, Text status);
    // Every element in its text form ("null" for a null element).
    QCoro::Task<QStringList> getAssetJurisdictionalAddresses(QString assetPkgId);
    QCoro::Task<json::value> litigationReceiving(QString id, QString lawyerCoId, Text lawyerCoName);
    QCoro::Task<json::value> litigationApplyCommit(QStringList purposeAreas, QString assetPkgId, QString applierCoId,
                                                   Text applierCoName, Text pkgName);
    // The packages of the user's claim applications, each carrying its application's id as
    // applyRecordId; elements without a package are left out.
    QCoro::Task<QList<CaseAssetPackageInfo>> getCaseApplyHistories(std::int64_t pageNumber);
    // The same page, with the number of applications the server sent before any was left out, which
    // is what tells whether another page follows.
    struct CaseApplyHistoryPage {
        QList<CaseAssetPackageInfo> packages;
        std::int64_t rawCount = 0;
    };
    QCoro::Task<CaseApplyHistoryPage> getCaseApplyHistoryPage(std::int64_t pageNumber);
    QCoro::Task<CaseApplyReceiveDetail> getCaseApplyDetail(Text applyId, Text assetPkgId);
    // The application's place in the queue.
    QCoro::Task<std::optional<std::int64_t>> getCaseApplyRank(Text id);
    // The client's request task itself: completes with the whole reply.
    QCoro::Task<HttpResponse> cancelApply(QString applyId);
    // The file id of the package's first annex (its contract template), or null.
    QCoro::Task<std::optional<QString>> getContractId(QString assetPkgId);
    // The client's request task itself: completes with the whole reply.
    QCoro::Task<HttpResponse> uploadContract(QString applyId, QList<FileUploadInfo> files);
    QCoro::Task<QList<FileUploadInfo>> getUploadedContract(QString applyId);

    // ---- Case details, time lines, documents and templates

    QCoro::Task<CaseInfoDetail> getCaseInfo(QString caseId);
    QCoro::Task<void> startExecution(QString caseId);
    QCoro::Task<QList<CaseLitigationDealTimeLine>> getTimeline(QString caseId);
    QCoro::Task<QList<CaseLitigationDealTimeLine>> getTimelinePass(QString caseId);
    QCoro::Task<QList<CaseDocTemplateInfo>> getCaseDocTemplateList(Text assetPkgId, Text caseId,
                                                                   Text projectEvidenceId);
    QCoro::Task<QList<CaseDocTemplateInfo>> getAssetPackageDocTemplateList(QString assetPkgId,
                                                                           QString projectEvidenceId);
    // id: the package's evidence project id.
    QCoro::Task<CaseDocSample> getGroupVolumeSample(QString assetPkgId, QString id);
    QCoro::Task<CaseDocTemplateDetail> getTemplateDetail(QString detailId);
    // Sends every document with its need flag; the selection is the flags.
    QCoro::Task<void> saveSelectedDoc(QString assetPkgId, QList<CaseDocTemplateDetail> details,
                                      QString projectEvidenceId);
    // The document (id, catalogId, projectEvidenceId, projectId) gets the new stored file (fileId,
    // name, fileSize, fileSuffix, fileUrl); completes with the document as it now stands.
    QCoro::Task<CaseDocTemplateDetail> replaceAssetDocTemplate(Text assetPkgId, Text catalogId, Text fileId, Text name,
                                                               std::optional<std::int64_t> fileSize, Text fileSuffix,
                                                               Text fileUrl, Text id, Text projectEvidenceId,
                                                               Text projectId);
    QCoro::Task<CaseDocTemplateDetail> replaceCaseDocTemplate(Text assetPkgId, Text caseId, Text catalogId,
                                                              Text fileId, Text name,
                                                              std::optional<std::int64_t> fileSize, Text fileSuffix,
                                                              Text fileUrl, Text id, Text projectEvidenceId,
                                                              Text projectId);

    // ---- Repayments, case index and review counts

    QCoro::Task<CaseRepaymentSearchCondition> getRepaymentSearchCondition(Text businessType, Text lawyerCoId,
                                                                          Text likeStr);
    QCoro::Task<QList<CaseRepaymentInfo>> getRepaymentList(Text businessType, Text lawyerCoId,
                                                           std::int64_t pageNumber, Text likeStr, Text process);
    QCoro::Task<CaseRepaymentStatusCounts> getMediationRepaymentSearchCondition(Text businessType, Text lawyerCoId,
                                                                                Text likeStr);
    QCoro::Task<QList<CaseRepaymentInfo>> getMediationRepaymentList(Text businessType, Text lawyerCoId,
                                                                    std::int64_t pageNumber, Text likeStr,
                                                                    Text process);
    QCoro::Task<CaseRepaymentInfoDetail> getRepaymentBill(QString id);
    QCoro::Task<CaseRepaymentInfoDetail> getMediationRepaymentBill(QString id);
    QCoro::Task<IncomeExpensesStatistics> getSumByApplierId();
    QCoro::Task<CaseIndexNotify> getCaseIndexNotify();
    QCoro::Task<QList<CaseIndexInfo>> getCaseIndexList(std::int64_t pageNumber, std::int64_t reportMonth,
                                                       std::int64_t reportYear);
    QCoro::Task<void> saveCaseIndex(QString batchCase, QString batchTrial, AddressInfo city,
                                    std::optional<AddressInfo> county, Text id, bool onlineCase, AddressInfo province,
                                    std::int64_t reportMonth, std::int64_t reportNum, std::int64_t reportYear,
                                    QString sendCaseTime);
    QCoro::Task<QList<CaseReviewCountInfo>> findPageCount(bool disposalMode, QString lawyerCoId);
    QCoro::Task<MediationDistributionInfo> getMediationByCompanyId(QString companyId);

private:
    QCoro::Task<QList<CaseAssetPackageInfo>> postAssetPackageSearch(json::object body);
    QCoro::Task<QList<CaseRepaymentInfo>> postRepaymentList(QString path, json::object body);
};

// The one application-wide instance.
CaseService &caseService();
