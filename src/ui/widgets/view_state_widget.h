#pragma once
// The panels a page shows instead of its content while its model is busy, empty or failed.
#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>

#include "view_model/base/view_state.h"

class QLabel;

// The button of the panels: an outlined 80 by 36 box with a centred label.
class ViewStateButton : public QAbstractButton {
    Q_OBJECT
public:
    ViewStateButton(const QString &text, std::function<void()> onPressed, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {80, 44}; } // the face is 36 high inside a 44 tap area

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
};

// The common layout: picture (or the default grey icon), title, and a button unless buttonText is empty.
class ViewStateWidget : public QWidget {
    Q_OBJECT
public:
    ViewStateWidget(const QString &image, const QString &title, const QString &buttonText,
                    std::function<void()> onPressed = {}, QWidget *parent = nullptr);
    QString title() const;
    QString image() const { return _image; }
    ViewStateButton *button() const { return _button; }

private:
    QString _image;
    QLabel *_title;
    ViewStateButton *_button = nullptr;
};

class ViewStateBusyWidget : public QWidget {
    Q_OBJECT
public:
    explicit ViewStateBusyWidget(QWidget *parent = nullptr);
};

class ViewStateEmptyWidget : public ViewStateWidget {
    Q_OBJECT
public:
    explicit ViewStateEmptyWidget(const std::optional<QString> &message = std::nullopt,
                                  const std::optional<QString> &image = std::nullopt,
                                  std::function<void()> onPressed = {}, QWidget *parent = nullptr);
};

class ViewStateNoSearchWidget : public ViewStateWidget {
    Q_OBJECT
public:
    explicit ViewStateNoSearchWidget(std::function<void()> onPressed = {}, QWidget *parent = nullptr);
};

class ViewStateUnAuthWidget : public ViewStateWidget {
    Q_OBJECT
public:
    explicit ViewStateUnAuthWidget(std::function<void()> onPressed, QWidget *parent = nullptr);
};

// The error panel: a picture and title by the error's kind, and "重试". An unauthorised error shows
// the sign-in panel instead. It never shows the error's message.
class ViewStateErrorWidget : public QWidget {
    Q_OBJECT
public:
    ViewStateErrorWidget(const std::optional<ViewStateError> &error, std::function<void()> onPressed,
                         QWidget *parent = nullptr);
    ViewStateWidget *panel() const { return _panel; }

private:
    ViewStateWidget *_panel;
};
