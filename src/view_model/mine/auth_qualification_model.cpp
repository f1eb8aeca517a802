#include "view_model/mine/auth_qualification_model.h"

#include <QPointer>

AuthQualificationModel::AuthQualificationModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<void> AuthQualificationModel::loadCertificationStatus() {
    QPointer<AuthQualificationModel> self(this);
    const auto generation = ++_generation;
    setBusy();
    try {
        CertificationInfo info = co_await userService().getCertification();
        if (!self || self->_generation != generation)
            co_return;
        self->_certification = std::move(info);
        self->setIdle();
    } catch (...) {
        if (self && self->_generation == generation)
            self->setError(std::current_exception());
    }
}

QCoro::Task<bool> AuthQualificationModel::addCertification(AddCertificationParams params) {
    QPointer<AuthQualificationModel> self(this);
    try {
        (void)co_await userService().addCertification(std::move(params));
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
