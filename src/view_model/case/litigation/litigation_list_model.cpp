/*
 * Loads the asset packages of one status tab page by page and keeps the filters they are asked
 * with. loadData combines the stored chip or dialog condition, the jump's stage, the keyword and
 * the chosen member into one request. On page 1 it also starts two side loads, for the filter
 * options and the member list, whose answers arrive independently and are dropped once a newer
 * load has started. onSingleFilter and onMultipleFilter just store a condition, whereas
 * onMemberFilter reloads the list itself. Claiming and applying go straight to the platform and
 * leave the loaded list unchanged.
 */
#include "view_model/case/litigation/litigation_list_model.h"

#include "net/service/address_service.h"
#include "net/service/case_service.h"
#include "manager/sp_helper.h"
#include "view_model/case/case_list_status.h"

#include <QPointer>

namespace {
const QString kDataError = QStringLiteral("案件数据出错");
// The whole "待接单" tab comes in one answer; the other tabs page by 20.
constexpr std::int64_t kAllAtOnce = 100000;
} // namespace

LitigationListModel::LitigationListModel(CaseStatus listStatus, CompanyGetter company, bool execution,
                                         QObject *parent)
    : BaseRefreshListSearchModel<CaseAssetPackageInfo>(parent), _listStatus(listStatus), _company(std::move(company)),
      _execution(execution) {}

// _statusFilter and _selectedMember are left alone, so a reload after a jump or a change of member
// keeps them.
QCoro::Task<void> LitigationListModel::initData() {
    _filterOptions.reset();
    _chipCondition.reset();
    _dialogCondition.reset();
    co_await BaseRefreshListSearchModel<CaseAssetPackageInfo>::initData();
}

// Chip and dialog conditions replace each other, and setting either drops the stage of a jump;
// otherwise loadData() would overwrite the status list of the new condition with that stage.
void LitigationListModel::onSingleFilter(const CaseSearchCondition &condition) {
    _chipCondition = condition;
    _dialogCondition.reset();
    _statusFilter.reset();
}

void LitigationListModel::onMultipleFilter(const CaseSearchCondition &condition) {
    _dialogCondition = condition;
    _chipCondition.reset();
    _statusFilter.reset();
}

QCoro::Task<void> LitigationListModel::onMemberFilter(CompanyMember member) {
    if (_selectedMember && _selectedMember->employeeId == member.employeeId)
        co_return;
    _selectedMember = std::move(member);
    // Told before the load, so listeners see the new choice while the packages are still being
    // fetched.
    notifyListeners();
    co_await initData();
}

QString LitigationListModel::assignedLawyerId() const {
    return _selectedMember ? _selectedMember->employeeId : SpHelper::getUserId();
}

QCoro::Task<QList<CaseAssetPackageInfo>> LitigationListModel::loadData(int pageNum, QString keyword) {
    // Every page of one query asks with the keyword its page 1 was loaded with.
    if (pageNum == 1)
        _pageKeyword = keyword;
    else
        keyword = _pageKeyword;
    const std::optional<Company> company = _company ? _company() : std::nullopt;
    if (!company) {
        _filterOptions.reset();
        co_return QList<CaseAssetPackageInfo>();
    }
    // Read before loadCompanyMembers() starts, because that can clear the chosen member at once;
    // the page and the options thus use the same id.
    const QString lawyerId = assignedLawyerId();
    if (pageNum == 1) {
        // Started, not awaited: each lands on its own when it answers.
        (void)loadCompanyMembers();
        (void)getFilterCondition(*company, lawyerId);
    }
    // The stored condition itself carries the query, so the options merged later show it.
    CaseSearchCondition scratch;
    // The condition is filled in and serialized before the co_await, so the reference is not used
    // after a wait in which the stored conditions may change. With neither stored, scratch carries
    // the query and is then forgotten.
    CaseSearchCondition &condition = _dialogCondition ? *_dialogCondition : _chipCondition ? *_chipCondition : scratch;
    condition.caseStatus = _listStatus;
    condition.lawyerCoId = company->id;
    condition.likeStr = keyword;
    // Replaces the whole status list, so a stage set by a jump wins over the stages in the
    // condition.
    if (_statusFilter)
        condition.litigationStatusList = {LitigationStatusAndNumber{*_statusFilter, 0, false}};
    json::object example = condition.toLitigationJson();
    const std::int64_t pageSize = _listStatus == CaseStatus::pending ? kAllAtOnce : kPageSize;
    co_return co_await caseService().filterAssetPackages(_execution, pageNum, pageSize, company->role, example,
                                                         lawyerId);
}

