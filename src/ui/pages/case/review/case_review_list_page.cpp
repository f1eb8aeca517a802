/*
 * Shows the review records of one handle type as a grid of painted cards with status chips above
 * and a stacked view for error and empty states. Start, chip choice and organisation change drop
 * the search text and load with an empty keyword, while pull-down, F5, a search change and a
 * closed detail window load with the current one. The model's answer arrives in modelChanged(),
 * which updates the chip counts, syncs the adapter and picks the visible view. Loading more sets a
 * flag that modelChanged() reads to tell an appended page from a fresh list. Cell size and card
 * painting share the gap constants and must be changed together.
 */
#include "ui/pages/case/review/case_review_list_page.h"

#include "ui/widgets/focus_frame.h"
#include "ui/widgets/settled_layout.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/review/case_review_detail_page.h"
#include "ui/pages/case/widget/case_review_filter_toolbar.h"
#include "ui/widgets/status_button.h"
#include "ui/pages/case/widget/status_chip_bar.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/tappable_rows.h"
#include "view_model/base/company_select_model.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
// Each card leaves this much free on both sides of its cell, so two neighbours together make one
// full gap.
constexpr int kHalfGap = CaseReviewGridView::kGap / 2;
constexpr int kPadding = 16;      // inside a card
constexpr int kLineHeight = 22;
constexpr int kStatusMinWidth = 70;
constexpr int kStatusHeight = 24;

// Gives the painted card a text form, in the order it is read on screen. Missing names become
// empty strings, and the status is added only if there is one.
QString spokenText(CaseHandleType type, const CaseReviewItemData &row) {
    QString s = QStringLiteral("债务人：") + row.debtorName.value_or(QString()) + QLatin1Char(' ') +
                CaseReviewListModel::handleTypeLabel(type) + row.stageText.value_or(QString());
    if (row.reviewStatus)
        s += QLatin1Char(' ') + caseReviewStatusLabel(*row.reviewStatus);
    return s;
}

