#include "ui/widgets/verification_code_button.h"

#include "res/theme.h"

#include <QPointer>

SmsCodeBtn::SmsCodeBtn(GetCode onGetCode, int countdown, bool autoStart, QWidget *parent)
    : QPushButton(parent), _onGetCode(std::move(onGetCode)), _countdown(countdown), _autoStart(autoStart) {
    setObjectName(QStringLiteral("getVerificationCode"));
    setMinimumSize(86, 32);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QFont f = font();
    f.setPixelSize(12);
    setFont(f);
    setStyleSheet(QStringLiteral("QPushButton{background:" QSS_THEME
                                 ";color:white;border:none;border-radius:16px;padding:0 12px;}"
                                 "QPushButton[keyboardFocus=true]:focus{border:2px solid " QSS_THEME_FOCUS_BRIGHT ";}"
                                 "QPushButton:pressed{background:" QSS_THEME_PRESSED_LIGHT ";}"
                                 "QPushButton:disabled{background:" QSS_TEXT_HINT ";color:white;}"));
    _timer.setInterval(1000);
    connect(&_timer, &QTimer::timeout, this, &SmsCodeBtn::tick);
    connect(this, &QPushButton::clicked, this, [this] {
        if (_count == 0)
            requestCode();
    });
    refresh();
}

SmsCodeBtn::~SmsCodeBtn() { _timer.stop(); }

QString SmsCodeBtn::labelFor(int count) {
    return count == 0 ? QStringLiteral("获取验证码")
                      : QStringLiteral("获取验证码（") + QString::number(count) + QStringLiteral(" s）");
}

void SmsCodeBtn::showEvent(QShowEvent *event) {
    if (!_shownOnce) {
        _shownOnce = true;
        if (_autoStart)
            startCountdown(); // before the first drawing, so it already shows the full count
    }
    QPushButton::showEvent(event);
}

QCoro::Task<void> SmsCodeBtn::requestCode() {
    if (!_onGetCode)
        co_return;
    QPointer<SmsCodeBtn> self(this);
    // A copy in this frame: the action (and what it captured) must outlive the button while it runs.
    const GetCode getCode = _onGetCode;
    bool sent = false;
    try {
        sent = co_await getCode();
    } catch (...) {
        co_return; // the page reports its own failures
    }
    if (self && sent)
        self->startCountdown();
}

void SmsCodeBtn::startCountdown() {
    _count = _countdown;
    _timer.start();
    refresh();
    emit countChanged(_count);
}

void SmsCodeBtn::tick() {
    if (_count == 0) {
        _timer.stop();
        return;
    }
    --_count;
    refresh();
    emit countChanged(_count);
}

void SmsCodeBtn::refresh() {
    const QString label = labelFor(_count);
    setText(label);
    setAccessibleName(label);
    setEnabled(_count == 0);
}
