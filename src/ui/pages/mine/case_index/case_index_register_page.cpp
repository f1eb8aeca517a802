/*
 * Shows the case index registrations of one month as a grid of cards and lets the user add or edit
 * them. The selected year and month are the shared state: the model reads them through two
 * functions when it needs them, so a choice is stored and drawn first and the model reloaded after
 * that. Model changes come back through build(), which swaps the waiting, error and empty views
 * for the card list or brings the existing list up to date. The month strip works apart from this:
 * its scroll bar and size drive the arrows at its ends.
 */
#include "ui/pages/mine/case_index/case_index_register_page.h"

#include "ui/widgets/focus_frame.h"

#include "res/image_names.h"
#include "res/theme.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/case_index/case_index_edit_page.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "ui/widgets/tappable_rows.h"

#include <QHBoxLayout>
#include <algorithm>
#include <cmath>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QSvgWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
constexpr int kStripHeight = 52;
// The strip's arithmetic counts in this unit: twelve months take 12 * 52 = 624 pixels, and a
// resting position is a multiple of 52 or the end of the strip.
constexpr int kCellSize = 52;
const QColor kLightGrey = Colours::argb(Colours::kSelectedRow);

QString orEmpty(const std::optional<QString> &s) { return s.value_or(QString()); }

// The spoken and searchable text of a card: what it shows, in reading order.
QString cardText(const CaseIndexInfo &info) {
    return caseindexpage::regionText(info) + QStringLiteral(" 登记件数 ") + QString::number(info.reportNum) +
           QStringLiteral(" 已使用 ") + QString::number(info.assignedNum) + QStringLiteral(" 申报时间 ") +
           orEmpty(info.createTime) + (info.editable ? QStringLiteral(" 编辑") : QString());
}

