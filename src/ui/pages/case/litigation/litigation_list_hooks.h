#pragma once
// Pages of other parts of the litigation work that the lists open in a side window: a package's
// case-file assembly ("组卷"), a claim application's detail ("查看申领详情") and the judgment-effective
// dialog of a to-do row ("确认生效"). Their parts install the makers at start (casepages::installAll).
#include "model/entity/case_asset_package_info.h"
#include "model/entity/case_todo_info.h"

#include <QCoroTask>
#include <QWidget>
#include <functional>

namespace litigationlists {

using GroupVolumePageMaker = std::function<QWidget *(const CaseAssetPackageInfo &package)>;
// applyId: the application attached to the package, absent when none is known (the package list).
using ApplyDetailPageMaker =
    std::function<QWidget *(const QString &assetPkgId, const std::optional<QString> &applyId)>;
// Opens the dialog over `opener`; completes when it has closed.
using JudgmentEffectiveDialog = std::function<QCoro::Task<void>(CaseTodoInfo row, QWidget *opener)>;

void setGroupVolumePageMaker(GroupVolumePageMaker maker);
void setApplyDetailPageMaker(ApplyDetailPageMaker maker);
void setJudgmentEffectiveDialog(JudgmentEffectiveDialog dialog);

// The page; null (and nothing opens) only when its part was never installed.
QWidget *makeGroupVolumePage(const CaseAssetPackageInfo &package);
QWidget *makeApplyDetailPage(const QString &assetPkgId, const std::optional<QString> &applyId);
QCoro::Task<void> showJudgmentEffectiveUpdateDialog(CaseTodoInfo row, QWidget *opener);

} // namespace litigationlists
