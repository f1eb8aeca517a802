#include "ui/pages/message/message_page.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/fill_background.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/pages/message/todo_calendar_page.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/text_cell.h"
#include "view_model/base/jpush_model.h"

// ---- MessageBadge -------------------------------------------------------------------------------

MessageBadge::MessageBadge(QWidget *parent) : QWidget(parent) {
    setFixedSize(20, 20);
    hide();
}

QString MessageBadge::textFor(qint64 n) {
    if (n < 1)
        return {};
    return n > 99 ? QStringLiteral("99+") : QString::number(n);
}

QString MessageBadge::text() const { return textFor(_count); }
int MessageBadge::fontPixelSize() const { return _count > 99 ? 9 : 12; }

void MessageBadge::setCount(qint64 n) {
    _count = n;
    setVisible(n >= 1);
    setAccessibleName(n >= 1 ? QStringLiteral("%1条未读").arg(text()) : QString());
    update();
}

void MessageBadge::paintEvent(QPaintEvent *) {
    if (_count < 1)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(Colours::kDanger));
    p.drawEllipse(QRectF(rect()));
    QFont f = font();
    f.setPixelSize(fontPixelSize());
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, text());
}

// ---- MessageMenuEntry ---------------------------------------------------------------------------

MessageMenuEntry::MessageMenuEntry(const QString &title, const QString &icon, QColor iconColor, QWidget *parent)
    : QAbstractButton(parent), _icon(icon), _iconColor(iconColor), _badge(new MessageBadge(this)),
      _subtitleText(new ElidedText(QString(), 1, this)) {
    setText(title);
    setAccessibleName(title);
    _subtitleText->setObjectName(QStringLiteral("messageMenuSubtitle"));
    _subtitleText->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp12));
    // The badge takes room from the subtitle while it shows.
    _badge->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(74);
}

void MessageMenuEntry::setSubtitle(const QString &s) {
    setAccessibleDescription(s);
    _subtitleText->setText(s);
}

QString MessageMenuEntry::subtitle() const { return _subtitleText->text(); }

int MessageMenuEntry::textRight() const {
    // The card's right edge less its padding, or the badge's left less a gap.
    return _badge->isVisibleTo(this) ? _badge->x() - 8 : width() - 8 - 10;
}

bool MessageMenuEntry::eventFilter(QObject *o, QEvent *e) {
    if (o == _badge && (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent))
        placeChildren();
    return QAbstractButton::eventFilter(o, e);
}

void MessageMenuEntry::setSelected(bool s) {
    _selected = s;
    placeChildren();
    update();
}

void MessageMenuEntry::resizeEvent(QResizeEvent *) { placeChildren(); }

void MessageMenuEntry::placeChildren() {
    // On the selected entry the badge keeps 10 of space to its right.
    const int right = width() - 12 - (_selected ? 10 : 0);
    _badge->move(right - _badge->width(), (height() - _badge->height()) / 2);
    // Below the title, beside the icon box (see paintEvent).
    const int x = 8 + 10 + 46 + 12;
    _subtitleText->setGeometry(x, height() / 2 - 23 + 24, std::max(0, textRight() - x), 18);
}

void MessageMenuEntry::enterEvent(QEnterEvent *) {
    _hover = true;
    update();
}
void MessageMenuEntry::leaveEvent(QEvent *) {
    _hover = false;
    update();
}

void MessageMenuEntry::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        animateClick();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

void MessageMenuEntry::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(8, 4, -8, -4);
    if (_selected || _hover || focusframe::shows(this)) {
        QPainterPath path;
        path.addRoundedRect(card, 6, 6);
        p.fillPath(path, _selected ? Colours::argb(Colours::kDivider) : Colours::argb(Colours::kChipBackground));
    }
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    }
    const QRectF box(card.left() + 10, card.center().y() - 23, 46, 46);
    QColor bg = _iconColor;
    bg.setAlpha(30);
    QPainterPath boxPath;
    boxPath.addRoundedRect(box, 8, 8);
    p.fillPath(boxPath, bg);
    QSvgRenderer svg(_icon);
    svg.render(&p, QRectF(box.center().x() - 12, box.center().y() - 12, 24, 24));
    const double x = box.right() + 12;
    QFont f = font();
    f.setPixelSize(13);
    p.setFont(f);
    p.setPen(Qt::black);
    // The subtitle below it is a child text that carries its whole text when it is cut.
    p.drawText(QRectF(x, box.top() + 2, textRight() - x, 20), Qt::AlignLeft | Qt::AlignVCenter, text());
}