// Draws a card straight from the adapter's item instead of asking the index for roles. The list is
// kept because its grid size, which changes with the window, is the size of a cell.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(ItemListAdapter<CaseIndexInfo> *adapter, QListView *list)
        : QStyledItemDelegate(list), _adapter(adapter), _list(list) {}
    // A card fills its cell of the grid.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override {
        // QListView has no valid grid size until one is set; the fallback is the smallest cell.
        const QSize grid = _list->gridSize();
        return grid.isValid() ? grid
                              : QSize(CaseIndexCardList::kMinColumnWidth, CaseIndexCardList::kCardHeight + CaseIndexCardList::kGap);
    }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        // A row without an item is left blank, since there is nothing to read from.
        const CaseIndexInfo *info = _adapter->itemAt(index.row());
        if (!info)
            return;
        // The cell includes the gap: half of it is taken off at each side, and two neighbouring
        // halves make up the space between cards.
        const int half = CaseIndexCardList::kGap / 2;
        const QRect card = opt.rect.adjusted(half, half, -half, -half);
        // The view uses one painter for many items, so pen, brush and font are put back at the
        // end.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(kLightGrey);
        p->drawRoundedRect(QRectF(card), 8, 8);
        if (focusframe::shows(opt) || (opt.state & QStyle::State_Selected)) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            // The half pixel inset keeps the one pixel line inside the card's edge, where it is
            // not cut off or blurred.
            p->drawRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        const int pad = 12;
        // Title row: the region, and for a card that can still be changed "编辑" with a chevron at its
        // right end. A registration the platform has closed offers no edit it would then refuse.
        QFont f = opt.font;
        f.setPixelSize(13);
        const QFontMetrics edit(f);
        const QString editText = QStringLiteral("编辑");
        const int chevron = 8;
        const int editWidth = edit.horizontalAdvance(editText);
        const QRect titleRow(card.left() + pad, card.top(), card.width() - 2 * pad, 40);
        // Without an edit label this empty rectangle lies 8 beyond the row, so that the region's
        // width below, which stops 8 before it, reaches the right end.
        QRect editRect(titleRow.right() + 8, titleRow.top(), 0, titleRow.height());
        if (info->editable) {
            p->setFont(f);
            p->setPen(Colours::argb(Colours::kTextHint));
            editRect = QRect(titleRow.right() - chevron - 4 - editWidth, titleRow.top(), editWidth, titleRow.height());
            p->drawText(editRect, Qt::AlignVCenter | Qt::AlignLeft, editText);
            const QPointF c(titleRow.right() - chevron / 2.0, titleRow.center().y() + 0.5);
            p->setPen(QPen(Colours::argb(Colours::kTextHint), 1.4));
            p->drawPolyline(QPolygonF{c + QPointF(-2.5, -4.5), c + QPointF(2, 0), c + QPointF(-2.5, 4.5)});
        }
        QFont title = opt.font;
        title.setPixelSize(12);
        title.setBold(true);
        p->setFont(title);
        p->setPen(Qt::black);
        // For a title row from 12 to 311 and a label 26 wide, the label starts at 311 - 8 - 4 - 26
        // = 273 and the region gets 273 - 8 - 12 = 253. Without the label it starts at 319, and
        // the region gets 299.
        const QRect regionRect(titleRow.left(), titleRow.top(), editRect.left() - 8 - titleRow.left(), titleRow.height());
        p->drawText(regionRect, Qt::AlignVCenter | Qt::AlignLeft,
                    QFontMetrics(title).elidedText(caseindexpage::regionText(*info), Qt::ElideRight, regionRect.width()));
        // Divider, then the three columns.
        p->fillRect(QRect(card.left() + pad, titleRow.bottom() + 1, card.width() - 2 * pad, 1),
                    Colours::argb(Colours::kDivider));
        QFont caption = opt.font;
        caption.setPixelSize(12);
        QFont value = opt.font;
        value.setPixelSize(13);
        const QString created = orEmpty(info->createTime);
        // The last column is as wide as the wider of its caption and its value, so the time is
        // shown in full where there is room.
        const int lastWidth = std::max(QFontMetrics(value).horizontalAdvance(created),
                                       QFontMetrics(caption).horizontalAdvance(QStringLiteral("申报时间")));
        const int inner = card.width() - 2 * pad;
        // Capped at half so the two counts keep their place. With 276 inside, a time 130 wide
        // leaves 73 for each count; one 200 wide is cut to 138 and leaves 69.
        const int last = std::min(lastWidth, inner / 2);
        const int share = (inner - last) / 2;
        const int top = titleRow.bottom() + 14;
        const QList<QPair<QString, QString>> columns{{QStringLiteral("登记件数"), QString::number(info->reportNum)},
                                                     {QStringLiteral("已使用"), QString::number(info->assignedNum)},
                                                     {QStringLiteral("申报时间"), created}};
        int x = card.left() + pad;
        for (int i = 0; i < columns.size(); ++i) {
            const int w = i < 2 ? share : last;
            p->setFont(caption);
            p->setPen(Colours::argb(Colours::kLabelGrey));
            p->drawText(QRect(x, top, w, 20), Qt::AlignVCenter | Qt::AlignLeft, columns[i].first);
            p->setFont(value);
            p->setPen(Qt::black);
            p->drawText(QRect(x, top + 24, w, 22), Qt::AlignVCenter | Qt::AlignLeft,
                        QFontMetrics(value).elidedText(columns[i].second, Qt::ElideRight, w));
            x += w;
        }
        p->restore();
    }

private:
    ItemListAdapter<CaseIndexInfo> *_adapter;
    QListView *_list;
};

// The strip scrolls sideways with the wheel as well.
class SidewaysWheel : public QObject {
public:
    using QObject::QObject;
    // Sits on the strip's viewport, where wheel events arrive, and reaches the scroll area as the
    // viewport's parent.
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() != QEvent::Wheel)
            return false;
        auto *area = qobject_cast<QScrollArea *>(o->parent());
        if (!area)
            return false;
        const auto *w = static_cast<QWheelEvent *>(e);
        // A sideways movement wins over an up and down one. An ordinary wheel notch of 120 moves
        // the strip by 60, and turning the wheel forward goes to earlier months; the bar itself
        // stops at its ends.
        const int delta = w->angleDelta().x() != 0 ? w->angleDelta().x() : w->angleDelta().y();
        QScrollBar *bar = area->horizontalScrollBar();
        bar->setValue(bar->value() - delta / 2);
        // Taking the event keeps the scroll area from handling the same turn again.
        return true;
    }
};
} // namespace

QString caseindexpage::regionText(const CaseIndexInfo &info) {
    // Province and city keep their hyphen even when one is missing, while the county adds its own:
    // "A-B" without a county, "A-B-C" with one. The painted title and the spoken text both come
    // from here, so they agree.
    QString text = orEmpty(info.province) + QLatin1Char('-') + orEmpty(info.city);
    if (info.county)
        text += QLatin1Char('-') + *info.county;
    return text;
}

