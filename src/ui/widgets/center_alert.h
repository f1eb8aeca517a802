#pragma once
// The blocking alert in the middle of the window, over everything (side windows included).
#include <functional>
#include <optional>

#include "ui/widgets/page_stack.h"

class QAbstractButton;

struct CenterAlertOptions {
    std::optional<QString> cancel;       // without it, the confirm button alone
    std::function<void()> cancelCallback; // runs after the alert closed through "cancel"
    std::function<void()> confirmCallback;
    std::optional<QString> content;
    QWidget *contentWidget = nullptr;     // shown instead of content
    bool dismissible = true;              // barrier click and Escape close it
    std::optional<double> maxWidth;       // 500 on a desktop
    // The keyboard starts on the cancel button (Enter keeps what the question would throw away)
    // instead of the confirm button.
    bool focusCancel = false;
};

class CenterAlert : public ModalOverlay {
    Q_OBJECT
public:
    CenterAlert(const QString &confirmLabel, const QString &title, CenterAlertOptions options, QWidget *parent = nullptr);
    QRect contentRect() const override;
    void setProgress(double p) override;
    QAccessible::Role accessibleRole() const override { return QAccessible::AlertMessage; }
    // It blocks the whole window: nothing that floats over the pages (watermark, toasts) may hide it.
    bool liesAboveWindowLayers() const override { return true; }
    QAbstractButton *confirmButton() const { return _confirm; }
    QAbstractButton *cancelButton() const { return _cancel; }

    // Opens on the root page stack; returns the route at once.
    static Route *open(QWidget *opener, const QString &confirmLabel, const QString &title,
                       CenterAlertOptions options = {});
    // Completes, without a value, when the alert closes; callbacks run before the awaiting opener resumes.
    static QCoro::Task<void> show(QWidget *opener, const QString &confirmLabel, const QString &title,
                                  CenterAlertOptions options = {});

protected:
    void resizeEvent(QResizeEvent *) override;
    void paintEvent(QPaintEvent *) override;

private:
    void layoutCard();
    void closeThen(const std::function<void()> &callback);
    QWidget *_card;
    QAbstractButton *_confirm = nullptr;
    QAbstractButton *_cancel = nullptr;
    double _maxWidth;
};
