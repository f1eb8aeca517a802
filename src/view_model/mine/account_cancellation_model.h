#pragma once
// The request to close the signed-in user's account. The platform checks the conditions (no case in
// progress, no organisation, no unpaid bill) and refuses with its reason; the client checks none.
#include "view_model/base/base_model.h"

#include <QCoroTask>

class AccountCancellationModel : public BaseModel {
    Q_OBJECT
public:
    explicit AccountCancellationModel(QObject *parent = nullptr);

    // True when the platform closed the account. A refusal or failure shows its text as a plain toast
    // (the platform's reason when it gave one) and changes nothing.
    QCoro::Task<bool> cancelAccount();
};