// One report card: two "label：value" lines at the left, the review-state label at the right.
class ReviewCardDelegate : public QStyledItemDelegate {
public:
    ReviewCardDelegate(ItemListAdapter<CaseReviewItemData> *adapter, CaseHandleType type, QObject *parent)
        : QStyledItemDelegate(parent), _adapter(adapter), _handleLabel(CaseReviewListModel::handleTypeLabel(type)) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // The delegate's parent is the grid view, whose cell size follows the window width. The
        // fixed size serves only a delegate created with another parent.
        const auto *view = qobject_cast<const QListView *>(parent());
        return view ? view->gridSize()
                    : QSize(CaseReviewGridView::kColumnWidth, CaseReviewGridView::kCardHeight + CaseReviewGridView::kGap);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        // A row the adapter no longer holds paints nothing; the return comes before save() to keep
        // the painter's stack balanced.
        const CaseReviewItemData *row = _adapter ? _adapter->itemAt(index.row()) : nullptr;
        if (!row)
            return;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The card inside its cell: half the column gap either side, the row gap above.
        const QRect card(opt.rect.left() + kHalfGap, opt.rect.top() + CaseReviewGridView::kGap,
                         opt.rect.width() - 2 * kHalfGap, CaseReviewGridView::kCardHeight);
        const bool hover = opt.state & QStyle::State_MouseOver;
        getCardBoxDecoration(hover ? Colours::argb(Colours::kSelectedRow) : QColor(Qt::white)).paint(*p, card);
        if (focusframe::shows(opt)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            // The half pixel inset centres the one pixel pen on whole pixels, which keeps the
            // frame sharp under antialiasing.
            p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        // right is the limit for the text lines. It starts at the card's inner edge and moves left
        // of the status label when one is drawn, so a row without a status gives its text the full
        // width.
        int right = card.right() - kPadding;
        if (row->reviewStatus) {
            QFont sf = opt.font;
            sf.setPixelSize(int(Dimens::font_sp12));
            const QString text = caseReviewStatusLabel(*row->reviewStatus);
            // The label grows with its text but keeps a minimum: a text 40 wide gives max(70, 60)
            // = 70, one 65 wide gives 85.
            const int w = std::max(kStatusMinWidth, QFontMetrics(sf).horizontalAdvance(text) + 20);
            const QRect pill(right - w, card.center().y() - kStatusHeight / 2, w, kStatusHeight);
            const auto colours = statusButtonColours(caseReviewStatusButtonType(*row->reviewStatus));
            getCardBoxDecoration(colours.background, 12).paint(*p, QRectF(pill));
            p->setFont(sf);
            p->setPen(colours.text);
            p->drawText(pill, Qt::AlignCenter, text);
            right = pill.left() - 10;
        }
        QFont f = opt.font;
        f.setPixelSize(13);
        p->setFont(f);
        const QFontMetrics fm(f);
        const int left = card.left() + kPadding;
        // The two lines of 22 meet at the card's centre: with the centre at y 50 the first starts
        // at 28 and the second at 50.
        int y = card.center().y() - kLineHeight;
        const QList<QPair<QString, QString>> lines{{QStringLiteral("债务人："), row->debtorName.value_or(QString())},
                                                   {_handleLabel, row->stageText.value_or(QString())}};
        for (const auto &[label, value] : lines) {
            // The label is cut to the room there is and the value gets the rest. With left 20,
            // right 200 and a label 52 wide, the value starts at 72 and is elided to 128; in a
            // very narrow card both widths stop at 0 instead of turning negative.
            const int lw = std::min(fm.horizontalAdvance(label), std::max(0, right - left));
            p->setPen(Colours::argb(Colours::kLabelGrey));
            p->drawText(QRect(left, y, lw, kLineHeight), Qt::AlignVCenter | Qt::AlignLeft, label);
            p->setPen(Qt::black);
            const QRect vr(left + lw, y, std::max(0, right - left - lw), kLineHeight);
            p->drawText(vr, Qt::AlignVCenter | Qt::AlignLeft, fm.elidedText(value, Qt::ElideRight, vr.width()));
            y += kLineHeight;
        }
        p->restore();
    }

private:
    ItemListAdapter<CaseReviewItemData> *_adapter;
    QString _handleLabel;
};
} // namespace

// ---- CaseReviewGridView

CaseReviewGridView::CaseReviewGridView(QWidget *parent) : RefreshListView(parent) {
    // Must exist before relayout() at the end of the constructor and before any resize event, as
    // both use it.
    _widthLayout = new SettledLayout(this, {.layout = [this](int) { relayout(); }});
    setObjectName(QStringLiteral("reviewGrid"));
    setAccessibleName(QStringLiteral("案件审核"));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setSpacing(0);
    setStyleSheet(QStringLiteral("QListView{background:%1;}").arg(Colours::argb(Colours::kDivider).name()));
    relayout();
}


void CaseReviewGridView::resizeEvent(QResizeEvent *e) {
    RefreshListView::resizeEvent(e);
    // Only asks for a new layout; the column count changes when the helper calls relayout(), not
    // inside the resize event.
    _widthLayout->schedule();
}

void CaseReviewGridView::relayout() {
    // The room of a vertical scroll bar stays free, so a row never wraps early when one appears and the
    // columns do not change with it.
    // The columns of the width without the bar, which the bar's coming does not change either.
    const SettledLayout::Grid grid = _widthLayout->grid(kColumnWidth);
    _columns = grid.columns;
    // The cell is one gap taller than the card, and the delegate paints the card below that gap.
    // Changing one without the other would clip cards or make them overlap.
    setGridSize(QSize(grid.listCellWidth(), kCardHeight + kGap));
}

// ---- CaseReviewListPage

