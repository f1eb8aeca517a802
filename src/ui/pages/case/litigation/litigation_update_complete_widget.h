#pragma once
// What a litigation report leaves on screen once the platform took it: the blue card "更新成功，等待
// 审核" with the step before and after the report and today's date, the reported values and
// documents below it, and, for a judgment or an ended execution, the reminder to post the paper
// documents.
#include "model/entity/case_litigation_status.h"
#include "view_model/case/litigation/litigation_update_summary.h"

#include <QWidget>
#include <memory>
#include <optional>

class LitigationUpdateCompleteWidget : public QWidget {
    Q_OBJECT
public:
    // `summary` is shared with its holder: the view takes the next status out of it, so a later
    // view of the same summary neither shows the arrow again nor reminds twice.
    LitigationUpdateCompleteWidget(LitigationStatus status, std::shared_ptr<UpdateSummary> summary,
                                   QWidget *parent = nullptr);

    const std::optional<LitigationStatus> &nextStatus() const { return _nextStatus; }
    // The reminder's text for a next status, none when it takes no reminder.
    static std::optional<QString> reminderText(std::optional<LitigationStatus> nextStatus);
    // Test hook: the delay of the reminder (500 ms).
    static void setReminderDelayMs(int ms);

private:
    std::optional<LitigationStatus> _nextStatus;
};
