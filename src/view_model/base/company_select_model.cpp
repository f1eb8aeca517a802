#include "view_model/base/company_select_model.h"

#include "net/api/request_error.h"
#include "net/service/address_service.h"
#include "manager/sp_helper.h"
#include "util/string_utils.h"

#include <QDebug>
#include <QPointer>

CompanySelectModel::CompanySelectModel(QObject *parent) : BaseModel(parent) {
    // The class-wide mirror follows the model's selection, which starts as none.
    s_company.reset();
}

CompanySelectModel &CompanySelectModel::instance() {
    // Never deleted: it lives as long as the application.
    static CompanySelectModel *model = new CompanySelectModel();
    return *model;
}

bool CompanySelectModel::sameCompany(const std::optional<Company> &a, const std::optional<Company> &b) {
    return StringUtils::objEquals(a, b);
}

bool CompanySelectModel::sameCompanies(const QList<Company> &a, const QList<Company> &b) {
    return StringUtils::objEquals(a, b);
}

std::optional<Company> CompanySelectModel::_lastSelected(const QList<Company> &list) const {
    const QString id = SpHelper::getSelectCompanyId();
    for (const Company &company : list) {
        if (company.id == id)
            return company;
    }
    return std::nullopt;
}

std::optional<Company> CompanySelectModel::checkValid(const std::optional<Company> &company) const {
    if (!company || _companies.isEmpty())
        return std::nullopt;
    for (const Company &c : _companies) {
        if (c.id == company->id)
            return company;
    }
    return _companies.first();
}

void CompanySelectModel::storeSelectedId(const QString &id) {
    (void)SpHelper::setSelectCompanyId(id);
}

void CompanySelectModel::setSelectedCompanies(const QList<Company> &list, bool notify) {
    _listUnchanged = sameCompanies(_companies, list);
    _companies = list;
    (void)SpHelper::setCompanyList(_companies);
    std::optional<Company> candidate;
    if (!list.isEmpty()) {
        candidate = _selectedCompany;
        if (!candidate)
            candidate = _lastSelected(list);
        if (!candidate)
            candidate = list.first();
    }
    upSelectedCompany(candidate, notify);
}

void CompanySelectModel::upSelectedCompany(const std::optional<Company> &company, bool notify) {
    const std::optional<Company> valid = checkValid(company);
    if (!company)
        storeSelectedId(QString());
    if (sameCompany(_selectedCompany, valid) && _listUnchanged)
        return;
    _selectedCompany = valid;
    s_company = valid;
    storeSelectedId(valid ? valid->id : QString());
    if (notify)
        notifyListeners();
}

namespace {
// Counts a fetch of the list while it runs and tells when it has ended, however it ends.
class LoadInFlight {
public:
    LoadInFlight(CompanySelectModel *model, int &counter) : _model(model), _counter(counter) { ++_counter; }
    ~LoadInFlight() {
        if (!_model)
            return;
        --_counter;
        emit _model->loadEnded();
    }
    LoadInFlight(const LoadInFlight &) = delete;
    LoadInFlight &operator=(const LoadInFlight &) = delete;

private:
    QPointer<CompanySelectModel> _model;
    int &_counter;
};
} // namespace

QCoro::Task<void> CompanySelectModel::preLoad() {
    QPointer<CompanySelectModel> self(this);
    const LoadInFlight inFlight(this, _loadsInFlight);
    const auto load = ++_lastLoad;
    try {
        setSelectedCompanies(SpHelper::getCompanyList(), false);
        const QList<Company> list = co_await addressService().getMyCompanyData();
        if (!self || self->_lastLoad != load)
            co_return;
        self->setSelectedCompanies(list, true);
    } catch (...) {
        // The stored list and selection stay; the next reload tries again.
    }
}

QCoro::Task<void> CompanySelectModel::loadData() {
    QPointer<CompanySelectModel> self(this);
    const LoadInFlight inFlight(this, _loadsInFlight);
    const auto load = ++_lastLoad;
    std::exception_ptr failure;
    try {
        const QList<Company> list = co_await addressService().getMyCompanyData();
        if (!self || self->_lastLoad != load)
            co_return;
        self->setSelectedCompanies(list, true);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failure of a load that a newer one overtook is not worth a toast.
    if (!failure || !self || self->_lastLoad != load)
        co_return;
    self->showErrorToast(failure);
    qDebug().noquote() << "CompanySelectModel: loading the organisations failed:" << errorText(failure);
}

void CompanySelectModel::reset() {
    _companies.clear();
    _selectedCompany.reset();
    s_company.reset();
    _listUnchanged = false;
    ++_lastLoad;
}

bool isExternalMediation() {
    const auto &company = CompanySelectModel::sCompany();
    return company && company->companyType() == CompanyType::externalMediation;
}

bool isExternalMediationStaff() {
    return isExternalMediation() && CompanySelectModel::sCompany()->myJobRole() == JobRoleType::staff;
}
