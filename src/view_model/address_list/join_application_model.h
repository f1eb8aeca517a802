#pragma once
// The application of one search hit to join its organisation ("申请加入"). A row makes its own,
// never loads it, and reads a failure's text from viewStateError().
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QString>

class JoinApplicationModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;

    // True when the platform took the application. A failure goes through setError, so the caller
    // shows viewStateError()->message; an empty id sends nothing and fails the same way.
    QCoro::Task<bool> joinCompany(const QString &companyId);
};
