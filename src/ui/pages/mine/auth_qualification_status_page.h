#pragma once
// The qualification as the platform holds it: its review state, the certificate's particulars (the
// number masked), the reason of a refusal, and the button that starts the flow again.
#include <QWidget>

#include "ui/widgets/provider_widget.h"
#include "view_model/mine/auth_qualification_model.h"

class MyButton;

class AuthQualificationStatusPage : public QWidget {
    Q_OBJECT
public:
    explicit AuthQualificationStatusPage(QWidget *parent = nullptr);
    AuthQualificationModel *model() const { return _provider->model(); }
    // The bottom button; null while none is shown (pending, busy, error).
    MyButton *actionButton() const { return _action; }

private:
    QWidget *build(AuthQualificationModel *m);
    void restart();
    ProviderWidget<AuthQualificationModel> *_provider;
    MyButton *_action = nullptr;
};
