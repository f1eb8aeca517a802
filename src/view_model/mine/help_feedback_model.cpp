/*
 * Loads the help articles and the earlier suggestions, and sends new ones. The two lists have
 * separate counters, so reloading one never discards an answer for the other; within one list the
 * newest load wins and an overtaken one returns false. Sending is guarded by a flag instead, which
 * admits one request at a time.
 */
#include "view_model/mine/help_feedback_model.h"

#include <QPointer>

#include "net/service/user_service.h"
#include "view_model/base/my_toast.h"

HelpFeedbackModel::HelpFeedbackModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<bool> HelpFeedbackModel::loadHelpList(bool init) {
    QPointer<HelpFeedbackModel> self(this);
    const auto generation = ++_helpLoad;
    if (init)
        setBusy();
    try {
        QList<HelpItemInfo> list = co_await userService().helpList();
        // An overtaken load leaves the view state alone too, since the newer load will set it.
        if (!self || self->_helpLoad != generation)
            co_return false;
        self->_helpList = std::move(list);
        self->setIdle();
        co_return true;
    } catch (...) {
        if (self && self->_helpLoad == generation)
            self->setError(std::current_exception());
        co_return false;
    }
}

QCoro::Task<bool> HelpFeedbackModel::loadQAList() {
    QPointer<HelpFeedbackModel> self(this);
    const auto generation = ++_qaLoad;
    try {
        QList<HelpFeedbackInfo> list = co_await userService().helpFeedList();
        if (!self || self->_qaLoad != generation)
            co_return false;
        self->_feedbackList = std::move(list);
        // Notifies without touching the view state, which follows the article load and failed
        // sends.
        self->notifyListeners();
        co_return true;
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> HelpFeedbackModel::feedback(QString advice) {
    if (_sending)
        co_return false;
    QPointer<HelpFeedbackModel> self(this);
    // Set before the first suspension, so a second call made while the request runs already sees
    // it.
    _sending = true;
    try {
        (void)co_await userService().feedback(advice);
    } catch (...) {
        if (self) {
            self->_sending = false;
            self->setError(std::current_exception());
            if (self->viewStateError())
                MyToast::show(self->viewStateError()->message);
        }
        co_return false;
    }
    if (self)
        self->_sending = false;
    // The platform has accepted the suggestion by now, so the result is true even if the model is
    // gone.
    co_return true;
}