// ---- MessagePage --------------------------------------------------------------------------------

MessagePage::MessagePage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("MessagePage"));
    fillBackground(this, Colours::argb(Colours::kDivider));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new AppBarTitle(QStringLiteral("消息")));

    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 20);
    row->setSpacing(20);
    auto *menu = new DecoratedBox(getCardBoxDecoration(Qt::white, 5));
    menu->setObjectName(QStringLiteral("messageMenu"));
    menu->setFixedWidth(280);
    _menu = menu;
    auto *ml = new QVBoxLayout(menu);
    ml->setContentsMargins(0, 8, 0, 8);
    ml->setSpacing(0);
    _notices = new MessageMenuEntry(QStringLiteral("服务通知"), QStringLiteral(":/images/message/volume_notice.svg"),
                                    Colours::argb(Colours::kTheme), menu);
    _calendar = new MessageMenuEntry(QStringLiteral("日程提醒"), QStringLiteral(":/images/message/calendar.svg"),
                                     QColor::fromRgba(Colours::kWarning), menu);
    _calendar->setSubtitle(QStringLiteral("点击查看您的待办事项"));
    ml->addWidget(_notices);
    ml->addWidget(_calendar);
    ml->addStretch(1);
    connect(_notices, &QAbstractButton::clicked, this, [this] { selectEntry(0); });
    connect(_calendar, &QAbstractButton::clicked, this, [this] { selectEntry(1); });
    row->addWidget(menu);

    _paneHolder = new QWidget;
    _paneHolder->setObjectName(QStringLiteral("messagePane"));
    auto *pl = new QVBoxLayout(_paneHolder);
    pl->setContentsMargins(0, 0, 0, 0);
    row->addWidget(_paneHolder, 1);

    // The model drives only the subtitle; the page itself does not change with it.
    _provider = new ProviderWidget<MessageModel>(
        new MessageModel, [this](ProviderWidget<MessageModel> *, MessageModel *, QWidget *current) {
            refreshMenu();
            return current;
        },
        [this](MessageModel *m) {
            (void)m->getLatestMessage();
            if (TabModel *tabs = TabModel::mainWindowModel()) {
                _tabModel = tabs;
                QPointer<MessageModel> model(m);
                _tabListener = std::make_shared<TabModel::Listener>([model](int index) {
                    if (index == 3 && model)
                        (void)model->getLatestMessage();
                });
                _tabModel->addPageChangedListener(_tabListener);
            }
        });
    _provider->hide();
    row->addWidget(_provider);
    col->addLayout(row, 1);

    JPushModel &jpush = JPushModel::instance();
    connect(&jpush, &JPushModel::changed, this, [this] {
        refreshMenu();
        // A count asked for before the newest message was tells of no message that the newest
        // message's own request (answered or still on its way) does not see.
        if (!model()->askedSince(JPushModel::instance().countAskedAt()))
            (void)model()->getLatestMessage();
    });
    selectEntry(0);
    refreshMenu();
}

void MessagePage::resizeEvent(QResizeEvent *e) {
    // 280 wide, narrower in a small window so that the notices keep their room.
    _menu->setFixedWidth(std::clamp(int(width() * 0.3), 200, 280));
    QWidget::resizeEvent(e);
}

MessagePage::~MessagePage() {
    if (_tabModel && _tabListener)
        _tabModel->removePageChangedListener(_tabListener);
}

void MessagePage::refreshMenu() {
    _notices->setSubtitle(_provider ? model()->latestTitle() : QString());
    _notices->badge()->setCount(JPushModel::instance().msgNum());
    _notices->update();
}

void MessagePage::selectEntry(int index) {
    if (index == _selected)
        return;
    _selected = index;
    _notices->setSelected(index == 0);
    _calendar->setSelected(index == 1);
    if (_pane) {
        _pane->hide();
        _pane->deleteLater();
    }
    // A fresh pane each time, loaded anew.
    QWidget *pane = index == 0 ? static_cast<QWidget *>(new ServiceNoticeListPage(false))
                               : static_cast<QWidget *>(new TodoCalendarPage);
    _pane = pane;
    _paneHolder->layout()->addWidget(pane);
}
