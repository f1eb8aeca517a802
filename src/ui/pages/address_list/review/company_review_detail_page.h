#pragma once
// The result of one application to create an organisation, in the side window "申请结果": its status
// with the matching time, the reason of a refusal, the data that was sent, and "取消申请" while it
// waits or "重新提交" after a refusal. "重新提交" sends nothing: the window closes with the
// application's data (a CompanyCreateInfo), which the opener puts into the creation form. Cancelling
// asks first and closes the window only when the platform took it.
#include "model/entity/company_review_info.h"

#include <QCoroTask>
#include <QMetaType>
#include <QPointer>
#include <QWidget>

class CompanyReviewDetailModel;
#include "ui/widgets/app_bottom_button.h"
class QVBoxLayout;

Q_DECLARE_METATYPE(CompanyCreateInfo)

class CompanyReviewDetailPage : public QWidget {
    Q_OBJECT
public:
    explicit CompanyReviewDetailPage(QString infoId, QWidget *parent = nullptr);
    ~CompanyReviewDetailPage() override;

    CompanyReviewDetailModel *model() const { return _model; }
    AppBottomButton *actionButton() const { return _action; }

private:
    void rebuild();
    QCoro::Task<void> cancel();
    void resubmit();

    QString _infoId;
    CompanyReviewDetailModel *_model;
    QVBoxLayout *_layout;
    QPointer<QWidget> _body;
    QPointer<AppBottomButton> _action;
    bool _running = false;
};
