#include "ui/pages/case/widget/virtual_case_widget.h"

#include "ui/pages/case/widget/case_list_view_state.h"
#include "view_model/base/my_toast.h"

namespace {
QString orEmpty(const std::optional<QString> &s) { return s.value_or(QString()); }
QString number(const std::optional<double> &v) {
    return v ? QString::number(*v, 'f', *v == std::floor(*v) ? 0 : 2) : QString();
}
} // namespace

CaseCard cooperationCaseCard(const CooperationCase &c) {
    return CaseCard{QString(),
                    {{QStringLiteral("客户名称："), orEmpty(c.partACoName)},
                     {QStringLiteral("案件件数："), (c.caseNum ? QString::number(*c.caseNum) : QString()) + QStringLiteral("件")},
                     {QStringLiteral("案件件均："), number(c.caseAvgPrice) + QStringLiteral("元/件")},
                     {QStringLiteral("处置区域："), orEmpty(c.debtorDomicileArea)}},
                    QString(),
                    QStringLiteral("我要接单"),
                    QColor()};
}

VirtualCasePage::VirtualCasePage(QWidget *parent)
    : ProviderWidget<VirtualCaseModel>(
          new VirtualCaseModel,
          [](ProviderWidget *, VirtualCaseModel *m, QWidget *current) {
              return buildCaseListState<VirtualCaseModel>(
                  m, current, QStringLiteral("未查询到机构信息"), 4, &cooperationCaseCard, [](CaseCardList *list) {
                      // Assistive technology lists the cards, each with its lines as texts and its
                      // button "我要接单".
                      list->setRowsAreWidgets(true);
                      list->setAccessibleName(QStringLiteral("合作案源"));
                      QObject::connect(list, &CaseCardList::buttonClicked, list,
                                       [] { MyToast::show(QStringLiteral("请前往手机端接单")); });
                  });
          },
          [](VirtualCaseModel *m) { (void)m->initData(); }, parent) {
    setObjectName(QStringLiteral("VirtualCasePage"));
    layout()->setContentsMargins(0, 20, 0, 0);
}
