#include "ui/pages/mine/mine_page.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/big_image_page.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/bill/bill_detail_list_page.h"
#include "ui/pages/mine/bill/pay_able_list_page.h"
#include "ui/pages/mine/capability_assessment_page.h"
#include "ui/pages/mine/cash_out_log_page.h"
#include "ui/pages/mine/help_feedback_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/pages/mine/organ_bill_page.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
#include "ui/pages/mine/system_setting_page.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/num_animal.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/route_registry.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/widget_row_delegate.h"
#include "util/broadcast/event_bus.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/user_model.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"
#include "view_model/mine/view_data/receive_order_status.h"

namespace {
// The rows of the user card, in order; their values are filled on every notification.
const QString kUserItemLabels[] = {QStringLiteral("加入机构"), QStringLiteral("接单状态"), QStringLiteral("个人描述")};
const QString kAmountChanged = QStringLiteral("amountChanged");

// The entry's icon tinted grey, with the red dot of the case-index reminder at its top right.
class MenuIcon : public QWidget {
public:
    MenuIcon(const QString &path, std::optional<double> width, bool dot) : _path(path), _dot(dot) {
        _w = int(width.value_or(24));
        setFixedSize(30, 24); // the same for every entry, so the titles line up
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    bool hasDot() const { return _dot; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Tinted once per picture and kept, not drawn anew from its file at every paint.
        const QPixmap pm = IconStore::tinted(_path, QColor::fromRgba(Colours::kMenuIconGrey), QSize(_w, _w))
                               .pixmap(QSize(_w, _w), 2.0);
        p.drawPixmap(QPointF((24 - _w) / 2.0, (height() - _w) / 2.0), pm);
        if (_dot) {
            p.setPen(Qt::NoPen);
            p.setBrush(Colours::argb(Colours::kBadge));
            p.drawEllipse(QRectF((24 + _w) / 2.0 - 3, 0, 8, 8)); // reaches 5 beyond the icon's right edge
        }
    }

private:
    QString _path;
    int _w;
    bool _dot;
};

MinePage::PageKind kindOf(const MineMenuEntry &e) {
    switch (e.item) {
    case MineMenuItem::organBill: return MinePage::PageKind::organBill;
    case MineMenuItem::bankCard: return MinePage::PageKind::bankCard;
    case MineMenuItem::caseIndexRegister: return MinePage::PageKind::caseIndexRegister;
    case MineMenuItem::capabilityAssessment: return MinePage::PageKind::capabilityAssessment;
    case MineMenuItem::applyReceiveCaseHistory: return MinePage::PageKind::applyReceiveCaseHistory;
    case MineMenuItem::proxyRules:
        return e.lawFirm ? MinePage::PageKind::proxyRulesLawFirm : MinePage::PageKind::proxyRulesMediation;
    case MineMenuItem::helpFeedback: return MinePage::PageKind::helpFeedback;
    case MineMenuItem::systemSetting: break;
    }
    return MinePage::PageKind::systemSetting;
}

QLabel *text(const QString &t, const QString &style) {
    auto *l = new QLabel(t);
    l->setStyleSheet(style);
    return l;
}

QString amountStyle(int pixels) {
    return QStringLiteral("color:white;font-size:%1px;font-weight:bold;").arg(pixels);
}

QWidget *card(QWidget *parentForStyle = nullptr) {
    Q_UNUSED(parentForStyle);
    return new DecoratedBox(getCardBoxDecoration());
}
} // namespace

// The page's pull-to-refresh area: the recycling list with one row, the header row above the menu
// card, as tall as the area shows (or as the content needs, in a window lower than that, when the
// list scrolls).
class MinePullArea : public RefreshListView {
public:
    explicit MinePullArea(QWidget *content) : _rows(new QStandardItemModel(this)), _content(content) {
        setObjectName(QStringLiteral("minePullArea"));
        setAccessibleName(QStringLiteral("我的"));
        setUniformItemSizes(false);
        setEnablePullUp(false); // nothing to load page by page
        setRowsAreWidgets(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        // Its one row holds controls: they are the Tab stops, the list brings the focused one into view.
        setFocusPolicy(Qt::NoFocus);
        setModel(_rows);
        setItemDelegate(new WidgetRowDelegate(this));
        // By its name: the lists of the panel's pages keep their own look.
        setStyleSheet(QStringLiteral("#minePullArea{background:" QSS_DIVIDER ";} #minePullArea::item{border:none;}"));
        auto *item = new QStandardItem;
        item->setEditable(false);
        item->setData(QSize(1, 1), Qt::SizeHintRole);
        _rows->appendRow(item);
        setIndexWidget(item->index(), content);
        // The content is no cell editor: Tab, Escape and Enter stay its controls' own keys.
        content->removeEventFilter(itemDelegate());
        content->installEventFilter(this);
        // A press on the row would otherwise make it the current index and scroll to it after the click.
        setAutoScroll(false);
        _followFocus =
            connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followFocus(now); });
    }
    // The focus moves while the widgets go: not to this area any more.
    ~MinePullArea() override { disconnect(_followFocus); }
    // The one row is the whole content: "bringing the row into view" would only ever scroll back to its top
    // (a menu entry chosen at the foot of the column would jump there). The control that takes the keyboard
    // comes into sight instead (see followFocus).
    void scrollTo(const QModelIndex &, ScrollHint) override {}

