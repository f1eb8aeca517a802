/*
 * Shows the status steps of one case as a vertical time line. The constructor gives the provider a
 * model, a builder and the load call for the case id; build() then turns the model's view state
 * into a busy view, an error view with a retry, or a scrolling column made from the current steps.
 */
#include "ui/pages/case/litigation/case_status_process.h"

#include "ui/widgets/my_step.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"

#include <QScrollArea>
#include <QVBoxLayout>

CaseStatusProcessPage::CaseStatusProcessPage(QString caseId, QWidget *parent)
    : QWidget(parent), _caseId(std::move(caseId)) {
    setObjectName(QStringLiteral("CaseStatusProcessPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    _body = new ProviderWidget<MediateCaseStatusModel>(
        new MediateCaseStatusModel,
        [this](ProviderWidget<MediateCaseStatusModel> *, MediateCaseStatusModel *m, QWidget *current) {
            return build(m, current);
        },
        [id = _caseId](MediateCaseStatusModel *m) { (void)m->initData(id); }, this);
    col->addWidget(_body);
}

QWidget *CaseStatusProcessPage::build(MediateCaseStatusModel *m, QWidget *current) {
    // The retry callback below keeps this guarded pointer and its own copy of the id, so a tap
    // after the model is gone does nothing.
    QPointer<MediateCaseStatusModel> guard(m);
    switch (m->viewState()) {
    case ViewState::busy:
        // A busy view already on show is handed back, so a repeated busy state does not swap it
        // for a new one.
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), [guard, id = _caseId] {
            if (guard)
                (void)guard->initData(id);
        });
    default:
        break;
    }
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("caseStatusSteps"));
    auto *col = new QVBoxLayout(inner);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(0);
    const auto &steps = m->steps();
    // The two position flags come from the index: a single step is both first and last, and an
    // empty list leaves only the stretch.
    for (int i = 0; i < steps.size(); ++i) {
        // The review date stands left of the circle, the step's label right of it.
        auto *step = new MyStep(std::nullopt, steps[i].caseReviewDate.value_or(QString()), steps[i].getStatusDesc(),
                                StepType::vertical, i == 0, i == steps.size() - 1, true, inner);
        step->setFixedHeight(64);
        step->setAccessibleName(steps[i].caseReviewDate.value_or(QString()) + QLatin1Char(' ') + steps[i].getStatusDesc());
        col->addWidget(step);
    }
    col->addStretch(1);
    scroll->setWidget(inner);
    scrollsText(scroll, QStringLiteral("诉讼状态")); // the steps are text; named as the window that shows them
    return scroll;
}
