#pragma once
// The white rounded card and the outlined box that nearly every page and many common controls and
// dialogs draw.
#include <QColor>
#include <QFrame>

#include "res/theme.h"

struct BoxDecoration {
    QColor color = Qt::white;
    double radius = 5;
    QColor borderColor = Qt::transparent;
    double borderWidth = 0; // 0: no border

    void paint(class QPainter &p, const QRectF &r) const;
    // The same decoration as a style sheet for a frame named by `selector` (e.g. "#card").
    QString styleSheet(const QString &selector) const;
};

BoxDecoration getCardBoxDecoration(QColor color = Qt::white, double radius = 5);
BoxDecoration getOutLineDecoration(QColor borderColor = Colours::argb(Colours::kTheme), double radius = 8);

// A frame that paints a decoration behind its children.
class DecoratedBox : public QFrame {
    Q_OBJECT
public:
    explicit DecoratedBox(const BoxDecoration &d, QWidget *parent = nullptr);
    void setDecoration(const BoxDecoration &d);
    const BoxDecoration &decoration() const { return _d; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    BoxDecoration _d;
};

// A card of the full width: 14 from left and right, 12 above, nothing below; 12/10 of inner space.
// sidePadding: the card's inner room left and right (0 for a child that keeps it itself, a grid whose columns
// count the card's whole width).
QWidget *buildCardWidget(QWidget *child, QWidget *parent = nullptr, int sidePadding = 12);
