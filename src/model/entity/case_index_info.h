#pragma once
// Monthly case-index registrations and a mediation organisation's case counters.
#include "util/json.h"

#include <QString>
#include <cstdint>
#include <optional>

// One month's case-index registration of an area.
struct CaseIndexInfo {
    std::optional<QString> id;
    std::optional<QString> provinceId;
    std::optional<QString> province;
    std::optional<QString> cityId;
    std::optional<QString> city;
    std::optional<QString> countyId;
    std::optional<QString> county;
    std::int64_t reportYear = 0;
    std::int64_t reportMonth = 0;
    std::int64_t reportNum = 0;
    std::int64_t assignedNum = 0;
    bool editable = false;
    std::optional<QString> createTime;
    std::optional<QString> sendCaseTime;
    std::optional<QString> batchCase;
    std::optional<bool> onlineCase;
    std::optional<QString> batchTrial;

    static CaseIndexInfo fromJson(const json::object &o);
    // A new registration for a month: nothing registered, nothing used, editable.
    static CaseIndexInfo fresh(std::int64_t reportYear, std::int64_t reportMonth);
};

// The month that must be registered next.
struct CaseIndexNotify {
    std::int64_t reportYear = 0;
    std::int64_t reportMonth = 0;

    static CaseIndexNotify fromJson(const json::object &o);
};

// A mediation organisation's case counters for the home page. Each is a JSON number kept as sent
// (an integer stays an integer, a fraction a fraction); every one is required.
struct MediationDistributionInfo {
    json::value waitReceive = 0;
    json::value mediation = 0;
    json::value division = 0;
    json::value end = 0;

    static MediationDistributionInfo fromJson(const json::object &o);
    json::object toJson() const;
};
