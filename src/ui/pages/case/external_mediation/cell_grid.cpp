#include "ui/pages/case/external_mediation/cell_grid.h"
#include "ui/widgets/settled_layout.h"

#include "ui/widgets/text_cell.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QResizeEvent>

CellGrid::CellGrid(QList<QPair<QString, QString>> cells, int slot, bool small, QWidget *parent,
                   const QAbstractScrollArea *widthOf)
    : QWidget(parent), _cells(std::move(cells)), _slot(slot), _small(small), _grid(new QGridLayout(this)),
      _widthOf(widthOf) {
    _grid->setContentsMargins(0, 0, 0, 0);
    _grid->setHorizontalSpacing(kGap);
    _grid->setVerticalSpacing(0);
    lay(1);
    // The columns follow the width once it has settled. The area, when there is one, holds the grid: every
    // change of its width resizes the grid too, so the grid's own resizes ask for the check.
    SettledLayout::Options o{.key = [this](int width) { return columnsFor(width); },
                             .layout =
                                 [this](int width) {
                                     const int columns = columnsFor(width);
                                     if (columns != _columns)
                                         lay(columns);
                                 }};
    if (widthOf) {
        o.measure = SettledLayout::Measure::areaWidth;
        o.area = [this]() -> const QAbstractScrollArea * { return _widthOf.data(); };
    }
    _columnsLayout = new SettledLayout(this, std::move(o));
}

int CellGrid::columnsFor(int width) const { return _columnsLayout->grid(width, _slot).columns; }

void CellGrid::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    _columnsLayout->schedule();
}

void CellGrid::lay(int columns) {
    const int before = _columns;
    _columns = columns;
    while (QLayoutItem *item = _grid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < _cells.size(); ++i) {
        TextCellOptions o;
        o.content = _cells[i].second;
        o.minHeight = 40;
        o.small = _small;
        o.contentTextMaxLines = 2;
        _grid->addWidget(new TextCell(_cells[i].first, o, this), i / columns, i % columns);
    }
    for (int c = 0; c < std::max(before, columns); ++c)
        _grid->setColumnStretch(c, c < columns ? 1 : 0);
}
