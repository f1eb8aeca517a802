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
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<CaseInfoDetail>(reply);
}

QCoro::Task<void> CaseService::startExecution(QString caseId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/assetExecution/startExecution/"), caseId, "caseId");
    co_await apiClient().put(path);
}

QCoro::Task<QList<CaseLitigationDealTimeLine>> CaseService::getTimeline(QString caseId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/caseLog/getTimeline/"), caseId, "caseId");
    HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::lenientList<CaseLitigationDealTimeLine>(std::move(reply));
}

QCoro::Task<QList<CaseLitigationDealTimeLine>> CaseService::getTimelinePass(QString caseId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/caseLog/getTimelinePass/"), caseId, "caseId");
    HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::lenientList<CaseLitigationDealTimeLine>(std::move(reply));
}

QCoro::Task<QList<CaseDocTemplateInfo>> CaseService::getCaseDocTemplateList(Text assetPkgId, Text caseId,
                                                                            Text projectEvidenceId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/evidenceCatalog/caseFindRootAndDetail/"),
                                             projectEvidenceId, "projectEvidenceId");
    // Built before the await: a braced list inside a co_await expression trips the compiler.
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}, {QStringLiteral("caseId"), caseId}};
    HttpResponse reply = co_await apiClient().get(path, std::move(query));
    co_return serviceframe::lenientList<CaseDocTemplateInfo>(std::move(reply));
}

QCoro::Task<QList<CaseDocTemplateInfo>> CaseService::getAssetPackageDocTemplateList(QString assetPkgId,
                                                                                    QString projectEvidenceId) {
    const QString path = pathsegment::append(
        QStringLiteral("/order-service/evidenceCatalog/assetPkgFindRootAndDetail/"), projectEvidenceId,
        "projectEvidenceId");
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}};
    HttpResponse reply = co_await apiClient().get(path, std::move(query));
    co_return serviceframe::lenientList<CaseDocTemplateInfo>(std::move(reply));
}

QCoro::Task<CaseDocSample> CaseService::getGroupVolumeSample(QString assetPkgId, QString id) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/projectEvidence/findSampleFileById/"), id, "id");
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}};
    const HttpResponse reply = co_await apiClient().get(path, std::move(query));
    co_return serviceframe::record<CaseDocSample>(reply);
}

QCoro::Task<CaseDocTemplateDetail> CaseService::getTemplateDetail(QString detailId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/evidenceDetail/findByDetailId/"), detailId, "detailId");
    const HttpResponse reply = co_await apiClient().get(path);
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
    co_await apiClient().post(QStringLiteral("/order-service/evidenceDetail/assetSelect"),
                              json::value(std::move(body)));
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
    const HttpResponse reply = co_await apiClient().post(
        QStringLiteral("/order-service/evidenceDetail/assetPkgReplace"), json::value(std::move(body)));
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
    // The action is spelt with its trailing slash and takes nothing after it.
    const HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/evidenceDetail/caseReplace/"),
                                                         json::value(std::move(body)));
    co_return serviceframe::record<CaseDocTemplateDetail>(reply);
}
