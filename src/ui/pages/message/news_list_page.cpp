#include "ui/pages/message/news_list_page.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/fill_background.h"

#include <QAccessibleWidget>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/pages/message/news_detail_page.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/big_image_route.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/icon_store.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/tappable_rows.h"
#include "util/date_util.h"
#include "net/service/picture_loader.h"

namespace {
constexpr int kNewsRowHeight = 100;

// 推荐 and 公告 choose which list the page shows: a screen reader hears their strip as a page tab list
// and each as a page tab, the one shown selected, pressed as a click does (not as two check boxes).
class NewsTabAccessible : public QAccessibleWidget {
public:
    explicit NewsTabAccessible(QAbstractButton *tab) : QAccessibleWidget(tab, QAccessible::PageTab) {}
    QAbstractButton *tab() const { return static_cast<QAbstractButton *>(widget()); }
    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return tab()->accessibleName().isEmpty() ? tab()->text() : tab()->accessibleName();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = false;
        s.checked = false;
        s.selectable = true;
        s.selected = tab()->isChecked();
        return s;
    }
    QStringList actionNames() const override {
        return tab()->isEnabled() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString &name) override {
        if (name == pressAction() && tab()->isEnabled())
            tab()->click();
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        return name == pressAction() ? QStringList{QStringLiteral("Space")} : QStringList();
    }
};

