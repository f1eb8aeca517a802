#pragma once
// The offline repayment record: who may receive a case's repayment, and saving a repayment that
// the debtor made outside the platform. Stateless; one shared instance, repaymentService().
#include "model/entity/repayment_info.h"
#include "util/json.h"

#include <QCoroTask>
#include <QString>
#include <optional>

class RepaymentService {
public:
    using Text = std::optional<QString>;

    QCoro::Task<RepaymentChannel> paymentChannel(QString caseId);
    // certificateUrl and certificateName: the vouchers' file ids and names, each joined by ";".
    QCoro::Task<json::value> unLineRepayment(Text caseId, Text caseNo, Text certificateName, Text serialNo,
                                             Text payeeBankCardNo, Text paymentMode, Text remark,
                                             Text repaymentAmount, Text certificateUrl, Text repaymentChannel,
                                             Text repaymentDate, Text sourceType);
};

// The one application-wide instance.
RepaymentService &repaymentService();
