/*
 * Shows one news item, keeping a single set of widgets and refilling it from the model. An item
 * arrives through the constructor or setInfo, is stored in the InformationModel and reaches the
 * screen when the provider calls build, which makes the widgets once and hands the item to fill.
 * Both ways then load the item in full, but only setInfo also reports it as read. Until build has
 * first run with an item, the widget pointers are null, so fill and runPraise rely on it having
 * done so.
 */
#include "ui/pages/message/news_detail_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QToolButton>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "util/broadcast/event_bus.h"
#include "util/date_util.h"

namespace {

// Drawn at 46 by 46, the icon size build sets on the button; the two change together.
QIcon praiseIcon(bool liked) {
    return IconStore::tinted(QStringLiteral(":/images/message/icon_praise.svg"),
                             liked ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kDisabledFill),
                             QSize(46, 46));
}

// With 999 reads and 99 likes the part after the date is "999阅读   99赞".
QString metaLine(const InformationInfo &i) {
    return DateUtil::formatDateStr(i.createTime, QStringLiteral("yyyy-MM-dd")) + QStringLiteral("   ") +
           QString::number(i.readeNum) + QStringLiteral("阅读   ") + QString::number(i.likes) + QStringLiteral("赞");
}
} // namespace

// ---- NewsDetailPage -------------------------------------------------------------------------------

NewsDetailPage::NewsDetailPage(std::optional<InformationInfo> info, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NewsDetailPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto *model = new InformationModel;
    _provider = new ProviderWidget<InformationModel>(
        model, [this](ProviderWidget<InformationModel> *, InformationModel *m, QWidget *current) { return build(m, current); },
        [info](InformationModel *m) {
            // Without an item nothing is loaded: the model stays empty and build adds no content
            // until setInfo is called.
            if (info) {
                m->setInfo(*info);
                (void)m->information(); // opened with an item: loaded in full, no read report
            }
        });
    l->addWidget(_provider);
    if (info)
        _provider->rebuild();
}

// Defined here because the header only forward-declares QToolButton, and turning it into a
// QAbstractButton needs the full class.
QAbstractButton *NewsDetailPage::praiseButton() const { return _praise; }

// The position in the list is the tab's index, so the order matters: "tab/message" gives 3. The
// whole string must match, case included; an empty or unknown one gives -1.
int NewsDetailPage::tabIndexOf(const QString &navUrl) {
    static const QStringList tabs = {QStringLiteral("tab/home"), QStringLiteral("tab/case"), QStringLiteral("tab/address"),
                                     QStringLiteral("tab/message"), QStringLiteral("tab/mine")};
    return int(tabs.indexOf(navUrl));
}

void NewsDetailPage::setInfo(const InformationInfo &info) {
    InformationModel *m = model();
    // The item shown, chosen again (its row clicked once more), keeps the body it shows until the
    // reloaded one comes: a list's item may carry another body or none, and laying the article out
    // anew would let its pictures go, their downloads under way with them, only to ask them again.
    if (const std::optional<InformationInfo> &shown = m->info(); shown && shown->id == info.id) {
        // "shown" refers to the model's own item, so its body is copied out before setInfo
        // replaces that item. Everything but the body comes from the newly chosen one.
        InformationInfo again = info;
        again.content = shown->content;
        m->setInfo(again);
    } else {
        m->setInfo(info);
    }
    // Rebuilding first puts up the title and counts already at hand, without waiting for the load.
    _provider->rebuild();
    (void)m->information();
    m->readInformation();
}

