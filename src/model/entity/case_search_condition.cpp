#include "model/entity/case_search_condition.h"
#include "model/entity/record_reading.h"

#include <array>

using namespace recordjson;

namespace {
constexpr std::array<std::pair<CaseStatus, const char *>, 3> kCaseStatusCodes{{
    {CaseStatus::pending, "0"},
    {CaseStatus::doing, "1"},
    {CaseStatus::completed, "2"},
}};

json::value countJson(const std::optional<qint64> &n) { return n ? json::value(*n) : json::value(nullptr); }

template <typename T, typename Keep>
QList<T> readOptions(const json::object &o, const char *key, T (*read)(const json::object &), Keep keep) {
    QList<T> out;
    for (const auto &e : JsonTransformUtil::transformList(jsonutil::member(o, key))) {
        T item = read(elementObject(e, key));
        if (keep(item))
            out.push_back(std::move(item));
    }
    return out;
}

template <typename T>
json::array writeOptions(const QList<T> &list, json::object (T::*write)() const) {
    json::array out;
    out.reserve(std::size_t(list.size()));
    for (const auto &item : list)
        out.push_back((item.*write)());
    return out;
}

const auto hasId = [](const auto &item) { return item.partyACoId.has_value(); };
const auto keepAll = [](const auto &) { return true; };

// The first option of `previous` that matches gives its tick; an option without a match keeps its own.
template <typename T, typename Same>
void carryTicks(QList<T> &fresh, const QList<T> &previous, Same same) {
    for (auto &item : fresh)
        for (const auto &old : previous)
            if (same(item, old)) {
                item.selected = old.selected;
                break;
            }
}
template <typename Entry, typename ToStatus, typename ToCode>
QList<Entry> readStageCounts(const json::value &v, ToStatus toStatus, ToCode toCode) {
    QList<Entry> out;
    for (const auto &entry : JsonTransformUtil::transformMap(v)) {
        Entry e;
        const QString code = jsonutil::toQString(entry.key());
        e.status = toStatus(code);
        e.known = toCode(e.status) == code;
        e.number = optStrictInt(entry.value(), "processNumber");
        out.push_back(e);
    }
    return out;
}
} // namespace

QList<LitigationStatusAndNumber> readLitigationStageCounts(const json::value &v) {
    return readStageCounts<LitigationStatusAndNumber>(
        v, [](const QString &code) { return getLitigationStatus(code); },
        [](LitigationStatus s) { return getLitigationStatusCode(s); });
}

QString caseStatusCode(std::optional<CaseStatus> status) {
    if (status)
        for (const auto &[value, code] : kCaseStatusCodes)
            if (value == *status)
                return QString::fromLatin1(code);
    return QString();
}

Area Area::fromLitigationJson(const json::object &o) {
    Area r;
    r.partyACoId = optText(o, "partyACoId");
    r.partyACoName = optText(o, "partyACoName");
    return r;
}

json::object Area::toLitigationJson() const {
    json::object o;
    o["partyACoId"] = jsonutil::toJson(partyACoId);
    o["partyACoName"] = jsonutil::toJson(partyACoName);
    return o;
}

Creditor Creditor::fromJson(const json::object &o) {
    Creditor r;
    r.partyACoId = optText(o, "partyACoId");
    r.partyACoName = optText(o, "partyACoName");
    return r;
}

json::object Creditor::toJson() const {
    json::object o;
    o["partyACoId"] = jsonutil::toJson(partyACoId);
    o["partyACoName"] = jsonutil::toJson(partyACoName);
    return o;
}

ProjectIdAndName ProjectIdAndName::fromJson(const json::object &o) {
    ProjectIdAndName r;
    r.projectId = optText(o, "projectId");
    r.projectName = optText(o, "projectName");
    return r;
}

json::object ProjectIdAndName::toJson() const {
    json::object o;
    o["projectId"] = jsonutil::toJson(projectId);
    o["projectName"] = jsonutil::toJson(projectName);
    return o;
}

CaseSearchCondition CaseSearchCondition::fromLitigationJson(const json::object &o) {
    CaseSearchCondition r;
    r.isLitigation = true;
    r.areas = readOptions<Area>(o, "areaNames", &Area::fromLitigationJson, hasId);
    r.creditors = readOptions<Creditor>(o, "partyACoIdAndName", &Creditor::fromJson, hasId);
    r.litigationStatusList = readLitigationStageCounts(jsonutil::member(o, "processNumber"));
    r.projectList = readOptions<ProjectIdAndName>(o, "projectIdAndName", &ProjectIdAndName::fromJson, keepAll);
    r.caseCount = JsonTransformUtil::parseInt(jsonutil::member(o, "caseInfoNumber"));
    return r;
}

