/*
 * Shows the bound cards as rows of a FinanceRowList and keeps them in step with a BankCardModel. A
 * change of the model or of the selected organisation runs build(), which picks the busy, error or
 * list view; fillList() then makes all rows anew. Taps on a tile and activated rows lead to the
 * same coroutines, openAdd(), openDetail() and unbind(), which wait for a window or alert and then
 * reload or shorten the model's list. One SettledLayout decides for all tiles whether their halves
 * stand side by side, using the same width limit as the tiles' own heightForWidth().
 */
#include "ui/pages/mine/bank_card_page.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/bank_add_page.h"
#include "ui/pages/mine/bank_card_detail_page.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/pages/mine/bill/finance_widgets.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>

namespace {
constexpr int kNarrow = 460; // below this the masked number goes under the bank's name
constexpr int kSide = 15;    // a tile's margin at either side of its row

// Wraps a tile in a transparent row, so that the side margins and the 12 pixels below it belong to
// the row. The tile is therefore a descendant of the row widget, which is why the page looks it up
// with findChild().
QWidget *framed(QWidget *tile) {
    auto *row = new QWidget;
    row->setAttribute(Qt::WA_TranslucentBackground);
    auto *l = new QVBoxLayout(row);
    l->setContentsMargins(kSide, 0, kSide, 12);
    l->addWidget(tile);
    return row;
}

RippleWidget *addTile(const QString &title, const QString &line, std::function<void()> onTap) {
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(15, 18, 15, 18);
    v->setSpacing(6);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    top->addStretch(1);
    top->addWidget(financeui::picture(QStringLiteral("assets/images/icon_add.svg"), 20));
    top->addWidget(financeui::text(title, 15, Qt::black));
    top->addStretch(1);
    v->addLayout(top);
    auto *below = financeui::text(line, 13, financeui::grey());
    below->setAlignment(Qt::AlignCenter);
    v->addWidget(below);
    auto *tile = new RippleWidget(content, std::move(onTap), Qt::white, 5);
    tile->setObjectName(title);
    tile->setAccessibleName(title);
    tile->setAccessibleDescription(line);
    return tile;
}
} // namespace

// ---- BankCardTile ---------------------------------------------------------------------------------

