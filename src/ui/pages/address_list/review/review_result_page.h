#pragma once
// The frame both application results share, in the side window "申请结果": the load states, the
// status card with the matching time, the reason of a refusal, the cards a kind adds, and the foot
// button ("取消申请" while it waits, "重新提交" after a refusal). Cancelling asks first and closes
// the window only when the platform took it; one foot action runs at a time.
#include "model/entity/company_review_info.h"
#include "ui/pages/address_list/review/review_status_card.h"
#include "ui/widgets/app_bottom_button.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class BaseModel;
class QVBoxLayout;

class ReviewResultPage : public QWidget {
    Q_OBJECT
public:
    // The foot button while one is offered, else null.
    AppBottomButton *actionButton() const { return _action; }

protected:
    // What a kind of application tells the frame about its loaded record.
    struct Shown {
        CompanyReviewStatus status;
        reviewcard::Times times;
        std::optional<QString> refusal; // the reason shown when refused
        QList<QWidget *> cards;         // further cards under the status
    };

    // Takes the model as its child.
    ReviewResultPage(QString infoId, const QString &name, BaseModel *model, QWidget *parent);

    // Starts the first load; subclasses call it once their model is set up.
    void start();
    const QString &infoId() const { return _infoId; }

    virtual void load() = 0;
    // Whether a record is loaded.
    virtual bool hasRecord() const = 0;
    // Builds what the loaded record shows; nothing when its status is unknown.
    virtual std::optional<Shown> shown() const = 0;
    virtual QCoro::Task<bool> cancelCall() = 0;
    virtual QCoro::Task<void> resubmit() = 0;

    // Runs a foot action: the button greyed and the busy indicator while it runs, the button back
    // when it fails. True when it went through.
    QCoro::Task<bool> runFootAction(std::function<QCoro::Task<bool>()> call);

private:
    void rebuild();
    QCoro::Task<void> cancel();

    QString _infoId;
    BaseModel *_model;
    QVBoxLayout *_layout;
    QPointer<QWidget> _body;
    QPointer<AppBottomButton> _action;
    bool _running = false;
};
