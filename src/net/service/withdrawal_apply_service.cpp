#include "net/service/withdrawal_apply_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"

namespace {
QString path(const char *tail) { return QStringLiteral("/order-service/") + QLatin1String(tail); }
} // namespace

QCoro::Task<QList<BillDetailListItem>> WithdrawalApplyService::getBillDetailList(std::optional<QString> debtorName,
                                                                                 int pageNumber) const {
    json::object search;
    search["debtorName"] = jsonutil::toJson(debtorName);
    json::object body;
    body["searchExample"] = std::move(search);
    body["pageNumber"] = pageNumber;
    body["pageSize"] = 20;
    HttpResponse reply =
        co_await apiClient().post(path("expenditureBill/findDetailBill"), json::value(std::move(body)));
    co_return serviceframe::lenientListUnderContent<BillDetailListItem>(std::move(reply));
}

QCoro::Task<WithdrawBillOtherInfo> WithdrawalApplyService::getOtherCashLog(int pageNumber, int pageSize) const {
    HttpResponse reply =
        co_await apiClient().post(path("expenditureBill/findOtherExpenditureBills"),
                                  json::value(serviceframe::pagedBodyWithoutSearch(pageNumber, pageSize)));
    co_return serviceframe::record<WithdrawBillOtherInfo>(reply);
}

QCoro::Task<QList<PayAbleBill>> WithdrawalApplyService::getPayAbleList(int pageNumber) const {
    HttpResponse reply = co_await apiClient().post(path("withdrawalApply/findWaitWithdrawalApply"),
                                                   json::value(serviceframe::pagedBodyWithoutSearch(pageNumber)));
    co_return serviceframe::lenientListUnderContent<PayAbleBill>(std::move(reply));
}

QCoro::Task<HttpResponse> WithdrawalApplyService::openInvoice(OpenInvoiceParams p) const {
    json::object body;
    body["id"] = jsonutil::toJson(p.id);
    body["invoice"] = jsonutil::toJson(p.invoice);
    body["invoiceName"] = jsonutil::toJson(p.invoiceName);
    body["invoiceType"] = jsonutil::toJson(p.invoiceType);
    body["courierNote"] = jsonutil::toJson(p.courierNote);
    co_return co_await apiClient().put(path("withdrawalApply/updateInvoice"), json::value(std::move(body)));
}

QCoro::Task<QList<WithdrawalBillInfo>> WithdrawalApplyService::getCashLog(int pageNumber) const {
    HttpResponse reply = co_await apiClient().post(path("withdrawalApply/getWithdrawalApplyByStatus"),
                                                   json::value(serviceframe::pagedBodyWithoutSearch(pageNumber)));
    co_return serviceframe::lenientListUnderContent<WithdrawalBillInfo>(std::move(reply));
}

QCoro::Task<QList<OrganBillRankInfo>> WithdrawalApplyService::getOrganBillRank() const {
    HttpResponse reply = co_await apiClient().get(path("withdrawalApply/getCompanyBill"));
    co_return serviceframe::lenientList<OrganBillRankInfo>(std::move(reply));
}

WithdrawalApplyService &withdrawalApplyService() {
    static WithdrawalApplyService *instance = new WithdrawalApplyService;
    return *instance;
}
