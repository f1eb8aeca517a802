#pragma once
// The lines of the home page's settlement ticker: the platform's newest commission settlements.
// A failed load leaves the lines as they were; an answer overtaken by a newer load is dropped.
#include "model/entity/information_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>

class NewestDynamicModel : public BaseModel {
    Q_OBJECT
public:
    using BaseModel::BaseModel;

    const QList<NewestDynamic> &list() const { return _list; }
    // Completes with true when the lines were replaced (and the model notified).
    QCoro::Task<bool> load();

private:
    QList<NewestDynamic> _list;
    std::uint64_t _generation = 0;
};
