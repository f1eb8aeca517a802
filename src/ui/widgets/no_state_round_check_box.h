#pragma once
// A round tick box that keeps no state: it shows `value` until its owner builds it with another. It is a
// checkable button all the same, so that a screen reader tells whether it is ticked; a click asks the
// owner and leaves the tick as it is.
#include <QAbstractButton>
#include <QMargins>
#include <functional>

class QPainter;

class NoStateRoundCheckBox : public QAbstractButton {
    Q_OBJECT
public:
    NoStateRoundCheckBox(std::function<void(bool)> onChanged, bool value, const QString &label = {},
                         QMargins padding = {}, QWidget *parent = nullptr);
    bool value() const { return _value; }
    // The owner's rebuild with the new value.
    void setValue(bool value);
    QSize sizeHint() const override;
    // The round mark alone, its 24 by 24 picture centred on `box`, for lists that paint their own cards.
    static void paintMark(QPainter &p, const QRectF &box, bool value);

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void nextCheckState() override {}

private:
    std::function<void(bool)> _onChanged;
    bool _value;
    QMargins _padding;
};
