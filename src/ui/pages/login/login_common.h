#pragma once
// What the login and registration pages share: the logo block, the footer, the main buttons and the
// frame that switches between the landscape and the portrait layout with the window's shape.
#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class QBoxLayout;
class QScrollArea;
class MyButton;
class LoginModel;
class MyTextField;

namespace loginui {
QWidget *buildLogoBlock(QWidget *parent);
QWidget *buildFooter(QWidget *parent);
// The full-width 45-high primary button with its spinner while busy.
MyButton *buildPrimaryButton(const QString &text, const QString &objectName, QWidget *parent);
void setButtonBusy(MyButton *button, const QString &text, bool busy);

// The mobile number, picture code and SMS code fields of both pages: a click on the picture fetches
// a new one, the SMS button runs requestSms.
struct CodeFields {
    MyTextField *mobile;
    MyTextField *imgCode;
    MyTextField *sms;
};
CodeFields buildCodeFields(LoginModel *model, std::function<QCoro::Task<bool>()> requestSms, QWidget *parent);

// call(page) while the page lives; false once it is gone.
template <class Page, class Call>
std::function<QCoro::Task<bool>()> whileAlive(Page *page, Call call) {
    return [p = QPointer<Page>(page), call]() -> QCoro::Task<bool> {
        if (!p)
            co_return false;
        co_return co_await call(p.data());
    };
}
// Before an SMS code is asked for: a number typed and the picture code matching, else a toast.
bool smsRequestAllowed(const CodeFields &fields, const LoginModel *model);
// Before signing in or registering: each of the three fields filled, in order, else its toast.
bool codeFieldsFilled(const CodeFields &fields);
} // namespace loginui

// The frame of both pages: logo block and form side by side while the window is wider than tall,
// one above the other otherwise; re-evaluated 200 ms after every change of the size.
class LoginFrame : public QWidget {
    Q_OBJECT
public:
    LoginFrame(QWidget *form, int topGap, int logoGap, QWidget *parent = nullptr);
    bool isVertical() const { return _isVertical; }
    void evaluateOrientation();
    static void setReorientDelayForTesting(int ms);

protected:
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;

private:
    void apply(bool vertical);
    QWidget *_logo;
    QWidget *_form;
    QScrollArea *_scroll;
    QWidget *_body;
    QBoxLayout *_bodyLayout;
    QTimer _timer;
    int _topGap, _logoGap;
    bool _isVertical = true;
    bool _applied = false;
};
