#pragma once
// Label/value cells in as many columns of a minimum width as fit, re-laid when the width changes.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class QGridLayout;
class SettledLayout;

class CellGrid : public QWidget {
    Q_OBJECT
public:
    // slot: the least width of a column, its gap included.
    CellGrid(QList<QPair<QString, QString>> cells, int slot, bool small = false, QWidget *parent = nullptr);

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
};
