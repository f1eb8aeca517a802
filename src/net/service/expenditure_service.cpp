#include "net/service/expenditure_service.h"

#include "net/api/api.h"
#include "net/service/service_path.h"
#include "util/json.h"

namespace {
QCoro::Task<double> amount(const char *action, std::optional<QString> companyId) {
    const QString target = QStringLiteral("/order-service/expenditureBill/") + QLatin1String(action) +
                           servicepath::segment(companyId, "organisation id");
    HttpResponse reply = co_await apiClient().get(target);
    if (!reply.data.is_number())
        throw JsonTypeError("reply data: expected the amount as a number");
    co_return reply.data.to_number<double>();
}
} // namespace

QCoro::Task<double> ExpenditureService::getPaymentAmount(std::optional<QString> companyId) const {
    return amount("getPaymentAmount/", std::move(companyId));
}

QCoro::Task<double> ExpenditureService::getAllPaymentAmount(std::optional<QString> companyId) const {
    return amount("getAllPaymentAmount/", std::move(companyId));
}

ExpenditureService &expenditureService() {
    static ExpenditureService *instance = new ExpenditureService;
    return *instance;
}
