#pragma once
// Short toasts: the one way to show a toast, for models and pages alike. Models live in core and
// cannot show a widget; the ui library registers a sink that draws the toasts.
#include <QString>
#include <exception>
#include <optional>

class ToastSink {
public:
    virtual ~ToastSink() = default;
    virtual void showToast(const QString &text) = 0;      // the short information toast
    virtual void showErrorToast(const QString &text) = 0; // the loading overlay's error toast
    virtual void showInfoToast(const QString &text) = 0;  // the overlay-styled "i" toast
    virtual void showSuccessToast(const QString &text) = 0; // the overlay-styled tick toast
};

class MyToast {
public:
    static void setSink(ToastSink *sink); // nullptr: toasts go to the debug console only
    static ToastSink *sink();

    // Null shows nothing; any other text, the empty one included, is shown.
    static void show(const std::optional<QString> &text);
    // The overlay-styled toasts, with a mark above the text: an "i", a tick, a cross.
    static void showInfo(const QString &text);
    static void showSuccess(const QString &text);
    static void showError(const QString &text);

    // The text a caught error is shown with (null/empty: nothing is shown).
    static std::optional<QString> errorText(std::exception_ptr error, const std::optional<QString> &fallback);
    static void showErrorToast(std::exception_ptr error, const std::optional<QString> &fallback = std::nullopt);
};
