// Case details, time lines and the evidence documents of a case file.
#include "net/service/case_service.h"

#include "net/api/api.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

namespace {

json::value optInt(const std::optional<std::int64_t> &v) { return v ? json::value(*v) : json::value(nullptr); }

} // namespace

QCoro::Task<CaseInfoDetail> CaseService::getCaseInfo(QString caseId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/orderCase/findByCaseId/"), caseId, "caseId");
    auto pendingCall1 = apiClient().get(path);
    const HttpResponse reply = co_await std::move(pendingCall1);
    co_return serviceframe::record<CaseInfoDetail>(reply);
}

QCoro::Task<void> CaseService::startExecution(QString caseId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/assetExecution/startExecution/"), caseId, "caseId");
    auto pendingCall2 = apiClient().put(path);
    co_await std::move(pendingCall2);
}

QCoro::Task<QList<CaseLitigationDealTimeLine>> CaseService::getTimeline(QString caseId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/caseLog/getTimeline/"), caseId, "caseId");
    auto pendingCall3 = apiClient().get(path);
    HttpResponse reply = co_await std::move(pendingCall3);
    co_return serviceframe::lenientList<CaseLitigationDealTimeLine>(std::move(reply));
}

QCoro::Task<QList<CaseLitigationDealTimeLine>> CaseService::getTimelinePass(QString caseId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/caseLog/getTimelinePass/"), caseId, "caseId");
    auto pendingCall4 = apiClient().get(path);
    HttpResponse reply = co_await std::move(pendingCall4);
    co_return serviceframe::lenientList<CaseLitigationDealTimeLine>(std::move(reply));
}

QCoro::Task<QList<CaseDocTemplateInfo>> CaseService::getCaseDocTemplateList(Text assetPkgId, Text caseId,
                                                                            Text projectEvidenceId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/evidenceCatalog/caseFindRootAndDetail/"),
                                             projectEvidenceId, "projectEvidenceId");
    // Built before the await: a braced list inside a co_await expression trips the compiler.
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}, {QStringLiteral("caseId"), caseId}};
    auto pendingCall5 = apiClient().get(path, std::move(query));
    HttpResponse reply = co_await std::move(pendingCall5);
    co_return serviceframe::lenientList<CaseDocTemplateInfo>(std::move(reply));
}

QCoro::Task<QList<CaseDocTemplateInfo>> CaseService::getAssetPackageDocTemplateList(QString assetPkgId,
                                                                                    QString projectEvidenceId) {
    const QString path = pathsegment::append(
        QStringLiteral("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/"), projectEvidenceId,
        "projectEvidenceId");
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}};
    auto pendingCall6 = apiClient().get(path, std::move(query));
    HttpResponse reply = co_await std::move(pendingCall6);
    co_return serviceframe::lenientList<CaseDocTemplateInfo>(std::move(reply));
}

QCoro::Task<CaseDocSample> CaseService::getGroupVolumeSample(QString assetPkgId, QString id) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/projectEvidence/findSampleFileById/"), id, "id");
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}};
    auto pendingCall7 = apiClient().get(path, std::move(query));
    const HttpResponse reply = co_await std::move(pendingCall7);
    co_return serviceframe::record<CaseDocSample>(reply);
}

QCoro::Task<CaseDocTemplateDetail> CaseService::getTemplateDetail(QString detailId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/evidenceDetail/findByDetailId/"), detailId, "detailId");
    auto pendingCall8 = apiClient().get(path);
    const HttpResponse reply = co_await std::move(pendingCall8);
    co_return serviceframe::record<CaseDocTemplateDetail>(reply);
}

QCoro::Task<void> CaseService::saveSelectedDoc(QString assetPkgId, QList<CaseDocTemplateDetail> details,
                                               QString projectEvidenceId) {
    json::array detailList;
    detailList.reserve(std::size_t(details.size()));
    for (const CaseDocTemplateDetail &detail : details) {
        json::object entry;
        entry["id"] = jsonutil::toJson(detail.id);
        entry["code"] = jsonutil::toJson(detail.code);
        entry["need"] = detail.need;
        detailList.push_back(std::move(entry));
    }
    json::object body;
    body["assetPkgId"] = jsonutil::fromQString(assetPkgId);
    body["detailList"] = std::move(detailList);
    body["projectEvidenceId"] = jsonutil::fromQString(projectEvidenceId);
    auto pendingCall9 = apiClient().post(QStringLiteral("/order-service/evidenceDetail/assetSelect"), json::value(std::move(body)));
    co_await std::move(pendingCall9);
}

QCoro::Task<CaseDocTemplateDetail> CaseService::replaceAssetDocTemplate(Text assetPkgId, Text catalogId, Text fileId,
                                                                        Text name, std::optional<std::int64_t> fileSize,
                                                                        Text fileSuffix, Text fileUrl, Text id,
                                                                        Text projectEvidenceId, Text projectId) {
    json::object body;
    body["id"] = jsonutil::toJson(id);
    body["assetPkgId"] = jsonutil::toJson(assetPkgId);
    body["projectEvidenceId"] = jsonutil::toJson(projectEvidenceId);
    body["fileId"] = jsonutil::toJson(fileId);
    body["catalogId"] = jsonutil::toJson(catalogId);
    body["projectId"] = jsonutil::toJson(projectId);
    body["name"] = jsonutil::toJson(name);
    body["fileSuffix"] = jsonutil::toJson(fileSuffix);
    body["fileUrl"] = jsonutil::toJson(fileUrl);
    body["fileSize"] = optInt(fileSize);
    auto pendingCall10 = apiClient().post(QStringLiteral("/order-service/evidenceDetail/assetPkgReplace"),
                                                         json::value(std::move(body)));
    const HttpResponse reply = co_await std::move(pendingCall10);
    co_return serviceframe::record<CaseDocTemplateDetail>(reply);
}

QCoro::Task<CaseDocTemplateDetail> CaseService::replaceCaseDocTemplate(Text assetPkgId, Text caseId, Text catalogId,
                                                                       Text fileId, Text name,
                                                                       std::optional<std::int64_t> fileSize,
                                                                       Text fileSuffix, Text fileUrl, Text id,
                                                                       Text projectEvidenceId, Text projectId) {
    json::object body;
    body["id"] = jsonutil::toJson(id);
    body["assetPkgId"] = jsonutil::toJson(assetPkgId);
    body["caseId"] = jsonutil::toJson(caseId);
    body["projectEvidenceId"] = jsonutil::toJson(projectEvidenceId);
    body["fileId"] = jsonutil::toJson(fileId);
    body["catalogId"] = jsonutil::toJson(catalogId);
    body["projectId"] = jsonutil::toJson(projectId);
    body["name"] = jsonutil::toJson(name);
    body["fileSuffix"] = jsonutil::toJson(fileSuffix);
    body["fileUrl"] = jsonutil::toJson(fileUrl);
    body["fileSize"] = optInt(fileSize);
    auto pendingCall11 = apiClient().post(QStringLiteral("/order-service/evidenceDetail/caseReplace/"),
                                                         json::value(std::move(body)));
    // The action is spelt with its trailing slash and takes nothing after it.
    const HttpResponse reply = co_await std::move(pendingCall11);
    co_return serviceframe::record<CaseDocTemplateDetail>(reply);
}
