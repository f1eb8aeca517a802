#pragma once
// A tappable area: hover and pressed highlight over an optional rounded background. Reachable by
// keyboard (Tab, then Enter or Space) when it has a tap handler; assistive technology sees a button
// with a press action.
#include <QWidget>
#include <functional>

class RippleWidget : public QWidget {
    Q_OBJECT
public:
    RippleWidget(QWidget *child, std::function<void()> onTap = {}, QColor color = QColor(),
                 double borderRadius = 0, QWidget *parent = nullptr);
    void setOnTap(std::function<void()> onTap);
    void setHoverColor(QColor c) { _hover = c; }
    bool hasTap() const { return static_cast<bool>(_onTap); }
    // Runs the tap handler, as a click, Enter or an assistive press does.
    void tap();

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    std::function<void()> _onTap;
    QColor _color;
    QColor _hover;
    double _radius;
    bool _pressed = false;
    bool _hovered = false;
};
