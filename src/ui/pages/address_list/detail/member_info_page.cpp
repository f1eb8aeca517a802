/*
 * Shows one member's details with a bar of actions below that depends on who is looking. The texts
 * are set once in the constructor, whereas the bar is rebuilt when the member's role changes.
 * actionsFor() decides which buttons exist, rebuildBar() creates them, and their callbacks start
 * leaveOrRemove() or toggleAdmin(). These two send their request through the page's own model and
 * share _running, so they cannot overlap. Success is reported to the opener in two ways: leaving
 * or removing closes the window with true, a role change emits roleChanged and keeps it open.
 */
#include "ui/pages/address_list/detail/member_info_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "manager/sp_helper.h"
#include "util/mask_util.h"
#include "view_model/address_list/address_list_model.h"
#include "view_model/base/my_toast.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
// Bound to the object name, so the widgets inside the card do not inherit its background and
// corners.
QWidget *whiteCard(QWidget *parent) {
    auto *w = new QWidget(parent);
    w->setObjectName(QStringLiteral("memberCard"));
    w->setAttribute(Qt::WA_StyledBackground, true);
    w->setStyleSheet(QStringLiteral("#memberCard{background:white;border-radius:5px;}"));
    return w;
}

// A title above its value. The value can be selected with the mouse, to copy a number for
// instance, and wraps when long; an empty one leaves just the title visible.
QWidget *detailRow(const QString &title, const QString &value, const QString &objectName, QWidget *parent) {
    auto *row = new QWidget(parent);
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(6);
    auto *t = new QLabel(title, row);
    t->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp12));
    auto *c = new QLabel(value, row);
    c->setObjectName(objectName);
    c->setWordWrap(true);
    c->setTextInteractionFlags(Qt::TextSelectableByMouse);
    c->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
    c->setAccessibleName(title + QLatin1Char(' ') + value);
    v->addWidget(t);
    v->addWidget(c);
    return row;
}
} // namespace

// The page keeps its own copy of the member and its own model, so a change made here does not show
// elsewhere until the opener has been told. _root is kept because rebuildBar() adds and removes
// the bar in it.
MemberInfoPage::MemberInfoPage(Emp member, QWidget *parent)
    : QWidget(parent), _member(std::move(member)), _model(new AddressListModel(this)) {
    setObjectName(QStringLiteral("MemberInfoPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    _root = new QVBoxLayout(this);
    _root->setContentsMargins(0, 0, 0, 0);
    _root->setSpacing(0);

    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    fillBackground(content, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(content);
    col->setContentsMargins(14, 12, 14, 20);
    col->setSpacing(12);

    // The name card.
    auto *nameCard = whiteCard(content);
    nameCard->setMinimumHeight(52);
    auto *h = new QHBoxLayout(nameCard);
    h->setContentsMargins(14, 10, 14, 10);
    h->setSpacing(10);
    h->addWidget(ImageHelper::buildImage(_member.headImgUrl, 32, 32, 16));
    auto *name = new QLabel(_member.employeeName.value_or(QString()), nameCard);
    name->setObjectName(QStringLiteral("memberName"));
    name->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp15));
    name->setAccessibleName(name->text());
    h->addWidget(name);
    if (_member.isRealNameAuthentication) {
        // A verified identity is worth showing beside the name.
        auto *mark = new QSvgWidget(QStringLiteral(":/images/address_list/icon_person_authed.svg"), nameCard);
        mark->setFixedSize(18, 18);
        h->addWidget(mark);
        auto *authed = new QLabel(QStringLiteral(" 已身份认证"), nameCard);
        authed->setObjectName(QStringLiteral("memberAuthed"));
        authed->setStyleSheet(Qss::text(QSS_THEME, Dimens::font_sp12));
        h->addWidget(authed);
    }
    h->addStretch(1);
    col->addWidget(nameCard);

    // The detail card.
    auto *detail = whiteCard(content);
    auto *dv = new QVBoxLayout(detail);
    dv->setContentsMargins(0, 0, 0, 0);
    dv->setSpacing(0);
    dv->addWidget(detailRow(QStringLiteral("联系方式"), shownMobile(_member), QStringLiteral("memberMobile"), detail));
    dv->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {14, 0, 14, 0}, detail));
    // Any status other than "1" is shown as not taking orders.
    dv->addWidget(detailRow(QStringLiteral("接单状态"),
                            _member.orderReceivingStatus == QLatin1String("1") ? QStringLiteral("接单中")
                                                                               : QStringLiteral("停止接单"),
                            QStringLiteral("memberOrderStatus"), detail));
    dv->addWidget(new HDivider(Colours::argb(Colours::kDivider), 0.8, {14, 0, 14, 0}, detail));
    dv->addWidget(detailRow(QStringLiteral("个人简介"), _member.description, QStringLiteral("memberDescription"), detail));
    col->addWidget(detail);
    col->addStretch(1);
    scroll->setWidget(content);
    // Text alone (the actions stand in the bar under it), named as the organisation's view titles its window.
    scrollsText(scroll, QStringLiteral("成员详情"));
    // The scroll area takes the spare height. It has to be added before the bar, which
    // rebuildBar() appends below it.
    _root->addWidget(scroll, 1);
    rebuildBar();
}

