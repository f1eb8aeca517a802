#pragma once
// The model behind the login and registration pages: the picture code, the SMS code requests, the
// sign-in and the registration. Every operation catches its own errors and answers false.
// The picture code's answer is held in memory only for the check before an SMS request; it is never
// stored, printed or put into a field.
#include "view_model/base/base_model.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class UserModel;

class LoginModel : public BaseModel {
    Q_OBJECT
public:
    explicit LoginModel(UserModel *userModel, QObject *parent = nullptr);

    UserModel *userModel() const { return _userModel; }
    const std::optional<QByteArray> &imgBytes() const { return _imgBytes; }
    const QString &imgCodeId() const { return _imgCodeId; }
    const QString &imgCode() const { return _imgCode; }
    const QString &codeId() const { return _codeId; }
    int errorTimes() const { return _errorTimes; }

    QCoro::Task<bool> getImgCode();
    QCoro::Task<bool> sendLoginSmsCode(QString mobile);
    QCoro::Task<bool> sendRegisterSmsCode(QString mobile);
    QCoro::Task<bool> loginByCode(QString mobile, QString code, QString imgCode);
    QCoro::Task<bool> registerUser(QString employeeName, QString mobile, QString imgCode, QString code,
                                   QString companyId);

private:
    QCoro::Task<bool> sendSms(QString mobile, bool forRegister);
    QCoro::Task<void> checkErrorTimes();
    void failed(std::exception_ptr e);

    UserModel *_userModel;
    std::optional<QByteArray> _imgBytes;
    QString _imgCodeId;
    QString _imgCode;
    QString _codeId;
    int _errorTimes = 0;
};
