#pragma once
// The key facts of a case on the report forms (number, stage, debtor, amount sued for) as label/value
// cells in a white card: as many columns of 240 as the width holds, at least one, 40 high each.
#include <QList>
#include <QPair>
#include <QString>
#include <QWidget>
#include <algorithm>

class CaseFactsCard : public QWidget {
    Q_OBJECT
public:
    explicit CaseFactsCard(QList<QPair<QString, QString>> cells, QWidget *parent = nullptr);
    int columnCount() const { return _columns; }
    static int columnsFor(int width) { return std::max(1, width / 240); }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void relayout(int width);
    void placeCells(int width);
    class SettledLayout *_heightFit = nullptr;
    QList<QWidget *> _cells;
    int _columns = 0;
};