BankCardTile::BankCardTile(const BankCardInfo &card, std::function<void()> onOpen, std::function<void()> onUnbind,
                           QWidget *parent)
    : QWidget(parent), _card(card) {
    setAttribute(Qt::WA_TranslucentBackground);
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    // A plain QBoxLayout, since setNarrow() turns its direction in place instead of building the
    // halves again.
    _halves = new QBoxLayout(QBoxLayout::LeftToRight, content);
    _halves->setContentsMargins(15, 15, 15, 15);
    _halves->setSpacing(10);

    auto *left = new QHBoxLayout;
    left->setSpacing(10);
    left->addWidget(financeui::picture(convertBankCardTypeIcon(card.type), 40), 0, Qt::AlignVCenter);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    // The bank's name and the holder are cut in a narrow tile, never the card's number.
    auto *bank = financeui::elidedText(card.bankName, 15, Qt::black);
    bank->setObjectName(QStringLiteral("bankName"));
    names->addWidget(bank);
    auto *kind = financeui::elidedText(convertBankCardTypeLabel(card.type) + QStringLiteral(" ｜ ") + card.bankAccountName, 12,
                                 financeui::lightGrey());
    kind->setObjectName(QStringLiteral("bankKind"));
    names->addWidget(kind);
    left->addLayout(names, 1);
    _halves->addLayout(left, 1);

    auto *right = new QHBoxLayout;
    right->setSpacing(10);
    // Never cut: where the tile is too narrow for it beside "解绑" (the least window, the panel's scroll bar
    // shown) it is drawn smaller.
    auto *number = new FitTextLabel(maskedNumber(), 20, 12, financeui::lightGrey());
    number->setObjectName(QStringLiteral("maskedNumber"));
    number->setAlignment(Qt::AlignCenter);
    right->addWidget(number, 1);
    auto *unbind = new QPushButton(QStringLiteral("解绑"));
    unbind->setObjectName(QStringLiteral("unbind"));
    unbind->setAccessibleName(QStringLiteral("解绑"));
    unbind->setCursor(Qt::PointingHandCursor);
    unbind->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:" QSS_TEXT_HINT
                                         ";font-size:13px;"
                                         "padding:6px 8px;} QPushButton:hover{color:" QSS_THEME ";}"
                                         "QPushButton[keyboardFocus=true]:focus{color:" QSS_THEME ";text-decoration:underline;}"));
    // The button takes its own clicks, so "解绑" starts the unbinding without opening the detail as
    // a tap on the surface does.
    connect(unbind, &QPushButton::clicked, this, [onUnbind] { onUnbind(); });
    _unbind = unbind;
    right->addWidget(unbind, 0, Qt::AlignVCenter);
    _halves->addLayout(right, 1);

    _surface = new RippleWidget(content, std::move(onOpen), Qt::white, 5);
    _surface->setObjectName(QStringLiteral("bankCardTile"));
    _surface->setAccessibleName(card.bankName + QLatin1Char(' ') + maskedNumber());
    // Placed by hand, not by a layout: the row list asks this tile itself how tall it is for a width.
    _surface->setParent(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // A height that depends on the width is announced in the policy as well as through
    // hasHeightForWidth(), because Qt's layouts ask the size policy.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// The hint is given at the limit itself, which still counts as wide: 460 by 76.
QSize BankCardTile::sizeHint() const { return {kNarrow, heightForWidth(kNarrow)}; }

QString BankCardTile::maskedNumber() const { return StringUtils::maskBankCardNo(_card.bankCardNo); }

bool BankCardTile::narrowAt(int width) {
    return width < kNarrow;
}

// These fixed heights must fit the contents set up in the constructor and follow the same limit as
// setNarrow(). A tile 459 wide is 118 high with its halves stacked, one 460 wide is 76 high with
// them side by side.
int BankCardTile::heightForWidth(int w) const {
    return narrowAt(w) ? 118 : 76;
}

// Does not change the height by itself; the caller passes what narrowAt() says for the tile's
// width, or the direction and heightForWidth() disagree.
void BankCardTile::setNarrow(bool narrow) {
    _halves->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

void BankCardTile::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // No layout manages the surface, so without this line it would not follow the tile's size.
    _surface->setGeometry(rect());
}

// ---- BankCardPage ---------------------------------------------------------------------------------

BankCardPage::BankCardPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("BankCardPage"));
    fillBackground(this, QColor::fromRgba(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 0);
    // The tiles are equally wide: one layout decides for all of them, once the list's width has settled,
    // whether their halves stand side by side (at the width that keeps the scroll bar's room, which the
    // list measures their heights at).
    _tilesLayout =
        new SettledLayout(this, {.measure = SettledLayout::Measure::areaWidth,
                                 .area = [this] { return _cardList.data(); },
                                 .key = [](int width) { return BankCardTile::narrowAt(tileWidthAt(width)) ? 1 : 0; },
                                 .layout =
                                     [this](int width) {
                                         const bool narrow = BankCardTile::narrowAt(tileWidthAt(width));
                                         // The tiles are held as QPointers, so one deleted
                                         // together with its row reads as null and is passed over.
                                         for (BankCardTile *tile : _tiles)
                                             if (tile)
                                                 tile->setNarrow(narrow);
                                     }});
    _provider = new ProviderWidget<BankCardModel>(
        new BankCardModel,
        [this](ProviderWidget<BankCardModel> *, BankCardModel *m, QWidget *current) { return build(m, current); },
        [](BankCardModel *m) { (void)m->initData(true); });
    l->addWidget(_provider);
    // Switching the organisation shows or hides the personal tile at once.
    connect(&CompanySelectModel::instance(), &BaseModel::changed, this, [this] { _provider->rebuild(); });
}

