#pragma once
// The rules that decide where the update page of a litigation case may be opened, kept in one place
// for the case lists and the case page:
//  - the lists' "更新" is offered on the user's own cases (he is their lawyer or disposal lawyer)
//    that have no report waiting for review, whatever their stage: the update page then offers the
//    steps the platform's tasks allow;
//  - the case page's "更新案件状态" also stops at the stages after which the platform offers no
//    further step (refused, rejected, withdrawn, settled, repaid, not executed, execution ended or
//    closed);
//  - the organisation that resumes executions ("1002") reopens an ended or closed execution, and the
//    update page then offers only the execution filing.
// The platform checks again on its side; the client only spares the user a form it would refuse.
#include "model/entity/case_info.h"
#include "model/entity/case_litigation_status.h"

#include <QList>
#include <QString>
#include <optional>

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

// The lists' "更新": the user's own case without a report under review.
bool mayUpdateFromList(const CaseInfo &row, const QString &userId);
// The case page's "更新案件状态": the page only opens cases of the user's organisation, so the review
// and the stage decide; a resumption has its own button there.
bool canUpdateLitigationCase(const CaseInfoDetail &info);

} // namespace litigationaccess
