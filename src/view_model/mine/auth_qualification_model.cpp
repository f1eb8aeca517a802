#include "view_model/mine/auth_qualification_model.h"

#include <QPointer>

#include "net/api/request_error.h"
#include "view_model/base/my_toast.h"

namespace {
// A reply that stores no usable file is a failure like a refusal, with a text the user can act on.
[[noreturn]] void notStored(const QString &text) {
    throw RequestError::wrap(std::make_exception_ptr(NotSuccessException(text)));
}
} // namespace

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

QCoro::Task<QStringList> AuthQualificationModel::uploadIdCard(QString frontPath, QString backPath) {
    QPointer<AuthQualificationModel> self(this);
    try {
        const QList<FileUploadInfo> stored = co_await fileService().multiUpload({frontPath, backPath});
        QStringList ids;
        for (int i = 0; i < 2 && i < stored.size(); ++i)
            if (stored.at(i).id && !stored.at(i).id->isEmpty())
                ids << *stored.at(i).id;
        if (ids.size() != 2)
            notStored(QStringLiteral("身份证照片上传失败，请重试"));
        co_return ids;
    } catch (...) {
        const auto error = std::current_exception();
        if (self) {
            self->setError(error);
            const QString text = self->viewStateError() ? self->viewStateError()->message : QString();
            MyToast::show(text.isEmpty() ? QStringLiteral("出现未知错误") : text);
        }
    }
    co_return {};
}

QCoro::Task<bool> AuthQualificationModel::addCertification(AddCertificationParams params, QString certificatePath) {
    QPointer<AuthQualificationModel> self(this);
    try {
        const FileUploadInfo stored = co_await fileService().upload(certificatePath);
        if (!stored.id || stored.id->isEmpty())
            notStored(QStringLiteral("执业资格证书上传失败，请重试"));
        params.certificationImageUrl = stored.id;
        (void)co_await userService().addCertification(std::move(params));
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
