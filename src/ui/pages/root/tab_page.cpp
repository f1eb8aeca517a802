#include "ui/pages/root/tab_page.h"

#include "ui/widgets/focus_frame.h"

#include <QApplication>
#include "ui/widgets/fill_background.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "config/build_config.h"
#include "res/image_names.h"
#include "res/theme.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/message/message_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/root/root_nav.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/watermark.h"
#include "util/broadcast/event_bus.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/jpush_model.h"
#include "view_model/base/user_model.h"

namespace {
QPointer<KSocket> g_testSocket;
KSocket &socket() { return g_testSocket ? *g_testSocket : kSocket(); }
std::function<QWidget *()> g_builders[5];

struct TabSpec {
    const char16_t *label;
    const char *icon;
};
const TabSpec kTabs[5] = {
    {u"首页", "icon_tab_home"}, {u"案件", "icon_tab_case"}, {u"通讯录", "icon_tab_address"},
    {u"消息", "icon_tab_news"}, {u"我的", "icon_tab_mine"},
};
} // namespace

// ---- TabRailItem ------------------------------------------------------------------------------

TabRailItem::TabRailItem(const QString &label, const QString &icon, QWidget *parent)
    : QAbstractButton(parent), _icon(icon) {
    setText(label);
    setAccessibleName(label);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void TabRailItem::setSelected(bool s) {
    _selected = s;
    update();
}

void TabRailItem::setDot(bool d) {
    if (_dot == d)
        return;
    _dot = d;
    setAccessibleDescription(d ? QStringLiteral("有未读消息") : QString());
    update();
}

namespace {
// Space around an item's box, and inside the box above and below its content: the full rail, and
// the compact one of a low window (the five items and the logo then fit 375 high).
int railOuter(bool compact) { return compact ? 3 : 15; }
int railInner(bool compact) { return compact ? 3 : 10; }
} // namespace

void TabRailItem::setCompact(bool c) {
    if (_compact == c)
        return;
    _compact = c;
    updateGeometry();
    update();
}

QRectF TabRailItem::contentRect() const {
    // The icon above its label, centred in the box.
    QFont f = font();
    f.setPixelSize(14);
    const QFontMetrics fm(f);
    const int o = railOuter(_compact);
    const QRectF box = QRectF(rect()).adjusted(15, o, -15, -o);
    const double w = std::max(24, fm.horizontalAdvance(text()));
    const double h = 24 + (_compact ? 4 : 8) + fm.height();
    return {box.center().x() - w / 2, box.center().y() - h / 2, w, h};
}

QRectF TabRailItem::dotRect() const {
    // At the top right corner of the box's content.
    const QRectF c = contentRect();
    return {c.right() - 8, c.top(), 8, 8};
}

QSize TabRailItem::sizeHint() const {
    QFont f = font();
    f.setPixelSize(14);
    const QFontMetrics fm(f);
    const int inner = std::max(84, 15 + std::max(24, fm.horizontalAdvance(text())) + 15);
    const int o = railOuter(_compact), i = railInner(_compact);
    return {15 + inner + 15, o + i + 24 + (_compact ? 4 : 8) + fm.height() + i + o};
}

void TabRailItem::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int o = railOuter(_compact);
    const QRectF box = QRectF(rect()).adjusted(15, o, -15, -o);
    QPainterPath path;
    path.addRoundedRect(box, 5, 5);
    // The selected tab is filled; the keyboard's place is a ring in the theme colour, so a focused
    // entry never looks like a second selected one.
    if (_selected)
        p.fillPath(path, Colours::argb(Colours::kStepBackground));
    if (showsFocusRing())
        p.strokePath(path, QPen(Colours::argb(Colours::kTheme), 2));
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    const QRectF c = contentRect();
    p.drawPixmap(
        QPointF(c.center().x() - 12, c.top()),
        IconStore::pixmap(QStringLiteral(":/images/signin/%1.svg").arg(_icon), QSize(24, 24), devicePixelRatioF()));
    p.setPen(Qt::black);
    const double below = 24 + (_compact ? 4 : 8);
    p.drawText(QRectF(c.left() - 4, c.top() + below, c.width() + 8, c.height() - below),
               Qt::AlignHCenter | Qt::AlignVCenter, text());
    if (_dot) {
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::red);
        p.drawEllipse(dotRect());
    }
}

bool TabRailItem::showsFocusRing() const { return focusframe::shows(this); }

void TabRailItem::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// ---- TabPage ------------------------------------------------------------------------------------

void TabPage::setSocketForTesting(KSocket *s) { g_testSocket = s; }

