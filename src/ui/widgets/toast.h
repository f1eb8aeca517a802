#pragma once
// Toasts over the window, centred on what the user works in: the side window or dialog open on top,
// else the whole window. A new toast never dismisses one already shown: visible toasts stand in a
// centred column, so two toasts shown together are both readable.
#include <QWidget>

#include "view_model/base/my_toast.h"

class Toast : public QWidget {
    Q_OBJECT
public:
    enum class Kind { plain, error, info, success };
    Toast(Kind kind, const QString &text, QWidget *parent);
    Kind kind() const { return _kind; }
    QString text() const { return _text; }
    QSize sizeHint() const override;
    // The width of what the toast stands over; its text wraps within two thirds of it.
    void setRoom(int width) { _room = width; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind _kind;
    QString _text;
    int _room = 0; // 0: the parent's width
};

class ToastLayer : public QWidget, public ToastSink {
    Q_OBJECT
public:
    explicit ToastLayer(QWidget *parent);
    void showToast(const QString &text) override;      // plain toast, 2.3 s
    void showErrorToast(const QString &text) override; // loading overlay's error style, 2 s
    void showInfoToast(const QString &text) override;
    void showSuccessToast(const QString &text) override;
    QList<Toast *> visibleToasts() const;

    // Test hook: how long toasts stay (plain, overlay-styled), in milliseconds.
    static void setDurations(int plainMs, int overlayMs);

protected:
    void resizeEvent(QResizeEvent *) override;

private:
    void add(Toast::Kind kind, const QString &text, int ms);
    void relayout();
    QList<Toast *> _toasts;
};
