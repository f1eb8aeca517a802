#include "model/entity/case_index_info.h"

#include "model/entity/field_reader.h"

using namespace fieldread;

CaseIndexInfo CaseIndexInfo::fromJson(const json::object &o) {
    CaseIndexInfo c;
    c.id = optText(o, "id");
    c.provinceId = optText(o, "provinceId");
    c.province = optText(o, "province");
    c.cityId = optText(o, "cityId");
    c.city = optText(o, "city");
    c.countyId = optText(o, "countyId");
    c.county = optText(o, "county");
    c.reportYear = lenientInt(o, "reportYear");
    c.reportMonth = lenientInt(o, "reportMonth");
    c.reportNum = lenientInt(o, "reportNum");
    c.assignedNum = lenientInt(o, "assignedNum");
    (void)flag(o, "disabled");
    c.editable = flag(o, "editable");
    c.createTime = optText(o, "createTime");
    c.sendCaseTime = optText(o, "sendCaseTime");
    c.batchCase = optText(o, "batchCase");
    c.onlineCase = optFlag(o, "onlineCase");
    c.batchTrial = optText(o, "batchTrial");
    return c;
}

CaseIndexInfo CaseIndexInfo::fresh(std::int64_t reportYear, std::int64_t reportMonth) {
    CaseIndexInfo c;
    c.reportYear = reportYear;
    c.reportMonth = reportMonth;
    c.editable = true;
    return c;
}

CaseIndexNotify CaseIndexNotify::fromJson(const json::object &o) {
    CaseIndexNotify n;
    n.reportYear = lenientInt(o, "reportYear");
    n.reportMonth = lenientInt(o, "reportMonth");
    return n;
}

namespace {
json::value requiredNumber(const json::object &o, const char *key) {
    const json::value &v = jsonutil::member(o, key);
    if (!v.is_number())
        typeError(key, "a number (required)");
    return v;
}
} // namespace

MediationDistributionInfo MediationDistributionInfo::fromJson(const json::object &o) {
    MediationDistributionInfo m;
    m.waitReceive = requiredNumber(o, "waitReceive");
    m.mediation = requiredNumber(o, "mediation");
    m.division = requiredNumber(o, "division");
    m.end = requiredNumber(o, "end");
    return m;
}

json::object MediationDistributionInfo::toJson() const {
    json::object o;
    o["waitReceive"] = waitReceive;
    o["mediation"] = mediation;
    o["division"] = division;
    o["end"] = end;
    return o;
}
