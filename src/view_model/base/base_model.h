#pragma once
// The base of every view model: one view state (idle, busy, empty, error), the error that put the
// model into the error state, and the one mapping from a caught error to the kind and the text a
// user sees. Models are plain QObjects so they build and test without a window; listeners connect
// to `changed`.
//
// Loads are coroutines. A model may be disposed and even destroyed while a load is in flight: the
// loads of this library check, after every wait, that the model still exists (QPointer) and that
// no newer load of the same kind has started, and otherwise leave the model alone.
#include "view_model/base/view_state.h"

#include <QObject>
#include <QString>
#include <exception>
#include <optional>

class BaseModel : public QObject {
    Q_OBJECT
public:
    explicit BaseModel(QObject *parent = nullptr);
    ~BaseModel() override;

    ViewState viewState() const { return _viewState; }
    // Clears the error, sets the state and notifies, also when the state does not change.
    void setViewState(ViewState state);
    const std::optional<ViewStateError> &viewStateError() const { return _viewStateError; }

    void setIdle() { setViewState(ViewState::idle); }
    void setBusy() { setViewState(ViewState::busy); }
    void setEmpty() { setViewState(ViewState::empty); }
    bool isIdle() const { return _viewState == ViewState::idle; }
    bool isBusy() const { return _viewState == ViewState::busy; }
    bool isEmpty() const { return _viewState == ViewState::empty; }
    bool isError() const { return _viewState == ViewState::error; }
    bool isDisposed() const { return _disposed; }

    // Puts the model into the error state for a caught error (see describeError), then prints the
    // error, and the stack trace where the error's kind calls for it.
    void setError(std::exception_ptr error, const QString &stackTrace = {});

    // Shows the recorded error as a plain toast after the current event has been handled (so after
    // the rebuild the failure caused): the network text for network errors, else the message.
    // Nothing when no error is recorded.
    void showErrorMessage();

    // The error toast for a caught error; errorMessage is the text for errors that did not come
    // from an HTTP call.
    void showErrorToast(std::exception_ptr error = {}, const std::optional<QString> &errorMessage = std::nullopt);

    // Notifies the listeners; nothing once the model is disposed.
    void notifyListeners();

    // Marks the model disposed and lets its listeners go. Subclasses release their own resources
    // first and then call this.
    virtual void dispose();

    // "BaseModel{_viewState: ..., _viewStateError: ...}", for diagnostics.
    QString toString() const;

    // What setError records for an error, and what it prints.
    struct ErrorDescription {
        ViewStateError error;
        QString printed;   // the text form of the error that is printed
        bool printTrace;   // whether the stack trace is printed as well
    };
    static ErrorDescription describeError(std::exception_ptr error);

    // The toast text of showErrorMessage for network errors.
    static QString networkErrorToastText();

protected:
    // The diagnostic lines of a failed load-more.
    static void printLoadMoreFailure(std::exception_ptr error, const QString &stackTrace = {});

signals:
    void changed();

private:
    bool _disposed = false;
    ViewState _viewState = ViewState::idle;
    std::optional<ViewStateError> _viewStateError;
};
