#pragma once
// The key facts of a case on the report forms (number, stage, debtor, amount sued for) as label/value
// cells in a white card: as many columns as whole 240-wide slots fit into the card's width (its inner room
// included), at least one, 40 high each.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>

class CaseFactsCard : public QWidget {
    Q_OBJECT
public:
    explicit CaseFactsCard(QList<QPair<QString, QString>> cells, QWidget *parent = nullptr);
    int columnCount() const { return _columns; }
    static constexpr int kSlot = 240;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    int columnsAt(int width) const;
    void relayout();
    void placeCells(int width);
    // Holds the cells over the card's whole width; its settled layout counts the columns and fits the height.
    QWidget *_box;
    class SettledLayout *_heightFit;
    QList<QWidget *> _cells;
    int _columns = 0;
};