// The strip: its children are the tabs alone (the line between them says nothing).
class NewsTabListAccessible : public QAccessibleWidget {
public:
    NewsTabListAccessible(QWidget *strip, QList<QAbstractButton *> tabs)
        : QAccessibleWidget(strip, QAccessible::PageTabList), _tabs(std::move(tabs)) {}
    int childCount() const override { return int(_tabs.size()); }
    QAccessibleInterface *child(int index) const override {
        return index >= 0 && index < _tabs.size() ? QAccessible::queryAccessibleInterface(_tabs.at(index)) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override {
        return child ? int(_tabs.indexOf(qobject_cast<QAbstractButton *>(child->object()))) : -1;
    }

private:
    QList<QAbstractButton *> _tabs; // the strip's children: they go with it
};
constexpr QSize kThumbnailPixels(248, 140);

QString metaOf(const InformationInfo &i, const QString &dateFormat = QStringLiteral("yyyy-MM-dd"),
              const QString &gap = QStringLiteral("    ")) {
    const QString counts =
        QString::number(i.readeNum) + QStringLiteral("阅读") + gap + QString::number(i.likes) + QStringLiteral("赞");
    return dateFormat.isEmpty() ? counts : DateUtil::formatDateStr(i.createTime, dateFormat) + gap + counts;
}

// A picture source of a thumbnail: an address when it begins with "http", else a stored file's id.
QUrl thumbnailUrl(const QString &imgUrl) { return PictureLoader::addressFor(imgUrl); }

// The room the text column keeps for the line under the title in its shortest form with the date
// ("12-14  999阅读  99赞" at 11 pixels).
constexpr int kMetaLeastRoom = 112;

// Where a row's thumbnail lies: 124 by 70 at the right, 15 in from the row's edges. In a list narrower than
// a row is meant to be the picture narrows (down to half, its shape kept) before the text column gives up
// the room its date needs.
QRect thumbnailRect(const QRect &row) {
    const QRect r = row.adjusted(15, 15, -15, -15);
    const int width = std::clamp(r.width() - 15 - kMetaLeastRoom, 62, 124);
    return {r.right() - width, r.top(), width, width * 70 / 124};
}

// A click on a row's thumbnail opens the picture in the big-image viewer instead of selecting the
// row; a row without a picture ignores a click on its thumbnail. The keyboard reaches the same viewer through the
// row's context menu (the menu key or Shift+F10 on the current row; a right click on any row).
class ThumbnailClicks : public QObject {
public:
    ThumbnailClicks(RefreshListView *list, ItemListAdapter<InformationInfo> *adapter)
        : QObject(list), _list(list), _viewport(list->viewport()), _adapter(adapter) {
        list->installEventFilter(this);
        _viewport->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *e) override {
        // Compared by address only: the list's last events come while it is being destroyed.
        if (watched == _list)
            return listEvent(e);
        if (watched == _viewport)
            return viewportEvent(e);
        return false;
    }

private:
    // The keyboard's menu arrives at the list (the mouse's at the viewport).
    bool listEvent(QEvent *e) {
        const bool menuKey = e->type() == QEvent::ContextMenu &&
                             static_cast<QContextMenuEvent *>(e)->reason() == QContextMenuEvent::Keyboard;
        const bool shiftF10 = e->type() == QEvent::KeyPress &&
                              static_cast<QKeyEvent *>(e)->key() == Qt::Key_F10 &&
                              static_cast<QKeyEvent *>(e)->modifiers() == Qt::ShiftModifier;
        if (!menuKey && !shiftF10)
            return false;
        openMenu(_list->currentIndex(), {});
        return true;
    }
    bool viewportEvent(QEvent *e) {
        if (e->type() == QEvent::ContextMenu) {
            auto *ce = static_cast<QContextMenuEvent *>(e);
            openMenu(_list->indexAt(ce->pos()), ce->globalPos());
            return true;
        }
        if (e->type() == QEvent::MouseMove) {
            // A hand over a picture that opens.
            const QPoint at = static_cast<QMouseEvent *>(e)->position().toPoint();
            const QModelIndex index = _list->indexAt(at);
            const bool opens = pictureOf(index) && thumbnailRect(_list->visualRect(index)).contains(at);
            if (opens)
                _viewport->setCursor(Qt::PointingHandCursor);
            else
                _viewport->unsetCursor();
            return false;
        }
        if (e->type() != QEvent::MouseButtonRelease && e->type() != QEvent::MouseButtonDblClick)
            return false;
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() != Qt::LeftButton)
            return false;
        const QPoint at = me->position().toPoint();
        const QModelIndex index = _list->indexAt(at);
        if (!index.isValid() || !thumbnailRect(_list->visualRect(index)).contains(at) || !_adapter)
            return false;
        if (e->type() == QEvent::MouseButtonRelease)
            openPicture(index);
        // The press was the list's; the release is the thumbnail's, so the row is not selected.
        return true;
    }
    // The row's picture, if it has one.
    const InformationInfo *pictureOf(const QModelIndex &index) const {
        const InformationInfo *info = index.isValid() && _adapter ? _adapter->itemAt(index.row()) : nullptr;
        return info && !info->imgUrl.isEmpty() ? info : nullptr;
    }
    void openPicture(const QModelIndex &index) {
        if (const InformationInfo *info = pictureOf(index))
            startBigImagePreview(_list, info->imgUrl);
    }
    // The row's menu, below its thumbnail when the keyboard asked for it; a row without a picture has it disabled.
    void openMenu(const QModelIndex &index, QPoint at) {
        if (!index.isValid())
            return;
        // Not run in a loop of its own: the list may be rebuilt (and the menu with it) while the menu is open.
        auto *menu = new QMenu(_list);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        QAction *picture = menu->addAction(QStringLiteral("查看大图"));
        picture->setEnabled(pictureOf(index) != nullptr);
        const QPersistentModelIndex row(index);
        connect(picture, &QAction::triggered, this, [this, row] { openPicture(row); });
        if (at.isNull())
            at = _viewport->mapToGlobal(thumbnailRect(_list->visualRect(index)).bottomLeft());
        menu->popup(at);
    }

    RefreshListView *_list;
    QWidget *_viewport;
    QPointer<ItemListAdapter<InformationInfo>> _adapter;
};