void TabPage::setPageBuilder(int index, std::function<QWidget *()> builder) {
    if (index >= 0 && index < 5)
        g_builders[index] = std::move(builder);
}

QString TabPage::tabLabel(int index) {
    return index >= 0 && index < 5 ? QString::fromUtf16(kTabs[index].label) : QString();
}

TabPage::TabPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabPage"));
    _railLayout =
        new SettledLayout(this, {.measure = SettledLayout::Measure::ownerHeight, .layout = [this](int) { fitRail(); }});
    QPointer<TabPage> self(this);
    _model = new TabModel([self](int index) {
        // The watermark lies over the window exactly while the case tab is shown.
        if (!self)
            return;
        if (index == 1)
            WatermarkUtil::addWatermark(self);
        else
            WatermarkUtil::removeWatermark();
    }, this);
    TabModel::setMainWindowModel(_model);
    connect(_model, &TabModel::changed, this, &TabPage::rebuild);

    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // The rail.
    auto *railScroll = new QScrollArea(this);
    railScroll->setObjectName(QStringLiteral("tabRail"));
    railScroll->setFrameShape(QFrame::NoFrame);
    railScroll->setWidgetResizable(true);
    railScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(railScroll); // the items
    auto *rail = new QWidget;
    fillBackground(rail, Qt::white);
    railScroll->setPalette(rail->palette());
    auto *col = new QVBoxLayout(rail);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *logoBlock = new QWidget(rail);
    auto *lb = new QVBoxLayout(logoBlock);
    lb->setContentsMargins(15, 35, 15, 5);
    lb->setSpacing(8);
    auto *logo = new QSvgWidget(ImageNames::logo, logoBlock);
    logo->setFixedSize(40, 40);
    lb->addWidget(logo, 0, Qt::AlignHCenter);
    auto *title = new QLabel(buildConfig().appTitle, logoBlock);
    title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp16));
    title->setAlignment(Qt::AlignCenter);
    lb->addWidget(title, 0, Qt::AlignHCenter);
    _railTitle = title;
    _logoLayout = lb;
    col->addWidget(logoBlock, 0, Qt::AlignHCenter);
    for (int i = 0; i < 5; ++i) {
        auto *item = new TabRailItem(tabLabel(i), QString::fromLatin1(kTabs[i].icon), rail);
        item->setObjectName(QStringLiteral("tabItem%1").arg(i));
        connect(item, &QAbstractButton::clicked, this, [this, i] { changeSelectPage(i); });
        _items.append(item);
        col->addWidget(item, 0, Qt::AlignHCenter);
    }
    col->addStretch(1);
    railScroll->setWidget(rail);
    railScroll->setFixedWidth(rail->sizeHint().width());
    _railScroll = railScroll;
    row->addWidget(railScroll);

    // The unread count is asked for before the pages are built, so that the message tab's first
    // request of the newest message comes after it and the count's answer need not ask again.
    JPushModel &jpush = JPushModel::instance();
    jpush.initJPush();

    // The five page stacks, all built now and kept alive.
    _stacks = new QStackedWidget(this);
    for (int i = 0; i < 5; ++i) {
        auto *nav = new PageStack(_stacks);
        nav->setObjectName(QStringLiteral("tabNavigator%1").arg(i));
        QWidget *page = g_builders[i]   ? g_builders[i]()
                        : i == 0 ? new HomePage(_model)
                        : i == 1 ? new CasePage
                        : i == 2 ? new AddressBookPage(_model)
                        : i == 3 ? static_cast<QWidget *>(new MessagePage)
                                 : new MinePage(_model);
        nav->push(page, RouteTransition::none);
        _navigators.append(nav);
        _stacks->addWidget(nav);
    }
    row->addWidget(_stacks, 1);

    connect(&jpush, &JPushModel::changed, this, [this] { _items[3]->setDot(JPushModel::instance().hasNewMessage()); });
    _items[3]->setDot(jpush.hasNewMessage());
    rebuild();

    // Opening: alert flag, listeners, socket (the unread counter is asked for above).
    _alertShown = false;
    EventBus::instance().on(QStringLiteral("Logout"), this, [self](const json::value &arg) {
        if (!self)
            return;
        if (const auto *s = arg.if_string(); s && !s->empty())
            (void)self->showLogoutAlert(jsonutil::toQString(*s));
        else
            self->logout();
    });
    EventBus::instance().on(QStringLiteral("changeTabIndex"), this, [self](const json::value &arg) {
        if (!self)
            return;
        if (const auto *n = arg.if_int64())
            self->_model->changeSelectPage(int(*n));
        else if (const auto *u = arg.if_uint64(); u && *u < 5)
            self->_model->changeSelectPage(int(*u));
    });
    (void)socket().init([self](SocketCmd cmd) {
        if (self)
            self->onSocketCommand(cmd);
    });
}

