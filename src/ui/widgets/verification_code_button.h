#pragma once
// The button "获取验证码": asks the page to have an SMS code sent, then counts down before it can be
// used again.
#include <QCoroTask>
#include <QPushButton>
#include <QTimer>
#include <functional>

class SmsCodeBtn : public QPushButton {
    Q_OBJECT
public:
    // Asks the page to send a code; true when one was sent.
    using GetCode = std::function<QCoro::Task<bool>()>;

    explicit SmsCodeBtn(GetCode onGetCode, int countdown = 60, bool autoStart = false, QWidget *parent = nullptr);
    ~SmsCodeBtn() override;

    int count() const { return _count; }
    int countdown() const { return _countdown; }
    bool isCounting() const { return _timer.isActive(); }
    // The label for a count: "获取验证码" at 0, else "获取验证码（N s）".
    static QString labelFor(int count);
    // One second normally; tests shorten it.
    void setTickInterval(int msec) { _timer.setInterval(msec); }
    // Starts (or restarts) the countdown at `countdown` seconds.
    void startCountdown();

signals:
    // After every change of the count (a start or a tick).
    void countChanged(int count);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<void> requestCode();
    void tick();
    void refresh();

    GetCode _onGetCode;
    int _countdown;
    bool _autoStart;
    bool _shownOnce = false;
    int _count = 0;
    QTimer _timer;
};
