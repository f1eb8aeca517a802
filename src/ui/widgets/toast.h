#pragma once
// Toasts over the whole window. A new toast never dismisses one already shown: visible toasts stand
// in a centred column, so two toasts shown together are both readable.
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

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Kind _kind;
    QString _text;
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
