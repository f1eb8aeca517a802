#pragma once
// The mediation history of a case ("状态跟踪"): its reports on the case pages' time line, in the
// platform's order, each with its time, a header that folds its details, the review label and the
// review time. The folded state lives on the step records, so it survives leaving and re-entering
// the view.
#include "model/entity/mediate_info.h"

#include <QWidget>

class CaseStatusTimeline;

class MediateInfoProcessPage : public QWidget {
    Q_OBJECT
public:
    // The steps are the model's: the view flips their expanded flags.
    explicit MediateInfoProcessPage(QList<CaseMediateDealTimeLine> *steps, QWidget *parent = nullptr);
    // The header button of each step, in order.
    QList<QWidget *> headers() const;
    CaseStatusTimeline *timeline() const { return _timeline; }

private:
    void rebuild();
    QList<CaseMediateDealTimeLine> *_steps;
    CaseStatusTimeline *_timeline;
};
