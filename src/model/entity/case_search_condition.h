#pragma once
// The filter of the litigation and court-mediation case lists: the list tab, the keyword, the
// organisation, the typed amount bounds and the ticked options. The two kinds of list use two
// different JSON shapes, in both directions.
#include "model/entity/case_litigation_status.h"
#include "model/entity/case_mediate_status.h"
#include "model/entity/case_status.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <optional>

struct Area {
    std::optional<QString> partyACoId;
    std::optional<QString> partyACoName; // the area's name
    bool selected = false;

    static Area fromLitigationJson(const json::object &o);
    json::object toLitigationJson() const;
};

struct Creditor {
    std::optional<QString> partyACoId; // the creditor company's id
    std::optional<QString> partyACoName;
    bool selected = false;

    static Creditor fromJson(const json::object &o);
    json::object toJson() const;
};

struct ProjectIdAndName {
    std::optional<QString> projectId;
    std::optional<QString> projectName;
    bool selected = false;

    static ProjectIdAndName fromJson(const json::object &o);
    json::object toJson() const;
};

struct LitigationStatusAndNumber {
    LitigationStatus status = LitigationStatus::pending;
    std::optional<qint64> number; // cases in that stage
    bool selected = false;
    // False when the platform's code is outside the stage table (read as pending): such an option
    // is never offered, so its stand-in code "0" is never sent back.
    bool known = true;
};

struct MediateStatusAndNumber {
    MediateStatus status = MediateStatus::pending;
    std::optional<qint64> number;
    bool selected = false;
    bool known = true; // as for LitigationStatusAndNumber
};

struct CaseSearchCondition {
    std::optional<CaseStatus> caseStatus; // the list tab, set by the list view models
    bool isLitigation = true;
    std::optional<QString> likeStr; // the keyword of the list's search box
    std::optional<QString> lawyerCoId;
    // The bounds travel as typed; the filter page checks lower against upper before building one.
    std::optional<QString> minSueAmount;
    std::optional<QString> maxSueAmount;
    std::optional<QString> minAverageBidAmount;
    std::optional<QString> maxAverageBidAmount;
    std::optional<QString> maxAgencyFee;
    std::optional<QString> minAgencyFee;
    QList<Area> areas;
    QList<Creditor> creditors;
    QList<LitigationStatusAndNumber> litigationStatusList;
    QList<MediateStatusAndNumber> mediateStatusList;
    QList<ProjectIdAndName> projectList;
    qint64 caseCount = 0;

    static CaseSearchCondition fromLitigationJson(const json::object &o);
    static CaseSearchCondition fromMediateJson(const json::object &o);
    json::object toLitigationJson() const;
    json::object toMediateJson() const;

    // Carries the previous condition's bounds and ticks over to these fresh options.
    CaseSearchCondition &merge(const CaseSearchCondition *previous);
    CaseSearchCondition &merge(const std::optional<CaseSearchCondition> &previous) {
        return merge(previous ? &*previous : nullptr);
    }

    // Stage code to count in list order; a later entry with the same code replaces an earlier one.
    static json::object getLitigationStatusMap(const QList<LitigationStatusAndNumber> &list);
    static json::object getMediateStatusMap(const QList<MediateStatusAndNumber> &list);
};

// The stage counts of a "processNumber" value: one entry per key, in the object's order, the key
// read as a litigation stage (unknown codes give `pending`), the count an integer or null. A JSON
// text of an object is read like the object; any other kind gives no entries.
QList<LitigationStatusAndNumber> readLitigationStageCounts(const json::value &v);

// "0", "1", "2" for the three tabs; the empty text for no tab.
QString caseStatusCode(std::optional<CaseStatus> status);
