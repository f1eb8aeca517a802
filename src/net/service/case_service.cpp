// Asset packages, claim applications and their contracts.
#include "net/service/case_service.h"

#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/streaming_decoder.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

#include <QLocale>
#include <cmath>
#include <exception>

namespace {

json::value flagText(bool flag) { return json::value(flag ? "1" : "0"); }

// What an element of the places list reads as when shown: its text, or the JSON form of anything else.
QString elementText(const json::value &v) {
    switch (v.kind()) {
    case json::kind::string: return jsonutil::toQString(v.get_string());
    case json::kind::null: return QStringLiteral("null");
    case json::kind::bool_: return v.get_bool() ? QStringLiteral("true") : QStringLiteral("false");
    case json::kind::int64: return QString::number(v.get_int64());
    case json::kind::uint64: return QString::number(v.get_uint64());
    case json::kind::double_: return jsonutil::decimalQString(v.get_double());
    default: return QString::fromUtf8(jsonutil::serialize(v));
    }
}

} // namespace

CaseService &caseService() {
    static CaseService instance;
    return instance;
}

QCoro::Task<QList<CaseAssetPackageInfo>> CaseService::filterAssetPackages(bool disposalMode, std::int64_t pageNumber,
                                                                          std::int64_t pageSize, Text role,
                                                                          json::object &searchExample,
                                                                          Text assignedLawyerId) {
    // The caller's own map receives the entries (a key it holds keeps its place), before anything is
    // sent; the request then carries a copy, so nothing here touches the map once the call has begun.
    searchExample["disposalMode"] = flagText(disposalMode);
    searchExample["assignedLawyerId"] = jsonutil::toJson(assignedLawyerId);
    searchExample["role"] = jsonutil::toJson(role);
    return postAssetPackageSearch(serviceframe::pagedBody(pageNumber, searchExample, pageSize));
}

QCoro::Task<QList<CaseAssetPackageInfo>> CaseService::postAssetPackageSearch(json::object body) {
    // The claimable tab asks for the whole list in one page (100000 packages are about 40 MB): the
    // records are built on the decode worker while the reply arrives, without a tree.
    auto stream = std::make_shared<RecordListStream<CaseAssetPackageInfo>>();
    CallOptions options;
    options.bodyStream = stream;
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/assetPackage/condition/findPage"),
                                                   json::value(std::move(body)), {}, std::move(options));
    if (reply.streamed)
        co_return stream->take();
    // A reply the stream left to the ordinary road: its tree is read, and freed, on the worker too.
    co_return co_await decodeworker::run([reply = std::move(reply)]() mutable {
        return serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
    });
}

QCoro::Task<CaseSearchCondition> CaseService::getFilterCondition(Text assignedLawyerId, bool disposalMode,
                                                                 QString lawyerCoId, Text role, Text status) {
    json::object body;
    body["lawyerCoId"] = jsonutil::fromQString(lawyerCoId);
    body["status"] = jsonutil::toJson(status);
    body["disposalMode"] = flagText(disposalMode);
    body["assignedLawyerId"] = jsonutil::toJson(assignedLawyerId);
    body["role"] = jsonutil::toJson(role);
    const HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/assetPackage/condition"),
                                                         json::value(std::move(body)));
    co_return serviceframe::record<CaseSearchCondition>(
        reply, [](const json::object &o) { return CaseSearchCondition::fromLitigationJson(o); });
}

QCoro::Task<QStringList> CaseService::getAssetJurisdictionalAddresses(QString assetPkgId) {
    const QString path =
        pathsegment::append(QStringLiteral("/order-service/assetPackage/findCaseDomicileByAssetPkgId/"), assetPkgId,
                            "assetPkgId");
    HttpResponse reply = co_await apiClient().get(path);
    const json::array list = JsonTransformUtil::transformList(std::move(reply.data));
    RecordBudget::takeFromCurrent(qint64(list.size()), qint64(sizeof(QString)));
    QStringList out;
    out.reserve(qsizetype(list.size()));
    for (const json::value &element : list)
        out.append(elementText(element));
    co_return out;
}

QCoro::Task<json::value> CaseService::litigationReceiving(QString id, QString lawyerCoId, Text lawyerCoName) {
    json::object body;
    body["id"] = jsonutil::fromQString(id);
    body["lawyerCoId"] = jsonutil::fromQString(lawyerCoId);
    body["lawyerCoName"] = jsonutil::toJson(lawyerCoName);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/assetPackage/receiving"),
                                                   json::value(std::move(body)));
    co_return serviceframe::data(std::move(reply));
}

QCoro::Task<json::value> CaseService::litigationApplyCommit(QStringList purposeAreas, QString assetPkgId,
                                                            QString applierCoId, Text applierCoName, Text pkgName) {
    json::array areas;
    areas.reserve(std::size_t(purposeAreas.size()));
    for (const QString &area : purposeAreas)
        areas.push_back(jsonutil::fromQString(area));
    json::object body;
    body["assetPkgId"] = jsonutil::fromQString(assetPkgId);
    body["pkgName"] = jsonutil::toJson(pkgName);
    body["applierCoId"] = jsonutil::fromQString(applierCoId);
    body["applierCoName"] = jsonutil::toJson(applierCoName);
    body["purposeAreas"] = std::move(areas);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/assetPkgApply/applyCommit"),
                                                   json::value(std::move(body)));
    co_return serviceframe::data(std::move(reply));
}