// ---- Strip arrows -------------------------------------------------------------------------------

namespace {
// The month strip: while its months do not fit, room at each end for the arrows, outside the view,
// so that an arrow never covers part of a month; the room takes what a whole number of months leaves,
// so that the view holds whole months.
class MonthStrip : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void setArrowRoom(int left, int right) {
        // New margins can change the bar's range, and a changed range calls placeStripArrows(),
        // which comes back here. Stopping at equal values ends that circle.
        if (left != _left || right != _right) {
            _left = left;
            _right = right;
            setViewportMargins(left, 0, right, 0);
        }
    }

private:
    int _left = 0;
    int _right = 0;
};

// A place of the strip at a month's edge, the nearest to `x` within 0..most.
int atMonthEdge(int x, int most) { return std::clamp(int(std::lround(double(x) / kCellSize)) * kCellSize, 0, most); }
} // namespace

// At an end of the month strip beyond which more months lie: a chevron on the strip's grey, fading
// into the cells it covers, that tells the strip scrolls; a click moves it by what it shows. The
// keyboard walks the months themselves (left and right), so the arrow takes no Tab stop.
StripArrow::StripArrow(bool later, QWidget *parent) : QAbstractButton(parent), _later(later) {
    // The text is not painted; it serves the accessible name and the tooltip.
    setText(later ? QStringLiteral("更晚的月份") : QStringLiteral("更早的月份"));
    setAccessibleName(text());
    setToolTip(text());
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void StripArrow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The fade runs from the arrow's inner edge, where it is clear, to its middle; the outer half
    // is solid grey behind the chevron. The earlier arrow is the mirror image, starting at its
    // right edge.
    QLinearGradient fade(_later ? QPointF(0, 0) : QPointF(width(), 0), _later ? QPointF(width() / 2.0, 0)
                                                                               : QPointF(width() / 2.0, 0));
    // The same grey with no opacity, so the fade does not pass through another colour.
    QColor clear = kLightGrey;
    clear.setAlpha(0);
    fade.setColorAt(0, clear);
    fade.setColorAt(1, kLightGrey);
    // Rounded at the strip's own end, as the strip is.
    QPainterPath outline;
    // The shape reaches 8 past the inner side, so the rounded corners there fall outside the
    // widget and the corners at the strip's end remain.
    outline.addRoundedRect(_later ? QRectF(-8, 0, width() + 8, height()) : QRectF(0, 0, width() + 8, height()), 8, 8);
    p.fillPath(outline, fade);
    const double cx = _later ? width() - 11.0 : 11.0;
    const double cy = height() / 2.0;
    // One set of points serves both directions: the sign turns the chevron's tip to the right or
    // to the left.
    const double d = _later ? 1 : -1;
    p.setPen(QPen(QColor::fromRgba(isDown() ? Colours::kTheme : Colours::kLabelGrey), 2, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPolyline(QPolygonF{QPointF(cx - 3 * d, cy - 6), QPointF(cx + 3 * d, cy), QPointF(cx - 3 * d, cy + 6)});
}

// ---- Month cell -------------------------------------------------------------------------------

MonthCell::MonthCell(int month, QWidget *parent) : QAbstractButton(parent), _month(month) {
    setText(QString::number(month) + QStringLiteral("月"));
    setAccessibleName(text());
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kCellSize, kCellSize);
    // The chosen month is kept in _chosen and not as a checked state, so a click alone does not
    // mark the cell; the page decides and tells the cells through setChosen().
    setCheckable(false);
}

void MonthCell::setChosen(bool chosen) {
    _chosen = chosen;
    // One Tab stop for the strip, the chosen month; the arrows walk to the others.
    setFocusPolicy(chosen ? Qt::StrongFocus : Qt::ClickFocus);
    setAccessibleDescription(chosen ? QStringLiteral("已选") : QString());
    update();
}

void MonthCell::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // 6 + 40 + 6 = 52, so the circle sits in the middle of the cell.
    const QRectF circle(QPointF(6, 6), QSizeF(40, 40));
    if (_chosen) {
        p.setPen(Qt::NoPen);
        p.setBrush(Colours::argb(Colours::kTheme));
        p.drawEllipse(circle);
    }
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // Three pixels wider on each side, from 3 to 49, the focus ring clears the filled circle
        // and still fits the cell.
        p.drawEllipse(circle.adjusted(-3, -3, 3, 3));
    }
    QFont f = font();
    f.setPixelSize(12);
    p.setFont(f);
    p.setPen(_chosen ? QColor(Qt::white) : QColor::fromRgba(Colours::kHintGrey));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void MonthCell::focusInEvent(QFocusEvent *e) {
    QAbstractButton::focusInEvent(e);
    // A month reached by the keyboard comes into view.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        // The cell's parents are the cell row, then the viewport, then the scroll area, so the
        // search climbs until it meets the area. With no margin asked for, a month already in full
        // view does not move the strip.
        if (auto *area = qobject_cast<QScrollArea *>(w)) {
            area->ensureWidgetVisible(this, 0, 0);
            break;
        }
    }
}

