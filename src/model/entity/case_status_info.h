#pragma once
// The case-status counters of the home page and the fixed tree of groups and leaves built from them.
#include "model/entity/case_litigation_status.h"
#include "util/json.h"

#include <QList>
#include <QString>
#include <optional>

// Each counter is read from the key of its own name: an integer, null or absent (0).
struct CaseStatusInfo {
    qint64 beforeDisposal = 0; // waiting to be handled (group total)
    qint64 disposal = 0;       // being handled (group total)
    qint64 afterDisposal = 0;  // finished (group total)
    qint64 caseSendStatus = 0; // waiting to be taken
    qint64 litigation411 = 0;
    qint64 litigation412 = 0;
    qint64 litigation420 = 0;
    qint64 litigation421 = 0;
    qint64 litigation431 = 0;
    qint64 litigation440 = 0;
    qint64 execution520 = 0;
    qint64 mediation = 0; // settled
    qint64 litigation494 = 0;
    qint64 litigation496 = 0;
    qint64 litigation491 = 0;
    qint64 litigation492 = 0;
    qint64 litigation493 = 0;
    qint64 litigation495 = 0;
    qint64 execution593 = 0;
    qint64 execution592 = 0;
    qint64 caseSendStatus290 = 0; // taken
    qint64 execution591 = 0;
    qint64 execution500 = 0;

    static CaseStatusInfo fromJson(const json::object &o);
};

struct PageCaseStatus {
    QString name;
    qint64 count = 0;
    std::optional<LitigationStatus> status; // null for the groups and for "待接单"
    QList<PageCaseStatus> children;         // the group's leaves in display order
};

struct PageCaseStatusInfo {
    PageCaseStatus pending;
    PageCaseStatus process;
    PageCaseStatus completed;
};

// The tree of 3 groups and 20 leaves; without counters every count is 0. The counts are copies.
PageCaseStatusInfo convertPageCaseStatus(const std::optional<CaseStatusInfo> &statusInfo = std::nullopt);
