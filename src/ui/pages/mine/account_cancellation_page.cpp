#include "ui/pages/mine/account_cancellation_page.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "util/broadcast/event_bus.h"
#include "view_model/mine/account_cancellation_model.h"

namespace {
struct Condition {
    const char *title;
    const char *explanation;
};
constexpr Condition kConditions[] = {
    {"无处置中的案件", "该账户下没有正在处置中的案件"},
    {"无关联的机构", "该账户下没有创建/加入任何机构"},
    {"无待结算的费用", "该账户下没有等待平台付款的账单"},
};

QLabel *text(const QString &t, const QString &style, QWidget *parent) {
    auto *l = new QLabel(t, parent);
    l->setWordWrap(true);
    l->setStyleSheet(style);
    return l;
}
} // namespace

AccountCancellationPage::AccountCancellationPage(QWidget *parent)
    : QWidget(parent), _model(new AccountCancellationModel(this)) {
    setObjectName(QStringLiteral("AccountCancellationPage"));
    fillBackground(this, Qt::white);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *body = new QWidget(scroll);
    fillBackground(body, Qt::white);
    auto *bl = new QVBoxLayout(body);
    bl->setContentsMargins(20, 20, 20, 20);
    bl->setSpacing(10);
    bl->addWidget(text(QStringLiteral("申请账户注销前，系统将进行以下验证，确保你的的账户和财产安全"),
                       Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp13), body));
    bl->addSpacing(6);
    for (const Condition &c : kConditions) {
        auto *title = text(QStringLiteral("●  ") + QString::fromUtf8(c.title),
                           Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp13), body);
        title->setObjectName(QStringLiteral("conditionTitle"));
        bl->addWidget(title);
        auto *explanation = text(QStringLiteral("    ") + QString::fromUtf8(c.explanation),
                                 Qss::text(QSS_TEXT_HINT, Dimens::font_sp12), body);
        explanation->setObjectName(QStringLiteral("conditionExplanation"));
        bl->addWidget(explanation);
        bl->addSpacing(4);
    }
    bl->addSpacing(20);
    MyButtonStyle style = MyButton::primaryStyle();
    style.height = 45;
    style.fontSize = 16;
    style.radius = 4;
    _apply = new MyButton(QStringLiteral("申请注销"), style, [this] { (void)cancelAccount(); }, body);
    _apply->setObjectName(QStringLiteral("applyCancellation"));
    bl->addWidget(_apply);
    bl->addStretch(1);
    scroll->setWidget(body);
    col->addWidget(scroll, 1);
    setFocusProxy(_apply);
}

AccountCancellationPage::~AccountCancellationPage() { _model->dispose(); }

QCoro::Task<void> AccountCancellationPage::cancelAccount() {
    if (_running)
        co_return;
    _running = true;
    _apply->setOnPressed({});
    QPointer<AccountCancellationPage> self(this);
    // Closing an account cannot be undone: the user confirms first.
    auto confirmed = std::make_shared<bool>(false);
    CenterAlertOptions o;
    o.cancel = QStringLiteral("取消");
    o.content = QStringLiteral("注销后账户将无法恢复，账户下的信息将被清除。确定申请注销吗？");
    o.confirmCallback = [confirmed] { *confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("确定注销"), QStringLiteral("账户注销"), std::move(o));
    if (!self)
        co_return;
    bool closed = false;
    if (*confirmed) {
        QPointer<AccountCancellationModel> m(_model);
        closed = co_await showProgressDialog<bool>([m]() -> QCoro::Task<bool> {
            if (!m)
                co_return false;
            co_return co_await m->cancelAccount();
        });
    }
    if (closed) {
        EventBus::instance().commit(QStringLiteral("Logout")); // the account is gone: signed out at once
        co_return;
    }
    if (!self)
        co_return;
    _running = false;
    _apply->setOnPressed([this] { (void)cancelAccount(); });
}
