/*
 * Turns the model's mediation records into steps for the shared time line. A click on a header
 * flips the flag on the record and converts the whole list again, so the records are the only
 * state and must outlive this view.
 */
#include "ui/pages/case/mediate/mediate_info_process_widget.h"

#include "ui/pages/case/widget/case_status_timeline.h"

#include <QAbstractButton>
#include <QVBoxLayout>

// Since the flags live on the records, a new view finds the later steps as they were left, while
// the first is opened again each time.
MediateInfoProcessPage::MediateInfoProcessPage(QList<CaseMediateDealTimeLine> *steps, QWidget *parent)
    : QWidget(parent), _steps(steps), _timeline(new CaseStatusTimeline(this)) {
    // The first step opens when the view starts.
    if (!_steps->isEmpty())
        (*_steps)[0].expanded = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_timeline);
    connect(_timeline, &CaseStatusTimeline::toggled, this, [this](int i) {
        // The list belongs to the model and may have changed since the time line was filled, so
        // the index is checked against its present size.
        if (i < 0 || i >= _steps->size())
            return;
        (*_steps)[i].expanded = !(*_steps)[i].expanded;
        rebuild();
    });
    rebuild();
}

QList<QWidget *> MediateInfoProcessPage::headers() const {
    QList<QWidget *> out;
    for (QAbstractButton *b : _timeline->headers())
        out << b;
    return out;
}

void MediateInfoProcessPage::rebuild() {
    QList<CaseTimelineStep> shown;
    for (const CaseMediateDealTimeLine &step : *_steps) {
        CaseTimelineStep s;
        s.time = step.createTime.value_or(QString());
        s.title = getMediateStatusOperateDescription(step.mediationStatus);
        s.review = step.approved;
        s.expanded = step.expanded;
        if (step.mediationStatus == MediateStatus::abolished)
            s.notice = QStringLiteral("该调解任务已失效");
        // Only text rows become cells; the files are gathered separately below from the same
        // status.
        for (const ReviewMaterialRow &row : buildMediateReviewMaterialItems(step.mediationDate, step.note,
                                                                            step.repaymentInfoEntity,
                                                                            step.mediationStatus, true))
            if (row.kind == ReviewMaterialRow::Kind::text)
                s.cells.append({row.label, row.value});
        s.cells.append({QStringLiteral("调解人员："), step.mediatorName.value_or(QString())});
        s.files = buildMediateReviewFileItems(step.fileIds, step.mediationStatus);
        // The review date serves both the review and the cancellation.
        s.setReviewTime(step.approved, step.createTime, step.reviewDate, step.reviewDate);
        shown << s;
    }
    // No record is skipped above, so position i on the time line is record i, which the toggled
    // handler relies on.
    _timeline->setSteps(shown);
}
