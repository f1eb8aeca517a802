#pragma once
// The application's loading overlay: a ring on a dark rounded box in the middle of the window that
// blocks the page while shown. Overlapping tasks share it: it stays until the last of them ends.
#include <QPointer>
#include <QWidget>
#include <functional>

#include <qcoro/qcorotask.h>

class LoadingOverlay : public QWidget {
    Q_OBJECT
public:
    explicit LoadingOverlay(QWidget *parent);
    static LoadingOverlay *instance(); // the overlay of the live root, or null

    // One holder per running task; the overlay shows while any holder is alive. A status text
    // ("正在清除") stands under the ring until its holder ends; the newest one is shown.
    void acquire(const QString &status = {});
    void release();
    int holders() const { return _holders; }
    QString status() const { return _status; }
    // Where the box with the ring stands, in the overlay's coordinates: centred on what the user works
    // in (the side window or dialog on top, else the window), where its task's toasts stand too.
    QRectF boxRect() const;

    class Hold {
    public:
        explicit Hold(const QString &status = {});
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

    private:
        QPointer<LoadingOverlay> _overlay;
        QString _status;
    };

protected:
    void paintEvent(QPaintEvent *) override;
    void mousePressEvent(QMouseEvent *) override;
    void keyPressEvent(QKeyEvent *) override;
    void timerEvent(QTimerEvent *) override;
    void showEvent(QShowEvent *) override;
    void hideEvent(QHideEvent *) override;

private:
    void setStatus(const QString &status);
    QFont statusFont() const;
    int _holders = 0;
    QString _status;
    int _angle = 0;
    int _timer = 0;
    QPointer<QWidget> _previousFocus;
};

// Runs the task under the loading overlay (with its status text, if any) and hands its outcome back
// unchanged (value or error).
template <typename T>
QCoro::Task<T> showProgressDialog(std::function<QCoro::Task<T>()> task, QString status = {}) {
    LoadingOverlay::Hold hold(status);
    if constexpr (std::is_void_v<T>) {
        co_await task();
    } else {
        co_return co_await task();
    }
}
