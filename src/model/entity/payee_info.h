#pragma once
// An organisation that may receive a case's repayment, as the repayment forms offer it: party A
// ("1") or party B ("2") of the case's project.
#include "model/entity/repayment_info.h"

#include <QList>
#include <QString>

struct PayeeInfo {
    QString id;
    QString name;
    QString repaymentChannel; // "1" party A, "2" party B

    bool operator==(const PayeeInfo &) const = default;
};

// The parties of a channel that can be chosen: party A, then party B, each only when both its id and
// its name are known.
QList<PayeeInfo> payeeInfosOf(const RepaymentChannel &channel);
