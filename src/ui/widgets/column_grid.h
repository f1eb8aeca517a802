#pragma once
// Cells in as many columns as a given width fits into the grid's width (at least one, the width of a
// scroll bar around it not taken off), filled row by row; the column count follows every resize once it
// has settled. Free room at its edges lies inside that width: the count includes it, the cells share what
// is left of it.
#include <QPointer>
#include <QWidget>

class QAbstractScrollArea;
class QGridLayout;

class ColumnGrid : public QWidget {
    Q_OBJECT
public:
    ColumnGrid(int columnWidth, int hSpacing = 10, int vSpacing = 0, QWidget *parent = nullptr);
    void addCell(QWidget *cell);
    // Every cell, also those added later, gets this fixed height (0: each its own).
    void setCellHeight(int height);
    // Keeps `margin` free at the left and right edges, inside the width the columns are counted from.
    void setSideMargins(int margin);
    // Counts the columns in the width of the scroll area that holds the grid (a form whose margins lie inside
    // the width its page counts), the area's scroll bar's room not taken off; the cells share the grid's own
    // width.
    void countIn(const QAbstractScrollArea *area);
    int columns() const { return _columns; }
    const QList<QWidget *> &cells() const { return _cells; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void place(int columns);
    int columnsAt(int width) const;
    void makeLayout();
    class SettledLayout *_columnsLayout = nullptr;
    QPointer<const QAbstractScrollArea> _countIn;
    int _columnWidth;
    int _columns = 0;
    int _cellHeight = 0;
    QGridLayout *_grid;
    QList<QWidget *> _cells;
};
