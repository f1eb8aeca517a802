#pragma once
// The lists of the external-mediation section: the packages offered to the organisation ("待接单"),
// the organisation's packages in one status with one of them selected, and the cases of the
// selected package. All three are paged by 20 and take the case tab's search text.
#include "model/entity/case_asset_package_info.h"
#include "model/entity/company.h"
#include "model/entity/external_mediation_info.h"
#include "view_model/base/base_refresh_list_search_model.h"
#include "view_model/case/case_list_status.h"

#include <QList>
#include <cstdint>
#include <functional>
#include <optional>

namespace extmed {
using CompanyGetter = std::function<std::optional<Company>()>;
// A number as plain decimal text with at least one digit after the point: 100000 gives "100000.0".
QString plainAmount(double amount);
// The same for an amount still to be paid: below zero it reads 0.0.
QString remainingAmount(double amount);
} // namespace extmed

class ExternalMediationPendingListModel : public BaseRefreshListSearchModel<CaseAssetPackageInfo> {
    Q_OBJECT
public:
    explicit ExternalMediationPendingListModel(extmed::CompanyGetter company = {}, QObject *parent = nullptr);

    // Receives a package for the organisation. False (after the error toast) when it failed.
    QCoro::Task<bool> caseReceiving(CaseAssetPackageInfo package);

protected:
    QCoro::Task<QList<CaseAssetPackageInfo>> loadData(int pageNum, QString keyword) override;

private:
    extmed::CompanyGetter _company;
};

class ExternalMediationAssetListModel : public BaseRefreshListSearchModel<CaseAssetPackageInfo> {
    Q_OBJECT
public:
    using ChildListener = std::function<void(const std::optional<QString> &selectedId)>;

    ExternalMediationAssetListModel(ExternalMediationCaseStatus status, extmed::CompanyGetter company = {},
                                    QObject *parent = nullptr);

    ExternalMediationCaseStatus status() const { return _status; }
    const std::optional<QString> &selectedId() const { return _selectedId; }
    bool isSelected(const CaseAssetPackageInfo &package) const;
    // Selects the package, reloads the case pane through the listeners, then notifies.
    void setSelectState(const CaseAssetPackageInfo &package);

    // Listeners run in the order they were added; the id given back removes one.
    int addOnChildNeedRefreshListener(ChildListener listener);
    void removeOnChildNeedRefreshListener(int id);
    void notifyChildRefresh();

protected:
    QCoro::Task<QList<CaseAssetPackageInfo>> loadData(int pageNum, QString keyword) override;

private:
    void applySelection(const QList<CaseAssetPackageInfo> &firstPage);

    ExternalMediationCaseStatus _status;
    extmed::CompanyGetter _company;
    std::optional<QString> _selectedId;
    QList<std::pair<int, ChildListener>> _listeners;
    int _nextListenerId = 0;
    std::uint64_t _pageOneGeneration = 0;
};

class ExternalMediationCaseListModel : public BaseRefreshListSearchModel<ExternalMediationInfo> {
    Q_OBJECT
public:
    explicit ExternalMediationCaseListModel(QObject *parent = nullptr);

    // Stores the condition and reloads page 1 for the keyword (busy first when init).
    QCoro::Task<void> setConditionAndRefresh(std::optional<QString> assetPkgId,
                                             std::optional<ExternalMediationCaseStatus> status,
                                             std::optional<Company> company, bool init,
                                             std::optional<QString> keyword);

protected:
    QCoro::Task<QList<ExternalMediationInfo>> loadData(int pageNum, QString keyword) override;

private:
    std::optional<QString> _assetPkgId;
    std::optional<ExternalMediationCaseStatus> _status;
    std::optional<Company> _company;
};
