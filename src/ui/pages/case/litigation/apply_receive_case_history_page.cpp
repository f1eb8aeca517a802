/*
 * Lists the user's claim applications as a grid of cards and opens the detail of the one chosen.
 * The provider calls build() with the model and the widget now shown, and build() returns a busy,
 * error or empty view or the grid, which it reuses where it can. The grid keeps a copy of the
 * packages and lays them out as list rows, each a widget holding several tiles, and does so again
 * for new data or a new column count. A tile knows only callbacks; its position, shared by the
 * packages, the tiles and the model's list, selects what opens.
 */
#include "ui/pages/case/litigation/apply_receive_case_history_page.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/widget/litigation_pending_item.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/widget_row_delegate.h"

#include <QHBoxLayout>
#include <QWheelEvent>
#include <functional>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

// A package card that opens its application: tapped anywhere, or Enter and Space from the keyboard;
// the arrows move to the neighbouring cards.
class HistoryTile : public QWidget {
public:
    // Takes the card in as its child. The move callback passes on only the key, since the grid,
    // not the tile, knows the position.
    HistoryTile(LitigationPendingItem *card, std::function<void()> open, std::function<void(int key)> move)
        : _card(card), _open(std::move(open)), _move(std::move(move)) {
        setObjectName(QStringLiteral("applyHistoryTile"));
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(card->lineTexts().join(QLatin1Char(' ')));
        auto *l = new QVBoxLayout(this);
        l->setContentsMargins(0, 0, 0, 0);
        card->setParent(this);
        // Lets clicks on the card fall through to the tile, whose release handler opens the
        // application.
        card->setAttribute(Qt::WA_TransparentForMouseEvents);
        l->addWidget(card);
    }
    LitigationPendingItem *card() const { return _card; }

protected:
    void mouseReleaseEvent(QMouseEvent *e) override {
        // The release has to be inside the tile, so dragging off it before letting go opens
        // nothing.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            _open();
    }
    void keyPressEvent(QKeyEvent *e) override {
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: _open(); return;
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down: _move(e->key()); return;
        // The base class ignores other keys, so they go on to the parent widgets.
        default: QWidget::keyPressEvent(e);
        }
    }
    void focusInEvent(QFocusEvent *e) override {
        QWidget::focusInEvent(e);
        // paintEvent() draws according to the focus, so gaining and losing it both ask for a
        // repaint.
        update();
    }
    void focusOutEvent(QFocusEvent *e) override {
        QWidget::focusOutEvent(e);
        update();
    }
    void paintEvent(QPaintEvent *) override {
        if (!focusframe::shows(this))
            return;
        // Drawn over the card, which does not take the mouse or the focus itself.
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Colours::argb(Colours::kTheme), 2));
        // A pen 2 wide reaches 1 to each side of its path, so the path is set in by 1: on a
        // 260-wide tile it runs from 1 to 259 and the stroke covers 0 to 260.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 5, 5);
    }

private:
    LitigationPendingItem *_card;
    std::function<void()> _open;
    std::function<void(int)> _move;
};
} // namespace

