#include "net/service/bank_card_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"

QCoro::Task<QList<BankOrgan>> BankCardService::bankOrganList() const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/transfer-service/bankInfo/all"));
    co_return serviceframe::strictList<BankOrgan>(reply);
}

QCoro::Task<QList<BankCardInfo>> BankCardService::bankCardList() const {
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/user-service/bankCard/getBankCard"));
    co_return serviceframe::strictList<BankCardInfo>(reply);
}

QCoro::Task<json::value> BankCardService::addBankCard(AddBankCardParams p) const {
    json::object body;
    body["type"] = jsonutil::toJson(p.type);
    body["bankAccountName"] = jsonutil::toJson(p.bankAccountName);
    body["bankId"] = jsonutil::toJson(p.bankId);
    body["bankName"] = jsonutil::toJson(p.bankName);
    body["openBank"] = jsonutil::toJson(p.openBank);
    body["bankCardNo"] = jsonutil::toJson(p.bankCardNo);
    body["province"] = jsonutil::toJson(p.province);
    body["provinceId"] = jsonutil::toJson(p.provinceId);
    body["city"] = jsonutil::toJson(p.city);
    body["cityId"] = jsonutil::toJson(p.cityId);
    body["idCard"] = jsonutil::toJson(p.idCard);
    body["mobile"] = jsonutil::toJson(p.mobile);
    body["msgId"] = nullptr;
    body["msgCode"] = nullptr;
    body["companyId"] = jsonutil::toJson(p.companyId);
    body["isDefault"] = false;
    co_return serviceframe::data(
        co_await apiClient().post(QStringLiteral("/user-service/bankCard/addBankCard"), json::value(std::move(body))));
}

QCoro::Task<json::value> BankCardService::deleteBank(std::optional<QString> id) const {
    co_return serviceframe::data(co_await apiClient().get(QStringLiteral("/user-service/bankCard/cancelBankCard/") +
                                                          servicepath::segment(id, "bank card id")));
}

BankCardService &bankCardService() {
    static BankCardService *instance = new BankCardService;
    return *instance;
}
