#pragma once
// Label/value cells in as many columns as whole slots fit into a width, re-laid when the width changes.
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractScrollArea;
class QGridLayout;
class SettledLayout;

class CellGrid : public QWidget {
    Q_OBJECT
public:
    // slot: the width one column takes of the width counted, ⌊W ÷ slot⌋ columns (at least one). W is the
    // grid's own width, or, given `widthOf`, that scroll area's (a card's grid counted in its page's width);
    // a scroll bar's room is not taken off either. The cells share the grid's own width.
    CellGrid(QList<QPair<QString, QString>> cells, int slot, bool small = false, QWidget *parent = nullptr,
             const QAbstractScrollArea *widthOf = nullptr);
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void lay(int columns);
    int columnsFor(int width) const;
    static constexpr int kGap = 10;
    SettledLayout *_columnsLayout = nullptr;
    QList<QPair<QString, QString>> _cells;
    int _slot;
    bool _small;
    int _columns = 0;
    QGridLayout *_grid;
    QPointer<const QAbstractScrollArea> _widthOf;
};