void MonthCell::keyPressEvent(QKeyEvent *e) {
    // Left and right walk the strip; Enter chooses, as Space does.
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        // Moves the focus to the neighbour without choosing it; a month is chosen by Space, Enter
        // or a click. At December the right key looks for month 13 and finds nothing.
        const auto cells = parentWidget()->findChildren<MonthCell *>(Qt::FindDirectChildrenOnly);
        for (MonthCell *c : cells) {
            if (c->month() == _month + (e->key() == Qt::Key_Left ? -1 : 1)) {
                c->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        // The key is used up even at the ends, so it does not move the focus elsewhere in the
        // window.
        return;
    }
    // QAbstractButton answers Space by itself, but Enter has to be turned into a click here.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(e);
}

// ---- Card grid ----------------------------------------------------------------------------------

CaseIndexCardList::CaseIndexCardList(QWidget *parent) : RefreshListView(parent) {
    setObjectName(QStringLiteral("caseIndexCards"));
    setAccessibleName(QStringLiteral("立案指标"));
    // Left to right with wrapping makes rows of cards, and the Adjust mode lays them out again
    // when the list is resized.
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setStyleSheet(QStringLiteral("QListView{background:white;border:none;}"));
    setViewportMargins(0, 0, 0, 0);
    // A starting size that holds until the settled layout has measured the list.
    setGridSize(QSize(kMinColumnWidth, kCardHeight + kGap));
    // The columns of the list's whole width, the cells sharing the width that keeps the scroll bar's
    // room, once the size has settled: the bar's coming and going changes neither.
    _cells = new SettledLayout(this, {.layout = [this](int width) { layCells(_cells->grid(width, kMinColumnWidth)); }});
}


void CaseIndexCardList::layCells(SettledLayout::Grid grid) {
    _columns = grid.columns;
    const QSize cell(grid.listCellWidth(), kCardHeight + kGap);
    // Setting the grid size makes the view lay out its items again, so an unchanged size is left
    // alone. The height is fixed; the width is what follows the window.
    if (gridSize() != cell)
        setGridSize(cell);
}

void CaseIndexCardList::resizeEvent(QResizeEvent *e) {
    // Asked before the list's own geometry, so the cells are sized before the items are laid out.
    _cells->schedule();
    RefreshListView::resizeEvent(e);
}

// ---- Page ---------------------------------------------------------------------------------------

CaseIndexRegisterPage::CaseIndexRegisterPage(std::function<QDate()> today, QWidget *parent)
    : QWidget(parent), _today(std::move(today)) {
    setObjectName(QStringLiteral("CaseIndexRegisterPage"));
    fillBackground(this, Qt::white);
    // The page opens on the current month. These two are set before the model is made, because the
    // model reads them through the functions it is given.
    const QDate now = this->today();
    _selectedYear = now.year();
    _selectedMonth = now.month();

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 0);
    col->setSpacing(12);

    // The add row.
    auto *addContent = new QWidget;
    auto *addLine = new QHBoxLayout(addContent);
    addLine->setContentsMargins(14, 10, 14, 10);
    addLine->setSpacing(8);
    auto *plus = new QSvgWidget(QStringLiteral(":/images/case_index/icon_add_btn.svg"), addContent);
    plus->setFixedSize(24, 24);
    addLine->addWidget(plus);
    auto *addText = new QLabel(QStringLiteral("立案指标登记"), addContent);
    addText->setStyleSheet(QStringLiteral("font-size:13px;color:black;"));
    addLine->addWidget(addText);
    addLine->addStretch();
    QPointer<CaseIndexRegisterPage> self(this);
    // The test is made at the click, for the month chosen at that moment; on a past month the row
    // does nothing.
    _addRow = new RippleWidget(addContent, [self] {
        if (self && self->canAdd())
            (void)self->addCaseIndex();
    }, Qt::white, 8, this);
    _addRow->setObjectName(QStringLiteral("caseIndexAddRow"));
    _addRow->setAccessibleName(QStringLiteral("立案指标登记"));
    _addRow->setStyleSheet(QStringLiteral("#caseIndexAddRow{border:1px solid " QSS_DIVIDER ";border-radius:8px;}"));
    _addRow->setAttribute(Qt::WA_StyledBackground);
    col->addWidget(_addRow);

    col->addWidget(buildMonthRow());

    _provider = new ProviderWidget<CaseIndexRegisterModel>(
        new CaseIndexRegisterModel([self] { return self ? self->_selectedYear : 0; },
                                   [self] { return self ? self->_selectedMonth : 0; }),
        [this](ProviderWidget<CaseIndexRegisterModel> *, CaseIndexRegisterModel *m, QWidget *current) {
            return build(m, current);
        },
        [](CaseIndexRegisterModel *m) { (void)m->initData(); }, this);
    col->addWidget(_provider, 1);
    // Comes last because it writes to the year label, the year button and the month cells, which
    // buildMonthRow() has to make first.
    refreshChoices();
}

