/*
 * Feeds three paged lists: packages on offer, packages in one status, and the cases of one
 * package. Each loadData() gives an empty page without a request when there is no organisation
 * with an id. The status list also keeps the selected package's id and hands it to its listeners,
 * and the case list takes such an id through setConditionAndRefresh().
 */
#include "view_model/case/external_mediation/external_mediation_list_models.h"

#include "net/service/mediate_service.h"
#include "view_model/base/company_select_model.h"

#include <QLocale>
#include <QPointer>

namespace extmed {
QString plainAmount(double amount) {
    // The shortest form that reads back as the same number, without an exponent: 1234.5 gives
    // "1234.5", which already has its point and is returned as it is.
    QString s = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    if (!s.contains(QLatin1Char('.')))
        s += QStringLiteral(".0");
    return s;
}

// An overpaid -5.25 gives "0.0", and 5.25 gives "5.25".
QString remainingAmount(double amount) { return plainAmount(amount < 0 ? 0.0 : amount); }
} // namespace extmed

namespace {
// Calling an empty std::function throws, so the default argument is replaced here. The fallback
// asks for the selected organisation at each call, so a later switch is picked up by the next
// load.
extmed::CompanyGetter orSelected(extmed::CompanyGetter company) {
    if (company)
        return company;
    return [] { return CompanySelectModel::sCompany(); };
}

// An organisation the lists may ask for: present and with an id.
std::optional<Company> usable(const std::optional<Company> &company) {
    if (!company || company->id.isEmpty())
        return std::nullopt;
    return company;
}
} // namespace

// ---- Pending packages

ExternalMediationPendingListModel::ExternalMediationPendingListModel(extmed::CompanyGetter company, QObject *parent)
    : BaseRefreshListSearchModel<CaseAssetPackageInfo>(parent), _company(orSelected(std::move(company))) {}

QCoro::Task<QList<CaseAssetPackageInfo>> ExternalMediationPendingListModel::loadData(int pageNum, QString keyword) {
    const auto company = usable(_company());
    if (!company)
        co_return QList<CaseAssetPackageInfo>();
    co_return co_await mediateService().getExternalMediationList(
        company->id, pageNum, company->role, keyword, caseStatusCode(ExternalMediationCaseStatus::pending));
}

QCoro::Task<bool> ExternalMediationPendingListModel::caseReceiving(CaseAssetPackageInfo package) {
    QPointer<ExternalMediationPendingListModel> self(this);
    // A package without an id cannot be named in the request, so this ends with a toast before
    // anything is sent.
    if (!package.id) {
        showErrorToast({}, QStringLiteral("案件数据出错"));
        co_return false;
    }
    // Read without usable(), unlike in loadData(): without an organisation the request still goes
    // out, with null company values.
    const auto company = _company();
    try {
        co_await mediateService().externalMediateReceiving(
            package.id, company ? std::optional(company->id) : std::nullopt,
            company ? company->companyName : std::nullopt, company ? company->role : std::nullopt);
        co_return true;
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
}

// ---- Packages of a status

ExternalMediationAssetListModel::ExternalMediationAssetListModel(ExternalMediationCaseStatus status,
                                                                 extmed::CompanyGetter company, QObject *parent)
    : BaseRefreshListSearchModel<CaseAssetPackageInfo>(parent), _status(status),
      _company(orSelected(std::move(company))) {}

bool ExternalMediationAssetListModel::isSelected(const CaseAssetPackageInfo &package) const {
    return package.id == _selectedId;
}

// The id is stored first because notifyChildRefresh() passes that member on. Selecting the package
// that is already selected runs the listeners again.
void ExternalMediationAssetListModel::setSelectState(const CaseAssetPackageInfo &package) {
    _selectedId = package.id;
    notifyChildRefresh();
    notifyListeners();
}

// Ids start at 1 and are not reused: after adding 1 and 2 and removing 1, the next is 3. The
// listener is not called on adding, so a caller that needs the current selection reads
// selectedId().
int ExternalMediationAssetListModel::addOnChildNeedRefreshListener(ChildListener listener) {
    const int id = ++_nextListenerId;
    _listeners.append({id, std::move(listener)});
    return id;
}

void ExternalMediationAssetListModel::removeOnChildNeedRefreshListener(int id) {
    _listeners.removeIf([id](const auto &entry) { return entry.first == id; });
}

void ExternalMediationAssetListModel::notifyChildRefresh() {
    // A copy: a listener never changes the list it is called from, but the copy keeps that harmless.
    const auto listeners = _listeners;
    for (const auto &entry : listeners)
        entry.second(_selectedId);
}

// Keeps the selection if the first page still has it, else takes the first package: with "p7"
// selected and a page of p1 and p2, p1 becomes selected. An empty page clears it. Only this page
// is searched, so a package chosen further down is dropped when absent here. Listeners run even if
// the id is unchanged, which reloads their cases.
void ExternalMediationAssetListModel::applySelection(const QList<CaseAssetPackageInfo> &firstPage) {
    const bool kept = std::any_of(firstPage.begin(), firstPage.end(),
                                  [this](const CaseAssetPackageInfo &p) { return p.id && p.id == _selectedId; });
    if (!kept)
        _selectedId = firstPage.isEmpty() ? std::nullopt : firstPage.first().id;
    notifyChildRefresh();
}

// applySelection() runs before the page is returned, so listeners are called while the base class
// does not have these packages yet. They should work from the id they are given.
QCoro::Task<QList<CaseAssetPackageInfo>> ExternalMediationAssetListModel::loadData(int pageNum, QString keyword) {
    const auto company = usable(_company());
    if (!company)
        co_return QList<CaseAssetPackageInfo>(); // nothing to select from; the pane shows "暂无数据"
    QPointer<ExternalMediationAssetListModel> self(this);
    const std::uint64_t generation = ++_pageOneGeneration;
    auto packages = co_await mediateService().getExternalMediationList(company->id, pageNum, company->role, keyword,
                                                                       caseStatusCode(_status));
    // Only the newest page-1 load may move the selection: a late reply of an earlier search must not.
    if (pageNum == 1 && self && !self->isDisposed() && generation == self->_pageOneGeneration)
        self->applySelection(packages);
    co_return packages;
}

// ---- Cases of the selected package

ExternalMediationCaseListModel::ExternalMediationCaseListModel(QObject *parent)
    : BaseRefreshListSearchModel<ExternalMediationInfo>(parent) {}

// The condition is stored before refresh(), because loadData() reads it from the members, for
// later pages too. A null keyword searches for the empty text.
QCoro::Task<void> ExternalMediationCaseListModel::setConditionAndRefresh(
    std::optional<QString> assetPkgId, std::optional<ExternalMediationCaseStatus> status,
    std::optional<Company> company, bool init, std::optional<QString> keyword) {
    _assetPkgId = std::move(assetPkgId);
    _status = status;
    _company = std::move(company);
    co_await refresh(init, keyword.value_or(QString()));
}

QCoro::Task<QList<ExternalMediationInfo>> ExternalMediationCaseListModel::loadData(int pageNum, QString keyword) {
    const auto company = usable(_company);
    // A null package id or status is a valid condition that empties the list, as when no package
    // is selected.
    if (!company || !_assetPkgId || !_status)
        co_return QList<ExternalMediationInfo>();
    co_return co_await mediateService().getExternalMediationCaseList(*_assetPkgId, company->id, pageNum,
                                                                     company->role, keyword, caseStatusCode(*_status));
}