// Takes off the margins that framed() adds, so both have to use kSide. A list 480 wide gives tiles
// of 450, which are narrow; one 490 wide gives exactly 460, which is not.
int BankCardPage::tileWidthAt(int listWidth) {
    return listWidth - 2 * kSide;
}

void BankCardPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // Only scheduled here, because the list inside has not necessarily taken its new width yet.
    _tilesLayout->schedule();
}

bool BankCardPage::eventFilter(QObject *o, QEvent *e) {
    // The list takes its width after it is filled, and its scroll bar changes its viewport's.
    if (e->type() == QEvent::Resize && o == _cardViewport.data())
        _tilesLayout->schedule();
    // The filter only watches; the event goes on to the viewport as usual.
    return QWidget::eventFilter(o, e);
}

// Null while the busy or error view is shown, as the cast then fails, and also before the provider
// is assigned.
FinanceRowList *BankCardPage::list() const {
    return _provider ? qobject_cast<FinanceRowList *>(_provider->content()) : nullptr;
}

// Collected from the rows in their order on each call; the rows with the add tiles hold no
// BankCardTile and are skipped.
QList<BankCardTile *> BankCardPage::cardTiles() const {
    QList<BankCardTile *> out;
    if (auto *l = list())
        for (int row = 0; row < l->rowCount(); ++row)
            if (auto *tile = l->rowWidget(row)->findChild<BankCardTile *>())
                out << tile;
    return out;
}

// Returns the widget to show for the model's state. A widget that already fits is handed back as
// it is, so repeated changes neither restart the busy view nor replace the list.
QWidget *BankCardPage::build(BankCardModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->initData(); });
    auto *list = qobject_cast<FinanceRowList *>(current);
    if (!list) {
        list = new FinanceRowList;
        list->setObjectName(QStringLiteral("bankCardList"));
        list->setAccessibleName(QStringLiteral("银行卡管理"));
        list->setEnablePullUp(false);
        QPointer<FinanceRowList> guard(list);
        // The inner lambda is a coroutine and takes the model and the guard as parameters, not as
        // captures: parameters are copied into the coroutine's frame, while captures would die
        // with the temporary lambda at the first wait. The guard is needed because the list can be
        // gone when the data arrives.
        connect(list, &RefreshListView::refreshRequested, list, [m, guard] {
            [](BankCardModel *m, QPointer<FinanceRowList> guard) -> QCoro::Task<void> {
                co_await m->initData();
                // Completed whatever the outcome; the error view replaces the list on failure.
                if (guard)
                    guard->refreshCompleted();
            }(m, guard);
        });
        // Handles a row activated through the list itself, with the same outcomes as the tiles'
        // own callbacks. The BankCardTile has to be looked for first: it contains a RippleWidget
        // too, so the second search would also match a card's row. While no personal tile is
        // offered _addPerson is null, and the add tile found can only be the organisation's.
        connect(list, &FinanceRowList::rowActivated, this, [this](int row) {
            auto *l = this->list();
            QWidget *w = l ? l->rowWidget(row) : nullptr;
            if (!w)
                return;
            if (auto *tile = w->findChild<BankCardTile *>())
                (void)openDetail(tile->card());
            else if (auto *add = w->findChild<RippleWidget *>())
                add == _addPerson ? (void)openAdd(BankCardType::person) : (void)openAdd(BankCardType::company);
        });
    }
    fillList(list, m);
    return list;
}

