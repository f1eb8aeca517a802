/*
 * Draws a clickable counter tile and arranges such tiles in equal cells, row by row in the order
 * they were added. The column count comes from the settled layout and feeds both the height the
 * grid reports to its parent's layout and the cells it hands out, so both must use the same
 * arithmetic. A resize places the tiles at once and then schedules the settled pass, which places
 * them again.
 */
#include "ui/pages/home/widget/status_tile.h"

#include "ui/widgets/focus_frame.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "res/theme.h"
#include "ui/widgets/settled_layout.h"

StatusTile::StatusTile(const QString &name, qint64 count, QColor countColour, QWidget *parent)
    : QAbstractButton(parent), _count(count), _colour(countColour) {
    setText(name);
    // The button text is the name alone; the count is joined on so that a screen reader speaks
    // both.
    setAccessibleName(name + QLatin1Char(' ') + QString::number(count));
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void StatusTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath box;
    box.addRoundedRect(r, 6, 6);
    p.fillPath(box,
               _hovered || isDown() ? Colours::argb(Colours::kTileHover) : Colours::argb(Colours::kTileBackground));
    QFont label = font();
    label.setPixelSize(11);
    const int stripH = QFontMetrics(label).height() + 8;
    const QRectF strip(r.left(), r.bottom() - stripH, r.width(), stripH);
    QPainterPath sp;
    sp.addRoundedRect(strip, 5, 5);
    sp.addRect(QRectF(strip.left(), strip.top(), strip.width(), 6)); // square upper corners
    QColor blue = Colours::argb(Colours::kTheme);
    blue.setAlphaF(0.1);
    // The rounded strip and the square band over its top overlap. A painter path fills by the
    // odd-even rule, which would leave the overlap unpainted, so simplified() first merges the two
    // into one outline.
    p.fillPath(sp.simplified(), blue);
    p.setFont(label);
    p.setPen(Colours::argb(Colours::kLabelGrey));
    p.drawText(strip, Qt::AlignCenter, QFontMetrics(label).elidedText(text(), Qt::ElideRight, int(strip.width()) - 4));
    QFont num = font();
    num.setPixelSize(20);
    p.setFont(num);
    p.setPen(_colour);
    p.drawText(QRectF(r.left(), r.top(), r.width(), strip.top() - r.top()), Qt::AlignCenter, QString::number(_count));
    if (focusframe::shows(this)) {
        p.setPen(QPen(Colours::argb(Colours::kTheme), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(box);
    }
}

void StatusTile::keyPressEvent(QKeyEvent *e) {
    // At once: an answer arriving meanwhile may lay the page out anew.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        click();
        return;
    }
    // Other keys keep the base handling; Space, for one, clicks when it is released.
    QAbstractButton::keyPressEvent(e);
}

void StatusTile::enterEvent(QEnterEvent *) {
    _hovered = true;
    update();
}

void StatusTile::leaveEvent(QEvent *) {
    _hovered = false;
    update();
}

StatusTileGrid::StatusTileGrid(Metrics metrics, QWidget *parent)
    : QWidget(parent), _m(metrics), _box(new QWidget(this)) {
    QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
    // The columns are counted from the grid's whole width, its margins inside it and the room of a scroll bar
    // around it given back (or from its window's width); the tiles move at once with every resize, and again
    // once the width has settled.
    SettledLayout::Options o{.key = [this](int width) { return _columnsLayout->grid(width, _m.columnWidth).columns; },
                             .layout =
                                 [this](int) {
                                     place();
                                     // The window's width may change the rows, so the height, without the
                                     // grid's own width changing.
                                     if (_m.windowWidth)
                                         updateGeometry();
                                 }};
    if (_m.windowWidth)
        o.measure = SettledLayout::Measure::windowWidth;
    // Both callbacks above reach the layout through _columnsLayout, so they can work only after
    // this assignment.
    _columnsLayout = new SettledLayout(_box, std::move(o));
}

void StatusTileGrid::addTile(StatusTile *tile) {
    tile->setParent(_box);
    _tiles.append(tile);
    updateGeometry();
    place();
}

// The tiles are placed and the height is worked out with this one count. Both divide by it, so it
// must never be 0.
int StatusTileGrid::columnsAt(int w) const {
    return _columnsLayout->gridAtOwnerWidth(w, _m.columnWidth).columns;
}

int StatusTileGrid::columns() const { return columnsAt(width()); }

int StatusTileGrid::heightForWidth(int w) const {
    // Without tiles the sum below would take off one spacing for a row that is not there.
    if (_tiles.isEmpty())
        return 2 * _m.marginV;
    const int cols = columnsAt(w);
    // Rounds up: 7 tiles in 4 columns give (7 + 3) / 4 = 2 rows. With w 500, margins of 10,
    // spacing 8 and aspect 1.5 a tile is (500 - 20 - 24) / 4 = 114 wide and 76 high, and the grid
    // 20 + 152 + 8 = 180 high.
    const int rows = (int(_tiles.size()) + cols - 1) / cols;
    const double tileW = double(w - 2 * _m.marginH - (cols - 1) * _m.spacing) / cols;
    const double tileH = tileW / _m.aspect;
    return int(std::ceil(2 * _m.marginV + rows * tileH + (rows - 1) * _m.spacing));
}

QSize StatusTileGrid::sizeHint() const { return {500, heightForWidth(500)}; }

void StatusTileGrid::resizeEvent(QResizeEvent *) {
    _box->setGeometry(rect());
    place();
    _columnsLayout->schedule();
}

bool StatusTileGrid::event(QEvent *e) {
    if (e->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(e);
}

void StatusTileGrid::place() {
    const int cols = columns();
    const double tileW = double(width() - 2 * _m.marginH - (cols - 1) * _m.spacing) / cols;
    const double tileH = tileW / _m.aspect;
    for (int i = 0; i < _tiles.size(); ++i) {
        // Tile 5 of 4 columns lands in row 1, column 1. Each position is worked out from the
        // margin in fractions and cut to whole pixels only here, so rounding does not add up along
        // a row.
        const int row = i / cols, col = i % cols;
        _tiles[i]->setGeometry(int(_m.marginH + col * (tileW + _m.spacing)), int(_m.marginV + row * (tileH + _m.spacing)),
                               int(tileW), int(tileH));
    }
}
