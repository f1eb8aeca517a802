#pragma once
// The mediation history of a case ("状态跟踪"): one step per report, newest as the platform orders
// them, each with its time, a header that folds its details, the review label and the review time.
// The folded state lives on the step records, so it survives leaving and re-entering the view.
#include "model/entity/mediate_info.h"

#include <QWidget>

class QVBoxLayout;

class MediateInfoProcessPage : public QWidget {
    Q_OBJECT
public:
    // The steps are the model's: the view flips their expanded flags.
    explicit MediateInfoProcessPage(QList<CaseMediateDealTimeLine> *steps, QWidget *parent = nullptr);
    // The header button of each step, in order.
    QList<QWidget *> headers() const { return _headers; }

private:
    void rebuild();
    QList<CaseMediateDealTimeLine> *_steps;
    QVBoxLayout *_column;
    QWidget *_content = nullptr;
    QList<QWidget *> _headers;
};
