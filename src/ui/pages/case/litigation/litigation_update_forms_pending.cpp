// The judgment, execution and settlement forms come in their own files; until then these steps
// show an empty card and have nothing to submit.
#include "ui/pages/case/litigation/litigation_update_widget.h"

// Answers each of these judgment, execution, settlement and withdrawal steps with an empty widget
// list. The parameters are unnamed because no body reads them, and no slot, summary row or model
// call is involved. Since setSubmit is not called either, building such a step installs no submit
// handler. The signatures match those of the working builders, so a caller treats both alike and
// has to cope with a list without items.
QList<QWidget *> LitigationUpdateWidget::_buildJudgementWinWidgets(const QString &, LitigationStatus) { return {}; }
QList<QWidget *> LitigationUpdateWidget::_buildJudgementFailedWidgets(const QString &) { return {}; }
QList<QWidget *> LitigationUpdateWidget::_buildJudgmentTakesEffectWidgets(const QString &, LitigationStatus) {
    return {};
}
QList<QWidget *> LitigationUpdateWidget::_buildExecuteCaseWidgets(const QString &, LitigationStatus) { return {}; }
QList<QWidget *> LitigationUpdateWidget::_buildNotExecuteWidgets(const QString &, LitigationStatus) { return {}; }
QList<QWidget *> LitigationUpdateWidget::_buildFinalExecutionWidgets(const QString &, LitigationStatus) { return {}; }
QList<QWidget *> LitigationUpdateWidget::_buildCompromiseWidgets(const QString &, LitigationStatus) { return {}; }
QList<QWidget *> LitigationUpdateWidget::_buildExecutionOfJudgmentWidgets(const QString &, LitigationStatus) {
    return {};
}
QList<QWidget *> LitigationUpdateWidget::_buildWithdrawalOfRepaymentWidgets(const QString &, LitigationStatus) {
    return {};
}
QList<QWidget *> LitigationUpdateWidget::_buildWithdrawalOfNonRepaymentWidgets(const QString &, LitigationStatus) {
    return {};
}
QList<QWidget *> LitigationUpdateWidget::_buildExecutionAndClosureWidgets(const QString &, LitigationStatus) {
    return {};
}
