#include "view_model/base/base_model.h"

#include "net/api/request_error.h"
#include "view_model/base/my_toast.h"

#include <QDebug>
#include <QTimer>

namespace {

const QString kErrorTop = QStringLiteral("<-----↓↓↓↓↓↓↓↓↓↓-----error-----↓↓↓↓↓↓↓↓↓↓----->\n");
const QString kErrorBottom = QStringLiteral("\n<-----↑↑↑↑↑↑↑↑↑↑-----error-----↑↑↑↑↑↑↑↑↑↑----->");
const QString kTraceTop = QStringLiteral("<-----↓↓↓↓↓↓↓↓↓↓-----trace-----↓↓↓↓↓↓↓↓↓↓----->\n");
const QString kTraceBottom = QStringLiteral("\n<-----↑↑↑↑↑↑↑↑↑↑-----trace-----↑↑↑↑↑↑↑↑↑↑----->\n    ");

BaseModel::ErrorDescription make(ViewStateErrorType type, const QString &message, const QString &technical,
                                 bool printTrace) {
    // Where the error has no text for the user, the technical text stands in.
    return {ViewStateError{type, message.isEmpty() ? technical : message, technical}, technical, printTrace};
}

} // namespace

BaseModel::BaseModel(QObject *parent) : QObject(parent) {}

BaseModel::~BaseModel() = default;

void BaseModel::setViewState(ViewState state) {
    _viewStateError.reset();
    _viewState = state;
    notifyListeners();
}

BaseModel::ErrorDescription BaseModel::describeError(std::exception_ptr error) {
    if (!error)
        return make(ViewStateErrorType::defaultError, {}, QStringLiteral("unknown error"), true);
    try {
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        const QString technical = e.toString();
        switch (e.kind()) {
        case RequestErrorKind::connectTimeout:
        case RequestErrorKind::sendTimeout:
        case RequestErrorKind::receiveTimeout:
            return make(ViewStateErrorType::networkTimeOutError, QStringLiteral("连接超时"), technical, true);
        case RequestErrorKind::badResponse:
        case RequestErrorKind::cancelled:
            // The bad status text, or the cancel reason.
            return make(ViewStateErrorType::defaultError, e.message(), technical, true);
        case RequestErrorKind::otherError:
            break;
        }
        if (const auto *refused = e.notSuccess()) {
            // The server said why; no trace, it is no fault of the client.
            return make(ViewStateErrorType::defaultError, refused->message().value_or(QString()), refused->toString(),
                        false);
        }
        if (e.socketFailure())
            return make(ViewStateErrorType::networkTimeOutError, QStringLiteral("网络错误"), errorText(e.error()), true);
        const QString inner = errorText(e.error());
        return make(ViewStateErrorType::defaultError, inner, inner.isEmpty() ? technical : inner, true);
    } catch (...) {
    }
    const QString technical = errorText(error);
    return make(ViewStateErrorType::defaultError, {}, technical, true);
}

QString BaseModel::networkErrorToastText() { return QStringLiteral("网络连接异常,请检查网络或稍后重试"); }

void BaseModel::setError(std::exception_ptr error, const QString &stackTrace) {
    ErrorDescription d = describeError(error);
    // The error is recorded before the listeners hear of the state: a page rebuilds synchronously
    // on the notification, and its error view needs the record.
    _viewState = ViewState::error;
    _viewStateError = d.error;
    notifyListeners();
    qDebug().noquote() << kErrorTop + d.printed + kErrorBottom;
    if (d.printTrace)
        qDebug().noquote() << kTraceTop + stackTrace + kTraceBottom;
}

void BaseModel::showErrorMessage() {
    if (!_viewStateError)
        return;
    const QString text = _viewStateError->errorType == ViewStateErrorType::networkTimeOutError
                             ? networkErrorToastText()
                             : _viewStateError->message;
    QTimer::singleShot(0, this, [text] { MyToast::show(text); });
}

void BaseModel::showErrorToast(std::exception_ptr error, const std::optional<QString> &errorMessage) {
    MyToast::showErrorToast(error, errorMessage);
}

void BaseModel::printLoadMoreFailure(std::exception_ptr error, const QString &stackTrace) {
    qDebug().noquote() << QStringLiteral("error--->\n") + errorText(error);
    qDebug().noquote() << QStringLiteral("statck--->\n") + stackTrace;
}

void BaseModel::notifyListeners() {
    if (_disposed)
        return;
    emit changed();
}

void BaseModel::dispose() {
    if (_disposed)
        return;
    _disposed = true;
    qDebug().noquote() << QStringLiteral("view_state_model dispose -->") + QString::fromLatin1(metaObject()->className());
    disconnect(this, &BaseModel::changed, nullptr, nullptr);
}

QString BaseModel::toString() const {
    return QStringLiteral("BaseModel{_viewState: ") + ::toString(_viewState) + QStringLiteral(", _viewStateError: ") +
           (_viewStateError ? _viewStateError->toString() : QStringLiteral("null")) + QLatin1Char('}');
}