// The function given to the constructor stands in for the system date, and an empty one falls back
// to it.
QDate CaseIndexRegisterPage::today() const { return _today ? _today() : QDate::currentDate(); }

// The current month and later ones can be added to. In June that means June to December of this
// year and the whole of next year, but not May.
bool CaseIndexRegisterPage::canAdd() const {
    const QDate now = today();
    return _selectedYear > now.year() || (_selectedYear == now.year() && _selectedMonth >= now.month());
}

QWidget *CaseIndexRegisterPage::buildMonthRow() {
    auto *row = new QWidget(this);
    row->setFixedHeight(kStripHeight);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);

    auto *yearContent = new QWidget;
    auto *yl = new QHBoxLayout(yearContent);
    yl->setContentsMargins(14, 0, 12, 0);
    yl->setSpacing(4);
    _yearLabel = new QLabel(yearContent);
    _yearLabel->setStyleSheet(QStringLiteral("font-size:13px;color:black;"));
    yl->addWidget(_yearLabel);
    auto *chevron = new QSvgWidget(ImageNames::iconArrowDown, yearContent);
    chevron->setFixedSize(12, 12);
    yl->addWidget(chevron);
    QPointer<CaseIndexRegisterPage> self(this);
    _yearButton = new RippleWidget(yearContent, [self] {
        if (self)
            (void)self->showYearPicker();
    }, kLightGrey, 8, row);
    _yearButton->setObjectName(QStringLiteral("caseIndexYear"));
    _yearButton->setFixedHeight(kStripHeight);
    h->addWidget(_yearButton);

    _strip = new MonthStrip(row);
    _strip->setObjectName(QStringLiteral("caseIndexMonths"));
    _strip->setFrameShape(QFrame::NoFrame);
    // The bar is hidden but still keeps the range and position that the arrows, the wheel and the
    // animation work with.
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(_strip); // the chosen month
    _strip->setFixedHeight(kStripHeight);
    _strip->setStyleSheet(
        QStringLiteral("#caseIndexMonths,#caseIndexMonthCells{background:" QSS_SELECTED_ROW ";border-radius:8px;}"));
    auto *cells = new QWidget;
    cells->setObjectName(QStringLiteral("caseIndexMonthCells"));
    auto *cl = new QHBoxLayout(cells);
    cl->setContentsMargins(0, 0, 0, 0);
    cl->setSpacing(0);
    for (int m = 1; m <= 12; ++m) {
        auto *cell = new MonthCell(m, cells);
        connect(cell, &QAbstractButton::clicked, this, [this, m] { selectMonth(m); });
        cl->addWidget(cell);
        _months << cell;
    }
    // The fixed width makes the cells overflow a narrow strip instead of being squeezed, which is
    // what gives the bar a range to scroll.
    cells->setFixedSize(12 * kCellSize, kStripHeight);
    _strip->setWidget(cells);
    // The strip owns the filter, so it lives as long as the viewport it watches.
    _strip->viewport()->installEventFilter(new SidewaysWheel(_strip));
    h->addWidget(_strip, 1);

    // The arrows at the strip's ends (shown where months lie beyond), over the cells. They belong to the row,
    // not to the strip: a screen reader finds only a scroll area's view and bars among its children.
    for (bool later : {false, true}) {
        auto *arrow = new StripArrow(later, row);
        arrow->setObjectName(later ? QStringLiteral("caseIndexMonthsLater") : QStringLiteral("caseIndexMonthsEarlier"));
        // Hidden until placeStripArrows() has found months beyond an end.
        arrow->hide();
        connect(arrow, &QAbstractButton::clicked, this, [this, later] {
            QScrollBar *bar = _strip->horizontalScrollBar();
            // One month less than what is shown, so a month of the old view stays as a landmark,
            // and at least one month. With seven months in view (364) the step is 312; from 0 the
            // later arrow then stops at the end, 624 - 364 = 260.
            const int step = std::max(kCellSize, _strip->viewport()->width() - kCellSize);
            animateStripTo(atMonthEdge(bar->value() + (later ? step : -step), bar->maximum()));
        });
        (later ? _laterArrow : _earlierArrow) = arrow;
    }
    _strip->installEventFilter(this);
    QScrollBar *bar = _strip->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { placeStripArrows(); });
    // The strip got another width (the window or the panel beside the mine tab's column was resized, or it
    // was laid out after the page was shown): the chosen month stays in view.
    connect(bar, &QScrollBar::rangeChanged, this, [this] {
        // Before the first show the strip has no settled width, so nothing is scrolled yet. Moving
        // without animation avoids a slide at each step of a resize.
        if (_stripPlaced && !monthInView(_selectedMonth))
            scrollToMonth(_selectedMonth, false);
        placeStripArrows();
    });
    return row;
}

