#pragma once
// The four states a view model moves between, and the error that put it into the error state.
#include <QString>

enum class ViewState { idle, busy, empty, error };

enum class ViewStateErrorType { defaultError, networkTimeOutError, unauthorizedError, emptyError };

inline QString toString(ViewState s) {
    switch (s) {
    case ViewState::idle: return QStringLiteral("ViewState.idle");
    case ViewState::busy: return QStringLiteral("ViewState.busy");
    case ViewState::empty: return QStringLiteral("ViewState.empty");
    case ViewState::error: return QStringLiteral("ViewState.error");
    }
    return {};
}

inline QString toString(ViewStateErrorType t) {
    switch (t) {
    case ViewStateErrorType::defaultError: return QStringLiteral("ViewStateErrorType.defaultError");
    case ViewStateErrorType::networkTimeOutError: return QStringLiteral("ViewStateErrorType.networkTimeOutError");
    case ViewStateErrorType::unauthorizedError: return QStringLiteral("ViewStateErrorType.unauthorizedError");
    case ViewStateErrorType::emptyError: return QStringLiteral("ViewStateErrorType.emptyError");
    }
    return {};
}

struct ViewStateError {
    ViewStateErrorType errorType = ViewStateErrorType::defaultError;
    QString message;      // the text for the user
    QString errorMessage; // the technical text of the recorded error

    QString toString() const {
        return QStringLiteral("ViewStateError{errorType: ") + ::toString(errorType) + QStringLiteral(", message: ") +
               message + QStringLiteral(", errorMessage: ") + errorMessage + QLatin1Char('}');
    }
};
