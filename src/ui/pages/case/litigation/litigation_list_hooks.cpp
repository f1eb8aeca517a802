#include "ui/pages/case/litigation/litigation_list_hooks.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/view_state_widget.h"

namespace litigationlists {
namespace {
GroupVolumePageMaker g_groupVolume;
ApplyDetailPageMaker g_applyDetail;
JudgmentEffectiveDialog g_judgment;

QWidget *standIn() { return new ViewStateWidget(QString(), QStringLiteral("暂无数据"), QString()); }
} // namespace

void setGroupVolumePageMaker(GroupVolumePageMaker maker) { g_groupVolume = std::move(maker); }
void setApplyDetailPageMaker(ApplyDetailPageMaker maker) { g_applyDetail = std::move(maker); }
void setJudgmentEffectiveDialog(JudgmentEffectiveDialog dialog) { g_judgment = std::move(dialog); }

QWidget *makeGroupVolumePage(const CaseAssetPackageInfo &package) {
    QWidget *page = g_groupVolume ? g_groupVolume(package) : nullptr;
    return page ? page : standIn();
}

QWidget *makeApplyDetailPage(const QString &assetPkgId, const std::optional<QString> &applyId) {
    QWidget *page = g_applyDetail ? g_applyDetail(assetPkgId, applyId) : nullptr;
    return page ? page : standIn();
}

QCoro::Task<void> showJudgmentEffectiveUpdateDialog(CaseTodoInfo row, QWidget *opener) {
    if (g_judgment) {
        co_await g_judgment(std::move(row), opener);
        co_return;
    }
    co_await DialogHelper::showRightWindow<bool>(standIn(), opener, QStringLiteral("判决生效"), 2.2);
}

} // namespace litigationlists