class NewsDelegate : public QStyledItemDelegate {
public:
    NewsDelegate(InformationList *owner, ItemListAdapter<InformationInfo> *adapter)
        : QStyledItemDelegate(owner), _owner(owner), _adapter(adapter) {}
    // As wide as the list: a row follows the list's width, never holds it wider.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {1, kNewsRowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        const InformationInfo *info = _adapter->itemAt(idx.row());
        if (!info)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const bool selected = _owner->selectedIndex() == idx.row();
        if (selected || (opt.state & QStyle::State_MouseOver))
            p->fillRect(opt.rect, selected ? Colours::argb(Colours::kRowTint) : Colours::argb(Colours::kSelectedRow));
        QFont metaFont = opt.font;
        metaFont.setPixelSize(11);
        const InformationList::RowLayout parts = InformationList::rowLayout(opt.rect, *info, metaFont);
        const QRect thumb = parts.thumbnail;
        QFont f = opt.font;
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(Qt::black);
        const QRect titleRect = parts.title;
        QFontMetrics fm(f);
        // At most two lines, cut with an ellipsis.
        const QString title = info->title;
        p->drawText(titleRect, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                    fm.boundingRect(titleRect, Qt::TextWordWrap, title).height() > 36
                        ? fm.elidedText(title, Qt::ElideRight, titleRect.width() * 2 - fm.averageCharWidth() * 2)
                        : title);
        p->setFont(metaFont);
        p->setPen(Colours::argb(Colours::kStateGrey));
        p->drawText(parts.meta, Qt::AlignLeft | Qt::AlignVCenter, parts.metaText);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(thumb), 5, 5);
        p->setClipPath(clip);
        const QImage img = _owner->thumbnail(info->imgUrl);
        if (!img.isNull()) {
            // Cropped to fill.
            const QSize scaled = img.size().scaled(thumb.size(), Qt::KeepAspectRatioByExpanding);
            const QRect target(thumb.center().x() - scaled.width() / 2, thumb.center().y() - scaled.height() / 2,
                               scaled.width(), scaled.height());
            p->drawImage(target, img);
        } else {
            p->fillRect(thumb, Colours::argb(Colours::kThumbPlaceholder));
            // No picture (or one that cannot be had): the image box's default picture, as elsewhere.
            if (info->imgUrl.isEmpty() || _owner->thumbnailFailed(info->imgUrl))
                paintImageFitted(*p, QRectF(thumb), InformationList::defaultThumbnail(), Qt::KeepAspectRatio);
        }
        p->setClipping(false);
        p->fillRect(QRectF(opt.rect.left() + 15, opt.rect.bottom() - 0.8, opt.rect.width() - 30, 0.8),
                    Colours::argb(Colours::kDivider));
        if (focusframe::shows(opt)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            p->drawRect(opt.rect.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }

private:
    InformationList *_owner;
    ItemListAdapter<InformationInfo> *_adapter;
};

} // namespace

// ---- InformationList ----------------------------------------------------------------------------

InformationList::InformationList(InformationType type, std::function<void(const InformationInfo &)> onSelect,
                                 QWidget *parent)
    : QWidget(parent), _onSelect(std::move(onSelect)) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 12, 0, 0);
    auto *model = new InformationModel;
    model->setType(type);
    _provider = new ProviderWidget<InformationModel>(
        model, [this](ProviderWidget<InformationModel> *, InformationModel *m, QWidget *current) { return build(m, current); },
        [](InformationModel *m) { (void)m->initData(); });
    l->addWidget(_provider);
    connect(model, &BaseModel::changed, this, [this] { modelChanged(); });
}

RefreshListView *InformationList::listView() const { return qobject_cast<RefreshListView *>(_provider->content()); }

