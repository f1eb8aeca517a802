/*
 * Lays out, paints and opens the message rows. rowPieces turns a message and a row rectangle into
 * placed texts; the delegate, detailRect and rowTexts all work from its result, so what is drawn,
 * pressed and reported agrees. The page's build picks a widget for the model's state and, once
 * there are messages, makes the list with its adapter and delegate and keeps them over later
 * calls. A tap reaches tapRow, which asks for the read mark and hands the action to openAction.
 */
#include "ui/pages/message/service_notice_list_page.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/tappable_rows.h"
#include "ui/widgets/fill_background.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "config/build_config.h"
#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/router/app_router.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/view_state_widget.h"
#include "util/date_util.h"
#include "view_model/base/jpush_model.h"
#include "view_model/message/notice_action.h"

namespace {

// Both forms in rowPieces must fit in this height: the narrow one ends at 7 + 36 + 18 = 61, the
// wide one at 12 + 38 = 50.
constexpr int kRowHeight = 66;
// Compared with the width left after 20 pixels are taken off each side, so a row of 459 is narrow
// (419) and one of 460 is wide (420).
constexpr int kWideRow = 420; // from this width the time has a column of its own
const QColor kDetailBlue = QColor::fromRgba(Colours::kAccentBlue);

QString spokenText(const MessageInfo &m);

// One text of a message's row, where it goes and how it looks.
struct Piece {
    QRect rect;
    QString text;
    // Texts that rowPieces shortens are measured at 12 pixels, so they must be drawn at 12 too, or
    // they would overrun their place or be cut too early.
    int pixelSize;
    QColor colour;
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter;
};

// What a message's row shows in a row of the given width. Wide: the time column (time over date),
// the title and the content line (ordinary messages), "查看详情" at the right. Narrow: the time on a
// line of its own with "查看详情" at its right, then the title and the content across the whole
// width (the time keeps its place instead of giving it up, the texts keep their room).
QList<Piece> rowPieces(const MessageInfo &m, const QRect &row, const QFont &base) {
    // The order of adding is also the order of rowTexts: a narrow row gives time, "查看详情", title,
    // content; a wide one time, date, title, content, "查看详情".
    QList<Piece> out;
    const QRect r = row.adjusted(20, 0, -20, 0);
    const NoticeAction action = noticeActionFor(m);
    const bool todo = action.todoType.has_value();
    const QColor titleColour = todo ? Colours::argb(Colours::kLabelGrey) : Colours::argb(Colours::kTheme);
    QFont f = base;
    f.setPixelSize(12);
    const QFontMetrics fm(f);
    const auto cut = [&fm](const QString &t, int w) { return fm.elidedText(t, Qt::ElideRight, std::max(0, w)); };
    if (r.width() < kWideRow) {
        const int top = r.top() + 7;
        if (m.createTime)
            out << Piece{QRect(r.left(), top, r.width(), 16),
                         DateUtil::formatDateStr(*m.createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss")), 11,
                         Colours::argb(Colours::kStateGrey)};
        if (action.actionable)
            out << Piece{QRect(r.left(), top, r.width(), 16), QStringLiteral("查看详情"), 12, kDetailBlue,
                         Qt::AlignRight | Qt::AlignVCenter};
        out << Piece{QRect(r.left(), top + 18, r.width(), 18), cut(m.title().value_or(QString()), r.width()), 12,
                     titleColour};
        if (!todo)
            out << Piece{QRect(r.left(), top + 36, r.width(), 18), cut(noticeContentLine(m), r.width()), 12,
                         Colours::argb(Colours::kLabelGrey)};
        return out;
    }
    int x = r.left();
    const int top = r.top() + 12;
    if (m.createTime) {
        out << Piece{QRect(x, top, 70, 18), DateUtil::formatDateStr(*m.createTime, QStringLiteral("HH:mm:ss")), 12,
                     Qt::black};
        out << Piece{QRect(x, top + 20, 70, 16), DateUtil::formatDateStr(*m.createTime, QStringLiteral("yyyy-MM-dd")),
                     10, Colours::argb(Colours::kStateGrey)};
        x += 70;
    }
    x += 25;
    const int detailW = action.actionable ? fm.horizontalAdvance(QStringLiteral("查看详情")) + 8 : 0;
    // For a row 500 wide starting at 0, r runs from 20 to 479. With a time x is 20 + 70 + 25 =
    // 115, so without "查看详情" the text gets 479 - 115 - 12 = 352; without a time x is 45 and it
    // gets 422.
    const int textW = std::max(0, r.right() - x - detailW - 12);
    out << Piece{QRect(x, top, textW, 18), cut(m.title().value_or(QString()), textW), 12, titleColour};
    if (!todo)
        out << Piece{QRect(x, top + 20, textW, 18), cut(noticeContentLine(m), textW), 12,
                     Colours::argb(Colours::kLabelGrey)};
    if (action.actionable)
        out << Piece{QRect(r.right() - detailW, top, detailW, 38), QStringLiteral("查看详情"), 12, kDetailBlue,
                     Qt::AlignRight | Qt::AlignVCenter};
    return out;
}

class NoticeDelegate : public QStyledItemDelegate {
public:
    NoticeDelegate(ItemListAdapter<MessageInfo> *adapter, QObject *parent)
        : QStyledItemDelegate(parent), _adapter(adapter) {}
    // As wide as the list: a row follows the list's width, never holds it wider.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {1, kRowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        const MessageInfo *m = _adapter->itemAt(idx.row());
        if (!m)
            return;
        p->save();
        const QRect r = opt.rect.adjusted(20, 0, -20, 0);
        if (opt.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            p->fillRect(opt.rect, Colours::argb(Colours::kSelectedRow));
        for (const Piece &piece : rowPieces(*m, opt.rect, opt.font)) {
            QFont f = opt.font;
            f.setPixelSize(piece.pixelSize);
            p->setFont(f);
            p->setPen(piece.colour);
            p->drawText(piece.rect, int(piece.align), piece.text);
        }
        p->fillRect(QRectF(r.left(), opt.rect.bottom() - 0.8, r.width(), 0.8), Colours::argb(Colours::kDivider));
        if (focusframe::shows(opt)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            // A 1 pixel outline reaches one pixel past the rectangle's size, hence 2 off at the
            // right and bottom against 1 at the left and top: a row from 0 to 65 gets its lines at
            // 1 and 64.
            p->drawRect(opt.rect.adjusted(1, 1, -2, -2));
        }
        p->restore();
    }
    // The whole message where its row cuts it.
    bool helpEvent(QHelpEvent *e, QAbstractItemView *view, const QStyleOptionViewItem &opt, const QModelIndex &idx) override {
        if (e->type() == QEvent::ToolTip)
            if (const MessageInfo *m = _adapter->itemAt(idx.row())) {
                QToolTip::showText(e->globalPos(), spokenText(*m), view);
                return true;
            }
        return QStyledItemDelegate::helpEvent(e, view, opt, idx);
    }

private:
    ItemListAdapter<MessageInfo> *_adapter;
};

// The text a screen reader reads for a message: its time, title and, where shown, "查看详情".
QString spokenText(const MessageInfo &m) {
    QStringList parts;
    if (m.createTime)
        parts << DateUtil::formatDateStr(*m.createTime, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    parts << m.title().value_or(QString());
    const NoticeAction a = noticeActionFor(m);
    // The conditions for the content and for "查看详情" mirror those in rowPieces, so a change to one
    // belongs in the other. Nothing is shortened here, which lets the tooltip show what the row
    // cuts.
    if (!a.todoType)
        parts << noticeContentLine(m).trimmed();
    if (a.actionable)
        parts << QStringLiteral("查看详情");
    return parts.join(QLatin1Char(' '));
}

// Must stay equal to the text rowPieces writes: detailRect finds the piece by it, and with a
// different text it would return an empty rectangle for every row.
const QString kDetail = QStringLiteral("查看详情");

} // namespace

ServiceNoticeList::ServiceNoticeList(ServiceNoticeListPage *page) : _page(page) {
    setObjectName(QStringLiteral("noticeList"));
    setAccessibleName(QStringLiteral("服务通知"));
}

QRect ServiceNoticeList::detailRect(int row) const {
    const MessageInfo *m = _page->messageAt(row);
    if (!m)
        return {};
    // The row is laid out afresh, so the result follows scrolling and resizing. The colour is
    // checked as well because a title could consist of the same words. In a narrow row the
    // rectangle is the whole time line, with the text at its right end; in a wide one it is the
    // text's width plus 8.
    for (const Piece &piece : rowPieces(*m, visualRect(model()->index(row, 0)), font()))
        if (piece.text == kDetail && piece.colour == kDetailBlue)
            return piece.rect;
    return {};
}

ServiceNoticeListPage::ServiceNoticeListPage(bool showAppBar, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ServiceNoticeListPage"));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *model = new NoticeListModel;
    _provider = new ProviderWidget<NoticeListModel>(
        model, [this](ProviderWidget<NoticeListModel> *, NoticeListModel *m, QWidget *current) { return build(m, current); },
        [](NoticeListModel *m) { (void)m->initData(); });
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 5));
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 6, 0, 6);
    cl->addWidget(_provider);
    if (showAppBar) {
        fillBackground(this, Colours::argb(Colours::kDivider));
        col->addWidget(new MyAppBar(QStringLiteral("服务通知")));
        auto *pad = new QVBoxLayout;
        pad->setContentsMargins(22, 20, 22, 20);
        pad->addWidget(card);
        col->addLayout(pad, 1);
    } else {
        col->addWidget(card, 1);
    }
}