CaseReviewListPage::CaseReviewListPage(CaseHandleType handleType, SearchGetter search, ClearSearch clearSearch,
                                       CaseReviewListModel::CompanyGetter company, QWidget *parent)
    : QWidget(parent), _model(new CaseReviewListModel(handleType, std::move(company), this)),
      _search(std::move(search)), _clearSearch(std::move(clearSearch)) {
    setObjectName(QStringLiteral("CaseReviewListPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("reviewToolbar"));
    bar->setStyleSheet(QStringLiteral("#reviewToolbar{background:white;}"));
    auto *barRow = new QVBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 0);
    // The toolbar reports a chosen chip back through this callback, and the page starts the
    // matching load.
    _toolbar = new CaseReviewFilterToolbar({}, [this](std::optional<CaseReviewStatus> s) { chooseChip(s); }, bar);
    barRow->addWidget(_toolbar);
    v->addWidget(bar);

    _stack = new QStackedLayout;
    v->addLayout(_stack, 1);
    _grid = new CaseReviewGridView;
    _adapter = new ItemListAdapter<CaseReviewItemData>(
        _model, [handleType](const CaseReviewItemData &row) { return spokenText(handleType, row); }, _grid);
    _grid->setItemDelegate(new ReviewCardDelegate(_adapter, handleType, _grid));
    _grid->setModel(_adapter);
    _grid->setEnablePullUp(false); // only while the list holds rows
    _model->refreshController().attach(_grid);
    connect(_grid, &RefreshListView::refreshRequested, this, &CaseReviewListPage::reload);
    connect(_grid, &RefreshListView::loadMoreRequested, this, &CaseReviewListPage::loadMore);
    tappablerows::onTap(_grid, this, [this](const QModelIndex &i) { openDetail(i.row()); });
    // The outer 20 either side: the cards' own half gap and this half gap around the list.
    _gridArea = new QWidget(this);
    _gridArea->setObjectName(QStringLiteral("reviewGridArea"));
    _gridArea->setStyleSheet(QStringLiteral("#reviewGridArea{background:%1;}").arg(Colours::argb(Colours::kDivider).name()));
    auto *area = new QVBoxLayout(_gridArea);
    area->setContentsMargins(kHalfGap, 0, kHalfGap, 0);
    area->addWidget(_grid);
    _stack->addWidget(_gridArea);

    // Both connections stand before the first load, so its result reaches modelChanged().
    connect(_model, &BaseModel::changed, this, &CaseReviewListPage::modelChanged);
    connect(&CompanySelectModel::instance(), &BaseModel::changed, this, &CaseReviewListPage::companyChanged);
    // The callback is optional, hence the test. It runs before the load so that the search field
    // and the empty keyword used below agree.
    if (_clearSearch)
        _clearSearch();
    refresh(QString());
}

// The model is a child object and is deleted after this body; dispose() is called while the page
// is still whole.
CaseReviewListPage::~CaseReviewListPage() { _model->dispose(); }

QList<QAbstractButton *> CaseReviewListPage::chips() const {
    QList<QAbstractButton *> out;
    for (StatusChip *chip : _toolbar->chips()->chips())
        out << chip;
    return out;
}

void CaseReviewListPage::refresh(QString keyword) {
    // Noted when the load starts, not when it ends, so caseTabRebuilt() does not start the same
    // search again while it is still running or after it has failed.
    _loadedKeyword = keyword;
    QPointer<CaseReviewListPage> self(this);
    // Page and keyword are parameters because the coroutine frame keeps those, while captures
    // would end with the temporary lambda.
    [](QPointer<CaseReviewListPage> self, QString keyword) -> QCoro::Task<void> {
        co_await self->_model->refresh(false, keyword);
        // A page that is gone or hidden raises no error message; for a hidden one the model still
        // holds the error state.
        if (self && self->isVisible() && self->_model->isError())
            self->_model->showErrorMessage();
    }(self, std::move(keyword));
}

void CaseReviewListPage::loadMore() {
    QPointer<CaseReviewListPage> self(this);
    // Set before the request because modelChanged() can run while it is under way. It is cleared
    // only after the wait, so changes announced until then can count as an append.
    _appending = true;
    [](QPointer<CaseReviewListPage> self, QString keyword) -> QCoro::Task<void> {
        co_await self->_model->loadMore(keyword);
        if (self)
            self->_appending = false;
    }(self, searchText());
}

void CaseReviewListPage::reload() { refresh(searchText()); }
void CaseReviewListPage::searchChanged() { reload(); }

// Loads only if the search text has moved on since the last load. With "abc" loaded and "abc"
// still in the field nothing happens; after a change to "abd" the list loads again once the tab is
// shown.
void CaseReviewListPage::caseTabRebuilt(bool caseTabShown) {
    if (caseTabShown && searchText() != _loadedKeyword)
        reload();
}

// A search belongs to the organisation it was typed for, so the list starts again without a
// keyword. The chosen status filter is not touched here.
void CaseReviewListPage::companyChanged() {
    if (_clearSearch)
        _clearSearch();
    refresh(QString());
}

void CaseReviewListPage::chooseChip(std::optional<CaseReviewStatus> status) {
    // The filter is set before the load starts so that the request already uses it.
    _model->setFilterValue(status);
    if (_clearSearch)
        _clearSearch();
    refresh(QString());
}

void CaseReviewListPage::modelChanged() {
    _toolbar->setCounts(_model->counts());
    // A page appended by "more" keeps the scroll position; anything else shows the rows anew.
    if (_appending && _model->currentPage() > 1)
        _adapter->expectAppend();
    _adapter->sync();
    _grid->setEnablePullUp(!_model->list().isEmpty());
    // The old state view is always dropped, since its kind or error text may have changed. Its
    // deletion is deferred because the retry button inside it can be what led here.
    if (_stateView) {
        _stack->removeWidget(_stateView);
        _stateView->deleteLater();
        _stateView = nullptr;
    }
    // An error while rows are still held leaves them on screen, and refresh() reports it as a
    // message instead. The error test comes first so that a failed first load is not shown as
    // "暂无数据". Other states, such as busy, keep the grid in front.
    if (_model->isError() && _model->list().isEmpty())
        _stateView = new ViewStateErrorWidget(_model->viewStateError(), [this] { reload(); }, this);
    else if (_model->isEmpty())
        _stateView = new ViewStateEmptyWidget(QStringLiteral("暂无数据"), std::nullopt, {}, this);
    if (_stateView) {
        _stack->addWidget(_stateView);
        _stack->setCurrentWidget(_stateView);
    } else {
        _stack->setCurrentWidget(_gridArea);
    }
}

void CaseReviewListPage::openDetail(int row) {
    // The row comes from a tap on the view and is checked against the model's current list before
    // it is used.
    if (row < 0 || row >= _model->list().size() || !_model->list().at(row).id)
        return; // a row without an id opens nothing
    auto *page = new CaseReviewDetailPage(*_model->list().at(row).id, _model->handleType());
    QPointer<CaseReviewListPage> self(this);
    // The wait lasts until the side window closes, and the list page may be gone by then. The
    // reload picks up a status changed there, such as a cancelled application, and keeps the
    // current search text.
    [](QPointer<CaseReviewListPage> self, QWidget *page) -> QCoro::Task<void> {
        co_await DialogHelper::showRightWindow(page, self, QStringLiteral("审核详情"));
        if (self)
            self->reload(); // whatever the side window returns
    }(self, page);
}

void CaseReviewListPage::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_F5) {
        // As a pull-down: the list shows "刷新中…" while page 1 loads again.
        if (_stack->currentWidget() == _gridArea)
            _grid->requestRefresh();
        else
            reload();
        // Returning without the base call keeps the key from travelling on to the parent widget.
        return;
    }
    QWidget::keyPressEvent(event);
}
