#include "net/service/case_status_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"

QCoro::Task<CaseStatusInfo> CaseStatusService::getCaseInfoByEmployee(std::optional<QString> companyId) const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/order-service/caseInfoI/getCaseInfoByEmployee/") +
                                                  servicepath::segment(companyId, "organisation id"));
    co_return serviceframe::record<CaseStatusInfo>(reply);
}

CaseStatusService &caseStatusService() {
    static CaseStatusService *instance = new CaseStatusService;
    return *instance;
}
