#include "net/service/mediation_contact_service.h"

#include "net/api/api.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

namespace {
json::value text(const std::optional<QString> &t) { return jsonutil::toJson(t); }
} // namespace

MediationContactService &mediationContactService() {
    static MediationContactService instance;
    return instance;
}

QCoro::Task<json::value> MediationContactService::delete_(QString contactId) {
    const QString path =
        pathsegment::append(QStringLiteral("/case-service/emergencyContact/deleteById/"), contactId, "contactId");
    HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::data(std::move(reply));
}

QCoro::Task<QList<MediationContactInfo>> MediationContactService::contactList(QString relatedIdCard) {
    const QString path = pathsegment::append(
        QStringLiteral("/case-service/emergencyContact/findAllInfoByRelatedIdCard/"), relatedIdCard, "relatedIdCard");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::strictList<MediationContactInfo>(reply);
}

QCoro::Task<json::value> MediationContactService::modifySelf(Text idCard, Text isConnect, Text phone) {
    json::object body;
    body["phone"] = text(phone);
    body["isConnect"] = text(isConnect);
    body["idCard"] = text(idCard);
    HttpResponse reply = co_await apiClient().post(QStringLiteral("/case-service/debtor/updateSelfDebtorInfo"),
                                                   json::value(std::move(body)));
    co_return serviceframe::data(std::move(reply));
}

QCoro::Task<json::value> MediationContactService::modify(Text createCoId, Text createCoName, Text id, Text isConnect,
                                                         Text name, Text phone, Text relatedIdCard, Text relationship,
                                                         Text sex) {
    json::object body;
    body["id"] = text(id);
    body["name"] = text(name);
    body["phone"] = text(phone);
    body["relationship"] = text(relationship);
    body["sex"] = text(sex);
    body["isConnect"] = text(isConnect);
    body["createCoId"] = text(createCoId);
    body["createCoName"] = text(createCoName);
    body["relatedIdCard"] = text(relatedIdCard);
    body["sourceType"] = "2";
    HttpResponse reply =
        co_await apiClient().post(QStringLiteral("/case-service/emergencyContact/save"), json::value(std::move(body)));
    co_return serviceframe::data(std::move(reply));
}
