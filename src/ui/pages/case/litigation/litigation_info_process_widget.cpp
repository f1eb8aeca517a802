/*
 * Turns a case's status records into the steps of a time line and opens or closes one when it is
 * toggled. The expanded flag is changed on the caller's records, and rebuild() then makes a fresh
 * set of steps from them, so the records and the widget agree.
 */
#include "ui/pages/case/litigation/litigation_info_process_widget.h"

#include "ui/pages/case/widget/case_status_timeline.h"

#include <QVBoxLayout>

LitigationInfoProcessPage::LitigationInfoProcessPage(QList<CaseLitigationDealTimeLine> &steps, QWidget *parent)
    : QWidget(parent), _steps(steps), _timeline(new CaseStatusTimeline(this)) {
    // The first step is opened each time the view is built; the others keep the flags their
    // records carry.
    if (!_steps.isEmpty())
        _steps.first().expanded = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_timeline);
    connect(_timeline, &CaseStatusTimeline::toggled, this, [this](int index) { toggle(index); });
    rebuild();
}

void LitigationInfoProcessPage::toggle(qsizetype index) {
    if (index < 0 || index >= _steps.size())
        return;
    _steps[index].expanded = !_steps[index].expanded;
    rebuild();
}

void LitigationInfoProcessPage::rebuild() {
    QList<CaseTimelineStep> shown;
    for (const CaseLitigationDealTimeLine &step : _steps) {
        CaseTimelineStep s;
        s.time = step.createTime.value_or(QString());
        s.title = step.getStatusOperationDesc();
        s.review = step.caseReviewStatus;
        s.expanded = step.expanded;
        // Rows of a kind other than text are passed over; the attachments come from their own list
        // below.
        for (const ReviewMaterialRow &row : buildLitigationReviewInfoItems(step.caseExecutionEntity, step.litigationEntity,
                                                                           step.repaymentInfoEntity, step.operateCode))
            if (row.kind == ReviewMaterialRow::Kind::text)
                s.cells.append({row.label, row.value});
        s.cells.append({QStringLiteral("代理律师："), step.operator_.value_or(QString())});
        s.files = buildLitigationReviewFileItems(step.fileIds, step.operateCode);
        // The platform writes both the review and the cancellation into the review date.
        s.setReviewTime(step.caseReviewStatus, step.createTime, step.caseReviewDate, step.caseReviewDate);
        shown << s;
    }
    _timeline->setSteps(shown);
}
