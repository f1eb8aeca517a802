#include "ui/pages/case/dialog/case_update_dialog.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/mediate/mediate_update_page.h"

#include <QDebug>

namespace {
LitigationUpdatePageMaker g_litigation;
} // namespace

void setLitigationUpdatePageMaker(LitigationUpdatePageMaker maker) { g_litigation = std::move(maker); }

QCoro::Task<std::optional<bool>> showLitigationUpdateDialog(QString caseId, QWidget *opener,
                                                             std::optional<QList<LitigationStatus>> initStatusList,
                                                             std::optional<QString> title) {
    QWidget *page = g_litigation ? g_litigation(caseId, initStatusList.value_or(QList<LitigationStatus>())) : nullptr;
    if (!page) {
        qWarning() << "showLitigationUpdateDialog: the litigation update page is not installed";
        co_return std::nullopt;
    }
    co_return co_await DialogHelper::showRightWindow<bool>(page, opener, title.value_or(QStringLiteral("案件状态更新")),
                                                           2.2);
}

QCoro::Task<std::optional<bool>> showMediateUpdateDialog(QWidget *opener, QString mediateId) {
    co_return co_await DialogHelper::showRightWindow<bool>(new MediateUpdatePage(mediateId), opener,
                                                           QStringLiteral("调解状态更新"), 2.2);
}
