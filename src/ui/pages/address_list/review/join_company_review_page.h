#pragma once
// The result of one application to join an organisation, in the side window "申请结果": its status
// with the matching time, the reason of a refusal, and "取消申请" while it waits or "重新提交" after
// a refusal. Cancelling asks first and closes the window only when the platform took it.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

class ApplyJoinCompanyReviewModel;
#include "ui/widgets/app_bottom_button.h"
class QVBoxLayout;

class CompanyJoinReviewPage : public QWidget {
    Q_OBJECT
public:
    explicit CompanyJoinReviewPage(QString infoId, QWidget *parent = nullptr);
    ~CompanyJoinReviewPage() override;

    ApplyJoinCompanyReviewModel *model() const { return _model; }
    // The foot button while one is offered, else null.
    AppBottomButton *actionButton() const { return _action; }

private:
    void rebuild();
    QCoro::Task<void> cancel();
    QCoro::Task<void> resubmit();

    QString _infoId;
    ApplyJoinCompanyReviewModel *_model;
    QVBoxLayout *_layout;
    QPointer<QWidget> _body;
    QPointer<AppBottomButton> _action;
    bool _running = false;
};
