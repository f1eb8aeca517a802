#pragma once
// The standard button of the application, and the spinner shown inside a busy button.
#include <QAbstractButton>
#include <QMargins>
#include <functional>

#include "res/theme.h"

struct MyButtonStyle {
    double fontSize = 14;
    QColor textColor = Qt::white;
    QColor disabledTextColor = Colours::argb(Colours::kThemeDisabledText);
    QColor borderColor = Colours::argb(Colours::kTheme);
    QColor backgroundColor = Colours::argb(Colours::kTheme);
    QColor disabledBackgroundColor = Colours::argb(Colours::kTheme);
    int height = 40;
    int width = 0; // minimum width; 0: as wide as the layout gives (full width in a bar)
    QMargins padding{16, 0, 16, 0};
    double radius = 22;
    bool outlined = false;
    QColor sideColor = Qt::transparent; // the border when not outlined
    double sideWidth = 0;
};

class MyButton : public QAbstractButton {
    Q_OBJECT
public:
    // Without onPressed the button is disabled.
    MyButton(const QString &text, const MyButtonStyle &style, std::function<void()> onPressed = {},
             QWidget *parent = nullptr);
    void setOnPressed(std::function<void()> onPressed);
    void setChild(QWidget *child); // shown instead of the label
    void setStyleSpec(const MyButtonStyle &s);
    const MyButtonStyle &styleSpec() const { return _style; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The look of the bottom bars: 40 high, radius 22, 13 pt white on blue.
    static MyButtonStyle primaryStyle();
    // The outlined, pale left button of the two-button bar.
    static MyButtonStyle outlinedGreyStyle();

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void enterEvent(QEnterEvent *) override;
    void leaveEvent(QEvent *) override;

private:
    MyButtonStyle _style;
    std::function<void()> _onPressed;
    QWidget *_child = nullptr;
    bool _hover = false;
};

class ButtonProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ButtonProgressIndicator(int size = 24, QColor color = Qt::white, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {_size, _size}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    int _size;
    QColor _color;
    int _angle = 0;
    int _timer = 0;
};
