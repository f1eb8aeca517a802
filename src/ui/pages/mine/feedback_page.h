#pragma once
// A new suggestion to the platform (at most 200 characters) and the user's earlier suggestions with
// the platform's replies.
#include <QCoroTask>
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/mine/help_feedback_model.h"

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class MyButton;

class FeedbackPage : public QWidget {
    Q_OBJECT
public:
    explicit FeedbackPage(QWidget *parent = nullptr);
    HelpFeedbackModel *model() const { return _provider->model(); }
    QPlainTextEdit *field() const { return _field; }
    QLabel *counter() const { return _counter; }
    MyButton *submitButton() const { return _submit; }
    // The earlier suggestions as shown, "问：..." and "答：..." per entry.
    QStringList historyTexts() const;

private:
    QWidget *build(HelpFeedbackModel *m);
    QCoro::Task<void> submit();
    void fitField();

    ProviderWidget<HelpFeedbackModel> *_provider;
    QWidget *_content = nullptr;
    QVBoxLayout *_column = nullptr;
    QWidget *_form = nullptr;
    QPlainTextEdit *_field = nullptr;
    QLabel *_counter = nullptr;
    QWidget *_buttonBox = nullptr;
    MyButton *_submit = nullptr;
    QWidget *_bottomBar = nullptr;
    QWidget *_history = nullptr;
};
