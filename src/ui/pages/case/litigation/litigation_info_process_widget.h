#pragma once
// The status history of a litigation case ("状态跟踪"): its reported steps on the case pages' time
// line, each with the step's data, attachments and review time. The expanded flags live on the step
// records, so a step keeps its state when the user leaves the view and comes back.
#include "model/entity/case_litigation_status.h"

#include <QList>
#include <QWidget>

class CaseStatusTimeline;

class LitigationInfoProcessPage : public QWidget {
    Q_OBJECT
public:
    // `steps` is the model's list; it must outlive the view.
    explicit LitigationInfoProcessPage(QList<CaseLitigationDealTimeLine> &steps, QWidget *parent = nullptr);
    void toggle(qsizetype index);
    CaseStatusTimeline *timeline() const { return _timeline; }

private:
    void rebuild();
    QList<CaseLitigationDealTimeLine> &_steps;
    CaseStatusTimeline *_timeline;
};
