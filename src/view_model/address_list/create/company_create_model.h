#pragma once
// The model of the organisation creation page and its form: whether the user already has a creation
// application under review, the platform's recognition of the uploaded business licence and identity
// card, the checks of the form in their fixed order, the duplicate check of the credit code and the
// submission.
#include "model/entity/account_info.h"
#include "model/entity/company.h"
#include "model/entity/company_review_info.h"
#include "model/entity/file_upload_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QString>
#include <cstdint>
#include <optional>

// What the creation form holds when "创建" is pressed. Optional texts left empty are sent absent.
struct CompanyCreateForm {
    CompanyType companyType = CompanyType::lawFirm;
    bool uploading = false;    // a photo is still on its way
    bool uploadFailed = false; // a photo's upload failed and it is still in its slot
    std::optional<FileUploadInfo> businessLicense;
    QString socialCreditCode;
    QString companyName;
    QString nickName;
    QString corporateName;
    QString corporatePhone;
    QString corporateIdCard;
    QString corporateIdCardExpireDate;
    std::optional<IDCardInfo> idCardInfo;
    std::optional<FileUploadInfo> corporateIdCardFront;
    std::optional<FileUploadInfo> corporateIdCardBack;
    QString serviceAreaText; // the names on show
    std::optional<QString> serviceAreas;
    std::optional<QString> serviceAreasName;
    // The form was filled from a refused application that is being sent again.
    bool reSubmit = false;
};

class CompanyCreateModel : public BaseModel {
    Q_OBJECT
public:
    explicit CompanyCreateModel(QObject *parent = nullptr);

    // The application under review as loaded, or the one just submitted; absent otherwise.
    const std::optional<CompanyCreateInfo> &createInfo() const { return _createInfo; }

    // Busy, then the real-name question and the lookup of the application under review at once.
    // A failed lookup is recorded and the state returns to idle at once, so the form shows.
    QCoro::Task<void> initDate();
    // False on any failure, and for an answer that is not a yes/no (printed to the console).
    QCoro::Task<bool> judgeRealNameAuthentication();

    // The recognitions change nothing here; their failures reach the caller.
    QCoro::Task<BusinessLicenseInfo> businessLicenseRecognition(QString fileId);
    QCoro::Task<IDCardInfo> frontIDCardRecognition(QString fileId);
    QCoro::Task<IDCardInfo> backIDCardRecognition(QString fileId);

    // The first check of the form that fails, as the information toast says it; none when all pass.
    static std::optional<QString> checkForm(const CompanyCreateForm &form);
    // Whether a credit code has the form the platform issues: 18 digits or capital letters.
    static bool isCreditCode(const QString &code);
    // The request made of a checked form.
    static CompanyCreateInfo buildCreateInfo(const CompanyCreateForm &form);

    // Checks the form (the information toast of the first failure, nothing sent), asks whether the
    // credit code is taken ("企业注册号已被占用"), then submits. True when the platform accepted it;
    // createInfo is then the submitted application. Failures show the error toast.
    QCoro::Task<bool> createCompany(CompanyCreateForm form);

private:
    QCoro::Task<IDCardInfo> iDCardRecognition(QString fileId, QString side);

    std::optional<CompanyCreateInfo> _createInfo;
    std::uint64_t _loadGeneration = 0;
};