// Called while the model, a child of the page, still exists.
MemberInfoPage::~MemberInfoPage() { _model->dispose(); }

// The number is masked only if the flag is exactly "1"; an unset flag shows it in full, and an
// unset number gives an empty text.
QString MemberInfoPage::shownMobile(const Emp &member) {
    const QString mobile = member.mobile.value_or(QString());
    return member.isHideMobile.value_or(QString()) == QLatin1String("1") ? maskutil::mask(mobile) : mobile;
}

// Works out the button texts from the arguments alone; an empty text means no button. In the roles
// "-1" is the super administrator, "0" an administrator and "1" staff. An administrator looking at
// staff gets the remove button alone, and looking at another administrator gets nothing. The super
// administrator looking at an administrator gets both remove and the withdrawal of the role.
MemberInfoPage::Actions MemberInfoPage::actionsFor(const Emp &member, const QString &userId) {
    Actions a;
    // The super administrator can be neither removed nor changed, and cannot leave from here
    // either, so even on their own page there is no bar.
    if (member.role == QLatin1String("-1"))
        return a;
    const QString viewer = member.myRole.value_or(QString());
    // Without the test for an empty id, a member with no id would match a viewer whose id is empty
    // too.
    const bool isMe = !member.id.isEmpty() && member.id == userId;
    const bool viewerIsSuper = viewer == QLatin1String("-1");
    const bool viewerIsAdmin = viewer == QLatin1String("0");
    const bool memberIsStaff = member.role == QLatin1String("1");
    if (isMe)
        a.leave = QStringLiteral("退出");
    else if (viewerIsSuper || (memberIsStaff && viewerIsAdmin))
        a.leave = QStringLiteral("移除");
    if (viewerIsSuper && !a.leave.isEmpty())
        a.admin = memberIsStaff ? QStringLiteral("设置为管理员") : QStringLiteral("取消管理员");
    return a;
}

void MemberInfoPage::rebuildBar() {
    if (_bar) {
        _root->removeWidget(_bar);
        _bar->deleteLater();
    }
    // Cleared before the early return below, because the coroutines test these pointers before
    // using the buttons.
    _leave = _admin = nullptr;
    const Actions a = actionsFor(_member, SpHelper::getUserId());
    if (a.leave.isEmpty())
        return;
    // The callbacks capture this guarded pointer, so a click that arrives after the page is gone
    // does nothing.
    QPointer<MemberInfoPage> self(this);
    // The bar: the leave-or-remove button (outlined, on the left when both are offered) and the
    // administrator button; each half as wide as the bar, so both texts fit a narrow side window.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("memberBar"));
    fillBackground(bar, Qt::white);
    auto *h = new QHBoxLayout(bar);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(10);
    // Standing alone, the leave or remove button gets the primary look; beside the administrator
    // button it steps back to the outline.
    MyButtonStyle leaveStyle = a.admin.isEmpty() ? MyButton::primaryStyle() : MyButton::outlinedGreyStyle();
    leaveStyle.padding = {6, 0, 6, 0};
    _leave = new MyButton(a.leave, leaveStyle, [self] {
        if (self)
            (void)self->leaveOrRemove();
    }, bar);
    h->addWidget(_leave, 1);
    if (!a.admin.isEmpty()) {
        MyButtonStyle adminStyle = MyButton::primaryStyle();
        adminStyle.padding = {6, 0, 6, 0};
        _admin = new MyButton(a.admin, adminStyle, [self] {
            if (self)
                (void)self->toggleAdmin();
        }, bar);
        h->addWidget(_admin, 1);
    }
    _bar = bar;
    _leave->setObjectName(QStringLiteral("memberLeave"));
    _leave->setAccessibleName(a.leave);
    if (_admin) {
        _admin->setObjectName(QStringLiteral("memberAdmin"));
        _admin->setAccessibleName(a.admin);
    }
    _root->addWidget(_bar);
}

