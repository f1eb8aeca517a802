/*
 * Holds one organisation's record and the count of its pending applications, and saves profile
 * changes. Record and count are fetched side by side, each with its own generation counter, so a
 * newer request voids the older reply without touching the other kind. Saving also advances the
 * record's counter, which keeps a fetch begun earlier from bringing old data back.
 */
#include "view_model/address_list/detail/company_info_model.h"

#include "net/service/address_service.h"
#include "view_model/base/model_action.h"
#include "manager/sp_helper.h"

#include <QPointer>
#include <QStringList>

CompanyInfoModel::CompanyInfoModel(Company company, bool manager, QObject *parent)
    : BaseModel(parent), _company(std::move(company)), _manager(manager) {}

std::optional<QString> CompanyInfoModel::badgeText(std::int64_t count) {
    if (count <= 0)
        return std::nullopt;
    return count > 99 ? QStringLiteral("99+") : QString::number(count);
}

bool CompanyInfoModel::isManager(const QList<Emp> &members) {
    if (members.isEmpty())
        return false;
    const QString mobile = SpHelper::getUserMobile();
    // Needed because a member without a number is compared as an empty text below: an empty own
    // number would match him and take his role.
    if (mobile.isEmpty())
        return false;
    for (const Emp &e : members) {
        // The first member with this number decides; a later entry with the same number is not
        // looked at.
        if (e.mobile.value_or(QString()) == mobile)
            return e.role == QLatin1String("-1") || e.role == QLatin1String("0");
    }
    return false;
}

void CompanyInfoModel::initData() {
    if (_company.id.isEmpty())
        return;
    (void)fetchCompany(++_companyGeneration);
    // Neither task is awaited, so both fetches catch their own errors and report them through
    // setError.
    if (_manager)
        (void)fetchCount(++_countGeneration);
}

QCoro::Task<void> CompanyInfoModel::fetchCompany(std::uint64_t generation) {
    QPointer<CompanyInfoModel> self(this);
    const QString id = _company.id;
    try {
        Company fetched = co_await addressService().getCompanyInfo(id);
        if (!self || generation != _companyGeneration)
            co_return;
        _company = std::move(fetched);
        setIdle();
    } catch (...) {
        if (self && generation == _companyGeneration)
            setError(std::current_exception());
    }
}

QCoro::Task<void> CompanyInfoModel::fetchCount(std::uint64_t generation) {
    QPointer<CompanyInfoModel> self(this);
    const QString id = _company.id;
    try {
        const json::value data = co_await addressService().getApplyNum(id);
        if (!self || generation != _countGeneration)
            co_return;
        // The throw lands in the catch below, so an answer of the wrong type ends in the error
        // state like a failed request, and the old count stays.
        if (!data.is_int64() && !data.is_uint64())
            throw JsonTypeError("the count of new members is not an integer");
        _applyCount = data.is_int64() ? data.as_int64() : std::int64_t(data.as_uint64());
        setIdle();
    } catch (...) {
        if (self && generation == _countGeneration)
            setError(std::current_exception());
    }
}

QCoro::Task<bool> CompanyInfoModel::editCompany(std::optional<QString> companyDescription,
                                                std::optional<QString> nickName,
                                                std::optional<QList<AddressInfo>> serviceAreasList) {
    if (_company.id.isEmpty())
        co_return false;
    EditOrganizationParams params;
    params.id = _company.id;
    params.nickName = nickName;
    params.companyDescription = companyDescription;
    if (serviceAreasList) {
        QStringList ids, names;
        for (const AddressInfo &a : *serviceAreasList) {
            // Missing parts become empty texts so that ids and names keep matching positions: ids
            // "3" and none with names "A" and "B" give "3," and "A,B".
            ids << a.id.value_or(QString());
            names << a.text.value_or(QString());
        }
        params.serviceAreas = ids.join(QLatin1Char(','));
        params.serviceAreasName = names.join(QLatin1Char(','));
    }
    QPointer<CompanyInfoModel> self(this);
    std::exception_ptr failure;
    Company saved;
    try {
        saved = co_await addressService().editOrganization(std::move(params));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (failure) {
        showErrorToast(failure);
        co_return false;
    }
    // A record fetched before this answer must not overwrite it.
    ++_companyGeneration;
    _company = std::move(saved);
    setIdle();
    co_return true;
}

QCoro::Task<bool> CompanyInfoModel::hidePhoneChange(bool hide) {
    if (_company.id.isEmpty())
        co_return false;
    // False also when the model went meanwhile: nothing below runs then.
    if (!co_await runModelAction(this, addressService().hidePhoneChange(_company.id, hide)))
        co_return false;
    const auto generation = ++_companyGeneration;
    co_await fetchCompany(generation);
    // True even if the new fetch failed, as that error goes to the model's state. The model may be
    // gone after the wait, so no member is used here.
    co_return true;
}
