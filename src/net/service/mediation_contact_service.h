#pragma once
// The contacts of a debtor that mediators may call. Stateless; one shared instance,
// mediationContactService().
#include "model/entity/external_mediation_info.h"
#include "util/json.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

class MediationContactService {
public:
    using Text = std::optional<QString>;

    // Deletes a contact ("delete" is the platform's word; a keyword here).
    QCoro::Task<json::value> delete_(QString contactId);
    // The contacts tied to the debtor's identity-card number, in the server's order.
    QCoro::Task<QList<MediationContactInfo>> contactList(QString relatedIdCard);
    // The debtor's own phone and whether he was reached.
    QCoro::Task<json::value> modifySelf(Text idCard, Text isConnect, Text phone);
    // Saves a contact; id null adds a new one.
    QCoro::Task<json::value> modify(Text createCoId, Text createCoName, Text id, Text isConnect, Text name, Text phone,
                                    Text relatedIdCard, Text relationship, Text sex);
};

// The one application-wide instance.
MediationContactService &mediationContactService();
