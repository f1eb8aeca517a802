#pragma once
// The qualification pages' model: the qualification as the platform holds it, and its submission.
// The pages hold their photographs as local files until the user goes on: the identity-card step
// stores both sides in one request, the certificate step stores its photograph just before it sends
// the qualification.
#include "model/entity/account_info.h"
#include "net/service/file_service.h"
#include "net/service/user_service.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QStringList>
#include <cstdint>
#include <optional>

class AuthQualificationModel : public BaseModel {
    Q_OBJECT
public:
    explicit AuthQualificationModel(QObject *parent = nullptr);

    const std::optional<CertificationInfo> &certification() const { return _certification; }

    // Busy, then idle with the record, or the error state (the record kept).
    QCoro::Task<void> loadCertificationStatus();
    // Stores both sides of the identity card in one request, the front first; their file ids, front
    // first. A failure (also a reply without two ids) is the error state and a toast of its text,
    // and an empty list.
    QCoro::Task<QStringList> uploadIdCard(QString frontPath, QString backPath);
    // Stores the certificate photograph, then sends the qualification with its file id as
    // "certificationImageUrl"; a failure of either shows the error toast and leaves the view state
    // alone.
    QCoro::Task<bool> addCertification(AddCertificationParams params, QString certificatePath);

private:
    std::optional<CertificationInfo> _certification;
    std::uint64_t _generation = 0;
};
