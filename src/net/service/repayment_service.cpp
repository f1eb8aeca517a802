#include "net/service/repayment_service.h"

#include "net/api/api.h"
#include "net/service/path_segment.h"
#include "net/service/service_frame.h"

namespace {
json::value text(const std::optional<QString> &t) { return jsonutil::toJson(t); }
} // namespace

RepaymentService &repaymentService() {
    static RepaymentService instance;
    return instance;
}

QCoro::Task<RepaymentChannel> RepaymentService::paymentChannel(QString caseId) {
    const QString path = pathsegment::append(QStringLiteral("/order-service/project/findByCaseId/"), caseId, "caseId");
    const HttpResponse reply = co_await apiClient().get(path);
    co_return serviceframe::record<RepaymentChannel>(reply);
}

QCoro::Task<json::value> RepaymentService::unLineRepayment(Text caseId, Text caseNo, Text certificateName,
                                                           Text serialNo, Text payeeBankCardNo, Text paymentMode,
                                                           Text remark, Text repaymentAmount, Text certificateUrl,
                                                           Text repaymentChannel, Text repaymentDate,
                                                           Text sourceType) {
    json::object body;
    body["caseId"] = text(caseId);
    body["caseNo"] = text(caseNo);
    body["repaymentAmount"] = text(repaymentAmount);
    body["repaymentDate"] = text(repaymentDate);
    body["serialNo"] = text(serialNo);
    body["paymentMode"] = text(paymentMode);
    body["repaymentChannel"] = text(repaymentChannel);
    body["payeeBankCardNo"] = text(payeeBankCardNo);
    body["certificateUrl"] = text(certificateUrl);
    body["certificateName"] = text(certificateName);
    body["sourceType"] = text(sourceType);
    body["isLitigation"] = true;
    body["remark"] = text(remark);
    HttpResponse reply = co_await apiClient().post(
        QStringLiteral("/order-service/repaymentRecordI/saveRepaymentRecord"), json::value(std::move(body)));
    co_return serviceframe::data(std::move(reply));
}