// The cards in rows of as many 260-wide columns as fit, one list row per grid row.
class ApplyHistoryGridView : public RefreshListView {
public:
    explicit ApplyHistoryGridView(ApplyReceiveCaseHistoryPage *page)
        : _page(page), _rows(new QStandardItemModel(this)) {
        setObjectName(QStringLiteral("applyHistoryGrid"));
        setAccessibleName(QStringLiteral("案件申领记录"));
        setUniformItemSizes(false); // the rows span the list's width
        setRowsAreWidgets(true);
        setSelectionMode(QAbstractItemView::NoSelection);
        setModel(_rows);
        setItemDelegate(new WidgetRowDelegate(this));
        setStyleSheet(QStringLiteral("QListView{background:white;} QListView::item{border:none;}"));
    }
    // Asks for the layout at once, where a resize only schedules one.
    void setPackages(const QList<CaseAssetPackageInfo> &packages) {
        _packages = packages;
        _layout->layoutNow();
    }
    QList<LitigationPendingItem *> cards() const {
        QList<LitigationPendingItem *> out;
        for (HistoryTile *t : _tiles)
            out << t->card();
        return out;
    }
    int columns() const { return _columns; }
    // Whether later pages may still hold rows (after full pages whose every row was left out).
    void setMayHaveMore(std::function<bool()> more) { _mayHaveMore = std::move(more); }

protected:
    void resizeEvent(QResizeEvent *e) override {
        RefreshListView::resizeEvent(e);
        _layout->schedule();
    }
    // A list too short to scroll has no end to reach: scrolling down over it asks for the next page
    // while later pages may hold rows.
    void wheelEvent(QWheelEvent *e) override {
        // A maximum of 0 means there is nothing to scroll, and a negative delta is a turn
        // downwards. The function is tested before the call because calling an empty std::function
        // throws.
        if (e->angleDelta().y() < 0 && verticalScrollBar()->maximum() == 0 && _mayHaveMore && _mayHaveMore())
            emit loadMoreRequested();
        RefreshListView::wheelEvent(e);
    }

private:
    // Left and right step through the list order, across row ends too; up and down jump by one
    // row. With 3 columns, tile 4 leads to 3, 5, 1 and 7. A target outside the list leaves the
    // focus where it is.
    void move(int from, int key) {
        int to = from;
        if (key == Qt::Key_Left)
            to = from - 1;
        else if (key == Qt::Key_Right)
            to = from + 1;
        else if (key == Qt::Key_Up)
            to = from - _columns;
        else if (key == Qt::Key_Down)
            to = from + _columns;
        if (to < 0 || to >= _tiles.size())
            return;
        // Dividing by the column count gives the list row: with 3 columns, tile 7 is in row 2. The
        // row widgets are then brought to their scrolled places before the focus moves.
        scrollTo(_rows->index(to / _columns, 0));
        updateEditorGeometries();
        _tiles[to]->setFocus(Qt::TabFocusReason);
    }
    void rebuild(int width) {
        // Focus and scroll position are read before the model is cleared, because clearing resets
        // the view and takes the row widgets with it.
        const QWidget *focused = focusWidget();
        // The result is -1 when the focus is on no tile, and then nothing is restored at the end.
        const int focusedAt = int(_tiles.indexOf(const_cast<HistoryTile *>(static_cast<const HistoryTile *>(focused))));
        // A page added by "more" keeps the place the user scrolled to.
        const int scrolled = verticalScrollBar()->value();
        // The loop below advances by this number, so it has to be at least 1.
        _columns = _layout->grid(width, ApplyReceiveCaseHistoryPage::kColumnWidth).columns;
        // Emptied together with the rows, whose widgets own the tiles, so no pointer to a deleted
        // tile stays in the list.
        _tiles.clear();
        _rows->clear();
        // Seven packages in 3 columns give rows starting at 0, 3 and 6, the last with one card and
        // two blank places.
        for (int at = 0; at < _packages.size(); at += _columns) {
            auto *item = new QStandardItem;
            // The height is the card plus the gap above it, matching the row's top margin and its
            // bottom margin of 0.
            item->setData(QSize(1, ApplyReceiveCaseHistoryPage::kCardHeight + ApplyReceiveCaseHistoryPage::kGap),
                          Qt::SizeHintRole);
            item->setEditable(false);
            QStringList names;
            auto *row = new QWidget; // no style sheet: the cards keep their own text colours
            auto *h = new QHBoxLayout(row);
            // 20 either side and above each row; the cards share out what is left.
            h->setContentsMargins(ApplyReceiveCaseHistoryPage::kGap, ApplyReceiveCaseHistoryPage::kGap,
                                  ApplyReceiveCaseHistoryPage::kGap, 0);
            h->setSpacing(ApplyReceiveCaseHistoryPage::kGap);
            for (int i = at; i < at + _columns; ++i) {
                if (i >= _packages.size()) {
                    // An unfilled place keeps the cards of the last row their width.
                    auto *place = new QWidget(row);
                    place->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                    h->addWidget(place, 1);
                    continue;
                }
                auto *card = new LitigationPendingItem(_packages[i], nullptr, Colours::argb(Colours::kDivider), true);
                // The tile captures its position and not the package. This holds because
                // setPackages() receives the model's list in the same order.
                auto *tile = new HistoryTile(card, [this, i] { _page->openDetail(i); },
                                             [this, i](int key) { move(i, key); });
                tile->setFixedHeight(ApplyReceiveCaseHistoryPage::kCardHeight);
                // Width hints are ignored and the stretches are equal, so the tiles share the row
                // evenly. A 900-wide row of 3 loses 80 to margins and spacing, which leaves about
                // 273 each.
                tile->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
                h->addWidget(tile, 1);
                _tiles << tile;
                names << LitigationPendingItem::title(_packages[i]);
            }
            item->setText(names.join(QLatin1Char(' ')));
            // The item has an index only once it is in the model, so it is appended before its
            // widget is set. The view then owns the widget.
            _rows->appendRow(item);
            setIndexWidget(item->index(), row);
        }
        // Rows carry a gap only above themselves, so this blank item supplies the one below the
        // last row. An empty list needs none, and the item is deleted because no model took it.
        auto *tail = new QStandardItem;
        tail->setData(QSize(1, ApplyReceiveCaseHistoryPage::kGap), Qt::SizeHintRole);
        tail->setEditable(false);
        if (!_packages.isEmpty())
            _rows->appendRow(tail);
        else
            delete tail;
        // A scroll bar clamps its value to its range, so the range is brought up to date before
        // the old position is put back.
        updateGeometries();
        verticalScrollBar()->setValue(scrolled);
        // Focus returns by position, not by package; if it was on tile 4 and only 3 are left, it
        // is not restored.
        if (focusedAt >= 0 && focusedAt < _tiles.size())
            _tiles[focusedAt]->setFocus(Qt::OtherFocusReason);
    }