QImage InformationList::thumbnail(const QString &imgUrl) {
    if (const auto it = _thumbs.constFind(imgUrl); it != _thumbs.cend())
        return *it;
    const QUrl url = thumbnailUrl(imgUrl);
    if (url.isValid() && !_asked.contains(imgUrl)) {
        _asked.insert(imgUrl);
        [](QPointer<InformationList> self, QString key, QUrl url) -> QCoro::Task<void> {
            // Decoded and kept at the thumbnail's box (twice its size, for fine screens), cut to it.
            const QImage image =
                co_await PictureLoader::loadAddress(url, {kThumbnailPixels, Qt::KeepAspectRatioByExpanding});
            if (!self)
                co_return;
            if (image.isNull()) {
                self->_failed.insert(key);
                if (auto *list = self->listView())
                    list->viewport()->update();
                co_return;
            }
            const QImage scaled =
                image.scaled(kThumbnailPixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            const QSize cut = kThumbnailPixels.boundedTo(scaled.size());
            self->_thumbs.insert(key, scaled.copy(QRect(QPoint((scaled.width() - cut.width()) / 2,
                                                               (scaled.height() - cut.height()) / 2),
                                                        cut)));
            if (auto *list = self->listView())
                list->viewport()->update();
        }(this, imgUrl, url);
    }
    return {};
}

bool InformationList::thumbnailFailed(const QString &imgUrl) const { return _failed.contains(imgUrl); }

InformationList::RowLayout InformationList::rowLayout(const QRect &row, const InformationInfo &info,
                                                     const QFont &metaFont) {
    const QRect r = row.adjusted(15, 15, -15, -15);
    RowLayout out;
    out.thumbnail = thumbnailRect(row);
    out.title = QRect(r.left(), r.top(), std::max(0, out.thumbnail.left() - 15 - r.left()), 36);
    out.meta = QRect(r.left(), r.top() + 36 + 25 - 8, out.title.width(), 16);
    const QFontMetrics fm(metaFont);
    // Shorter forms where the column is short of room: narrower gaps, then the date without its year; the
    // date stays (the counts are cut at the end before it goes).
    const QString compact = QStringLiteral("  ");
    for (const QString &form : {metaOf(info), metaOf(info, QStringLiteral("yyyy-MM-dd"), compact),
                                metaOf(info, QStringLiteral("MM-dd"), compact)}) {
        out.metaText = form;
        if (fm.horizontalAdvance(form) <= out.meta.width())
            return out;
    }
    out.metaText = fm.elidedText(out.metaText, Qt::ElideRight, out.meta.width());
    return out;
}

QImage InformationList::defaultThumbnail() {
    static const QImage picture = IconStore::pixmap(FileImages::avatarDefault, QSize(140, 140)).toImage();
    return picture;
}

void InformationList::modelChanged() {
    InformationModel *m = model();
    if (m->list().isEmpty())
        return;
    if (!_selected)
        _selected = 0;
    if (*_selected < m->list().size() && _onSelect)
        _onSelect(m->list().at(*_selected));
}

void InformationList::select(int row) {
    InformationModel *m = model();
    if (row < 0 || row >= m->list().size())
        return;
    _selected = row;
    if (auto *list = listView())
        list->viewport()->update();
    if (_onSelect)
        _onSelect(m->list().at(row));
}

QWidget *InformationList::build(InformationModel *m, QWidget *current) {
    if (m->isBusy())
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->initData(); });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget;
    if (auto *list = qobject_cast<RefreshListView *>(current)) {
        _adapter->sync();
        return list;
    }
    auto *list = new RefreshListView;
    list->setAccessibleName(m->type() == InformationType::notice ? QStringLiteral("公告") : QStringLiteral("推荐"));
    _adapter = new ItemListAdapter<InformationInfo>(
        m, [](const InformationInfo &i) { return i.title + QLatin1Char(' ') + metaOf(i); }, list);
    list->setItemDelegate(new NewsDelegate(this, _adapter));
    list->setModel(_adapter);
    m->refreshController().attach(list);
    connect(list, &RefreshListView::refreshRequested, list, [m] { (void)m->refresh(); });
    connect(list, &RefreshListView::loadMoreRequested, list, [this, m] {
        if (m->list().isEmpty())
            return;
        if (_adapter)
            _adapter->expectAppend();
        (void)m->loadMore();
    });
    new ThumbnailClicks(list, _adapter);
    tappablerows::onTap(list, this, [this](const QModelIndex &i) { select(i.row()); });
    return list;
}

// ---- NewsListPage -------------------------------------------------------------------------------

