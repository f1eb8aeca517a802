#include "ui/pages/case/dialog/case_update_dialog.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/litigation/litigation_update_page.h"
#include "ui/pages/case/mediate/mediate_update_page.h"

QCoro::Task<std::optional<bool>> showLitigationUpdateDialog(QString caseId, QWidget *opener,
                                                             std::optional<QList<LitigationStatus>> initStatusList,
                                                             std::optional<QString> title) {
    if (initStatusList && initStatusList->isEmpty())
        initStatusList.reset();
    co_return co_await DialogHelper::showRightWindow<bool>(new LitigationUpdatePage(caseId, initStatusList), opener,
                                                           title.value_or(QStringLiteral("案件状态更新")), 2.2);
}

QCoro::Task<std::optional<bool>> showMediateUpdateDialog(QWidget *opener, QString mediateId) {
    co_return co_await DialogHelper::showRightWindow<bool>(new MediateUpdatePage(mediateId), opener,
                                                           QStringLiteral("调解状态更新"), 2.2);
}