    void remeasure() {
        _pending = false;
        // As high as the content needs at the width it is given: a text that wraps (the organisations under
        // "加入机构") gets the lines it asks for, not the one line of its least size.
        const int width = _layout->width();
        const int needed = _content->hasHeightForWidth() && width > 0 ? _content->heightForWidth(width) : -1;
        const QSize size(1, std::max({viewport()->height(), _content->minimumSizeHint().height(), needed}));
        QStandardItem *item = _rows->item(0);
        if (item->data(Qt::SizeHintRole).toSize() == size)
            return;
        // Measured again (a card grew, a long title wrapped): the page stays where it was scrolled to.
        const int scrolled = verticalScrollBar()->value();
        item->setData(size, Qt::SizeHintRole);
        doItemsLayout();
        updateEditorGeometries();
        verticalScrollBar()->setValue(scrolled);
    }

protected:
    void resizeEvent(QResizeEvent *e) override {
        RefreshListView::resizeEvent(e);
        _layout->schedule();
    }
    bool eventFilter(QObject *o, QEvent *e) override {
        // The content's needs changed (a card rebuilt): measured again once the event loop is free.
        if (o == _content && e->type() == QEvent::LayoutRequest && !_pending) {
            _pending = true;
            QTimer::singleShot(0, this, [this] {
                if (_pending)
                    remeasure();
            });
        }
        return RefreshListView::eventFilter(o, e);
    }

private:
    // The least scroll that shows a control reached by the keyboard (Tab, the arrows of the menu) whole; a
    // click leaves the column where it is. A control inside a list of its own (the panel's page, outside a
    // low window) is that list's to show: the column shows the list.
    void followFocus(QWidget *now) {
        if (!now || QApplication::mouseButtons() != Qt::NoButton || !_content->isAncestorOf(now))
            return;
        QWidget *shown = now;
        for (QWidget *w = now->parentWidget(); w && w != _content; w = w->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(w))
                shown = w;
        const QRect r(shown->mapTo(viewport(), QPoint(0, 0)), shown->size());
        const QRect view = viewport()->rect();
        QScrollBar *bar = verticalScrollBar();
        if (r.top() < view.top() || r.height() > view.height())
            bar->setValue(bar->value() + r.top() - view.top());
        else if (r.bottom() > view.bottom())
            bar->setValue(bar->value() + r.bottom() - view.bottom());
    }

    QStandardItemModel *_rows;
    QWidget *_content;
    // Measured again once the size has settled, at the width that keeps the scroll bar's room (the bar
    // the content's height brings does not change its height again), and whenever the height changes.
    SettledLayout *_layout = new SettledLayout(
        this, {.mode = [this] { return viewport()->height(); }, .layout = [this](int) { remeasure(); }});
    QMetaObject::Connection _followFocus;
    bool _pending = false;
};