bool CaseIndexRegisterPage::monthInView(int month) const {
    MonthCell *cell = monthCell(month);
    if (!cell)
        return false;
    // The cell's place is taken in viewport coordinates, and the whole cell must fit: a month cut
    // at the edge counts as out of view.
    const QRect shown(cell->mapTo(_strip->viewport(), QPoint(0, 0)), cell->size());
    return _strip->viewport()->rect().contains(shown);
}

// Gives the strip its margins, lays the arrows over them and shows the arrows that have somewhere
// to go. It runs on every change of the bar's position or range and of the strip's size or place,
// so it must bear being repeated.
void CaseIndexRegisterPage::placeStripArrows() {
    if (!_earlierArrow || !_laterArrow)
        return;
    const int w = kCellSize / 2;
    int left = w, right = w;
    // Compared with the strip's full width and not the viewport's, because the viewport shrinks by
    // the very margins set here and the answer could flip back and forth.
    if (_strip->widget()->width() > _strip->width()) {
        // At least half a cell is kept for each arrow and whole months fill the rest. For a strip
        // 400 wide, (400 - 52) / 52 gives 6 months or 312; the 88 left over become 44 and 44. At
        // 401 the odd pixel goes to the right.
        const int spare = _strip->width() - std::max(1, (_strip->width() - 2 * w) / kCellSize) * kCellSize;
        left = spare / 2;
        right = spare - left;
        static_cast<MonthStrip *>(_strip)->setArrowRoom(left, right);
    } else {
        static_cast<MonthStrip *>(_strip)->setArrowRoom(0, 0);
    }
    // The arrows are children of the row, so the strip's rectangle is needed in the row's
    // coordinates.
    const QRect view(_strip->mapTo(_earlierArrow->parentWidget(), QPoint(0, 0)), _strip->size());
    _earlierArrow->setGeometry(view.left(), view.top(), left, view.height());
    // QRect::right() is the last pixel inside, hence the + 1: a strip from 0 to 399 with a right
    // room of 44 puts the arrow at 356.
    _laterArrow->setGeometry(view.right() + 1 - right, view.top(), right, view.height());
    const QScrollBar *bar = _strip->horizontalScrollBar();
    // When the months all fit, the bar's range is empty and both arrows disappear by the same
    // tests.
    _earlierArrow->setVisible(bar->value() > bar->minimum());
    _laterArrow->setVisible(bar->value() < bar->maximum());
    _earlierArrow->raise();
    _laterArrow->raise();
}

