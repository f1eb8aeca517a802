#include "ui/pages/case/litigation/apply_receive_case_history_page.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/widget/case_list_view_state.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/provider_widget.h"

#include <QVBoxLayout>

namespace {

CaseCard packageCard(const CaseAssetPackageInfo &package) {
    const ApplyPackageText text = applyPackageText(package);
    return CaseCard{text.title, text.lines, QString(), QString()};
}

} // namespace

ApplyReceiveCaseHistoryPage::ApplyReceiveCaseHistoryPage(QWidget *parent)
    : QWidget(parent), _model(new ApplyReceiveCaseHistoryModel) {
    fillBackground(this, QColor(0xED, 0xED, 0xED));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new MyAppBar(QStringLiteral("案件申领记录"), Qt::white, this));
    _provider = new ProviderWidget<ApplyReceiveCaseHistoryModel>(
        _model,
        [this](ProviderWidget<ApplyReceiveCaseHistoryModel> *, ApplyReceiveCaseHistoryModel *m, QWidget *current) {
            QWidget *shown = buildCaseListState<ApplyReceiveCaseHistoryModel>(
                m, current, QStringLiteral("暂无数据"), 3, &packageCard, [this](CaseCardList *list) {
                    connect(list, &QAbstractItemView::clicked, this,
                            [this](const QModelIndex &index) { openDetail(index.row()); });
                    KeyboardUtil::activateRowOnEnter(list, [this](int row) { openDetail(row); });
                });
            if (auto *list = qobject_cast<CaseCardList *>(shown))
                list->setEnablePullUp(!m->list().isEmpty());
            return shown;
        },
        [](ApplyReceiveCaseHistoryModel *m) { (void)m->initData(); }, this);
    _provider->layout()->setContentsMargins(14, 12, 14, 0);
    l->addWidget(_provider, 1);
}

CaseCardList *ApplyReceiveCaseHistoryPage::list() const { return qobject_cast<CaseCardList *>(_provider->content()); }

void ApplyReceiveCaseHistoryPage::openDetail(int row) {
    if (row < 0 || row >= _model->list().size())
        return;
    const CaseAssetPackageInfo &package = _model->list().at(row);
    // The list is not reloaded when the detail closes.
    DialogHelper::openRightWindow(new ApplyReceiveCaseDetailPage(package.id, package.applyRecordId),
                                  this, QStringLiteral("案件申领详情"), 2.2);
}
