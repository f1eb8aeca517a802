#pragma once
// The status history of a case: one block per reported step with its time, its action and its
// review, expandable to the step's data, attachments and review time. The expanded flags live on
// the step records, so a step keeps its state when the user leaves the view and comes back.
#include "model/entity/case_litigation_status.h"

#include <QList>
#include <QWidget>

class QVBoxLayout;

class LitigationInfoProcessPage : public QWidget {
    Q_OBJECT
public:
    // `steps` is the model's list; it must outlive the view.
    explicit LitigationInfoProcessPage(QList<CaseLitigationDealTimeLine> &steps, QWidget *parent = nullptr);
    void toggle(qsizetype index);

private:
    void rebuild();
    QWidget *buildStep(qsizetype index, QWidget *parent);
    QList<CaseLitigationDealTimeLine> &_steps;
    QVBoxLayout *_list;
    QWidget *_column;
};
