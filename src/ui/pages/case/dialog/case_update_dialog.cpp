#include "ui/pages/case/dialog/case_update_dialog.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/view_state_widget.h"

namespace {
LitigationUpdatePageMaker g_litigation;
MediateUpdatePageMaker g_mediate;

QWidget *standIn(const QString &id) {
    auto *w = new ViewStateWidget(QString(), QStringLiteral("暂无数据"), QString());
    w->setProperty("caseId", id);
    return w;
}
} // namespace

void setLitigationUpdatePageMaker(LitigationUpdatePageMaker maker) { g_litigation = std::move(maker); }
void setMediateUpdatePageMaker(MediateUpdatePageMaker maker) { g_mediate = std::move(maker); }

QCoro::Task<std::optional<bool>> showLitigationUpdateDialog(QString caseId, QWidget *opener,
                                                             std::optional<QList<LitigationStatus>> initStatusList,
                                                             std::optional<QString> title) {
    QWidget *page = g_litigation ? g_litigation(caseId, initStatusList.value_or(QList<LitigationStatus>())) : nullptr;
    co_return co_await DialogHelper::showRightWindow<bool>(page ? page : standIn(caseId), opener,
                                                           title.value_or(QStringLiteral("案件状态更新")), 2.2);
}

QCoro::Task<std::optional<bool>> showMediateUpdateDialog(QWidget *opener, QString mediateId) {
    QWidget *page = g_mediate ? g_mediate(mediateId) : nullptr;
    co_return co_await DialogHelper::showRightWindow<bool>(page ? page : standIn(mediateId), opener,
                                                           QStringLiteral("调解状态更新"), 2.2);
}