QStringList ServiceNoticeListPage::rowTexts(int row) const {
    RefreshListView *list = listView();
    const MessageInfo *m = _adapter ? _adapter->itemAt(row) : nullptr;
    if (!list || !m)
        return {};
    QStringList out;
    for (const Piece &piece : rowPieces(*m, list->visualRect(_adapter->index(row, 0)), list->font()))
        out << piece.text;
    return out;
}

ServiceNoticeList *ServiceNoticeListPage::listView() const {
    return qobject_cast<ServiceNoticeList *>(_provider->content());
}

const MessageInfo *ServiceNoticeListPage::messageAt(int row) const { return _adapter ? _adapter->itemAt(row) : nullptr; }

// The order of the checks matters: busy comes first, and a failure is reported before the empty
// list is considered, so a failed first load does not read as "no notices".
QWidget *ServiceNoticeListPage::build(NoticeListModel *m, QWidget *current) {
    if (m->isBusy()) {
        if (qobject_cast<ViewStateBusyWidget *>(current))
            return current;
        return new ViewStateBusyWidget;
    }
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->initData(); });
    if (m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无通知"), QStringLiteral(":/images/message/no_notice.svg"));
    // The existing list is kept and only brought up to date, as a new one would start again at the
    // top. _adapter is used unchecked because it was made for this list and lives as long.
    if (auto *list = qobject_cast<RefreshListView *>(current)) {
        _adapter->sync();
        list->setEnablePullUp(!m->list().isEmpty());
        return list;
    }
    auto *list = new ServiceNoticeList(this);
    _adapter = new ItemListAdapter<MessageInfo>(m, spokenText, list);
    list->setItemDelegate(new NoticeDelegate(_adapter, list));
    list->setModel(_adapter);
    m->refreshController().attach(list);
    connect(list, &RefreshListView::refreshRequested, list, [m] {
        // After a pull-down, its failure (if any) is also shown as a toast.
        [](QPointer<NoticeListModel> model) -> QCoro::Task<void> {
            // The model comes in as a parameter because a coroutine keeps its parameters in its
            // own frame, while captures would be lost with the temporary lambda at the first
            // suspension. The QPointer turns null if the model is destroyed during the wait, so it
            // is tested again afterwards.
            co_await model->refresh();
            if (model)
                model->showErrorMessage();
        }(m);
    });
    connect(list, &RefreshListView::loadMoreRequested, list, [this, m] {
        if (m->list().isEmpty())
            return;
        // Told before the load begins, so the adapter is prepared whenever the new rows arrive.
        if (_adapter)
            _adapter->expectAppend();
        (void)m->loadMore();
    });
    // A message is tapped as a whole, its "查看详情" too (a screen reader hears that as a button).
    const auto tap = [this](const QModelIndex &i) { tapRow(i.row()); };
    tappablerows::onTap(list, this, tap,
                        {{kDetail, [list](const QModelIndex &i) { return list->detailRect(i.row()); }, tap}});
    return list;
}

void ServiceNoticeListPage::tapRow(int row) {
    if (!_adapter)
        return;
    const MessageInfo *m = _adapter->itemAt(row);
    if (!m)
        return;
    // A message without an id cannot be marked but still goes on to its action. The marking is not
    // awaited, so opening the page does not depend on its outcome.
    if (m->id)
        (void)JPushModel::instance().readMsg(*m->id);
    openAction(noticeActionFor(*m), this);
}

void ServiceNoticeListPage::openAction(const NoticeAction &action, QWidget *opener) {
    // Here opens decides, whereas the row's "查看详情" depends on actionable; a tap on a row without
    // that text therefore still comes through here.
    if (!action.opens || !opener)
        return;
    // Every target is a page of its area's routes, named by the action; "重新提交" of a refused
    // creation goes on to the address book's creation form from that page itself.
    QWidget *page = AppRouter::generateRoute({action.routeName, action.arguments}).page;
    DialogHelper::openRightWindow(page, opener, action.windowTitle, action.widthFlex);
}
