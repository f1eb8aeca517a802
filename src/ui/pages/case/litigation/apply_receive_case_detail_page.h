#pragma once
// One claim application: its place in the queue, the package, the sample cases, the steps of the
// application with what the user has to do at each (sign, upload the contract), and cancelling.
#include "view_model/case/litigation/apply_receive_case_history_model.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QVBoxLayout;

class ApplyReceiveCaseDetailPage : public QWidget {
    Q_OBJECT
public:
    ApplyReceiveCaseDetailPage(std::optional<QString> assetPkgId, std::optional<QString> applyId, QWidget *parent = nullptr);
    ~ApplyReceiveCaseDetailPage() override;

    ApplyReceiveCaseHistoryModel *applyModel() const { return _applyModel; }
    QWidget *findByText(const QString &text) const;

    void loadData();
    void cancelApply();
    void handleContract(bool upload);
    void loadContractTemplate();
    void viewSampleCases();

private:
    void rebuild();
    QWidget *buildTimeLineWidget(const CaseApplyReceiveDetail &detail, QWidget *parent);
    QWidget *buildStepWidget(const CaseApplyTimeLine &step, const CaseApplyReceiveDetail &detail, QWidget *parent);

    std::optional<QString> _assetPkgId;
    std::optional<QString> _applyId;
    ApplyReceiveCaseHistoryModel *_applyModel;
    QVBoxLayout *_layout;
    QPointer<QWidget> _body;
};
