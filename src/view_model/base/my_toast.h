#pragma once
// Short toasts. Models live in core and cannot show a widget; the ui library registers a sink that
// draws the toasts, and everything in core reports through MyToast.
#include <QString>
#include <exception>
#include <optional>

class ToastSink {
public:
    virtual ~ToastSink() = default;
    virtual void showToast(const QString &text) = 0;      // the short information toast
    virtual void showErrorToast(const QString &text) = 0; // the loading overlay's error toast
};

class MyToast {
public:
    static void setSink(ToastSink *sink); // nullptr: toasts go to the debug console only
    static ToastSink *sink();

    // Null shows nothing; any other text, the empty one included, is shown.
    static void show(const std::optional<QString> &text);

    // The text a caught error is shown with (null/empty: nothing is shown).
    static std::optional<QString> errorText(std::exception_ptr error, const std::optional<QString> &fallback);
    static void showErrorToast(std::exception_ptr error, const std::optional<QString> &fallback = std::nullopt);
};
