/*
 * Turns a repayment channel into zero to two payee choices; if only party B is complete, the
 * single entry is marked "2".
 */
#include "model/entity/payee_info.h"

QList<PayeeInfo> payeeInfosOf(const RepaymentChannel &channel) {
    QList<PayeeInfo> out;
    if (!channel.partyACoId.isEmpty() && !channel.partyACoName.isEmpty())
        out.append({channel.partyACoId, channel.partyACoName, QStringLiteral("1")});
    if (!channel.partyBCoId.isEmpty() && !channel.partyBCoName.isEmpty())
        out.append({channel.partyBCoId, channel.partyBCoName, QStringLiteral("2")});
    return out;
}
