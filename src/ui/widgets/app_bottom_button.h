#pragma once
// The two bars at the foot of forms and dialogs.
#include <QMargins>
#include <QWidget>
#include <functional>

class MyButton;

class AppBottomButton : public QWidget {
    Q_OBJECT
public:
    AppBottomButton(const QString &text, std::function<void()> onPressed = {}, bool enabled = true,
                    bool noTopBorder = false, const QString &tip = {}, QWidget *parent = nullptr);
    MyButton *button() const { return _button; }
    void setEnabledState(bool enabled);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    MyButton *_button;
    std::function<void()> _onPressed;
    bool _noTopBorder;
};

class AppBottomButtons : public QWidget {
    Q_OBJECT
public:
    AppBottomButtons(const QString &leftText, const QString &rightText, std::function<void()> onLeft,
                     std::function<void()> onRight, QMargins margin = {}, QMargins padding = {14, 6, 14, 6},
                     QWidget *parent = nullptr);
    MyButton *leftButton() const { return _left; }
    MyButton *rightButton() const { return _right; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    MyButton *_left = nullptr;
    MyButton *_right = nullptr;
    QMargins _margin;
};
