/*
 * Shows the applications as a grid of painted cards and opens one on a tap. A provider hands the
 * model to build(), which answers with a busy, error, empty or grid widget and keeps a grid that
 * is already on show. The grid, its adapter and its delegate are made together, and the page holds
 * the adapter only through a guarded pointer. open() reads the tapped row from that adapter, waits
 * for the side window to close and then usually reloads the model, which leads back to build().
 */
#include "ui/pages/address_list/review/join_or_create_company_review_list_page.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/settled_layout.h"

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/review/company_review_detail_page.h"
#include "ui/pages/address_list/review/join_company_review_page.h"
#include "ui/widgets/status_button.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/tappable_rows.h"
#include "view_model/address_list/review/company_apply_model.h"

#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {
// Serves only the delegate's fallback size; inside the grid's own methods this name finds the
// class constant instead.
constexpr int kColumnWidth = ApplicationGridView::kColumnWidth;
constexpr int kCellHeight = 88;
constexpr int kInsetX = 15;
constexpr int kGapX = 20;

// An application without a status gets the same colours as one under review. The switch has no
// default, so a compiler can warn when a new status is added; the last return covers values
// outside the enumeration.
StatusButtonType labelType(std::optional<CompanyReviewStatus> s) {
    if (!s)
        return StatusButtonType::warning;
    switch (*s) {
    case CompanyReviewStatus::underReview: return StatusButtonType::warning;
    case CompanyReviewStatus::passed: return StatusButtonType::success;
    case CompanyReviewStatus::rejected: return StatusButtonType::fail;
    case CompanyReviewStatus::cancelled:
    case CompanyReviewStatus::revoked: return StatusButtonType::cancel;
    }
    return StatusButtonType::warning;
}

// A set createId alone decides, even beside a joinId. open() makes the same test, so the card's
// label and the window it opens agree.
QString kindOf(const CompanyReviewInfo &i) { return i.createId ? QStringLiteral("创建机构") : QStringLiteral("加入机构"); }

// The one-line text of a row, handed to the adapter because the delegate only paints. A missing
// name leaves two spaces between kind and status.
QString spokenText(const CompanyReviewInfo &i) {
    return kindOf(i) + QLatin1Char(' ') + i.companyName.value_or(QString()) + QLatin1Char(' ') +
           getCompanyReviewStatusLabel(i.reviewStatus());
}

