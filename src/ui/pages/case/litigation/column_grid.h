#pragma once
// Cells of one height in as many columns as fit the width: the width divided by the cell's least
// width (at least one column), the cells sharing out what remains.
#include <QList>
#include <QWidget>

class ColumnGrid : public QWidget {
    Q_OBJECT
public:
    ColumnGrid(int minCellWidth, int cellHeight, int spacing, QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    const QList<QWidget *> &cells() const { return _cells; }
    int columnsFor(int width) const;
    int columns() const { return columnsFor(width()); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void place();
    int _minCellWidth, _cellHeight, _spacing;
    QList<QWidget *> _cells;
};