TabPage::~TabPage() {
    socket().deactivate();
    WatermarkUtil::removeWatermark();
    _model->dispose();
}

void TabPage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _railLayout->schedule();
}

void TabPage::fitRail() {
    if (!_railScroll || !_railScroll->widget())
        return;
    // A window too low for the full rail gets the compact one (less space around the items, the logo
    // without the name under it), so that every tab stays in reach without scrolling. The scroll bar is
    // left for a window lower still, and then it comes beside the items, not over them. Decided by the
    // window's height once it has settled (the rail's width changes the pages' beside it).
    QWidget *rail = _railScroll->widget();
    const auto apply = [this, rail](bool compact) {
        for (TabRailItem *item : std::as_const(_items))
            item->setCompact(compact);
        _railTitle->setVisible(!compact);
        _logoLayout->setContentsMargins(15, compact ? 8 : 35, 15, compact ? 4 : 5);
        // The items' own layouts first, then the rail's.
        for (TabRailItem *item : std::as_const(_items))
            if (item->layout())
                item->layout()->activate();
        rail->layout()->activate();
    };
    apply(false);
    if (rail->sizeHint().height() > height())
        apply(true);
    const bool scrolls = rail->minimumSizeHint().height() > height();
    _railScroll->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int bar = scrolls ? _railScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, _railScroll) : 0;
    _railScroll->setFixedWidth(rail->sizeHint().width() + bar);
    // The pages beside the rail take their width now, in this turn, not in the next.
    if (layout())
        layout()->activate();
}

PageStack *TabPage::navigator(int index) const { return _navigators.value(index); }
TabRailItem *TabPage::railItem(int index) const { return _items.value(index); }

void TabPage::rebuild() {
    const int index = _model->index();
    for (int i = 0; i < _items.size(); ++i)
        _items[i]->setSelected(i == index);
    if (index >= 0 && index < _navigators.size()) {
        // The keyboard never stays in the tab that went out of sight (a screen reader's press switches
        // tabs without moving it): it goes to the tab's entry on the rail.
        QWidget *focus = QApplication::focusWidget();
        const bool inHiddenTab = focus && _stacks->isAncestorOf(focus) && !_navigators.at(index)->isAncestorOf(focus);
        _stacks->setCurrentIndex(index);
        if (inHiddenTab && index < _items.size())
            _items.at(index)->setFocus(Qt::OtherFocusReason);
    }
}

void TabPage::changeSelectPage(int index) { _model->selectTab(index); }

void TabPage::onSocketCommand(SocketCmd cmd) {
    switch (cmd) {
    case SocketCmd::joinOrgan:
        (void)joinedOrgan();
        break;
    case SocketCmd::offline:
        (void)showLogoutAlert(QStringLiteral("该账号已在其他设备上登录，请重新登录！"));
        break;
    case SocketCmd::unknown:
        (void)JPushModel::instance().getUnReadMessageCount();
        break;
    }
}

QCoro::Task<void> TabPage::joinedOrgan() {
    QPointer<TabPage> self(this);
    // The organisation the user was accepted into appears in the address book as well.
    if (auto *book = AddressBookPage::addressBookPageKey())
        book->refresh();
    { co_await CompanySelectModel::instance().loadData(); }
    if (self)
        (void)JPushModel::instance().getUnReadMessageCount();
}

QCoro::Task<void> TabPage::showLogoutAlert(QString text) {
    if (_alertShown)
        co_return; // one alert at a time; its own logout follows
    _alertShown = true;
    QPointer<TabPage> self(this);
    CenterAlertOptions o;
    o.content = text;
    o.dismissible = false;
    co_await CenterAlert::show(this, QStringLiteral("知道了"), QStringLiteral("账户安全提示"), std::move(o));
    if (!self)
        co_return;
    _alertShown = false;
    logout();
}

void TabPage::logout() {
    if (_alertShown)
        return;
    CompanySelectModel::instance().reset();
    // The case-index reminder stays: its alert comes once in a run of the application, and the next
    // home page asks for the month again.
    (void)JPushModel::instance().clearMsgNum();
    (void)UserModel::instance().clearUser();
    WatermarkUtil::removeWatermark();
    socket().deactivate();
    rootnav::openAndRemoveAll(this, QStringLiteral("login"));
}
