#include "ui/pages/login/login_common.h"

#include <QBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>

#include "config/build_config.h"
#include "res/image_names.h"
#include "res/theme.h"
#include "ui/widgets/my_button.h"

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
