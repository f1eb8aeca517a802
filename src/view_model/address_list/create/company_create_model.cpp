/*
 * Backs the organisation creation form, from the first lookup to the submission. initDate fills
 * _createInfo from an application already under review, or clears it. createCompany runs the form
 * through checkForm, turns it into a request with buildCreateInfo, asks whether the credit code is
 * taken and only then submits, storing the request in _createInfo on success. The recognition
 * calls pass answers through and touch no state.
 */
#include "view_model/address_list/create/company_create_model.h"

#include "net/service/address_service.h"
#include "net/service/user_service.h"
#include "view_model/base/my_toast.h"
#include "util/regex_util.h"

#include <QDebug>
#include <QPointer>
#include <QRegularExpression>

namespace {
std::optional<QString> unlessEmpty(const QString &text) {
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

// Starts a request beside another and keeps its failure instead of throwing.
template <class T>
QCoro::Task<void> awaitKeeping(QCoro::Task<T> task, std::optional<T> *out, std::exception_ptr *failure) {
    // Both pointers must outlive this task, so the caller has to await it before its own variables
    // go.
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *failure = std::current_exception();
    }
}
} // namespace

CompanyCreateModel::CompanyCreateModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<void> CompanyCreateModel::initDate() {
    QPointer<CompanyCreateModel> self(this);
    const auto generation = ++_loadGeneration;
    setBusy();
    // Both start before either is awaited. The real-name answer is not used: the platform asks for
    // it and the creation does not depend on it.
    auto realName = judgeRealNameAuthentication();
    // The outer optional is empty until an answer has come, and stays so when the lookup fails.
    // The inner one is empty when the platform answered that nothing is under review.
    std::optional<std::optional<CompanyReviewInfoDetail>> underReview;
    std::exception_ptr failure;
    auto lookup = awaitKeeping(addressService().getCompanyCreateRecordUnderReview(), &underReview, &failure);
    (void)co_await std::move(realName);
    // Awaited before the exits below because the lookup writes to underReview and failure in this
    // coroutine's frame. Returning earlier would leave it writing to freed memory.
    co_await std::move(lookup);
    if (!self || isDisposed() || generation != _loadGeneration)
        co_return;
    if (failure) {
        setError(failure);
        setIdle();
        co_return;
    }
    // An answer without an application clears what an earlier load or submission left. A failed
    // lookup has already returned above and keeps it.
    if (underReview && *underReview)
        _createInfo = CompanyCreateInfo::fromCompanyReviewInfo(**underReview);
    else
        _createInfo.reset();
    setIdle();
}

QCoro::Task<bool> CompanyCreateModel::judgeRealNameAuthentication() {
    // Everything is caught here because initDate awaits this before the lookup: an exception let
    // out would end initDate while the lookup still points at its variables.
    try {
        const json::value answer = co_await userService().judgeRealNameAuthentication();
        if (answer.is_bool())
            co_return answer.as_bool();
        qDebug().noquote() << "judgeRealNameAuthentication: not a yes/no:" << QString::fromUtf8(jsonutil::serialize(answer));
    } catch (const std::exception &e) {
        qDebug().noquote() << "judgeRealNameAuthentication:" << e.what();
    } catch (...) {
        qDebug().noquote() << "judgeRealNameAuthentication: unknown error";
    }
    co_return false;
}

QCoro::Task<BusinessLicenseInfo> CompanyCreateModel::businessLicenseRecognition(QString fileId) {
    co_return co_await userService().businessLicenseRecognition(fileId);
}

QCoro::Task<IDCardInfo> CompanyCreateModel::frontIDCardRecognition(QString fileId) {
    // Not a coroutine itself: the inner task is handed on as it is, with side "1" for the front
    // and "2" for the back.
    return iDCardRecognition(std::move(fileId), QStringLiteral("1"));
}

QCoro::Task<IDCardInfo> CompanyCreateModel::backIDCardRecognition(QString fileId) {
    return iDCardRecognition(std::move(fileId), QStringLiteral("2"));
}

QCoro::Task<IDCardInfo> CompanyCreateModel::iDCardRecognition(QString fileId, QString side) {
    co_return co_await userService().iDCardRecognition(fileId, side);
}

bool CompanyCreateModel::isCreditCode(const QString &code) {
    // Static, so the pattern is built once. Lower-case letters do not match: a code typed with a
    // small "a" is refused, not converted.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Z]{18}$"));
    return pattern.match(code).hasMatch();
}