// Asks for confirmation, sends the request and closes the window on success. _running is not held
// while the question is open, so it is tested again after the answer.
QCoro::Task<void> MemberInfoPage::leaveOrRemove() {
    if (_running)
        co_return;
    // Fixed before the first wait, so the question and the final message speak of the same case.
    const bool isMe = !_member.id.isEmpty() && _member.id == SpHelper::getUserId();
    QPointer<MemberInfoPage> self(this);
    bool confirmed = false;
    CenterAlertOptions o;
    o.cancel = QStringLiteral("否");
    o.content = isMe ? QStringLiteral("是否真的要退出该机构？") : QStringLiteral("是否要移除该成员？");
    // The reference stays valid during the wait, as confirmed lives in the coroutine's frame. If
    // the alert is closed in another way it remains false.
    o.confirmCallback = [&confirmed] { confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("是"), QStringLiteral("提示"), std::move(o));
    if (!self || !confirmed || _running)
        co_return;
    _running = true;
    if (_leave)
        _leave->setEnabled(false);
    bool done = false;
    {
        LoadingOverlay::Hold hold;
        done = co_await _model->applyResign(_member.ecId);
    }
    if (!self)
        co_return;
    _running = false;
    // Enabled again after success and failure alike; after a failure the user can try once more.
    if (_leave)
        _leave->setEnabled(true);
    if (!done)
        co_return;
    MyToast::showSuccess(isMe ? QStringLiteral("退出成功") : QStringLiteral("已移除"));
    // The true is the result openMember() waits for, and it makes the address book reload.
    DialogHelper::close(this, true);
}

// Changes the role without asking first. _member.role is left alone until the request has
// succeeded, so after a failure the page still shows the old state and the button just becomes
// usable again.
QCoro::Task<void> MemberInfoPage::toggleAdmin() {
    if (_running)
        co_return;
    const bool memberIsStaff = _member.role == QLatin1String("1");
    QPointer<MemberInfoPage> self(this);
    _running = true;
    if (_admin)
        _admin->setEnabled(false);
    bool done = false;
    {
        LoadingOverlay::Hold hold;
        done = co_await _model->setAdmin(_member.ecId, !memberIsStaff);
    }
    if (!self)
        co_return;
    _running = false;
    if (!done) {
        if (_admin)
            _admin->setEnabled(true);
        co_return;
    }
    MyToast::showSuccess(memberIsStaff ? QStringLiteral("设置成功") : QStringLiteral("撤销成功"));
    // Staff "1" becomes administrator "0" and the other way round. It must happen before
    // rebuildBar(), which reads the role to choose the new button text.
    _member.role = memberIsStaff ? QStringLiteral("0") : QStringLiteral("1");
    // Asked before the rebuild, while the old bar is still there. If the focus was inside it, the
    // new administrator button receives it, so keyboard users keep their place.
    const bool hadFocus = _bar && _bar->isAncestorOf(QApplication::focusWidget());
    rebuildBar();
    if (hadFocus && _admin)
        _admin->setFocus();
    // Comes last, when the page already agrees with the new role. The organisation's page answers
    // by updating its own entry and the address book's.
    emit roleChanged(_member.ecId, _member.role);
}
