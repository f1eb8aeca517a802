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
// A gap of the form that may shrink to `least` when the window is too low to show the form whole.
void addGap(QBoxLayout *column, int preferred, int least);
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
// one above the other otherwise; re-evaluated 200 ms after every change of the size. The form is at
// most 420 wide and never wider than the room beside (or under) the logo.
struct LoginFrameSpacing {
    int topGap;        // portrait: above the logo block
    int logoGap;       // portrait: between the logo block and the form
    int bottomGap;     // portrait: below the form, before the extra space of a covering keyboard
    int scrollOffset;  // where the form scrolls after a change of the window
};

class LoginFrame : public QWidget {
    Q_OBJECT
public:
    LoginFrame(QWidget *form, LoginFrameSpacing spacing, QWidget *parent = nullptr);
    bool isVertical() const { return _isVertical; }
    int extraSpace() const { return _extra; }
    QScrollArea *scrollArea() const { return _scroll; }
    QWidget *form() const { return _form; }
    void evaluateOrientation();
    static void setReorientDelayForTesting(int ms);
    static constexpr int kMaxFormWidth = 420;

protected:
    void resizeEvent(QResizeEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    class SettledLayout *_formFit = nullptr;
    void apply(bool vertical);
    void windowChanged();
    void fitFormWidth();
    QWidget *_logo;
    QWidget *_form;
    QScrollArea *_scroll = nullptr;
    QWidget *_body;
    QBoxLayout *_bodyLayout;
    QTimer _timer;
    LoginFrameSpacing _spacing;
    int _extra = 0;
    bool _isVertical = true;
    bool _applied = false;
};
