#pragma once
// Who may report the next step of a litigation case. Every way into the update page (the case
// lists' "更新", the case page's action button) asks this one rule, so that a case cannot be updated
// from one place while another refuses it:
//  - the case is the user's own (he is its lawyer or its disposal lawyer);
//  - no earlier report of it waits for the platform's review;
//  - its stage still has a next step: a case that ended (refused, rejected, withdrawn, settled,
//    repaid, not executed, execution ended or closed) takes no further report, except that the
//    organisation that resumes executions ("1002") reopens an ended or closed execution.
// The platform checks again on its side; the client only spares the user a form it would refuse.
#include "model/entity/case_info.h"
#include "model/entity/case_litigation_status.h"

#include <QList>
#include <QString>
#include <optional>

struct LitigationUpdateSubject {
    bool ownCase = false;   // the signed-in user is the case's lawyer or disposal lawyer
    bool reviewing = false; // a report of the case waits for review
    LitigationStatus stage = LitigationStatus::pending;
    std::optional<QString> companyId; // the selected organisation
};

namespace litigationaccess {

// The user's id matches the case's lawyer or disposal lawyer (an empty id never matches).
bool isOwnCase(const QString &userId, const std::optional<QString> &lawyerId,
               const std::optional<QString> &disposalLawyerId);
// The stages after which the platform offers no further step.
bool isFinalStage(LitigationStatus stage);
// The organisation reopens an ended or closed execution.
bool resumesExecution(const std::optional<QString> &companyId, LitigationStatus stage);
// The steps the update page is opened with: only the execution filing for a resumption, else
// none (the platform's tasks decide).
std::optional<QList<LitigationStatus>> initStatusListFor(const std::optional<QString> &companyId,
                                                         LitigationStatus stage);

bool mayUpdateLitigationCase(const LitigationUpdateSubject &subject);
// The case page's "更新案件状态": the page only opens cases of the user's organisation, so the review
// and the stage decide; a resumption has its own button there.
bool canUpdateLitigationCase(const CaseInfoDetail &info);
// The subject of a case-list row for the signed-in user in the selected organisation.
LitigationUpdateSubject subjectOf(const CaseInfo &row, const QString &userId, const std::optional<QString> &companyId);

} // namespace litigationaccess