// With no item the current widget is handed back untouched. Otherwise the same _content is
// returned on every call, which keeps the body browser and its pictures alive across model
// changes.
QWidget *NewsDetailPage::build(InformationModel *m, QWidget *current) {
    if (!m->info())
        return current;
    if (!_content) {
        _content = new QWidget;
        auto *col = new QVBoxLayout(_content);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        col->addWidget(new HDivider);
        auto *scrollBody = new QWidget;
        auto *sb = new QVBoxLayout(scrollBody);
        sb->setContentsMargins(20, 16, 20, 16);
        sb->setSpacing(10);
        _title = new QLabel;
        _title->setObjectName(QStringLiteral("newsTitle"));
        _title->setWordWrap(true);
        _title->setTextInteractionFlags(Qt::TextSelectableByMouse);
        _title->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp17));
        _meta = new QLabel;
        _meta->setStyleSheet(Qss::text(QSS_STATE_GREY, Dimens::font_sp11));
        _body = new NewsBodyBrowser;
        _body->setObjectName(QStringLiteral("newsBody"));
        sb->addWidget(_title);
        sb->addWidget(_meta);
        sb->addWidget(_body, 1);
        col->addWidget(scrollBody, 1);

        auto *bar = new QWidget;
        bar->setObjectName(QStringLiteral("praiseBar"));
        bar->setStyleSheet(QStringLiteral("#praiseBar{border-top:0.4px solid " QSS_BORDER_LIGHT ";}"));
        auto *bl = new QHBoxLayout(bar);
        bl->setContentsMargins(20, 8, 20, 8);
        _praise = new QToolButton;
        _praise->setObjectName(QStringLiteral("praiseButton"));
        _praise->setIconSize(QSize(46, 46));
        _praise->setAutoRaise(true);
        _praise->setCursor(Qt::PointingHandCursor);
        _praise->setAccessibleName(QStringLiteral("点赞"));
        connect(_praise, &QToolButton::clicked, this, [this] { (void)runPraise(); });
        MyButtonStyle st = MyButton::primaryStyle();
        st.fontSize = 12;
        st.width = 148;
        st.height = 45;
        st.radius = 22;
        // Made for every item and shown or hidden by fill, since the next item may have a link
        // where this one has none.
        _seeAll = new MyButton(QStringLiteral("了解更多"), st, [this] { navSeeAll(); });
        _seeAll->setObjectName(QStringLiteral("seeAllButton"));
        bl->addStretch(1);
        bl->addWidget(_praise);
        _praiseBusy = new ButtonProgressIndicator(24, Colours::argb(Colours::kTheme));
        // Sits right after the praise button in the bar, so runPraise can swap the two in place.
        _praiseBusy->hide();
        bl->addWidget(_praiseBusy);
        bl->addStretch(1);
        bl->addWidget(_seeAll);
        col->addWidget(bar);
    }
    fill(*m->info());
    return _content;
}

void NewsDetailPage::fill(const InformationInfo &info) {
    _title->setText(info.title);
    _title->setAccessibleName(info.title);
    _meta->setText(metaLine(info));
    _body->setBody(info.content);
    _praise->setIcon(praiseIcon(info.isLike));
    _praise->setAccessibleName(info.isLike ? QStringLiteral("取消点赞") : QStringLiteral("点赞"));
    const bool hasNav = !info.navUrl.isEmpty();
    _seeAll->setVisible(hasNav);
    // Without a link the picture stands in the middle, with one at the left.
    auto *bl = static_cast<QHBoxLayout *>(_praise->parentWidget()->layout());
    // Item 0 is the stretch before the picture. The stretch after it stays 1, so 1 and 1 centre
    // the picture, while 0 and 1 push it left and the link button right. Nothing may be inserted
    // ahead of item 0 without changing this index.
    bl->setStretch(0, hasNav ? 0 : 1);
}

// One praise runs at a time: a call made while another is under way returns at once. The new icon
// and count are not set here but by fill.
QCoro::Task<void> NewsDetailPage::runPraise() {
    if (_praising)
        co_return;
    // The page may be destroyed while the praise is awaited, so this guard is checked before any
    // member is touched again.
    QPointer<NewsDetailPage> self(this);
    _praising = true;
    _praise->hide();
    _praiseBusy->show();
    co_await model()->praise();
    if (!self)
        co_return;
    _praising = false;
    _praiseBusy->hide();
    _praise->show();
}

// Announces the tab the item links to, then unwinds the page stack; an item whose link names no
// known tab leaves both alone.
void NewsDetailPage::navSeeAll() {
    const auto &info = model()->info();
    if (!info)
        return;
    const int tab = tabIndexOf(info->navUrl);
    if (tab < 0)
        return;
    EventBus::instance().commit(QStringLiteral("changeTabIndex"), json::value(tab));
    // Back to the first page of the tab's stack: close every page and side window above it.
    if (PageStack *stack = PageStack::of(this)) {
        // The depth is read before each pop, so the first page stays, and a pop that returns false
        // ends the loop. Only the local stack pointer is used here, as popping may destroy this
        // page.
        while (stack->depth() > 1 && stack->pop()) {
        }
    }
}