QCoro::Task<QList<CaseAssetPackageInfo>> CaseService::getCaseApplyHistories(std::int64_t pageNumber) {
    co_return (co_await getCaseApplyHistoryPage(pageNumber)).packages;
}

QCoro::Task<CaseService::CaseApplyHistoryPage> CaseService::getCaseApplyHistoryPage(std::int64_t pageNumber) {
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/order-service/assetPkgApply/searchAppPage"),
                                                   json::value(serviceframe::pagedBodyWithoutSearch(pageNumber)));
    const json::array list = JsonTransformUtil::transformListFromContent(std::move(reply.data));
    const RecordBudget::Scope budget;
    RecordBudget::takeFromCurrent(qint64(list.size()), qint64(sizeof(CaseAssetPackageInfo)));
    QList<CaseAssetPackageInfo> out;
    out.reserve(qsizetype(list.size()));
    for (const json::value &element : list) {
        const auto *application = element.if_object();
        if (!application)
            throw JsonTypeError("claim application: expected a JSON object");
        const json::value &package = jsonutil::member(*application, "assetPackage");
        if (package.is_null())
            continue; // an application whose package is gone is not listed
        const auto *packageObject = package.if_object();
        if (!packageObject)
            throw JsonTypeError("assetPackage: expected a JSON object");
        CaseAssetPackageInfo info = CaseAssetPackageInfo::fromJson(*packageObject);
        info.applyRecordId = jsonutil::optString(jsonutil::member(*application, "id"), "id");
        out.append(std::move(info));
    }
    co_return CaseApplyHistoryPage{std::move(out), std::int64_t(list.size())};
}

QCoro::Task<CaseApplyReceiveDetail> CaseService::getCaseApplyDetail(Text applyId, Text assetPkgId) {
    // Built before the await: a braced list inside a co_await expression trips the compiler.
    QueryParams query{{QStringLiteral("assetPkgId"), assetPkgId}, {QStringLiteral("applyId"), applyId}};
    const HttpResponse reply = co_await apiClient().post(
        QStringLiteral("/order-service/assetPkgApply/findDetailByAssetPkgIdApp"), RequestBody(), std::move(query));
    co_return serviceframe::record<CaseApplyReceiveDetail>(reply);
}

QCoro::Task<std::optional<std::int64_t>> CaseService::getCaseApplyRank(Text id) {
    QueryParams query{{QStringLiteral("id"), id}};
    const HttpResponse reply = co_await apiClient().post(
        QStringLiteral("/order-service/assetPkgApply/findRealOrderNum"), RequestBody(), std::move(query));
    co_return JsonTransformUtil::parseIntOrNull(reply.data);
}

QCoro::Task<HttpResponse> CaseService::cancelApply(QString applyId) {
    QString path;
    try {
        path = pathsegment::append(QStringLiteral("/order-service/assetPkgApply/cancel/"), applyId, "applyId");
    } catch (...) {
        return pathsegment::failed<HttpResponse>(std::current_exception());
    }
    return apiClient().get(std::move(path));
}

QCoro::Task<std::optional<QString>> CaseService::getContractId(QString assetPkgId) {
    const QString path = pathsegment::append(
        QStringLiteral("/order-service/assetPackageAnnex/findByAssetPackageId/"), assetPkgId, "assetPkgId");
    HttpResponse reply = co_await apiClient().get(path);
    const json::array annexes = JsonTransformUtil::transformList(std::move(reply.data));
    if (annexes.empty())
        co_return std::nullopt;
    // Only the first annex is the template; the others are never read.
    const auto *first = annexes.front().if_object();
    if (!first)
        throw JsonTypeError("annex: expected a JSON object");
    co_return CommonAnnex::fromJson(*first).fileId;
}

QCoro::Task<HttpResponse> CaseService::uploadContract(QString applyId, QList<FileUploadInfo> files) {
    json::array fileInfos;
    fileInfos.reserve(std::size_t(files.size()));
    for (const FileUploadInfo &file : files)
        fileInfos.push_back(file.toJson());
    json::object body;
    body["id"] = jsonutil::fromQString(applyId);
    body["fileInfos"] = std::move(fileInfos);
    return apiClient().post(QStringLiteral("/order-service/assetPkgApply/contractSign"), json::value(std::move(body)));
}

QCoro::Task<QList<FileUploadInfo>> CaseService::getUploadedContract(QString applyId) {
    const QString path = pathsegment::append(
        QStringLiteral("/order-service/assetPkgApplyContractAnnex/findByAssetPkgApplyId/"), applyId, "applyId");
    HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::lenientList<FileUploadInfo>(std::move(reply));
}
