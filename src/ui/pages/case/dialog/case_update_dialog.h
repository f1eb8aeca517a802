#pragma once
// The progress-update forms of a litigation case and of a court-attached mediation, each in a side
// window. The forms close without a value: the opener reloads when the window has closed.
#include "model/entity/case_litigation_status.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>
#include <optional>

// The litigation form is installed at start (casepages::installAll); a test may stand in for it.
using LitigationUpdatePageMaker = std::function<QWidget *(const QString &caseId, const QList<LitigationStatus> &)>;
void setLitigationUpdatePageMaker(LitigationUpdatePageMaker maker);

QCoro::Task<std::optional<bool>> showLitigationUpdateDialog(QString caseId, QWidget *opener,
                                                             std::optional<QList<LitigationStatus>> initStatusList = {},
                                                             std::optional<QString> title = {});
QCoro::Task<std::optional<bool>> showMediateUpdateDialog(QWidget *opener, QString mediateId);
