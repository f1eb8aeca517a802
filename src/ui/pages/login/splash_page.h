#pragma once
// The first page: asks for the agreements on the first start, signs a stored user in again quietly,
// then gives its place to the login page or the main window.
#include <QWidget>
#include <functional>

#include <QCoroTask>

#include "ui/widgets/page_stack.h"

class UserModel;

class SplashPage : public QWidget, public WillPopScope {
    Q_OBJECT
public:
    explicit SplashPage(QWidget *parent = nullptr);
    bool willPop() override { return false; } // the back key does nothing here

    // How the process ends when the agreements are refused (QCoreApplication::exit by default);
    // tests observe it instead. An empty handler restores the default.
    static void setExitHandler(std::function<void(int)> handler);

protected:
    void showEvent(QShowEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    QCoro::Task<void> start();
    UserModel *_userModel;
    bool _started = false;
};
