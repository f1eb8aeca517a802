#include "net/service/system_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"

QCoro::Task<QList<BannerInfo>> SystemService::getHomeBanner() const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/order-service/appBanners/getAll"));
    co_return serviceframe::lenientList<BannerInfo>(std::move(reply));
}

QCoro::Task<QList<CooperationScrollPanel>> SystemService::cooperationScrollPanel() const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/admin-service/scrollPanel/findAllEffective"));
    co_return serviceframe::lenientList<CooperationScrollPanel>(std::move(reply));
}

QCoro::Task<QList<CooperationCase>> SystemService::cooperationCaseInfo(int pageNumber) const {
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/admin-service/vCaseInfo/app/findPage"),
                                                   json::value(serviceframe::pagedBody(pageNumber)));
    if (reply.data.is_null())
        co_return QList<CooperationCase>{};
    co_return serviceframe::lenientListUnderContent<CooperationCase>(std::move(reply));
}

SystemService &systemService() {
    static SystemService *instance = new SystemService;
    return *instance;
}