NewsListPage::NewsListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("NewsListPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    col->addWidget(new MyAppBar(QStringLiteral("热门资讯")));
    auto *row = new QHBoxLayout;
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(20);

    auto *listCard = new DecoratedBox(getCardBoxDecoration(Qt::white, 5));
    listCard->setMaximumWidth(375);
    listCard->setMinimumWidth(260);
    auto *lc = new QVBoxLayout(listCard);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->setSpacing(0);
    const QString labels[2] = {QStringLiteral("推荐"), QStringLiteral("公告")};
    auto *tabBar = new QWidget;
    // The strip's and the tabs' interfaces are made before anything asks for one, so none of Qt's own
    // (a panel of two check boxes) comes first.
    _tabs[0] = new QPushButton(labels[0]);
    _tabs[1] = new QPushButton(labels[1]);
    for (QAbstractButton *b : _tabs)
        QAccessible::registerAccessibleInterface(new NewsTabAccessible(b));
    QAccessible::registerAccessibleInterface(new NewsTabListAccessible(tabBar, {_tabs[0], _tabs[1]}));
    tabBar->setFixedHeight(46);
    auto *tl = new QHBoxLayout(tabBar);
    tl->setContentsMargins(20, 0, 20, 0);
    tl->setSpacing(16);
    auto *group = new QButtonGroup(this);
    for (int i = 0; i < 2; ++i) {
        QAbstractButton *b = _tabs[i];
        connect(b, &QAbstractButton::toggled, b, [b] {
            QAccessible::State changed;
            changed.selected = true;
            QAccessibleStateChangeEvent event(b, changed);
            QAccessible::updateAccessibility(&event);
        });
        b->setObjectName(QStringLiteral("newsTab%1").arg(i));
        b->setCheckable(true);
        b->setAccessibleName(labels[i]);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;color:" QSS_LABEL_GREY
                                        ";font-size:13px;padding:4px 6px;}"
                                        "QPushButton:checked{color:" QSS_THEME ";font-weight:bold;}"
                                        "QPushButton[keyboardFocus=true]:focus{border-bottom:2px solid " QSS_THEME ";}"));
        group->addButton(b, i);
        tl->addWidget(b);
        if (i == 0)
            tl->addWidget(new VDivider(Colours::argb(Colours::kDivider), 2, 20));
    }
    tl->addStretch(1);
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { showTab(id); });
    lc->addWidget(tabBar);
    lc->addWidget(new HDivider);
    _stack = new QStackedWidget;
    lc->addWidget(_stack, 1);
    row->addWidget(listCard, 3);

    auto *detailCard = new DecoratedBox(getCardBoxDecoration(Qt::white, 5));
    auto *dc = new QVBoxLayout(detailCard);
    dc->setContentsMargins(0, 0, 0, 0);
    _detail = new NewsDetailPage(std::nullopt);
    dc->addWidget(_detail);
    row->addWidget(detailCard, 5);
    col->addLayout(row, 1);

    for (int i = 0; i < 2; ++i)
        _stack->addWidget(new QWidget); // filled on first show
    showTab(0);
}

InformationList *NewsListPage::list(int index) const { return index >= 0 && index < 2 ? _lists[index] : nullptr; }
QAbstractButton *NewsListPage::tabButton(int index) const { return index >= 0 && index < 2 ? _tabs[index] : nullptr; }

void NewsListPage::showTab(int index) {
    if (index < 0 || index > 1)
        return;
    _current = index;
    _tabs[index]->setChecked(true);
    if (!_lists[index]) {
        QPointer<NewsDetailPage> detail(_detail);
        _lists[index] = new InformationList(index == 0 ? InformationType::recommend : InformationType::notice,
                                            [detail](const InformationInfo &info) {
                                                if (detail)
                                                    detail->setInfo(info);
                                            });
        QWidget *old = _stack->widget(index);
        _stack->insertWidget(index, _lists[index]);
        _stack->removeWidget(old);
        old->deleteLater();
    }
    _stack->setCurrentIndex(index);
}
