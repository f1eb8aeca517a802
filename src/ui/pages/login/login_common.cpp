/*
 * Builds the parts the sign-in and registration pages share and runs the frame that holds their
 * form. The frame keeps one logo and one form and lays them out anew when the window's shape or
 * the covered height changes. Window changes go two ways: at once into the extra space and the
 * scroll position, and through a restarted timer into the choice between portrait and landscape.
 * The form's width is fitted separately, on each new arrangement and whenever the settled layout
 * calls for it. The field checks show a toast and return false at the first failure, so callers
 * only have to stop.
 */
#include "ui/pages/login/login_common.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/settled_layout.h"

#include <QBoxLayout>
#include <QGuiApplication>
#include <QInputMethod>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>

#include "config/build_config.h"
#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/login/widgets/my_text_field.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/base/my_toast.h"
#include "view_model/login/login_model.h"

namespace {
// Milliseconds from the last change to the orientation check. One value serves all frames; a new
// one counts from the next start of a frame's timer.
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
    t->setStyleSheet(Qss::text(QSS_THEME, Dimens::font_sp20));
    t->setAlignment(Qt::AlignCenter);
    l->addWidget(t, 0, Qt::AlignHCenter);
    return w;
}

QWidget *loginui::buildFooter(QWidget *parent) {
    auto *f = new QLabel(QStringLiteral("© ") + buildConfig().appTitle, parent);
    f->setObjectName(QStringLiteral("loginFooter"));
    f->setAlignment(Qt::AlignCenter);
    f->setStyleSheet(QStringLiteral("color:" QSS_LABEL_GREY ";font-size:12px;padding:12px;"));
    return f;
}

void loginui::addGap(QBoxLayout *column, int preferred, int least) {
    // The least part stays; the rest gives way first when the window is too low for the whole form.
    column->addSpacing(least);
    // With 50 and 16, a fixed 16 is followed by a spacer of 34 that can shrink to nothing. If
    // preferred is not above least, the fixed part is the whole gap.
    if (preferred > least)
        column->addSpacerItem(new QSpacerItem(0, preferred - least, QSizePolicy::Minimum, QSizePolicy::Preferred));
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
        // Stays set after the spinner has gone, so text should be the button's own label, as both
        // pages pass it.
        button->setAccessibleName(text);
    } else {
        button->setChild(nullptr);
        button->setEnabled(true);
    }
}

void LoginFrame::setReorientDelayForTesting(int ms) { g_reorient = ms; }

LoginFrame::LoginFrame(QWidget *form, LoginFrameSpacing spacing, QWidget *parent)
    : QWidget(parent), _form(form), _spacing(spacing) {
    // The form's width follows the page's once it has settled.
    _formFit = new SettledLayout(this, {.measure = SettledLayout::Measure::areaWidth,
                                        .area = [this] { return _scroll; },
                                        .mode = [this] { return _isVertical ? 1 : 0; },
                                        .layout = [this](int) { fitFormWidth(); }});
    // Lets a click focus the frame without making it a stop for the Tab key.
    setFocusPolicy(Qt::ClickFocus);
    fillBackground(this, Qt::white);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    _scroll = new QScrollArea(this);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    scrollsControls(_scroll); // the form's controls
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setPalette(palette());
    fillBackground(_scroll->viewport(), Qt::white);
    // The viewport can change its width without the frame being resized, for example when the
    // vertical scroll bar appears, so its resizes are watched as well.
    _scroll->viewport()->installEventFilter(this);
    _body = new QWidget;
    _body->setAutoFillBackground(false);
    _bodyLayout = new QBoxLayout(QBoxLayout::TopToBottom, _body);
    _logo = loginui::buildLogoBlock(_body);
    _form->setParent(_body);
    _scroll->setWidget(_body);
    outer->addWidget(_scroll, 1);
    outer->addWidget(loginui::buildFooter(this));
    // Each start() begins the wait again, so a run of resizes ends in a single evaluation.
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &LoginFrame::evaluateOrientation);
    // An on-screen keyboard that comes or goes changes the room below the form like a resize.
    connect(QGuiApplication::inputMethod(), &QInputMethod::keyboardRectangleChanged, this, &LoginFrame::windowChanged);
    apply(true); // portrait until the first evaluation
    // Waits for the event loop: a frame built without a parent is its own window() here, and its
    // shape says nothing yet about the real window.
    QTimer::singleShot(0, this, &LoginFrame::evaluateOrientation);
}

void LoginFrame::evaluateOrientation() {
    const QWidget *win = window();
    // A square window counts as landscape: 600 by 600 is not vertical. The arrangement is rebuilt
    // only when the answer changes, not after every resize.
    const bool vertical = win->height() > win->width();
    if (!_applied || vertical != _isVertical)
        apply(vertical);
}

