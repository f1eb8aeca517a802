#pragma once
// One organisation's profile: its current record, the number of pending join applications (fetched
// for its administrators only), whether the signed-in user administers it, and the profile's edits.
#include "model/entity/address_info.h"
#include "model/entity/company.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>
#include <optional>

class CompanyInfoModel : public BaseModel {
    Q_OBJECT
public:
    // manager: the signed-in user administers the organisation, so its pending applications are
    // counted; nobody else is shown the count, so nobody else asks for it.
    explicit CompanyInfoModel(Company company, bool manager = false, QObject *parent = nullptr);

    const Company &company() const { return _company; }
    std::int64_t applyCount() const { return _applyCount; }
    bool manager() const { return _manager; }

    // The badge text of a count: none for 0 or less, the number up to 99, "99+" above.
    static std::optional<QString> badgeText(std::int64_t count);

    // Starts fetching the record (and the count, for a manager) and returns at once. Nothing without
    // an organisation id. A reply of an earlier initData that arrives late is dropped.
    void initData();

    // Whether the signed-in user (by his mobile number) is an administrator or the super
    // administrator among these members.
    static bool isManager(const QList<Emp> &members);

    // Saves the given values only (absent ones are left out of the request). Areas are sent as their
    // ids and names, each joined by ",". True on success, when the record is the server's answer;
    // a failure shows the error toast and completes with false, the record unchanged.
    QCoro::Task<bool> editCompany(std::optional<QString> companyDescription, std::optional<QString> nickName,
                                  std::optional<QList<AddressInfo>> serviceAreasList);

    // Hides or shows the members' numbers, then fetches the record again. True when the change was
    // accepted; a failure shows the error toast and completes with false.
    QCoro::Task<bool> hidePhoneChange(bool hide);

private:
    QCoro::Task<void> fetchCompany(std::uint64_t generation);
    QCoro::Task<void> fetchCount(std::uint64_t generation);

    Company _company;
    bool _manager;
    std::int64_t _applyCount = 0;
    std::uint64_t _companyGeneration = 0;
    std::uint64_t _countGeneration = 0;
};
