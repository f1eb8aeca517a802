#pragma once
// The request to close the account: the three conditions the platform checks, and "申请注销", which
// asks to confirm (closing an account cannot be undone) and then sends the request. A closed account
// signs out at once; a refusal shows the platform's reason and leaves everything as it was.
#include <QCoroTask>
#include <QWidget>

class AccountCancellationModel;
class MyButton;

class AccountCancellationPage : public QWidget {
    Q_OBJECT
public:
    // Shown in a side window, whose title stands for a title bar.
    explicit AccountCancellationPage(QWidget *parent = nullptr);
    ~AccountCancellationPage() override;

    AccountCancellationModel *model() const { return _model; }
    MyButton *applyButton() const { return _apply; }

private:
    QCoro::Task<void> cancelAccount();

    AccountCancellationModel *_model;
    MyButton *_apply = nullptr;
    bool _running = false;
};