// The strip already has its new size when the filter sees the event. A bar range that changes
// afterwards is followed through rangeChanged.
bool CaseIndexRegisterPage::eventFilter(QObject *watched, QEvent *event) {
    if (watched == _strip && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeStripArrows();
    return QWidget::eventFilter(watched, event);
}

void CaseIndexRegisterPage::refreshChoices() {
    _yearLabel->setText(QString::number(_selectedYear) + QStringLiteral("年"));
    _yearButton->setAccessibleName(_yearLabel->text());
    for (MonthCell *cell : _months)
        cell->setChosen(cell->month() == _selectedMonth);
}

// The middle of month M lies at M * 52 - 26, and half the view is taken off to centre it. For
// August in a view of 312 that is 416 - 156 - 26 = 234, which is 4.5 cells; it rounds up to 5, so
// the strip rests at 260.
void CaseIndexRegisterPage::scrollToMonth(int month, bool animated) {
    // The chosen month is brought to the middle of the strip, the strip at a month's edge.
    const int offset = month * kCellSize - _strip->viewport()->width() / 2 - kCellSize / 2;
    QScrollBar *bar = _strip->horizontalScrollBar();
    // For an early month the wanted place lies at or before the start. An animated request then
    // leaves the strip where it is, while a direct one goes on and is held at 0.
    if (offset <= 0 && animated)
        return;
    const int target = atMonthEdge(offset, std::max(0, bar->maximum()));
    if (!animated) {
        // A running animation would overwrite the position set here with its next step.
        if (_stripAnimation)
            _stripAnimation->stop();
        bar->setValue(target);
        return;
    }
    animateStripTo(target);
}

void CaseIndexRegisterPage::animateStripTo(int value) {
    QScrollBar *bar = _strip->horizontalScrollBar();
    if (_stripAnimation)
        _stripAnimation->stop(); // deletes itself
    // Animating the bar's own value sends valueChanged at each step, which keeps the arrows up to
    // date on the way.
    auto *anim = new QPropertyAnimation(bar, "value", bar);
    anim->setDuration(300);
    anim->setEasingCurve(QEasingCurve::InOutQuad);
    anim->setEndValue(value);
    _stripAnimation = anim;
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void CaseIndexRegisterPage::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    // The strip is placed once, at the first show; coming back to the page later keeps the place
    // the user scrolled to.
    if (_stripPlaced)
        return;
    _stripPlaced = true;
    QPointer<CaseIndexRegisterPage> self(this);
    // After the first layout, so the strip knows its width.
    QMetaObject::invokeMethod(this, [self] {
        if (self)
            self->scrollToMonth(self->_selectedMonth, false);
    }, Qt::QueuedConnection);
}

void CaseIndexRegisterPage::selectYear(int year) {
    const bool changed = year != _selectedYear;
    // Stored before the reload, since the model asks for the year and month when it builds its
    // request. Picking the year already chosen does not load again.
    _selectedYear = year;
    refreshChoices();
    if (changed)
        (void)model()->initData();
}

void CaseIndexRegisterPage::selectMonth(int month) {
    if (month < 1 || month > 12)
        return;
    const bool changed = month != _selectedMonth;
    _selectedMonth = month;
    refreshChoices();
    // Done even when the month is unchanged, so a click on the chosen month at the edge can still
    // bring it inwards.
    scrollToMonth(month, true);
    if (changed)
        (void)model()->initData();
}

QCoro::Task<void> CaseIndexRegisterPage::showYearPicker() {
    QPointer<CaseIndexRegisterPage> self(this);
    const int current = today().year();
    QStringList years;
    // Eleven years, newest first, from next year down to nine years ago. They count from today and
    // not from the chosen year, so the list does not drift with the choice.
    for (int y = current + 1; y >= current - 9; --y)
        years << QString::number(y);
    const std::optional<int> index = co_await showCupertinoActionSheets(this, years);
    if (!self || !index || *index < 0 || *index >= years.size())
        co_return;
    self->selectYear(years.at(*index).toInt());
}

// Null while a waiting, error or empty view stands in the list's place.
CaseIndexCardList *CaseIndexRegisterPage::cardList() const {
    return qobject_cast<CaseIndexCardList *>(_provider ? _provider->content() : nullptr);
}

QCoro::Task<void> CaseIndexRegisterPage::editCaseIndex(int row) {
    if (!_adapter)
        co_return;
    // The card shows no edit label for a closed registration, but a tap on it still arrives here
    // and has to be turned away.
    const CaseIndexInfo *info = _adapter->itemAt(row);
    if (!info || !info->editable)
        co_return;
    QPointer<CaseIndexRegisterPage> self(this);
    // The form gets its own copy of the record. The pointer belongs to the list, which may be
    // reloaded while the window is open, so it is not used after this wait.
    const std::optional<bool> saved = co_await CaseIndexEditPage::show(this, *info);
    if (self && saved.value_or(false))
        (void)self->model()->refresh();
}

// Opens the form with a new record for the chosen month. Whether that month may be added to is
// tested by the add row before it calls this.
QCoro::Task<void> CaseIndexRegisterPage::addCaseIndex() {
    QPointer<CaseIndexRegisterPage> self(this);
    co_await CaseIndexEditPage::show(this, CaseIndexInfo::fresh(_selectedYear, _selectedMonth));
    // Whatever the form did, the month is shown again.
    if (self)
        (void)self->model()->refresh();
}

// Turns the model's state into the widget to show, given the one shown now. Leaving the list
// clears _adapter, because the adapter is the list's child and goes with it; elsewhere a null
// _adapter means that there is no list.
QWidget *CaseIndexRegisterPage::build(CaseIndexRegisterModel *m, QWidget *current) {
    QPointer<CaseIndexRegisterModel> guard(m);
    switch (m->viewState()) {
    case ViewState::busy:
        _adapter = nullptr;
        // A waiting view already on screen is kept, so repeated notices do not replace it.
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        _adapter = nullptr;
        return new ViewStateErrorWidget(m->viewStateError(), [guard] {
            if (guard)
                (void)guard->refresh();
        });
    case ViewState::empty:
        _adapter = nullptr;
        return new ViewStateEmptyWidget();
    case ViewState::idle:
        break;
    }
    // An idle model without records is shown like an empty one instead of as a blank list.
    if (m->list().isEmpty()) {
        _adapter = nullptr;
        return new ViewStateEmptyWidget();
    }
    // The same list stays and its rows are synchronised. Both tests are needed: after another view
    // has been shown, a new list needs a new adapter.
    if (auto *list = qobject_cast<CaseIndexCardList *>(current); list && _adapter) {
        _adapter->sync();
        list->setEnablePullUp(true);
        return current;
    }
    auto *list = new CaseIndexCardList;
    // The adapter and the delegate are made as children of the list, so they last as long as it
    // does.
    _adapter = new ItemListAdapter<CaseIndexInfo>(m, cardText, list);
    list->setModel(_adapter);
    list->setItemDelegate(new CardDelegate(_adapter, list));
    list->setEnablePullUp(true);
    m->refreshController().attach(list);
    // A new list follows a first page; the model told "no more" before the list existed.
    if (m->list().size() < CaseIndexRegisterModel::kPageSize)
        list->loadNoData();
    // The inner coroutine captures nothing and takes the model as a parameter: parameters are
    // copied into its frame, while captures would die with the temporary lambda at the first wait.
    // The pointer is tested again after the wait, as the model may be gone by then.
    connect(list, &RefreshListView::refreshRequested, list, [guard] {
        if (!guard)
            return;
        // After a pull-down, its failure (if any) is also shown as a toast.
        [](QPointer<CaseIndexRegisterModel> model) -> QCoro::Task<void> {
            co_await model->refresh();
            if (model)
                model->showErrorMessage();
        }(guard);
    });
    QPointer<CaseIndexRegisterPage> self(this);
    connect(list, &RefreshListView::loadMoreRequested, list, [self, guard] {
        if (!guard || !self || !self->_adapter || guard->list().isEmpty())
            return;
        // The adapter has to know before the request starts that the coming change adds to the
        // list.
        self->_adapter->expectAppend();
        (void)guard->loadMore();
    });
    // Passes on the row alone; editCaseIndex() looks up the record and decides whether it may be
    // edited.
    tappablerows::onTap(list, this, [self](const QModelIndex &i) {
        if (self)
            (void)self->editCaseIndex(i.row());
    });
    return list;
}
