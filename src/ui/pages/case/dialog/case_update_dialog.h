#pragma once
// The progress-update forms of a litigation case and of a court-attached mediation, each in a side
// window. The forms close without a value: the opener reloads when the window has closed.
#include "model/entity/case_litigation_status.h"

#include <QCoroTask>
#include <QWidget>
#include <optional>

// An empty preset list is no preset: the platform's tasks decide.
QCoro::Task<std::optional<bool>> showLitigationUpdateDialog(QString caseId, QWidget *opener,
                                                             std::optional<QList<LitigationStatus>> initStatusList = {},
                                                             std::optional<QString> title = {});
QCoro::Task<std::optional<bool>> showMediateUpdateDialog(QWidget *opener, QString mediateId);
