#pragma once
// A wheel of text rows, turned by dragging, the mouse wheel or the keyboard; the row under the
// selection band across its middle is the current one, and the wheel always comes to rest with a
// row in the band. Qt Widgets has no such control, and the date, time and area pickers stand on it.
//
// Keyboard: Up/Down one row, Page Up/Down a screenful, Home/End the ends, and typing the start of a
// row's text jumps to it. Screen readers see a spin box whose value is the current row's text.
#include <QEasingCurve>
#include <QElapsedTimer>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include "res/theme.h"

class QVariantAnimation;

class WheelPicker : public QWidget {
    Q_OBJECT
public:
    explicit WheelPicker(QWidget *parent = nullptr);

    // New rows. The wheel stays at its row (the last one when the list got shorter) and reports
    // nothing: the owner that replaces the rows knows what it did.
    void setItems(const QStringList &items);
    const QStringList &items() const { return _items; }
    int count() const { return int(_items.size()); }

    // The row in the band; -1 for an empty wheel.
    int currentIndex() const { return _items.isEmpty() ? -1 : _current; }
    QString currentText() const { return _items.value(currentIndex()); }
    // Jumps to a row at once (reported when it changes).
    void setCurrentIndex(int index);
    // Turns to a row; every row that passes the band on the way is reported.
    void animateToIndex(int index, int durationMs = 200, QEasingCurve curve = QEasingCurve::InOutCubic);
    // Where the wheel will come to rest: the current row, or the target of a running turn.
    int targetIndex() const;
    bool isMoving() const;

    void setRowHeight(int h);
    int rowHeight() const { return _rowHeight; }
    void setTextPixelSize(int px);
    void setTextColor(const QColor &c);
    // Space left and right of the rows' text (elided when longer).
    void setHorizontalPadding(int px);
    // Whether the ends of the selection band are rounded; wheels standing side by side leave the
    // inner ends square so that their bands read as one.
    void setBandRounding(bool left, bool right);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The centre of a row on the widget, while it is visible (for tests and the accessibility layer).
    QRect rowRect(int index) const;

signals:
    // Each row that comes under the band, also in passing while the wheel turns.
    void currentIndexChanged(int index);

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void wheelEvent(QWheelEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;

private:
    // Moves the wheel to `pos`. A turn (passRows) reports every row it passes, in order, however far one frame
    // of a late animation or one move of the pointer carried it; a jump reports only the row it lands on.
    void setPosition(double pos, bool passRows = true);
    void stopAnimation();
    void animateToPosition(double pos, int durationMs, QEasingCurve curve);
    void stepBy(int rows);
    int rowAt(int y) const;
    double radius() const;
    int visibleRows() const;
    bool jumpToTyped(const QString &text);

    QStringList _items;
    double _pos = 0; // the row in the band, fractional while the wheel turns
    int _current = 0;
    int _rowHeight = 40;
    int _textPx = 13;
    int _padding = 4;
    QColor _textColor = Colours::argb(Colours::kText);
    bool _roundLeft = true, _roundRight = true;

    QVariantAnimation *_anim = nullptr;
    double _animTarget = 0;

    // Dragging.
    bool _pressed = false;
    bool _dragging = false;
    QPointF _pressPos;
    double _pressRowPos = 0;
    QPointF _lastMovePos;
    QElapsedTimer _moveClock;
    double _velocity = 0; // rows per second

    int _wheelAccum = 0;
    QString _typed;
    QElapsedTimer _typedClock;
};
