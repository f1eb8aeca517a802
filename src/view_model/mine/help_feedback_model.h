#pragma once
// Help and feedback: the platform's help articles, the user's earlier suggestions with their
// replies, and a new suggestion.
#include "model/entity/account_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <cstdint>

class HelpFeedbackModel : public BaseModel {
    Q_OBJECT
public:
    explicit HelpFeedbackModel(QObject *parent = nullptr);

    const QList<HelpItemInfo> &helpList() const { return _helpList; }
    const QList<HelpFeedbackInfo> &feedbackList() const { return _feedbackList; }
    bool isSending() const { return _sending; }

    // The articles; with init the view state is busy first. A failure keeps the list and sets
    // the error state. True when loaded.
    QCoro::Task<bool> loadHelpList(bool init = false);
    // The earlier suggestions (one page of 200); a failure changes and shows nothing.
    QCoro::Task<bool> loadQAList();
    // Sends one suggestion; a failure sets the error state and shows its text. A second call while
    // one runs sends nothing and gives false.
    QCoro::Task<bool> feedback(QString advice);

private:
    QList<HelpItemInfo> _helpList;
    QList<HelpFeedbackInfo> _feedbackList;
    std::uint64_t _helpLoad = 0;
    std::uint64_t _qaLoad = 0;
    bool _sending = false;
};
