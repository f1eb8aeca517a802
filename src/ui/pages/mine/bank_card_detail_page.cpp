/*
 * Shows one card from the copy handed to the constructor and offers to unbind it. The page builds
 * its two white tiles and the button once; nothing is redrawn later. A tap starts the coroutine
 * unbind(), which asks for confirmation, has the page's own model delete the card and closes the
 * window with true on success. As the page can be destroyed during either wait, each one is
 * followed by a check of a QPointer before a member is touched.
 */
#include "ui/pages/mine/bank_card_detail_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/ripple_widget.h"
#include "util/string_utils.h"
#include "view_model/mine/bank_card_model.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// The "#name" selector keeps the background and the corners off the tile's children, so each tile
// needs its own object name. A plain QWidget paints a style sheet background only with
// WA_StyledBackground set.
QWidget *whiteTile(const QString &name, int topRadius, int bottomRadius) {
    auto *w = new QWidget;
    w->setObjectName(name);
    w->setStyleSheet(QStringLiteral("#%1{background:white;border-top-left-radius:%2px;border-top-right-radius:%2px;"
                                    "border-bottom-left-radius:%3px;border-bottom-right-radius:%3px;}")
                         .arg(name)
                         .arg(topRadius)
                         .arg(bottomRadius));
    w->setAttribute(Qt::WA_StyledBackground);
    return w;
}
} // namespace

BankCardDetailPage::BankCardDetailPage(BankCardInfo card, QWidget *parent)
    : QWidget(parent), _card(std::move(card)), _model(new BankCardModel(this)) {
    setObjectName(QStringLiteral("BankCardDetailPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(15, 15, 15, 15);
    v->setSpacing(0);

    auto *upper = whiteTile(QStringLiteral("cardUpper"), 5, 0);
    auto *uh = new QHBoxLayout(upper);
    uh->setContentsMargins(15, 15, 15, 15);
    uh->setSpacing(10);
    uh->addWidget(financeui::picture(convertBankCardTypeIcon(_card.type), 40));
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    names->addWidget(financeui::text(_card.bankName, 17, Colours::argb(Colours::kText)));
    names->addWidget(financeui::text(convertBankCardTypeLabel(_card.type) + QStringLiteral(" ｜ ") +
                                         _card.bankAccountName,
                                     12, financeui::lightGrey()));
    uh->addLayout(names, 1);
    v->addWidget(upper);
    // The one pixel between the tiles lets the page's divider colour through as a line. The upper
    // tile rounds only its top corners and the lower one only its bottom corners, so the two read
    // as one card.
    v->addSpacing(1);

    auto *lower = whiteTile(QStringLiteral("cardLower"), 0, 5);
    auto *lh = new QVBoxLayout(lower);
    lh->setContentsMargins(15, 22, 15, 22);
    auto *number = financeui::text(shownNumber(), 22, financeui::lightGrey());
    QFont f = number->font();
    f.setWeight(QFont::DemiBold);
    number->setFont(f);
    number->setObjectName(QStringLiteral("cardNumber"));
    number->setAlignment(Qt::AlignCenter);
    lh->addWidget(number);
    v->addWidget(lower);
    v->addSpacing(20);

    auto *label = financeui::text(QStringLiteral("解绑"), 15, Colours::argb(Colours::kText));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(46);
    _unbind = new RippleWidget(label, [this] { (void)unbind(); }, Qt::white, 5);
    _unbind->setObjectName(QStringLiteral("unbind"));
    _unbind->setAccessibleName(QStringLiteral("解绑"));
    v->addWidget(_unbind);
    v->addStretch(1);
}

// The model is a child of the page and is deleted after this body has run, so it is still alive
// for dispose().
BankCardDetailPage::~BankCardDetailPage() { _model->dispose(); }

// The number stays masked here as everywhere but the field it is typed into.
QString BankCardDetailPage::shownNumber() const { return StringUtils::maskBankCardNo(_card.bankCardNo); }

QCoro::Task<void> BankCardDetailPage::unbind() {
    if (_running)
        co_return;
    QPointer<BankCardDetailPage> self(this);
    // Set before the first wait, so a second tap during the alert or the deletion returns at once.
    // Each path on which the page survives has to reset it.
    _running = true;
    bool confirmed = false;
    CenterAlertOptions options;
    options.cancel = QStringLiteral("取消");
    options.content =
        QStringLiteral("确定解绑银行卡 ") + shownNumber() + QStringLiteral(" 吗？解绑后不能撤销。");
    // The callback may write to the local by reference because confirmed lives in the coroutine's
    // frame, which outlasts the awaited alert.
    options.confirmCallback = [&confirmed] { confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("解绑"), QStringLiteral("解绑银行卡"), options);
    if (!self)
        co_return;
    if (!confirmed) {
        _running = false;
        co_return;
    }
    bool done = false;
    {
        // The inner scope ends the overlay before the page is tested or closed, whatever the
        // outcome.
        LoadingOverlay::Hold hold;
        done = co_await _model->deleteCard(_card.id);
    }
    if (!self)
        co_return;
    // After a failed deletion the page stays open and the button works again.
    _running = false;
    if (done)
        DialogHelper::close(this, true);
}