std::optional<QString> CompanyCreateModel::checkForm(const CompanyCreateForm &f) {
    const bool lawFirm = f.companyType == CompanyType::lawFirm;
    // The photo states come before the field checks, so a licence still on its way is reported as
    // uploading and not as missing.
    if (f.uploading)
        return QStringLiteral("正在上传照片，请稍后再试");
    if (f.uploadFailed)
        return QStringLiteral("有照片上传失败，请重新上传或删除后再提交");
    if (!f.businessLicense)
        return QStringLiteral("请上传营业执照");
    if (f.socialCreditCode.isEmpty())
        return QStringLiteral("请输入统一社会信用代码");
    // The code goes into the duplicate check's path: only a well-formed one is sent.
    if (!isCreditCode(f.socialCreditCode))
        return QStringLiteral("统一社会信用代码应为18位数字或大写字母");
    if (f.companyName.isEmpty())
        return lawFirm ? QStringLiteral("请输入律所全称") : QStringLiteral("请输入机构名称");
    if (f.nickName.isEmpty())
        return lawFirm ? QStringLiteral("请输入律所简称") : QStringLiteral("请输入机构简称");
    if (f.corporateName.isEmpty())
        return QStringLiteral("请输入负责人姓名");
    if (!RegexUtil::isZh(f.corporateName))
        return QStringLiteral("请输入负责人中文姓名");
    if (lawFirm && f.serviceAreaText.isEmpty())
        return QStringLiteral("请选择服务区域");
    return std::nullopt;
}

CompanyCreateInfo CompanyCreateModel::buildCreateInfo(const CompanyCreateForm &f) {
    CompanyCreateInfo info;
    info.companyType = f.companyType;
    info.socialCreditCode = f.socialCreditCode;
    info.companyName = f.companyName;
    info.nickName = f.nickName;
    info.corporateName = f.corporateName;
    info.corporatePhone = unlessEmpty(f.corporatePhone);
    info.corporateIdCard = unlessEmpty(f.corporateIdCard);
    info.corporateIdCardExpireDate = unlessEmpty(f.corporateIdCardExpireDate);
    // These three have no field of their own in the form, so without recognised card data they
    // keep their defaults.
    if (f.idCardInfo) {
        info.corporateBirthday = f.idCardInfo->birthday;
        info.corporateAddress = f.idCardInfo->address;
        info.corporateSex = f.idCardInfo->sex;
    }
    // An empty slot adds no entry: a form with only the licence and the back of the card gives a
    // list of two, in that order.
    if (f.businessLicense)
        info.todoCompanyAnnexList << CommonAnnex::fromUploadInfo(*f.businessLicense, AnnexType::businessLicense);
    if (f.corporateIdCardFront)
        info.todoCompanyAnnexList << CommonAnnex::fromUploadInfo(*f.corporateIdCardFront, AnnexType::corporateIdCardFront);
    if (f.corporateIdCardBack)
        info.todoCompanyAnnexList << CommonAnnex::fromUploadInfo(*f.corporateIdCardBack, AnnexType::corporateIdCardBack);
    info.serviceAreas = f.serviceAreas;
    info.serviceAreasName = f.serviceAreasName;
    // A refused application sent again says so, so the platform can tell it from a new one.
    info.reSubmit = f.reSubmit;
    return info;
}

QCoro::Task<bool> CompanyCreateModel::createCompany(CompanyCreateForm form) {
    if (const auto problem = checkForm(form)) {
        MyToast::show(problem);
        co_return false;
    }
    QPointer<CompanyCreateModel> self(this);
    CompanyCreateInfo info = buildCreateInfo(form);
    std::exception_ptr failure;
    bool taken = false;
    try {
        const json::value answer = co_await addressService().checkCompanyIsCreated(form.socialCreditCode);
        // Kept apart from failure because a taken code has its own message; nothing is submitted
        // then.
        taken = answer.is_bool() && answer.as_bool();
        if (!taken)
            co_await addressService().createOrganization(info);
    } catch (...) {
        failure = std::current_exception();
    }
    // Once the model is gone there is no toast or state change, but the caller still learns the
    // outcome: true only if the code was not reported taken and the submission did not throw.
    if (!self || isDisposed())
        co_return !failure && !taken;
    if (taken) {
        showErrorToast({}, QStringLiteral("企业注册号已被占用"));
        co_return false;
    }
    if (failure) {
        showErrorToast(failure);
        co_return false;
    }
    _createInfo = std::move(info);
    co_return true;
}
