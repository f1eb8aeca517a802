#include "util/my_toast.h"

#include <QDebug>

namespace {
ToastSink *g_sink = nullptr;
}

void MyToast::setSink(ToastSink *sink) { g_sink = sink; }
ToastSink *MyToast::sink() { return g_sink; }

void MyToast::show(const std::optional<QString> &text) {
    if (!text)
        return;
    if (g_sink)
        g_sink->showToast(*text);
    else
        qDebug().noquote() << "toast:" << *text;
}

std::optional<QString> MyToast::errorText(std::exception_ptr error, const std::optional<QString> &fallback) {
    Q_UNUSED(error);
    return fallback; // the request-error texts are added with the HTTP layer
}

void MyToast::showErrorToast(std::exception_ptr error, const std::optional<QString> &fallback) {
    const auto text = errorText(error, fallback);
    if (!text || text->isEmpty())
        return;
    if (g_sink)
        g_sink->showErrorToast(*text);
    else
        qDebug().noquote() << "error toast:" << *text;
}
