/*
 * Lays equal cells out row by row without a Qt layout. Adding a cell or resizing runs place(),
 * which uses the same column count as heightForWidth(), so the height asked for matches the rows
 * placed.
 */
#include "ui/pages/case/litigation/column_grid.h"

#include <algorithm>

ColumnGrid::ColumnGrid(int minCellWidth, int cellHeight, int spacing, QWidget *parent)
    : QWidget(parent), _minCellWidth(minCellWidth), _cellHeight(cellHeight), _spacing(spacing) {
    QSizePolicy p(QSizePolicy::Expanding, QSizePolicy::Preferred);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void ColumnGrid::addCell(QWidget *cell) {
    cell->setParent(this);
    _cells.append(cell);
    place();
    updateGeometry();
}

int ColumnGrid::columnsFor(int width) const { return std::max(1, width / _minCellWidth); }

int ColumnGrid::heightForWidth(int width) const {
    if (_cells.isEmpty())
        return 0;
    const int columns = columnsFor(width);
    // Rounds up: 7 cells in 3 columns give (7 + 2) / 3 = 3 rows, with gaps only between rows.
    const int rows = int((_cells.size() + columns - 1) / columns);
    return rows * _cellHeight + (rows - 1) * _spacing;
}

QSize ColumnGrid::sizeHint() const { return {_minCellWidth, heightForWidth(std::max(width(), _minCellWidth))}; }
QSize ColumnGrid::minimumSizeHint() const { return {0, 0}; }

void ColumnGrid::resizeEvent(QResizeEvent *) { place(); }

void ColumnGrid::place() {
    const int columns = columnsFor(width());
    // At 800 wide, least width 260 and spacing 20, there are 3 columns of (800 - 40) / 3 = 253.
    const int cellWidth = std::max(1, (width() - (columns - 1) * _spacing) / columns);
    for (qsizetype i = 0; i < _cells.size(); ++i) {
        const int row = int(i / columns), column = int(i % columns);
        _cells.at(i)->setGeometry(column * (cellWidth + _spacing), row * (_cellHeight + _spacing), cellWidth,
                                  _cellHeight);
        _cells.at(i)->show();
    }
    // Set only on a change, since a new minimum height can itself cause another resize.
    if (minimumHeight() != heightForWidth(width())) {
        setMinimumHeight(heightForWidth(width()));
    }
}
