#pragma once
// The qualification pages' model: the qualification as the platform holds it, and its submission.
// The photographs are stored by the pages' upload tiles as soon as they are picked, so a submission
// carries file ids only.
#include "model/entity/account_info.h"
#include "net/service/user_service.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <cstdint>
#include <optional>

class AuthQualificationModel : public BaseModel {
    Q_OBJECT
public:
    explicit AuthQualificationModel(QObject *parent = nullptr);

    const std::optional<CertificationInfo> &certification() const { return _certification; }

    // Busy, then idle with the record, or the error state (the record kept).
    QCoro::Task<void> loadCertificationStatus();
    // Sends the qualification; a failure shows the error toast and leaves the view state alone.
    QCoro::Task<bool> addCertification(AddCertificationParams params);

private:
    std::optional<CertificationInfo> _certification;
    std::uint64_t _generation = 0;
};
