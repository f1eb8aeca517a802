/*
 * Sends toast texts to one process-wide sink, or to the debug console while none is set, and turns
 * a caught exception into the text a user reads. showErrorToast joins the two: errorText picks the
 * wording, then showError delivers it.
 */
#include "view_model/base/my_toast.h"

#include "net/api/request_error.h"

#include <QDebug>

namespace {
// Not owned: nothing here deletes it, so a registered sink must outlive its use or be replaced
// through setSink first.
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

void MyToast::showInfo(const QString &text) {
    if (g_sink)
        g_sink->showInfoToast(text);
    else
        qDebug().noquote() << "info toast:" << text;
}

void MyToast::showSuccess(const QString &text) {
    if (g_sink)
        g_sink->showSuccessToast(text);
    else
        qDebug().noquote() << "success toast:" << text;
}

void MyToast::showError(const QString &text) {
    if (g_sink)
        g_sink->showErrorToast(text);
    else
        qDebug().noquote() << "error toast:" << text;
}

std::optional<QString> MyToast::errorText(std::exception_ptr error, const std::optional<QString> &fallback) {
    // std::rethrow_exception must not be given a null pointer, so this case is answered before the
    // try.
    if (!error)
        return fallback;
    const QString timeoutText = QStringLiteral("网络连接超时");
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        switch (e.kind()) {
        case RequestErrorKind::connectTimeout:
        case RequestErrorKind::sendTimeout:
        case RequestErrorKind::receiveTimeout: return timeoutText;
        case RequestErrorKind::cancelled:
            if (e.endedWithSession())
                return std::nullopt; // the sign-out has said so
            return timeoutText;
        case RequestErrorKind::badResponse:
            return e.message();
        // The order matters: a refusal by the platform gives its own message, a socket failure
        // reads as a timeout, and only what is left falls to the general text.
        case RequestErrorKind::otherError:
            if (const auto *refused = e.notSuccess())
                return refused->message();
            if (e.socketFailure())
                return timeoutText;
            // A reply past what the client takes says so in its own words.
            if (const auto *limit = e.errorAs<ReplyLimitError>())
                return limit->text();
            return QStringLiteral("出现未知错误");
        }
    } catch (const ReplyLimitError &e) {
        return e.text(); // records past the budget, raised while the reply was read
    } catch (...) {
    }
    // Reached for exceptions of other types: with fallback "x" the result is "x", without one it
    // is nullopt.
    return fallback;
}

void MyToast::showErrorToast(std::exception_ptr error, const std::optional<QString> &fallback) {
    const auto text = errorText(error, fallback);
    // Stricter than show(): an empty text is dropped here too.
    if (!text || text->isEmpty())
        return;
    showError(*text);
}
