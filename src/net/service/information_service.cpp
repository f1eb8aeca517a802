#include "net/service/information_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"

namespace {
QString path(const char *tail) { return QStringLiteral("/user-service/informationI/") + QLatin1String(tail); }
} // namespace

QCoro::Task<QList<InformationInfo>> InformationService::getInformationList(int pageNumber, int pageSize,
                                                                           std::optional<QString> type) const {
    json::object search;
    search["type"] = jsonutil::toJson(type);
    HttpResponse reply =
        co_await apiClient().post(path("loadInformationByPageDesc"),
                                  json::value(serviceframe::pagedBody(pageNumber, std::move(search), pageSize)));
    co_return serviceframe::strictList<InformationInfo>(reply);
}

QCoro::Task<InformationInfo> InformationService::information(std::optional<QString> id) const {
    HttpResponse reply = co_await apiClient().get(path("getInformationById/") + servicepath::segment(id, "news id"));
    co_return serviceframe::record<InformationInfo>(reply);
}

QCoro::Task<InformationInfo> InformationService::noticeInformation(QString companyId) const {
    // An empty id (no organisation selected) asks the bare path, as the platform expects.
    const QString target =
        path("getLastInformation/") + (companyId.isEmpty() ? QString() : servicepath::segment(companyId, "organisation id"));
    HttpResponse reply = co_await apiClient().get(target);
    co_return serviceframe::record<InformationInfo>(reply);
}

QCoro::Task<HttpResponse> InformationService::readInformation(std::optional<QString> id) const {
    co_return co_await apiClient().get(path("updateReadeNum/") + servicepath::segment(id, "news id") +
                                       QStringLiteral("/true"));
}

QCoro::Task<HttpResponse> InformationService::praiseInformation(bool value, std::optional<QString> id) const {
    co_return co_await apiClient().get(path("updateLikes/") + servicepath::segment(id, "news id") +
                                       (value ? QStringLiteral("/true") : QStringLiteral("/false")));
}

InformationService &informationService() {
    static InformationService *instance = new InformationService;
    return *instance;
}
