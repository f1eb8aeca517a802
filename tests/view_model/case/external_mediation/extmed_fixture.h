#pragma once
// What the external-mediation model tests share: the organisation that asks, and a way to run a
// task without a value through the task runner.
#include "model/entity/company.h"

#include <QCoroTask>

namespace extmedtest {

// An external mediation organisation in which the user has the given role.
inline Company organisation(const QString &role = QStringLiteral("1")) {
    Company c;
    c.id = QStringLiteral("co-9");
    c.companyName = QStringLiteral("东方调解中心");
    c.role = role;
    c.businessType = QStringLiteral("4.1");
    return c;
}


} // namespace extmedtest