    ApplyReceiveCaseHistoryPage *_page;
    QStandardItemModel *_rows;
    // The columns follow the grid's width once it has settled (the tiles share the row's width themselves).
    SettledLayout *_layout = new SettledLayout(
        this,
        {.key = [this](int width) { return _layout->grid(width, ApplyReceiveCaseHistoryPage::kColumnWidth).columns; },
         .layout = [this](int width) { rebuild(width); }});
    // Kept here so that a change of width can rebuild the rows without asking the model.
    QList<CaseAssetPackageInfo> _packages;
    // In package order; the tiles belong to the row widgets, not to this list.
    QList<HistoryTile *> _tiles;
    int _columns = 0;
    std::function<bool()> _mayHaveMore;
};


ApplyReceiveCaseHistoryPage::ApplyReceiveCaseHistoryPage(QWidget *parent)
    : QWidget(parent), _model(new ApplyReceiveCaseHistoryModel) {
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(new MyAppBar(QStringLiteral("案件申领记录"), Qt::white, this));
    _provider = new ProviderWidget<ApplyReceiveCaseHistoryModel>(
        _model,
        [this](ProviderWidget<ApplyReceiveCaseHistoryModel> *, ApplyReceiveCaseHistoryModel *m, QWidget *current) {
            return build(m, current);
        },
        [](ApplyReceiveCaseHistoryModel *m) { (void)m->initData(); }, this);
    l->addWidget(_provider, 1);
}

// The grid class has no Q_OBJECT, so qobject_cast cannot tell it apart and dynamic_cast is used.
// The result is null while a busy, error or empty view is shown.
RefreshListView *ApplyReceiveCaseHistoryPage::grid() const {
    return dynamic_cast<ApplyHistoryGridView *>(_provider->content());
}

QList<LitigationPendingItem *> ApplyReceiveCaseHistoryPage::cards() const {
    auto *g = dynamic_cast<ApplyHistoryGridView *>(_provider->content());
    return g ? g->cards() : QList<LitigationPendingItem *>();
}

QWidget *ApplyReceiveCaseHistoryPage::build(ApplyReceiveCaseHistoryModel *m, QWidget *current) {
    QPointer<ApplyReceiveCaseHistoryModel> guard(m);
    // Serves both the retry of the error view and the pull on the grid. The model is checked again
    // after the wait, as it may be gone by then.
    const auto pullRefresh = [guard] {
        if (!guard)
            return;
        (void)[](QPointer<ApplyReceiveCaseHistoryModel> model) -> QCoro::Task<void> {
            co_await model->refresh();
            if (model && model->isError())
                model->showErrorMessage();
        }(guard);
    };
    switch (m->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), pullRefresh);
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    // Reusing the grid keeps its scroll position and focus, and its signals are connected once per
    // grid, so a refresh does not fire twice after an update.
    auto *g = dynamic_cast<ApplyHistoryGridView *>(current);
    if (!g) {
        g = new ApplyHistoryGridView(this);
        m->refreshController().attach(g);
        connect(g, &RefreshListView::refreshRequested, g, pullRefresh);
        connect(g, &RefreshListView::loadMoreRequested, g, [guard] {
            if (guard)
                (void)guard->loadMore();
        });
    }
    g->setPackages(m->list());
    // While a page is loading the answer is false, so repeated wheel turns do not ask for the next
    // one again.
    g->setMayHaveMore([guard] { return guard && guard->mayHaveMore() && !guard->isLoading(); });
    // Stays on for an empty list too as long as later pages may hold rows.
    g->setEnablePullUp(!m->list().isEmpty() || m->mayHaveMore());
    return g;
}

void ApplyReceiveCaseHistoryPage::openDetail(int row) {
    // The position comes from a tile, so it is checked against the list the model holds now.
    if (row < 0 || row >= _model->list().size())
        return;
    const CaseAssetPackageInfo &package = _model->list().at(row);
    // The list is not reloaded when the detail closes.
    DialogHelper::openRightWindow(new ApplyReceiveCaseDetailPage(package.id, package.applyRecordId),
                                  this, QStringLiteral("案件申领详情"), 2.2);
}