MinePage::MinePage(TabModel *tabModel, QWidget *parent) : QWidget(parent), _tabModel(tabModel), _model(new MineModel) {
    minewidgets::initResources();
    setObjectName(QStringLiteral("MinePage"));
    // The column or the card beside the menu, decided once the size has settled; the panel inside takes
    // its width in the same turn.
    _fitLayout = new SettledLayout(this, {.mode = [this] { return height() < kSplitBelowHeight ? 1 : 0; },
                                          .key =
                                              [](int width) {
                                                  return (width >= kSplitColumnWidth + 260 ? 2 : 0) |
                                                         (width < Dimens::narrow_page_w ? 1 : 0);
                                              },
                                          .layout =
                                              [this](int) {
                                                  fitWidth();
                                                  if (layout())
                                                      layout()->activate();
                                              }});
    setAccessibleName(QStringLiteral("我的"));
    // A click on the page's free space gives it the keyboard (F5 reloads); Tab passes it by: it would show
    // nothing focused.
    setFocusPolicy(Qt::ClickFocus);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *bar = new AppBarTitle(QStringLiteral("我的"));
    bar->setObjectName(QStringLiteral("mineTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#mineTitleBar{background:white;}"));
    l->addWidget(bar);
    QPointer<MinePage> self(this);
    _provider = new ProviderWidget<MineModel>(
        _model, [this](ProviderWidget<MineModel> *, MineModel *m, QWidget *) { return build(m); },
        [self](MineModel *m) {
            (void)m->initData();
            if (!self || !self->_tabModel)
                return;
            self->_pageChangedListener = std::make_shared<TabModel::Listener>([self](int index) {
                if (!self || index != 4)
                    return;
                (void)self->model()->initData();
                self->initMenus();
            });
            self->_tabModel->addPageChangedListener(self->_pageChangedListener);
        });
    l->addWidget(_provider, 1);

    (void)UserModel::instance().refreshUser();
    EventBus::instance().on(kAmountChanged, this, [self](const json::value &) {
        if (self)
            (void)self->model()->initData();
    });
    const auto rebuild = [self] {
        if (self)
            self->_provider->rebuild();
    };
    connect(&UserModel::instance(), &BaseModel::changed, this, rebuild);
    connect(&CompanySelectModel::instance(), &BaseModel::changed, this, rebuild);
    connect(&CaseIndexRegisterNotifyModel::instance(), &BaseModel::changed, this, [self] {
        if (self)
            self->rebuildMenuRows();
    });
}

MinePage::~MinePage() {
    EventBus::instance().off(kAmountChanged, this);
    if (_tabModel && _pageChangedListener)
        _tabModel->removePageChangedListener(_pageChangedListener);
}

QWidget *MinePage::build(MineModel *) {
    if (!UserModel::instance().user()) {
        // Signed out: nothing to show (the pages go with the content).
        _content = nullptr;
        _pullArea = nullptr;
        _panel = nullptr;
        _menus.clear();
        _rows.clear();
        _rowsKey.clear();
        _pagesMade = false;
        // The header's cards go with the content.
        _userName = _account = nullptr;
        _avatarColumn = nullptr;
        _avatar = nullptr;
        _avatarUrl.reset();
        _userItems.clear();
        _amountFigure = nullptr;
        _amountPixels = kAmountPixels;
        _amountHidden = nullptr;
        _cardLayouts.clear();
        _menuBox = nullptr;
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("mineEmpty"));
        return empty;
    }
    if (!_content) {
        _content = new QWidget;
        _content->setObjectName(QStringLiteral("mineContent"));
        _content->setStyleSheet(Qss::background(u"#mineContent", QSS_DIVIDER));
        auto *outer = new QHBoxLayout(_content);
        outer->setContentsMargins(0, 0, 0, 0);
        outer->setSpacing(0);
        auto *column = new QWidget;
        column->setObjectName(QStringLiteral("mineColumn"));
        column->setStyleSheet(Qss::background(u"#mineColumn", QSS_DIVIDER));
        auto *col = new QVBoxLayout(column);
        col->setContentsMargins(14, 12, 14, 12);
        _columnLayout = col;
        col->setSpacing(12);
        _header = new QWidget;
        _header->setObjectName(QStringLiteral("mineHeader"));
        _header->setFixedHeight(250);
        new QHBoxLayout(_header);
        _header->layout()->setContentsMargins(0, 0, 0, 0);
        _header->layout()->setSpacing(12);
        col->addWidget(_header);
        for (QWidget *c : {userCard(), billCard()})
            _header->layout()->addWidget(c);

        auto *menuCard = new DecoratedBox(getCardBoxDecoration());
        menuCard->setObjectName(QStringLiteral("menuCard"));
        _menuCard = menuCard;
        auto *ml = new QHBoxLayout(menuCard);
        ml->setContentsMargins(0, 8, 0, 8);
        ml->setSpacing(0);
        _menuCardLayout = ml;
        // The entries stand at their own height: the page's area is the one that scrolls.
        auto *menuWidget = new QWidget;
        menuWidget->setObjectName(QStringLiteral("mineMenu"));
        menuWidget->setStyleSheet(QStringLiteral("#mineMenu{background:white;}"));
        _menuBox = menuWidget;
        _menuColumn = new QVBoxLayout(menuWidget);
        _rows.clear(); // the rows of an earlier content went with it
        _rowsKey.clear();
        _menuColumn->setContentsMargins(8, 0, 8, 0);
        _menuColumn->setSpacing(2);
        ml->addWidget(menuWidget, 0, Qt::AlignTop);
        _menuDivider = new QWidget;
        _menuDivider->setFixedWidth(2);
        _menuDivider->setStyleSheet(QStringLiteral("background:" QSS_DIVIDER ";"));
        ml->addWidget(_menuDivider);
        _panel = new QStackedWidget;
        _panel->setObjectName(QStringLiteral("minePanel"));
        ml->addWidget(_panel, 1);
        col->addWidget(menuCard, 1);
        _pullArea = new MinePullArea(column);
        QPointer<MinePage> self(this);
        connect(_pullArea, &RefreshListView::refreshRequested, this, [self] {
            if (self)
                (void)self->pullRefresh();
        });
        outer->addWidget(_pullArea, 1);
        // In a low window the panel stands beside the page's column, as high as the window gives, instead of
        // under the header inside it: the column scrolls, the panel's page scrolls its own content.
        _sideHolder = new QWidget;
        auto *sideMargins = new QVBoxLayout(_sideHolder);
        sideMargins->setContentsMargins(0, 12, 10, 12);
        auto *sideCard = new DecoratedBox(getCardBoxDecoration());
        sideCard->setObjectName(QStringLiteral("panelCard"));
        _sideCardLayout = new QVBoxLayout(sideCard);
        _sideCardLayout->setContentsMargins(0, 8, 0, 8);
        sideMargins->addWidget(sideCard);
        _sideHolder->hide();
        outer->addWidget(_sideHolder, 1);
    }
    fillHeader();
    initMenus();
    fitWidth();
    return _content;
}

