#pragma once
// The page on which a lawyer reports the next step of one litigation case, shown in the side
// window: the case's key facts, the step chooser with the chosen step's form, the completion view
// once a report went through, and "启动执行" where the case allows it.
#include "model/entity/case_litigation_status.h"
#include "ui/pages/case/widget/case_facts_card.h"
#include "view_model/case/litigation/litigation_update_summary.h"

#include <QCoroTask>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>

class LitigationStatusUpdateModel;
class LitigationUpdateWidget;
class LitigationUpdateCompleteWidget;
class AppBottomButton;
template <typename M>
class ProviderWidget;

class LitigationUpdatePage : public QWidget {
    Q_OBJECT
public:
    LitigationUpdatePage(QString caseId, std::optional<QList<LitigationStatus>> initStatusList = std::nullopt,
                         QWidget *parent = nullptr);

    LitigationStatusUpdateModel *model() const;
    const QString &caseId() const { return _caseId; }
    // The steps offered first; none lets the platform's tasks decide.
    const std::optional<QList<LitigationStatus>> &initStatusList() const { return _initStatusList; }
    // The chooser while the report is being made; null once it was sent (or while loading).
    LitigationUpdateWidget *updateWidget() const;
    LitigationUpdateCompleteWidget *completeWidget() const;
    CaseFactsCard *factsCard() const;
    AppBottomButton *startExecutionButton() const;
    const std::shared_ptr<UpdateSummary> &summary() const { return _summary; }

    // "启动执行": asks, then starts execution and reloads the case.
    QCoro::Task<void> confirmStartExecution();

private:
    QWidget *build(LitigationStatusUpdateModel *model);
    QCoro::Task<void> startExecution();

    QString _caseId;
    std::optional<QList<LitigationStatus>> _initStatusList;
    std::shared_ptr<UpdateSummary> _summary;
    ProviderWidget<LitigationStatusUpdateModel> *_provider = nullptr;
};