// Paints the whole card without calling the base class, so hover, focus and text appear only as
// drawn here. The parent has to be the list view, because sizeHint() asks it for the cell size.
class ApplicationDelegate : public QStyledItemDelegate {
public:
    ApplicationDelegate(ItemListAdapter<CompanyReviewInfo> *adapter, QObject *parent)
        : QStyledItemDelegate(parent), _adapter(adapter), _arrow(ImageNames::iconArrowRight) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        const auto *view = qobject_cast<const QListView *>(parent());
        // Follows the grid size that relayout() sets, so hint and cell stay equal when the columns
        // stretch.
        return view ? view->gridSize() : QSize(kColumnWidth, kCellHeight);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        const CompanyReviewInfo *item = _adapter ? _adapter->itemAt(idx.row()) : nullptr;
        if (!item)
            return;
        // The view paints its other cards with the same painter, so the pen, brush, font and
        // render hint set below must not leak out.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The card inside its grid cell: half the column gap on either side, 5 above and below.
        const QRect card = opt.rect.adjusted(kGapX / 2, 5, -kGapX / 2, -5);
        const bool hover = opt.state & QStyle::State_MouseOver;
        BoxDecoration face = getCardBoxDecoration(hover ? Colours::argb(Colours::kSelectedRow) : QColor(Qt::white), 5);
        face.borderColor = Colours::argb(Colours::kDivider);
        face.borderWidth = 1;
        face.paint(*p, card);
        if (focusframe::shows(opt)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            // Inset by half a pixel so that the one pixel pen lies on whole pixels instead of
            // being smeared over two.
            p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        const QString label = getCompanyReviewStatusLabel(item->reviewStatus());
        QFont f = opt.font;
        f.setPixelSize(12);
        // The text with 10 on either side, but at least 60: a label 36 wide still gets 60, one 50
        // wide gets 70.
        const int labelW = std::max(60, QFontMetrics(f).horizontalAdvance(label) + 20);
        // Placed from the right edge inwards: 12 free, the arrow of 16, 6 free, then the pill. The
        // text takes what is left, so a longer status label shortens the name.
        const QRect arrow(card.right() - 12 - 16, card.center().y() - 8, 16, 16);
        const QRect pill(arrow.left() - 6 - labelW, card.center().y() - 12, labelW, 24);
        const auto colours = statusButtonColours(labelType(item->reviewStatus()));
        getCardBoxDecoration(colours.background, 12).paint(*p, QRectF(pill));
        p->setFont(f);
        p->setPen(colours.text);
        p->drawText(pill, Qt::AlignCenter, label);
        _arrow.render(p, QRectF(arrow));
        const int left = card.left() + 14;
        // Never negative, even in a very narrow cell. In a cell 275 wide at x 0 the card runs from
        // 10 to 264, a pill of 60 starts at 170, and the text starting at 24 gets 136.
        const int textW = std::max(0, pill.left() - 10 - left);
        p->setPen(Colours::argb(Colours::kStateGrey));
        p->drawText(QRect(left, card.top() + 10, textW, 18), Qt::AlignLeft | Qt::AlignVCenter, kindOf(*item));
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(Qt::black);
        const QFontMetrics fm(f);
        // The name in at most two lines, the second cut with an ellipsis.
        const QString name = item->companyName.value_or(QString());
        QString first = name, second;
        // Looks for the shortest beginning that is too wide and breaks one character before it,
        // not at a word boundary. If 11 characters are the first not to fit, the first line gets
        // 10 and the rest goes to the second. At least one character stays on the first line, so
        // the split also works at width 0; a name that fits leaves the second line empty.
        for (int n = 1; n <= name.size(); ++n) {
            if (fm.horizontalAdvance(name.left(n)) > textW) {
                first = name.left(std::max(1, n - 1));
                second = fm.elidedText(name.mid(first.size()), Qt::ElideRight, textW);
                break;
            }
        }
        p->drawText(QRect(left, card.top() + 30, textW, 18), Qt::AlignLeft | Qt::AlignVCenter, first);
        if (!second.isEmpty())
            p->drawText(QRect(left, card.top() + 48, textW, 18), Qt::AlignLeft | Qt::AlignVCenter, second);
        p->restore();
    }

private:
    // Not owned: the grid is the parent of both the adapter and this delegate.
    ItemListAdapter<CompanyReviewInfo> *_adapter;
    // Loaded once and shared by all cards. It is mutable because paint() is const and rendering is
    // not.
    mutable QSvgRenderer _arrow;
};

} // namespace

ApplicationGridView::ApplicationGridView(QWidget *parent) : RefreshListView(parent) {
    _widthLayout = new SettledLayout(this, {.layout = [this](int) { relayout(); }});
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    // Icon mode by itself lets the user drag items about; this pins the cards to their cells.
    setMovement(QListView::Static);
    // The gaps lie inside the cells, where the delegate leaves them free around each card.
    setSpacing(0);
    setEnablePullUp(false);
    setStyleSheet(QStringLiteral("QListView{background:white;}"));
    // Gives the grid a cell size at once, since the delegate may be asked for it before the first
    // resize has settled.
    relayout();
}


void ApplicationGridView::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    _widthLayout->schedule();
}

// The column width only decides how many columns there are; the cells then stretch to share the
// whole room.
void ApplicationGridView::relayout() {
    // The width with the room of a vertical scroll bar kept free, so a row never wraps early when one
    // appears and the columns do not change with it.
    // The columns of the width without the bar, which the bar's coming does not change either.
    const SettledLayout::Grid grid = _widthLayout->grid(kColumnWidth);
    const int w = grid.room;
    _columns = grid.columns;
    // 15 inside the list at either side, less the half gap every card keeps around itself.
    const int room = w - 2 * (kInsetX - kGapX / 2);
    // Rounding down makes sure the columns fit into the row. A room of 900 gives 3 columns: 900 -
    // 10 = 890, and 890 / 3 = 296 per cell, of which the card takes 276. The lower bound of 1
    // keeps the size valid while the list has hardly any width.
    setGridSize(QSize(std::max(1, room / _columns), kCellHeight));
}