void MinePage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _fitLayout->schedule();
}

bool MinePage::isSplit() const {
    // Too low for the header above the menu card (the panel would be a strip under the cards), yet wide
    // enough for a column beside the panel.
    return height() < kSplitBelowHeight && width() >= kSplitColumnWidth + 260;
}

void MinePage::fitWidth() {
    // In a narrow window the two cards stand one above the other and the menu gives the panel its
    // room, so that amounts, card numbers and buttons keep their whole text.
    if (!_content || !_header || !_menuBox)
        return;
    const bool split = isSplit();
    const bool narrow = width() < Dimens::narrow_page_w;
    if (split != (_panel->parentWidget() != _menuCard)) {
        if (split) {
            _menuCardLayout->removeWidget(_panel);
            _sideCardLayout->addWidget(_panel);
        } else {
            _sideCardLayout->removeWidget(_panel);
            _menuCardLayout->addWidget(_panel, 1);
        }
        _panel->show();
        orderTabs();
    }
    _sideHolder->setVisible(split);
    _columnLayout->setContentsMargins(split ? 10 : 14, 12, split ? 10 : 14, 12);
    _menuDivider->setVisible(!split);
    if (split)
        _pullArea->setFixedWidth(kSplitColumnWidth);
    else {
        _pullArea->setMinimumWidth(0);
        _pullArea->setMaximumWidth(QWIDGETSIZE_MAX);
    }
    auto *row = static_cast<QBoxLayout *>(_header->layout());
    const bool stacked = narrow || split;
    row->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    if (stacked) {
        _header->setMinimumHeight(0);
        _header->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        _header->setFixedHeight(250);
    }
    // In the column the user card puts its texts under the avatar, and the bill card its button under the
    // amount: a column has room for one of them across.
    _userBody->setDirection(split ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _userDivider->setVisible(!split);
    _billRow->setDirection(split ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    _billRow->setContentsMargins(split ? 12 : 16, 10, split ? 12 : 16, 10);
    for (QBoxLayout *card : std::as_const(_cardLayouts))
        card->setContentsMargins(split ? 10 : 14, 10, split ? 10 : 14, 12);
    _billRow->setAlignment(_viewPayable, split ? Qt::AlignLeft : Qt::AlignVCenter);
    // The column has room for two tiles side by side only with the label under the icon: beside it, the
    // label would be cut after two characters, and the card, wider than the column, would be given the
    // height of a wider column (the values of the user card would lose their second line).
    for (QBoxLayout *tile : std::as_const(_tileRows)) {
        tile->setDirection(split ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
        tile->setContentsMargins(split ? 4 : 12, 8, split ? 4 : 12, 8);
        for (int i = 0; i < tile->count(); ++i)
            if (QWidget *w = tile->itemAt(i)->widget())
                tile->setAlignment(w, split ? Qt::AlignHCenter : Qt::Alignment());
        if (auto *caption = tile->parentWidget()->findChild<QLabel *>(QStringLiteral("billTileText")))
            caption->setAlignment(split ? Qt::AlignHCenter : Qt::AlignLeft | Qt::AlignVCenter);
    }
    // The menu card holds the panel only outside the column; there it is as high as the panel needs.
    _menuCard->setMinimumHeight(split ? 0 : 420);
    if (split) {
        _menuBox->setMinimumWidth(0);
        _menuBox->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        _menuBox->setFixedWidth(narrow ? 170 : 295);
    }
    static_cast<QHBoxLayout *>(_menuCardLayout)->setStretchFactor(_menuBox, split ? 1 : 0);
    _menuCardLayout->setAlignment(_menuBox, split ? Qt::Alignment() : Qt::AlignTop);
}

void MinePage::fillHeader() {
    if (!_userName)
        return;
    const UserInfo u = UserModel::instance().user().value_or(UserInfo{});
    _userName->setText(u.employeeName.value_or(QString()));
    _account->setText(QStringLiteral("账号：") + u.mobile.value_or(QString()));
    // A new picture only when the address changed: the view loads its picture once.
    if (!_avatar || u.headImgUrl != _avatarUrl) {
        _avatarUrl = u.headImgUrl;
        QPointer<MinePage> self(this);
        const std::optional<QString> avatar = _avatarUrl;
        auto *image = new MyImageWidget(64, avatar, 64, Qt::KeepAspectRatioByExpanding, [self, avatar] {
            if (self)
                startBigImagePreview(self, avatar);
        }, 32);
        image->setAccessibleName(QStringLiteral("头像"));
        image->keepShowing(_avatar); // the old one until the new one is there
        if (_avatar) {
            _avatarColumn->replaceWidget(_avatar, image);
            _avatar->hide();
            _avatar->deleteLater();
        } else {
            _avatarColumn->insertWidget(0, image, 0, Qt::AlignHCenter);
        }
        _avatar = image;
    }

    QStringList names;
    for (const Company &c : CompanySelectModel::instance().companies())
        names << c.companyName.value_or(QString());
    const QStringList contents = {
        names.isEmpty() ? QStringLiteral("您还没有加入任何机构") : names.join(QLatin1Char(',')),
        receiveorder::label(u.orderReceivingStatus),
        u.description.value_or(QString()),
    };
    for (int i = 0; i < _userItems.size() && i < contents.size(); ++i) {
        ElidedText *value = _userItems.at(i);
        const QString &label = kUserItemLabels[i];
        value->setText(contents.at(i));
        value->setAccessibleName(label + QLatin1Char(' ') + contents.at(i));
    }

    // The figure counts up again on every notification, as a card built anew would.
    const bool hidden = isExternalMediationStaff();
    _amountHidden->setVisible(hidden);
    _amountFigure->setVisible(!hidden);
    if (!hidden) {
        _amountFigure->setValue(model()->pendingAmount());
        fitAmount();
    }
    _amount = hidden ? _amountHidden : static_cast<QLabel *>(_amountFigure);
}

void MinePage::fitAmount() {
    if (!_amountFigure)
        return;
    // Measured for the figure the count ends on, so the size stays the same while it counts.
    QFont bold = _amountFigure->font();
    bold.setBold(true);
    const int pixels = fittingPixelSize(bold, StringUtils::formatAmount(_amountFigure->value()),
                                        _amountFigure->contentsRect().width(), kAmountPixels, kAmountLeastPixels);
    if (pixels != _amountPixels) {
        _amountPixels = pixels;
        _amountFigure->setStyleSheet(amountStyle(pixels));
    }
}

QWidget *MinePage::userCard() {
    auto *box = card();
    box->setObjectName(QStringLiteral("userCard"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(8);
    _cardLayouts.append(col);
    auto *headBody = new QWidget;
    auto *head = new QHBoxLayout(headBody);
    head->setContentsMargins(0, 0, 0, 0);
    head->addWidget(
        text(QStringLiteral("个人信息"), QStringLiteral("color:" QSS_TEXT_BLACK ";font-size:15px;font-weight:bold;")),
        1);
    head->addWidget(text(QStringLiteral("编辑"), Qss::text(QSS_TEXT_HINT, Dimens::font_sp12)));
    head->addWidget(minewidgets::svgIcon(QStringLiteral(":/images/icon_arrow_right.svg"), 12, 12));
    auto *headRow = new RippleWidget(headBody, [this] { openHeaderPage(MinePage::PageKind::personInfo, QStringLiteral("个人信息")); });
    headRow->setObjectName(QStringLiteral("editPersonInfo"));
    headRow->setAccessibleName(QStringLiteral("个人信息 编辑"));
    col->addWidget(headRow);

    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    _userBody = body;
    auto *left = new QVBoxLayout;
    left->setSpacing(6);
    _avatarColumn = left; // the avatar goes first, once its address is known
    auto *name = text(QString(), Qss::text(QSS_THEME, Dimens::font_sp14));
    name->setObjectName(QStringLiteral("userName"));
    name->setAlignment(Qt::AlignHCenter);
    name->setMaximumWidth(140);
    left->addWidget(name, 0, Qt::AlignHCenter);
    _userName = name;
    auto *account = text(QString(), Qss::text(QSS_TEXT_SECONDARY, Dimens::font_sp12));
    account->setAlignment(Qt::AlignHCenter);
    left->addWidget(account, 0, Qt::AlignHCenter);
    _account = account;
    left->addStretch(1);
    body->addLayout(left);
    auto *divider = new QWidget;
    divider->setFixedWidth(1);
    divider->setStyleSheet(QStringLiteral("background:" QSS_DIVIDER ";"));
    body->addWidget(divider);
    _userDivider = divider;

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    _userItems.clear();
    for (const QString &label : kUserItemLabels) {
        right->addWidget(text(label, Qss::text(QSS_THEME, Dimens::font_sp12)));
        auto *value = new ElidedText(QString(), 2);
        value->setObjectName(QStringLiteral("userItem:") + label);
        value->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
        right->addWidget(value);
        _userItems.append(value);
    }
    right->addStretch(1);
    body->addLayout(right, 1);
    col->addLayout(body, 1);
    return box;
}

QWidget *MinePage::billCard() {
    auto *box = card();
    box->setObjectName(QStringLiteral("billCard"));
    auto *col = new QVBoxLayout(box);
    col->setContentsMargins(14, 10, 14, 12);
    col->setSpacing(10);
    _cardLayouts.append(col);
    col->addWidget(
        text(QStringLiteral("我的账单"), QStringLiteral("color:" QSS_TEXT_BLACK ";font-size:15px;font-weight:bold;")));

    auto *blue = new QWidget;
    blue->setObjectName(QStringLiteral("pendingCard"));
    blue->setStyleSheet(QStringLiteral("#pendingCard{border-radius:8px;background:qlineargradient(x1:0,y1:0,x2:1,y2:1,"
                                       "stop:0 " QSS_THEME ", stop:1 " QSS_THEME_GRADIENT_DEEP ");}"));
    auto *bl = new QHBoxLayout(blue);
    bl->setContentsMargins(16, 10, 16, 10);
    _billRow = bl;
    auto *texts = new QVBoxLayout;
    texts->addWidget(text(QStringLiteral("等待平台付款"), QStringLiteral("color:white;font-size:13px;")));
    // The figure, or "***" for external-mediation staff in the selected organisation: one of the two shows.
    _amountFigure = new AnimatedNumWidget([](double v) { return StringUtils::formatAmount(v); });
    _amountFigure->setStyleSheet(amountStyle(kAmountPixels));
    _amountFigure->setObjectName(QStringLiteral("pendingAmount"));
    // The figure takes the width its card gives it and a smaller size where that is too narrow for it (see
    // fitAmount): its own width would push the card's button out of sight.
    _amountFigure->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _amountFigure->installEventFilter(this);
    _amountHidden = text(QStringLiteral("***"), QStringLiteral("color:white;font-size:24px;font-weight:bold;"));
    _amountHidden->setObjectName(QStringLiteral("pendingAmountHidden"));
    _amountHidden->hide();
    for (QLabel *amount : {static_cast<QLabel *>(_amountFigure), _amountHidden}) {
        // A screen reader reads what is shown (the amount, or "***" where it is hidden) and hears what it is.
        amount->setAccessibleDescription(QStringLiteral("等待平台付款"));
        texts->addWidget(amount);
    }
    _amount = _amountFigure;
    bl->addLayout(texts, 1);
    MyButtonStyle st;
    st.fontSize = 12;
    st.height = 30;
    st.radius = 15;
    st.backgroundColor = Qt::white;
    st.borderColor = Qt::white;
    st.textColor = Colours::argb(Colours::kTheme);
    auto *view = new MyButton(QStringLiteral("立即查看"), st,
                              [this] { openBillPage(MinePage::PageKind::payAbleList, QStringLiteral("待付账单")); });
    view->setObjectName(QStringLiteral("viewPayable"));
    view->setAccessibleName(QStringLiteral("立即查看"));
    bl->addWidget(view, 0, Qt::AlignVCenter);
    _viewPayable = view;
    col->addWidget(blue, 1);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    _tileRows.clear();
    const auto tile = [this](const QString &label, const QString &icon, MinePage::PageKind kind) {
        auto *body = new QWidget;
        auto *r = new QHBoxLayout(body);
        r->setContentsMargins(12, 8, 12, 8);
        r->addWidget(minewidgets::svgIcon(icon, 24, 24));
        r->addSpacing(6);
        auto *caption = text(label, Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
        caption->setObjectName(QStringLiteral("billTileText"));
        r->addWidget(caption, 1);
        _tileRows.append(r);
        auto *w = new RippleWidget(
            body, [this, kind, label] { openBillPage(kind, label); }, Colours::argb(Colours::kSelectedRow), 6);
        w->setObjectName(QStringLiteral("billTile:") + label);
        w->setAccessibleName(label);
        return w;
    };
    tiles->addWidget(tile(QStringLiteral("费用明细"), QStringLiteral(":/images/mine/icon_bill_detail_log.svg"),
                          MinePage::PageKind::billDetailList));
    tiles->addWidget(tile(QStringLiteral("累计收益"), QStringLiteral(":/images/mine/icon_bill_income_log.svg"),
                          MinePage::PageKind::cashOutLog));
    col->addLayout(tiles);
    return box;
}

void MinePage::initMenus() {
    if (!_panel)
        return;
    const std::optional<Company> selected = CompanySelectModel::sCompany();
    const QString companyId = selected ? selected->id : QString();
    // The pages are made for one organisation: another one gets pages of its own.
    if (_pagesMade && companyId != _pagesCompanyId) {
        for (Entry &e : _menus)
            if (e.page)
                e.page->deleteLater();
        _menus.clear();
    }
    QList<Entry> next;
    for (const MineMenuEntry &entry : minemenu::entries(selected)) {
        const MinePage::PageKind kind = kindOf(entry);
        // A page is made when its entry is first shown (see showSelected): building the menu loads
        // nothing, and a page loads its data once, when the user first looks at it.
        QPointer<QWidget> page;
        for (const Entry &e : std::as_const(_menus))
            if (e.kind == kind && e.page)
                page = e.page;
        next.append(Entry{entry, kind, page});
    }
    for (Entry &e : _menus) {
        const bool kept = std::any_of(next.cbegin(), next.cend(), [&](const Entry &n) { return n.page == e.page; });
        if (!kept && e.page)
            e.page->deleteLater();
    }
    _menus = next;
    _pagesCompanyId = companyId;
    _pagesMade = true;
    // A shorter menu keeps the selection on an entry that exists.
    _selectedMenuIndex = minemenu::clampSelection(_selectedMenuIndex, int(_menus.size()));
    rebuildMenuRows();
    showSelected();
}

void MinePage::rebuildMenuRows() {
    if (!_menuColumn)
        return;
    // An answer that changes nothing the rows show (a reload of the organisations, the reminder asked
    // again) keeps them: rows made anew would lose the pointer resting on one and a reader's place.
    const bool pending = CaseIndexRegisterNotifyModel::instance().caseIndexNotify().has_value();
    QStringList key{pending ? QStringLiteral("1") : QStringLiteral("0")};
    for (const auto &m : std::as_const(_menus))
        key << m.entry.title << m.entry.icon << QString::number(m.entry.width.value_or(-1));
    if (key == _rowsKey && _rows.size() == _menus.size()) {
        for (int i = 0; i < _rows.size(); ++i)
            _rows.at(i)->setSelected(i == _selectedMenuIndex);
        return;
    }
    _rowsKey = key;
    const bool hadFocus = std::any_of(_rows.cbegin(), _rows.cend(), [](ListCellTitle *r) { return r->hasFocus(); });
    while (QLayoutItem *item = _menuColumn->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    _rows.clear();
    for (int i = 0; i < _menus.size(); ++i) {
        const MineMenuEntry &e = _menus.at(i).entry;
        ListCellTitleOptions o;
        o.leading = new MenuIcon(e.icon, e.width, pending && e.icon == minemenu::kCaseIndexIcon);
        o.leadingGap = 6;
        o.title = e.title;
        o.selected = i == _selectedMenuIndex;
        o.borderRadius = 6;
        o.height = 50;
        o.onTap = [this, i] { selectMenu(i); };
        o.fitTitle = true; // a narrow menu shrinks a long title rather than leave a character on a line of its own
        auto *row = new ListCellTitle(o);
        row->setObjectName(QStringLiteral("menuRow:") + e.title);
        row->setAccessibleName(e.title);
        row->setFocusPolicy(Qt::StrongFocus);
        row->installEventFilter(this);
        _menuColumn->addWidget(row);
        row->show();
        _rows.append(row);
    }
    _menuColumn->addStretch(1);
    if (hadFocus && _selectedMenuIndex < _rows.size())
        _rows.at(_selectedMenuIndex)->setFocus();
    orderTabs();
}

void MinePage::orderTabs() {
    // Rows made anew and pages made when first shown join the window's Tab chain at its end, where Tab would
    // go round between them and never leave the page: back in reading order (the header's controls, the
    // menu, the panel), the stop after the panel is the one after the page.
    QWidget *prev = _header ? _header->findChild<QWidget *>(QStringLiteral("billTile:累计收益")) : nullptr;
    if (!prev || !_panel)
        return;
    for (ListCellTitle *row : std::as_const(_rows)) {
        QWidget::setTabOrder(prev, row);
        prev = row;
    }
    QWidget::setTabOrder(prev, _panel);
}

void MinePage::showSelected() {
    if (!_panel || _selectedMenuIndex < 0 || _selectedMenuIndex >= _menus.size())
        return;
    Entry &e = _menus[_selectedMenuIndex];
    // Made once the mine tab is on screen: at sign-in the tab is built, but nobody looks at it yet.
    if (!e.page && isVisible()) {
        e.page = makePage(e.kind);
        if (e.page) {
            _panel->addWidget(e.page);
            orderTabs();
        }
    }
    if (e.page)
        _panel->setCurrentWidget(e.page);
}

void MinePage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    showSelected();
}

void MinePage::selectMenu(int index) {
    if (index < 0 || index >= _menus.size())
        return;
    _selectedMenuIndex = index;
    // The rows stay (with their place in the scrolled page): only which one reads as selected changes.
    for (int i = 0; i < _rows.size(); ++i)
        _rows.at(i)->setSelected(i == index);
    if (index < _rows.size())
        _rows.at(index)->setFocus();
    showSelected();
}

bool MinePage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _amountFigure && event->type() == QEvent::Resize)
        fitAmount();
    if (event->type() == QEvent::KeyPress) {
        auto *row = qobject_cast<ListCellTitle *>(watched);
        const int at = row ? int(_rows.indexOf(row)) : -1;
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (at >= 0 && (key == Qt::Key_Down || key == Qt::Key_Up)) {
            const int next = at + (key == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < _rows.size())
                selectMenu(next);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QStringList MinePage::menuTitles() const {
    QStringList out;
    for (const Entry &e : _menus)
        out << e.entry.title;
    return out;
}

QWidget *MinePage::currentPanelPage() const {
    if (!_panel || _selectedMenuIndex < 0 || _selectedMenuIndex >= _menus.size())
        return nullptr;
    return _menus.at(_selectedMenuIndex).page;
}

bool MinePage::rowHasDot(const QString &title) const {
    for (ListCellTitle *row : _rows)
        if (row->accessibleName() == title)
            for (QWidget *w : row->findChildren<QWidget *>())
                if (auto *icon = dynamic_cast<MenuIcon *>(w))
                    return icon->hasDot();
    return false;
}

QString MinePage::amountText() const {
    if (!_amount)
        return {};
    if (auto *animated = qobject_cast<AnimatedNumWidget *>(_amount.data()))
        return StringUtils::formatAmount(animated->value());
    return _amount->text();
}

void MinePage::refresh() {
    if (_pullArea)
        _pullArea->requestRefresh(); // the header shows the reload, as a pull does
}

RefreshListView *MinePage::pullArea() const { return _pullArea; }

QCoro::Task<void> MinePage::pullRefresh() {
    QPointer<MinePage> self(this);
    (void)UserModel::instance().refreshUser();
    co_await model()->initData();
    // A failure has shown its toast; the pull still ends as completed.
    if (self && self->_pullArea)
        self->_pullArea->refreshCompleted();
}

void MinePage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5) {
        refresh();
        return;
    }
    QWidget::keyPressEvent(e);
}

QWidget *MinePage::makePage(PageKind kind) {
    switch (kind) {
    case PageKind::organBill: return new OrganBillPage;
    case PageKind::bankCard: return new BankCardPage;
    // The case-index registration and the claim applications have their own routes: the case-index
    // notices and the case work open them too.
    case PageKind::caseIndexRegister: return routes::make({mineroutes::caseIndexRegister, {}}).page;
    case PageKind::capabilityAssessment: return new CapabilityAssessmentPage(false);
    case PageKind::applyReceiveCaseHistory: return routes::make({caseroutes::applyReceiveCaseHistory, {}}).page;
    case PageKind::proxyRulesLawFirm: return new ProxyRulesDocListPage(true);
    case PageKind::proxyRulesMediation: return new ProxyRulesDocListPage(false);
    case PageKind::helpFeedback: return new HelpFeedbackPage;
    case PageKind::systemSetting: return new SystemSettingPage;
    case PageKind::personInfo: return new PersonInfoPage;
    case PageKind::payAbleList: return new PayAbleListPage;
    case PageKind::billDetailList: return new BillDetailListPage;
    case PageKind::cashOutLog: return new CashOutLogPage;
    }
    return nullptr;
}

void MinePage::openHeaderPage(MinePage::PageKind kind, const QString &title) {
    if (QWidget *page = makePage(kind))
        DialogHelper::openRightWindow(page, this, title, 2.2);
}

void MinePage::openBillPage(MinePage::PageKind kind, const QString &title) {
    if (isExternalMediationStaff()) {
        MyToast::showInfo(QStringLiteral("暂无查看权限"));
        return;
    }
    openHeaderPage(kind, title);
}
