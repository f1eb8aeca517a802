#pragma once
// The counter tiles of the home page and the case-status page: a light grey tile with the count in
// its upper part and the name on a pale blue strip below, laid out in a grid whose number of
// columns follows its width.
#include <QAbstractButton>
#include <QList>
#include <QWidget>
#include <functional>

class StatusTile : public QAbstractButton {
    Q_OBJECT
public:
    StatusTile(const QString &name, qint64 count, QColor countColour, QWidget *parent = nullptr);
    qint64 count() const { return _count; }
    QString name() const { return text(); }
    QColor countColour() const { return _colour; }
    QSize sizeHint() const override { return {120, 75}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    qint64 _count;
    QColor _colour;
    bool _hovered = false;
};

class StatusTileGrid : public QWidget {
    Q_OBJECT
public:
    struct Metrics {
        int columnWidth;  // the slot: ⌊W ÷ columnWidth⌋ columns, at least one, W the grid's whole width (its
                          // margins in, an outer scroll bar's room not taken off) or its window's
        double aspect;    // tile width / tile height
        int spacing;      // between tiles, both ways
        int marginH, marginV;
        bool windowWidth; // columns follow the window's width instead of the grid's own
    };
    StatusTileGrid(Metrics metrics, QWidget *parent = nullptr);
    void addTile(StatusTile *tile);
    const QList<StatusTile *> &tiles() const { return _tiles; }
    int columns() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *) override;
    bool event(QEvent *e) override;

private:
    void place();
    int columnsAt(int width) const;
    Metrics _m;
    // Holds the tiles over the grid's whole width; its settled layout counts the columns.
    QWidget *_box;
    class SettledLayout *_columnsLayout;
    QList<StatusTile *> _tiles;
};