QCoro::Task<void> LitigationListModel::getFilterCondition(Company company, QString lawyerId) {
    QPointer<LitigationListModel> self(this);
    const auto generation = ++_optionsGeneration;
    CaseSearchCondition options;
    try {
        options = co_await caseService().getFilterCondition(lawyerId, _execution, company.id, company.role,
                                                            caseStatusCode(_listStatus));
    } catch (...) {
        // The chip bar keeps what it shows.
        co_return;
    }
    if (!self || self->isDisposed() || generation != _optionsGeneration)
        co_return;
    if (_listStatus == CaseStatus::pending) {
        options.litigationStatusList.clear();
        options.creditors.clear();
    }
    options.caseStatus = _listStatus;
    // At most one of the two conditions is set, so the order of this test makes no difference. The
    // platform's options are the base, and the stored choice is merged into them.
    options.merge(_chipCondition ? _chipCondition : _dialogCondition);
    _filterOptions = std::move(options);
    notifyListeners();
}

QCoro::Task<void> LitigationListModel::loadCompanyMembers() {
    QPointer<LitigationListModel> self(this);
    // Counted before the early exit below, so a request still running for an earlier organisation
    // is dropped when the new one shows no members.
    const auto generation = ++_membersGeneration;
    const std::optional<Company> company = _company ? _company() : std::nullopt;
    // No organisation counts as staff, which also keeps the company-> reads below from touching an
    // empty optional.
    const bool staff = !company || company->isStaff();
    if (_listStatus == CaseStatus::pending || staff || company->id.isEmpty()) {
        _selectedMember.reset();
        _memberList.clear();
        co_return;
    }
    QList<CompanyMember> answer;
    try {
        answer = co_await addressService().getEmployeeList(company->id);
    } catch (...) {
        // The column keeps its rows.
        co_return;
    }
    if (!self || self->isDisposed() || generation != _membersGeneration)
        co_return;
    const QString userId = SpHelper::getUserId();
    // The user's own row comes first and is skipped in the answer: with own id 5, an answer of 3,
    // 5, 8 becomes 5, 3, 8.
    QList<CompanyMember> members{CompanyMember{userId, QStringLiteral("我的案件")}};
    bool found = false;
    for (const CompanyMember &m : answer) {
        if (_selectedMember && m.employeeId == _selectedMember->employeeId)
            found = true;
        if (m.employeeId != userId)
            members.append(m);
    }
    _memberList = std::move(members);
    if (!_selectedMember || found) {
        notifyListeners();
        co_return;
    }
    // The chosen colleague left the organisation: back to the user's own cases.
    _selectedMember.reset();
    // The member is cleared before this, so assignedLawyerId() gives the user's own id for the
    // reload.
    co_await refresh(true, QString());
}

// An error, a missing id and an empty id all end in the fallback, with no toast.
QCoro::Task<std::optional<QString>> LitigationListModel::getContractId(std::optional<QString> packageId,
                                                                       std::optional<QString> fallbackFileId) {
    if (!packageId)
        co_return fallbackFileId;
    try {
        const auto id = co_await caseService().getContractId(*packageId);
        if (id && !id->isEmpty())
            co_return id;
    } catch (...) {
    }
    co_return fallbackFileId;
}

QCoro::Task<bool> LitigationListModel::litigationReceiving(CaseAssetPackageInfo package) {
    QPointer<LitigationListModel> self(this);
    if (!package.id) {
        showErrorToast({}, kDataError);
        co_return false;
    }
    const std::optional<Company> company = _company ? _company() : std::nullopt;
    try {
        // Without a selected organisation the request still goes out, with an empty id and no
        // name.
        co_await caseService().litigationReceiving(*package.id, company ? company->id : QString(),
                                                   company ? company->companyName : std::nullopt);
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}

// The two results without areas differ: nullopt means the package has no id, while an empty list
// means the request failed or found none.
QCoro::Task<std::optional<QStringList>> LitigationListModel::getJurisdictionalAddresses(CaseAssetPackageInfo package) {
    QPointer<LitigationListModel> self(this);
    if (!package.id) {
        showErrorToast({}, kDataError);
        co_return std::nullopt;
    }
    try {
        co_return co_await caseService().getAssetJurisdictionalAddresses(*package.id);
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
    }
    co_return QStringList();
}

QCoro::Task<bool> LitigationListModel::applyCommit(CaseAssetPackageInfo package, QStringList purposeAreas) {
    QPointer<LitigationListModel> self(this);
    if (!package.id) {
        showErrorToast({}, kDataError);
        co_return false;
    }
    const std::optional<Company> company = _company ? _company() : std::nullopt;
    try {
        co_await caseService().litigationApplyCommit(purposeAreas, *package.id, company ? company->id : QString(),
                                                     company ? company->companyName : std::nullopt, package.pkgName);
    } catch (...) {
        if (self)
            self->showErrorToast(std::current_exception());
        co_return false;
    }
    co_return true;
}
