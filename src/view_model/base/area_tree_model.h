#pragma once
// The platform's region tree for the area wheels: loads the full or the reduced tree and keeps the
// provinces under its country-level root. A failed load leaves the error state (the view offers a
// retry in place); an answer of a load that a newer one overtook is dropped.
#include "model/entity/address_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

// The provinces of the platform's full or reduced region tree: the children of the answer's first,
// country-level node (further nodes of the answer are ignored); nothing when the platform answers
// without a tree. A failed request propagates. The area wheels and the area selector load through
// this one call.
QCoro::Task<std::optional<QList<AddressInfo>>> loadAreaProvinces(bool isSimple);

class AreaTreeModel : public BaseModel {
    Q_OBJECT
public:
    explicit AreaTreeModel(bool isSimple = false, QObject *parent = nullptr);

    bool isSimple() const { return _isSimple; }
    // The provinces, each holding its cities and they their districts; empty until a load succeeds.
    const QList<AddressInfo> &provinces() const { return _provinces; }

    // The model starts busy. A load: busy, then idle with the provinces, empty when the platform has
    // no tree, or error.
    QCoro::Task<void> load();
    void dispose() override;

private:
    bool _isSimple;
    QList<AddressInfo> _provinces;
    std::uint64_t _generation = 0;
};