JoinCompanyReviewListPage::JoinCompanyReviewListPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("JoinCompanyReviewListPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 5), this);
    outer->addWidget(card);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(0, 5, 0, 5);
    // The first function builds the content and receives the widget on show so that it can keep
    // it; the second starts the loading. The returned task is dropped because the outcome is read
    // from the model's state.
    _provider = new ProviderWidget<CompanyApplyModel>(
        new CompanyApplyModel,
        [this](ProviderWidget<CompanyApplyModel> *, CompanyApplyModel *m, QWidget *current) { return build(m, current); },
        [](CompanyApplyModel *m) { (void)m->initData(); }, card);
    cl->addWidget(_provider);
}

CompanyApplyModel *JoinCompanyReviewListPage::model() const { return _provider->model(); }

ApplicationGridView *JoinCompanyReviewListPage::gridView() const {
    return qobject_cast<ApplicationGridView *>(_provider->content());
}

// Returning `current` keeps the widget on show, a new one replaces it. Busy and error come before
// the test for emptiness, because a list still empty while loading or after a failure would
// otherwise read as having no applications.
QWidget *JoinCompanyReviewListPage::build(CompanyApplyModel *m, QWidget *current) {
    if (m->isBusy()) {
        if (qobject_cast<ViewStateBusyWidget *>(current))
            return current;
        return new ViewStateBusyWidget;
    }
    if (m->isError())
        return new ViewStateErrorWidget(m->viewStateError(), [m] { (void)m->initData(); });
    if (m->isEmpty() || m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据，请先创建或加入机构"));
    if (auto *grid = qobject_cast<ApplicationGridView *>(current)) {
        if (_adapter)
            _adapter->sync();
        // A reload started by open() also arrives here, without any pull-down to end, hence the
        // test.
        if (grid->headerState() == RefreshListView::HeaderState::refreshing)
            grid->refreshCompleted();
        return grid;
    }
    auto *grid = new ApplicationGridView;
    grid->setObjectName(QStringLiteral("applicationGrid"));
    grid->setAccessibleName(QStringLiteral("申请历史"));
    auto *adapter = new ItemListAdapter<CompanyReviewInfo>(m, spokenText, grid);
    // The adapter dies with the grid, which turns the page's guarded pointer null; open() relies
    // on that when no grid is left.
    _adapter = adapter;
    grid->setItemDelegate(new ApplicationDelegate(adapter, grid));
    grid->setModel(adapter);
    connect(grid, &RefreshListView::refreshRequested, grid, [m] {
        // The model is passed as a parameter rather than captured: parameters are copied into the
        // coroutine's frame, whereas captures would vanish with this temporary lambda at the first
        // suspension.
        [](QPointer<CompanyApplyModel> model) -> QCoro::Task<void> {
            co_await model->refresh();
            // The page rebuilt from the model; a grid still on show ends its pull-down.
        }(m);
    });
    tappablerows::onTap(grid, this, [this](const QModelIndex &i) { (void)open(i.row()); });
    return grid;
}

QCoro::Task<void> JoinCompanyReviewListPage::open(int row) {
    // Read this pointer only before the first co_await, since a reload during the wait may replace
    // the rows behind it.
    const CompanyReviewInfo *item = _adapter ? _adapter->itemAt(row) : nullptr;
    if (!item)
        co_return;
    // The page can be deleted while the side window is open, so it is checked after each wait
    // before a member is touched.
    QPointer<JoinCompanyReviewListPage> self(this);
    const QString title = QStringLiteral("申请结果");
    if (item->createId) {
        const auto resubmit = co_await DialogHelper::showRightWindow<CompanyCreateInfo>(
            new CompanyReviewDetailPage(*item->createId), this, title);
        if (!self)
            co_return;
        if (resubmit)
            co_return; // the address book's creation form took it, which replaces this view
        (void)model()->refresh();
        co_return;
    }
    // A join application without its id cannot be looked up.
    if (!item->joinId || item->joinId->isEmpty())
        co_return;
    // The result is ignored: the join page cancels and resubmits by itself, so the list reloads
    // however the window was closed.
    co_await DialogHelper::showRightWindow<QVariant>(new CompanyJoinReviewPage(*item->joinId), this, title);
    if (self)
        (void)model()->refresh();
}
