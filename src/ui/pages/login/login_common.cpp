#include "ui/pages/login/login_common.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>

#include "config/build_config.h"
#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/login/widgets/my_text_field.h"
#include "ui/widgets/my_button.h"
#include "util/my_toast.h"
#include "view_model/login_model.h"

namespace {
int g_reorient = 200;
}

QWidget *loginui::buildLogoBlock(QWidget *parent) {
    auto *w = new QWidget(parent);
    auto *l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(18);
    auto *logo = new QSvgWidget(ImageNames::logo, w);
    logo->setFixedSize(72, 72);
    l->addWidget(logo, 0, Qt::AlignHCenter);
    auto *t = new QLabel(buildConfig().appTitle + QStringLiteral("端"), w);
    t->setObjectName(QStringLiteral("loginTitle"));
    t->setStyleSheet(QStringLiteral("color:#62B9F6;font-size:20px;"));
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t, 0, Qt::AlignHCenter);
    return w;
}

QWidget *loginui::buildFooter(QWidget *parent) {
    auto *f = new QLabel(QStringLiteral("© ") + buildConfig().appTitle, parent);
    f->setObjectName(QStringLiteral("loginFooter"));
    f->setAlignment(Qt::AlignCenter);
    f->setStyleSheet(QStringLiteral("color:rgba(60,60,67,0.6);font-size:12px;padding:12px;"));
    return f;
}

MyButton *loginui::buildPrimaryButton(const QString &text, const QString &objectName, QWidget *parent) {
    MyButtonStyle s;
    s.fontSize = 13;
    s.height = 45;
    s.radius = 22;
    s.padding = {16, 0, 16, 0};
    auto *b = new MyButton(text, s, {}, parent);
    b->setObjectName(objectName);
    return b;
}

void loginui::setButtonBusy(MyButton *button, const QString &text, bool busy) {
    if (busy) {
        auto *spinner = new ButtonProgressIndicator(24, Qt::white);
        button->setChild(spinner);
        button->setEnabled(false);
        button->setAccessibleName(text);
    } else {
        button->setChild(nullptr);
        button->setEnabled(true);
    }
}

void LoginFrame::setReorientDelayForTesting(int ms) { g_reorient = ms; }

LoginFrame::LoginFrame(QWidget *form, int topGap, int logoGap, QWidget *parent)
    : QWidget(parent), _form(form), _topGap(topGap), _logoGap(logoGap) {
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setPalette(pal);
    _scroll->viewport()->setPalette(pal);
    _scroll->viewport()->setAutoFillBackground(true);
    _body = new QWidget;
    _body->setAutoFillBackground(false);
    _bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, _body);
    _logo = loginui::buildLogoBlock(_body);
    _form->setParent(_body);
    _form->setMaximumWidth(420);
    _scroll->setWidget(_body);
    outer->addWidget(_scroll, 1);
    outer->addWidget(loginui::buildFooter(this));
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &LoginFrame::evaluateOrientation);
    apply(true); // portrait until the first evaluation
    QTimer::singleShot(0, this, &LoginFrame::evaluateOrientation);
}

void LoginFrame::evaluateOrientation() {
    const QWidget *win = window();
    const bool vertical = win->height() > win->width();
    if (!_applied || vertical != _isVertical)
        apply(vertical);
}

void LoginFrame::apply(bool vertical) {
    _applied = true;
    _isVertical = vertical;
    while (_bodyLayout->count() > 0)
        delete _bodyLayout->takeAt(0);
    if (vertical) {
        _bodyLayout->setDirection(QBoxLayout::TopToBottom);
        _bodyLayout->setContentsMargins(16, 0, 16, 0);
        _bodyLayout->setSpacing(0);
        _bodyLayout->addSpacing(_topGap);
        _bodyLayout->addWidget(_logo, 0, Qt::AlignHCenter);
        _bodyLayout->addSpacing(_logoGap);
        _bodyLayout->addWidget(_form, 0, Qt::AlignHCenter);
        _bodyLayout->addStretch(1);
    } else {
        _bodyLayout->setDirection(QBoxLayout::LeftToRight);
        _bodyLayout->setContentsMargins(16, 16, 16, 16);
        _bodyLayout->setSpacing(0);
        _bodyLayout->addStretch(1);
        _bodyLayout->addWidget(_logo, 0, Qt::AlignVCenter);
        _bodyLayout->addSpacing(96);
        _bodyLayout->addWidget(_form, 0, Qt::AlignVCenter);
        _bodyLayout->addStretch(1);
    }
    _form->setMinimumWidth(vertical ? 0 : 420);
}

void LoginFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _timer.start(g_reorient);
}

void LoginFrame::mousePressEvent(QMouseEvent *e) {
    // A click beside the fields takes the keyboard focus away from them.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

namespace loginui {

CodeFields buildCodeFields(LoginModel *model, std::function<QCoro::Task<bool>()> requestSms, QWidget *parent) {
    CodeFields f;
    f.mobile = new MyTextField({11, QStringLiteral("请输入手机号"), true, {}, {}, {}}, parent);
    f.mobile->setObjectName(QStringLiteral("mobile"));
    f.imgCode = new MyTextField(
        {4, QStringLiteral("请输入图形验证码"), false, {}, [model] { (void)model->getImgCode(); }, {}}, parent);
    f.imgCode->setObjectName(QStringLiteral("imgCode"));
    f.sms = new MyTextField({6, QStringLiteral("请输入手机验证码"), true, std::move(requestSms), {}, {}}, parent);
    f.sms->setObjectName(QStringLiteral("smsCode"));
    return f;
}

bool smsRequestAllowed(const CodeFields &fields, const LoginModel *model) {
    if (fields.mobile->text().trimmed().isEmpty()) {
        MyToast::show(QStringLiteral("请输入手机号！"));
        return false;
    }
    if (fields.imgCode->text().toUpper() != model->imgCode().toUpper()) {
        MyToast::show(QStringLiteral("请输入正确的图形验证码！"));
        return false;
    }
    return true;
}

bool codeFieldsFilled(const CodeFields &fields) {
    const std::pair<const MyTextField *, const char16_t *> checks[] = {
        {fields.mobile, u"请输入手机号！"}, {fields.imgCode, u"请输入图形验证码！"}, {fields.sms, u"请输入手机验证码！"}};
    for (const auto &[field, toast] : checks) {
        if (field->text().trimmed().isEmpty()) {
            showInfoToast(QString::fromUtf16(toast));
            return false;
        }
    }
    return true;
}

} // namespace loginui
