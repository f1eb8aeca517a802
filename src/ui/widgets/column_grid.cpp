#include "ui/widgets/column_grid.h"
#include "ui/widgets/settled_layout.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QResizeEvent>

ColumnGrid::ColumnGrid(int columnWidth, int hSpacing, int vSpacing, QWidget *parent)
    : QWidget(parent), _columnWidth(std::max(1, columnWidth)), _grid(new QGridLayout(this)) {
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(hSpacing);
    _grid->setVerticalSpacing(vSpacing);
    place(1);
    makeLayout();
}

void ColumnGrid::makeLayout() {
    // The columns follow the width once it has settled, counted from the width the scroll bar around the
    // grid leaves it when it does not show: the bar's coming does not change them. An area that holds the
    // grid resizes it whenever its own width changes, so the grid's resizes ask for the check either way.
    SettledLayout::Options o{.key = [this](int width) { return columnsAt(width); },
                             .layout = [this](int width) { place(columnsAt(width)); }};
    if (_countIn) {
        o.measure = SettledLayout::Measure::areaWidth;
        o.area = [this]() -> const QAbstractScrollArea * { return _countIn.data(); };
    }
    delete _columnsLayout;
    _columnsLayout = new SettledLayout(this, std::move(o));
}

void ColumnGrid::countIn(const QAbstractScrollArea *area) {
    _countIn = area;
    makeLayout();
    _columnsLayout->schedule();
}

int ColumnGrid::columnsAt(int width) const {
    return _columnsLayout->grid(width, _columnWidth).columns;
}

void ColumnGrid::setCellHeight(int height) {
    _cellHeight = height;
    if (height > 0)
        for (QWidget *cell : _cells)
            cell->setFixedHeight(height);
}

void ColumnGrid::setSideMargins(int margin) {
    const QMargins m = _grid->contentsMargins();
    _grid->setContentsMargins(margin, m.top(), margin, m.bottom());
}

void ColumnGrid::addCell(QWidget *cell) {
    cell->setParent(this);
    if (_cellHeight > 0)
        cell->setFixedHeight(_cellHeight);
    _cells << cell;
    const int at = int(_cells.size()) - 1;
    _grid->addWidget(cell, at / _columns, at % _columns);
}

void ColumnGrid::place(int columns) {
    if (columns == _columns)
        return;
    for (QWidget *cell : _cells)
        _grid->removeWidget(cell);
    for (int c = 0; c < std::max(_columns, columns); ++c)
        _grid->setColumnStretch(c, c < columns ? 1 : 0);
    _columns = columns;
    for (int i = 0; i < _cells.size(); ++i)
        _grid->addWidget(_cells[i], i / columns, i % columns);
}

void ColumnGrid::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _columnsLayout->schedule();
}