// Rebuilds the rows on each call, also when the list widget is reused. The order is fixed: the
// organisation tile, the personal tile if offered, then the cards in the model's order.
void BankCardPage::fillList(FinanceRowList *list, BankCardModel *m) {
    QList<FinanceRowList::Row> rows;
    // Runs once per list widget, so the resize filter is installed when a new list replaces the
    // old one and not on each refill.
    if (_cardList != list) {
        _cardList = list;
        _cardViewport = list->viewport();
        list->viewport()->installEventFilter(this);
    }
    _tiles.clear();
    _addCompany = addTile(QStringLiteral("添加机构账户"), QStringLiteral("用于平台结算代理费"),
                          [this] { (void)openAdd(BankCardType::company); });
    rows.append({framed(_addCompany), QStringLiteral("添加机构账户 用于平台结算代理费")});
    // Reset first, so that addPersonTile() does not return the tile of an earlier fill when the
    // account is no longer offered.
    _addPerson = nullptr;
    if (m->offersPersonAccount()) {
        _addPerson = addTile(QStringLiteral("添加个人账户"), QStringLiteral("用于平台结算垫付的诉讼费"),
                             [this] { (void)openAdd(BankCardType::person); });
        rows.append({framed(_addPerson), QStringLiteral("添加个人账户 用于平台结算垫付的诉讼费")});
    }
    // The callbacks capture the card by value, as the reference into the model's list may not
    // outlive the next reload.
    for (const BankCardInfo &card : m->list()) {
        auto *tile = new BankCardTile(
            card, [this, card] { (void)openDetail(card); }, [this, card] { (void)unbind(card); });
        _tiles << tile;
        // The row's text names the bank, type and holder, and carries the number in its masked
        // form only.
        rows.append({framed(tile), card.bankName + QLatin1Char(' ') + convertBankCardTypeLabel(card.type) +
                                       QLatin1Char(' ') + card.bankAccountName + QLatin1Char(' ') + tile->maskedNumber()});
    }
    list->setRows(rows);
    // New tiles start with their halves side by side, so the direction is applied at once and not
    // at the next resize.
    _tilesLayout->layoutNow();
}

// The card is taken by value and so lives in the coroutine's frame, even if the tile that started
// this is deleted during a wait.
QCoro::Task<void> BankCardPage::unbind(BankCardInfo card) {
    QPointer<BankCardPage> self(this);
    bool confirmed = false;
    CenterAlertOptions options;
    options.cancel = QStringLiteral("取消");
    options.content = QStringLiteral("确定解绑银行卡 ") + StringUtils::maskBankCardNo(card.bankCardNo) +
                      QStringLiteral(" 吗？解绑后不能撤销。");
    options.confirmCallback = [&confirmed] { confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("解绑"), QStringLiteral("解绑银行卡"), options);
    // The page is tested before anything of it is used; a dismissed alert leaves confirmed false
    // and ends here too.
    if (!self || !confirmed)
        co_return;
    BankCardModel *m = model();
    // The model gets a guard of its own, because it is used again after the wait for the deletion.
    QPointer<BankCardModel> guard(m);
    bool done = false;
    {
        LoadingOverlay::Hold hold;
        done = co_await m->deleteCard(card.id);
    }
    if (!self || !guard || !done)
        co_return;
    // The card is taken out of the loaded list only after a successful deletion, without loading
    // the list again.
    m->removeCard(card.id);
}

QCoro::Task<void> BankCardPage::openAdd(BankCardType type) {
    QPointer<BankCardPage> self(this);
    const QString title = type == BankCardType::person ? QStringLiteral("添加个人账户") : QStringLiteral("添加机构账户");
    const auto added = co_await DialogHelper::showRightWindow<bool>(new BankCardAddPage(type), this, title);
    // An empty result counts as not added, so only an explicit true reloads the list, which then
    // brings in the new card.
    if (self && added.value_or(false))
        (void)model()->initData();
}

// The detail window deletes the card through a model of its own, so this page's list does not know
// of it and has to be loaded again.
QCoro::Task<void> BankCardPage::openDetail(BankCardInfo card) {
    QPointer<BankCardPage> self(this);
    const auto unbound =
        co_await DialogHelper::showRightWindow<bool>(new BankCardDetailPage(card), this, QStringLiteral("银行卡管理"));
    if (self && unbound.value_or(false))
        (void)model()->initData();
}