CaseSearchCondition CaseSearchCondition::fromMediateJson(const json::object &o) {
    CaseSearchCondition r;
    r.isLitigation = false;
    for (const auto &e : JsonTransformUtil::transformList(jsonutil::member(o, "debtorDomicileAreas"))) {
        const auto name = jsonutil::optString(e, "debtorDomicileAreas");
        if (!name)
            continue;
        Area a;
        a.partyACoName = name;
        r.areas.push_back(std::move(a));
    }
    r.creditors = readOptions<Creditor>(o, "creditorIds", &Creditor::fromJson, hasId);
    r.mediateStatusList = readStageCounts<MediateStatusAndNumber>(
        jsonutil::member(o, "processNumber"), [](const QString &code) { return getMediateStatus(code); },
        [](MediateStatus s) { return getMediateStatusCode(s); });
    r.projectList = readOptions<ProjectIdAndName>(o, "projectIdAndName", &ProjectIdAndName::fromJson, keepAll);
    const auto count = optStrictInt(jsonutil::member(o, "mediateCaseNumber"), "mediateCaseNumber");
    if (!count)
        throw JsonTypeError("mediateCaseNumber: expected an integer");
    r.caseCount = *count;
    return r;
}

json::object CaseSearchCondition::getLitigationStatusMap(const QList<LitigationStatusAndNumber> &list) {
    json::object o;
    for (const auto &e : list)
        o[jsonutil::toJsonString(getLitigationStatusCode(e.status))] = countJson(e.number);
    return o;
}

json::object CaseSearchCondition::getMediateStatusMap(const QList<MediateStatusAndNumber> &list) {
    json::object o;
    for (const auto &e : list)
        o[jsonutil::toJsonString(getMediateStatusCode(e.status))] = countJson(e.number);
    return o;
}

json::object CaseSearchCondition::toLitigationJson() const {
    json::object o;
    o["status"] = jsonutil::fromQString(caseStatusCode(caseStatus));
    o["lawyerCoId"] = jsonutil::toJson(lawyerCoId);
    o["likeStr"] = jsonutil::toJson(likeStr);
    o["maxSueAmount"] = jsonutil::toJson(maxSueAmount);
    o["minSueAmount"] = jsonutil::toJson(minSueAmount);
    o["minAgencyFee"] = jsonutil::toJson(minAgencyFee);
    o["maxAgencyFee"] = jsonutil::toJson(maxAgencyFee);
    o["maxAverageBidAmount"] = jsonutil::toJson(maxAverageBidAmount);
    o["minAverageBidAmount"] = jsonutil::toJson(minAverageBidAmount);
    o["areaNames"] = writeOptions(areas, &Area::toLitigationJson);
    o["partyACoIdAndName"] = writeOptions(creditors, &Creditor::toJson);
    o["processNumber"] = getLitigationStatusMap(litigationStatusList);
    o["projectIdAndName"] = writeOptions(projectList, &ProjectIdAndName::toJson);
    return o;
}

json::object CaseSearchCondition::toMediateJson() const {
    json::object o;
    o["mediateStatus"] = jsonutil::fromQString(caseStatusCode(caseStatus));
    o["likeSearchStr"] = jsonutil::toJson(likeStr);
    o["lawyerCoId"] = jsonutil::toJson(lawyerCoId);
    o["maxSueAmount"] = jsonutil::toJson(maxSueAmount);
    o["minSueAmount"] = jsonutil::toJson(minSueAmount);
    json::array names;
    for (const auto &a : areas)
        names.push_back(jsonutil::toJson(a.partyACoName));
    o["debtorDomicileAreas"] = std::move(names);
    o["creditorIds"] = writeOptions(creditors, &Creditor::toJson);
    o["processNumber"] = getMediateStatusMap(mediateStatusList);
    o["projectIdAndName"] = writeOptions(projectList, &ProjectIdAndName::toJson);
    return o;
}

CaseSearchCondition &CaseSearchCondition::merge(const CaseSearchCondition *previous) {
    if (!previous)
        return *this;
    minSueAmount = previous->minSueAmount;
    maxSueAmount = previous->maxSueAmount;
    minAverageBidAmount = previous->minAverageBidAmount;
    maxAverageBidAmount = previous->maxAverageBidAmount;
    maxAgencyFee = previous->maxAgencyFee;
    minAgencyFee = previous->minAgencyFee;
    carryTicks(areas, previous->areas, [](const Area &a, const Area &b) { return a.partyACoName == b.partyACoName; });
    carryTicks(creditors, previous->creditors,
               [](const Creditor &a, const Creditor &b) { return a.partyACoId == b.partyACoId; });
    carryTicks(projectList, previous->projectList,
               [](const ProjectIdAndName &a, const ProjectIdAndName &b) { return a.projectId == b.projectId; });
    carryTicks(litigationStatusList, previous->litigationStatusList,
               [](const auto &a, const auto &b) { return a.status == b.status; });
    carryTicks(mediateStatusList, previous->mediateStatusList,
               [](const auto &a, const auto &b) { return a.status == b.status; });
    return *this;
}
