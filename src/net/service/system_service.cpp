#include "net/service/system_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"

QCoro::Task<QList<BannerInfo>> SystemService::getHomeBanner() const {
    auto pending1 = apiClient().get(QStringLiteral("/order-service/appBanners/getAll"));
    HttpResponse reply = co_await std::move(pending1);
    co_return serviceframe::lenientList<BannerInfo>(std::move(reply));
}

QCoro::Task<QList<CooperationScrollPanel>> SystemService::cooperationScrollPanel() const {
    auto pending2 = apiClient().get(QStringLiteral("/admin-service/scrollPanel/findAllEffective"));
    HttpResponse reply = co_await std::move(pending2);
    co_return serviceframe::lenientList<CooperationScrollPanel>(std::move(reply));
}

QCoro::Task<QList<CooperationCase>> SystemService::cooperationCaseInfo(int pageNumber) const {
    auto pending3 = apiClient().post(QStringLiteral("/admin-service/vCaseInfo/app/findPage"),
                                                   json::value(serviceframe::pagedBody(pageNumber)));
    HttpResponse reply = co_await std::move(pending3);
    if (reply.data.is_null())
        co_return QList<CooperationCase>{};
    co_return serviceframe::lenientListUnderContent<CooperationCase>(std::move(reply));
}

SystemService &systemService() {
    static SystemService *instance = new SystemService;
    return *instance;
}