void LoginFrame::apply(bool vertical) {
    _applied = true;
    _isVertical = vertical;
    // Deleting a layout item frees spacers and stretches but not the widget an item stands for, so
    // the logo and the form live on and are added again below.
    while (_bodyLayout->count() > 0)
        delete _bodyLayout->takeAt(0);
    if (vertical) {
        _bodyLayout->setDirection(QBoxLayout::TopToBottom);
        _bodyLayout->setContentsMargins(16, 0, 16, 0);
        _bodyLayout->setSpacing(0);
        _bodyLayout->addSpacing(_spacing.topGap);
        _bodyLayout->addWidget(_logo, 0, Qt::AlignHCenter);
        _bodyLayout->addSpacing(_spacing.logoGap);
        _bodyLayout->addWidget(_form, 0, Qt::AlignHCenter);
        // The extra height makes the page long enough to scroll the form clear of what covers the
        // window's bottom. It is read only here, so a new value needs another apply(true).
        _bodyLayout->addSpacing(_spacing.bottomGap + _extra);
        _bodyLayout->addStretch(1);
    } else {
        _bodyLayout->setDirection(QBoxLayout::LeftToRight);
        _bodyLayout->setContentsMargins(16, 8, 16, 8);
        _bodyLayout->setSpacing(0);
        // Equal stretches at both ends keep logo and form together in the middle.
        _bodyLayout->addStretch(1);
        _bodyLayout->addWidget(_logo, 0, Qt::AlignVCenter);
        _bodyLayout->addSpacing(96);
        _bodyLayout->addWidget(_form, 0, Qt::AlignVCenter);
        _bodyLayout->addStretch(1);
    }
    fitFormWidth();
}

void LoginFrame::fitFormWidth() {
    // At most 420 wide, and no wider than the room the layout leaves it, so that no control of the form
    // (the picture box and the SMS button stand at its right end) ever lies outside the window.
    // From the width that keeps the scroll bar's room: the bar the form's height brings does not narrow it
    // again.
    const int room = SettledLayout::roomyWidth(_scroll) - 32 - (_isVertical ? 0 : _logo->sizeHint().width() + 96);
    const int w = std::max(std::min(room, kMaxFormWidth), 200);
    // Skips the call when nothing changes, as a new fixed width sets off another layout pass. The
    // minimum is compared too, since the form may have the right width by chance without being
    // fixed to it.
    if (_form->width() != w || _form->minimumWidth() != w)
        _form->setFixedWidth(w);
}

void LoginFrame::windowChanged() {
    // The part of the page that something at the window's bottom (an on-screen keyboard) covers.
    const QWidget *win = window();
    const int top = mapTo(win, QPoint(0, 0)).y();
    const QRectF keyboard = QGuiApplication::inputMethod()->keyboardRectangle();
    const int bottomInset = QGuiApplication::inputMethod()->isVisible() ? qRound(keyboard.height()) : 0;
    // How far the frame reaches below the uncovered part of the window. A frame filling a window
    // 800 high gives 800 - (800 - 300) = 300 under a keyboard of 300, and 0 once the keyboard has
    // gone, which takes the extra space away again.
    const int overlap = (top + height()) - (win->height() - bottomInset);
    if (overlap >= 0) {
        if (overlap != _extra) {
            _extra = overlap;
            if (_isVertical)
                apply(true);
        }
        // Once the layout has taken the new size, so that the scroll range is the new one.
        QTimer::singleShot(0, this, [this] {
            auto *bar = _scroll->verticalScrollBar();
            // The bar cannot go past its end: an offset of 48 with a maximum of 30 scrolls to 30.
            // If the bar is there already, no animation is started.
            const int to = std::min(_spacing.scrollOffset, bar->maximum());
            if (to == bar->value())
                return;
            // The frame is the parent, so an animation still running goes with it; otherwise it
            // deletes itself when it stops.
            auto *anim = new QPropertyAnimation(bar, "value", this);
            anim->setDuration(300);
            anim->setEasingCurve(QEasingCurve::InOutQuad);
            anim->setStartValue(bar->value());
            anim->setEndValue(to);
            anim->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
    _timer.start(g_reorient);
}

void LoginFrame::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _formFit->schedule();
    // The first size, or one given while hidden, is no change the user sees: it must not scroll
    // the form, so it only starts the orientation check.
    if (e->oldSize().isValid() && isVisible())
        windowChanged();
    else
        _timer.start(g_reorient);
}

bool LoginFrame::eventFilter(QObject *o, QEvent *e) {
    // Only listens: the event goes on to the viewport as usual.
    if (o == _scroll->viewport() && e->type() == QEvent::Resize)
        _formFit->schedule();
    return QWidget::eventFilter(o, e);
}

void LoginFrame::mousePressEvent(QMouseEvent *e) {
    // A click beside the fields takes the keyboard focus away from them.
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(e);
}

namespace loginui {

// The fields belong to parent, and the struct merely points at them. The picture's callback keeps
// the bare model pointer, so the model must live as long as the field can be clicked.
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
    // Upper and lower case count as equal, so "ab3K" matches "AB3k". Spaces are not trimmed here,
    // so a trailing one makes the codes differ.
    if (fields.imgCode->text().toUpper() != model->imgCode().toUpper()) {
        MyToast::show(QStringLiteral("请输入正确的图形验证码！"));
        return false;
    }
    return true;
}

bool codeFieldsFilled(const CodeFields &fields) {
    // The order of this table is the order of the checks, and only the first empty field gets its
    // toast. Text made of spaces alone counts as empty. The picture code is not compared with the
    // model's here.
    const std::pair<const MyTextField *, const char16_t *> checks[] = {
        {fields.mobile, u"请输入手机号！"}, {fields.imgCode, u"请输入图形验证码！"}, {fields.sms, u"请输入手机验证码！"}};
    for (const auto &[field, toast] : checks) {
        if (field->text().trimmed().isEmpty()) {
            MyToast::showInfo(QString::fromUtf16(toast));
            return false;
        }
    }
    return true;
}

} // namespace loginui
