/*
 * Keeps three replaceable callbacks in file-level variables, so that callers can open a page or
 * dialog without including its class. Each setter overwrites the callback held before. While a
 * callback is empty, its opener logs a warning and gives back null, or completes at once in the
 * case of the dialog.
 */
#include "ui/pages/case/litigation/litigation_list_hooks.h"

#include <QDebug>

namespace litigationlists {
namespace {
GroupVolumePageMaker g_groupVolume;
ApplyDetailPageMaker g_applyDetail;
JudgmentEffectiveDialog g_judgment;
} // namespace

void setGroupVolumePageMaker(GroupVolumePageMaker maker) { g_groupVolume = std::move(maker); }
void setApplyDetailPageMaker(ApplyDetailPageMaker maker) { g_applyDetail = std::move(maker); }
void setJudgmentEffectiveDialog(JudgmentEffectiveDialog dialog) { g_judgment = std::move(dialog); }

QWidget *makeGroupVolumePage(const CaseAssetPackageInfo &package) {
    if (!g_groupVolume)
        qWarning() << "litigationlists: the case-file assembly page is not installed";
    return g_groupVolume ? g_groupVolume(package) : nullptr;
}

QWidget *makeApplyDetailPage(const QString &assetPkgId, const std::optional<QString> &applyId) {
    if (!g_applyDetail)
        qWarning() << "litigationlists: the claim application page is not installed";
    return g_applyDetail ? g_applyDetail(assetPkgId, applyId) : nullptr;
}

// The row comes by value and is moved on, so the dialog does not depend on the caller's copy while
// it is open.
QCoro::Task<void> showJudgmentEffectiveUpdateDialog(CaseTodoInfo row, QWidget *opener) {
    if (!g_judgment) {
        qWarning() << "litigationlists: the judgment-effective dialog is not installed";
        co_return;
    }
    co_await g_judgment(std::move(row), opener);
}

} // namespace litigationlists
