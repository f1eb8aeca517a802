#pragma once
// The packages (with their cases) of one status tab of the litigation or execution section: the
// claimable packages of "待接单", and the packages the user (or a chosen colleague) works on under
// "处置中" and "已完成". Besides the pages it loads the chip bar's options and, for administrators,
// the organisation's members; each of those answers is dropped when a newer load overtook it.
#include "model/entity/address_info.h"
#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_search_condition.h"
#include "model/entity/case_status.h"
#include "model/entity/company.h"
#include "view_model/base/base_refresh_list_search_model.h"

#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>

class LitigationListModel : public BaseRefreshListSearchModel<CaseAssetPackageInfo> {
    Q_OBJECT
public:
    // The organisation selected now; asked anew at every use.
    using CompanyGetter = std::function<std::optional<Company>()>;

    LitigationListModel(CaseStatus listStatus, CompanyGetter company, bool execution, QObject *parent = nullptr);

    CaseStatus listStatus() const { return _listStatus; }
    bool isExecution() const { return _execution; }

    // What the chip bar and the filter dialog offer (none until the platform answered).
    const std::optional<CaseSearchCondition> &filterOptions() const { return _filterOptions; }
    const std::optional<CaseSearchCondition> &chipCondition() const { return _chipCondition; }
    const std::optional<CaseSearchCondition> &dialogCondition() const { return _dialogCondition; }
    const std::optional<LitigationStatus> &statusFilter() const { return _statusFilter; }
    const std::optional<CompanyMember> &selectedMember() const { return _selectedMember; }
    // Empty unless an administrator looks at "处置中" or "已完成"; the first row is the user's own.
    const QList<CompanyMember> &memberList() const { return _memberList; }

    // Forgets the options and the chosen conditions (not a jump's stage, not the member), then busy
    // and page 1 with an empty keyword.
    QCoro::Task<void> initData();

    // These only store; the page reloads afterwards.
    void onSingleFilter(const CaseSearchCondition &condition);
    void onMultipleFilter(const CaseSearchCondition &condition);
    void clearMultipleSearchCondition() { _dialogCondition.reset(); }
    void onFilterByLitigationStatus(std::optional<LitigationStatus> status) { _statusFilter = status; }
    // Another member reloads from page 1; the same member again does nothing.
    QCoro::Task<void> onMemberFilter(CompanyMember member);

    // ---- Claims, applications and contracts of the "待接单" tab

    // The file id of the package's contract; the fallback when the platform has none or fails.
    QCoro::Task<std::optional<QString>> getContractId(std::optional<QString> packageId,
                                                      std::optional<QString> fallbackFileId);
    // Claims the package for the selected organisation; a failure has shown its toast.
    QCoro::Task<bool> litigationReceiving(CaseAssetPackageInfo package);
    // The areas of the package's cases; nothing for a package without id, empty after a failure.
    QCoro::Task<std::optional<QStringList>> getJurisdictionalAddresses(CaseAssetPackageInfo package);
    // Applies for the package in the chosen areas; a failure has shown its toast.
    QCoro::Task<bool> applyCommit(CaseAssetPackageInfo package, QStringList purposeAreas);

    // The keyword the pages after page 1 ask with (that of the last page-1 load).
    const QString &pageKeyword() const { return _pageKeyword; }

protected:
    QCoro::Task<QList<CaseAssetPackageInfo>> loadData(int pageNum, QString keyword) override;

private:
    QString assignedLawyerId() const;
    QCoro::Task<void> getFilterCondition(Company company, QString assignedLawyerId);
    QCoro::Task<void> loadCompanyMembers();

    CaseStatus _listStatus;
    CompanyGetter _company;
    bool _execution;
    std::optional<LitigationStatus> _statusFilter;
    std::optional<CaseSearchCondition> _filterOptions;
    std::optional<CaseSearchCondition> _chipCondition;
    std::optional<CaseSearchCondition> _dialogCondition;
    std::optional<CompanyMember> _selectedMember;
    QList<CompanyMember> _memberList;
    QString _pageKeyword;
    std::uint64_t _optionsGeneration = 0;
    std::uint64_t _membersGeneration = 0;
};
