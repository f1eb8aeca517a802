#pragma once
// What the view-model tests share: a toast sink that records every toast, a recorder of the debug
// console, a pull-to-refresh controller that records each outcome, and a listener counter.
#include "view_model/base/my_toast.h"
#include "view_model/base/base_model.h"
#include "view_model/base/refresh_controller.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QtGlobal>

namespace modeltest {

class RecordingToastSink : public ToastSink {
public:
    RecordingToastSink() { MyToast::setSink(this); }
    ~RecordingToastSink() override { MyToast::setSink(nullptr); }
    void showToast(const QString &text) override { record(toasts, "plain", text); }
    void showErrorToast(const QString &text) override { record(errorToasts, "error", text); }
    void showInfoToast(const QString &text) override { record(infoToasts, "info", text); }
    void showSuccessToast(const QString &text) override { record(successToasts, "success", text); }
    QStringList toasts, errorToasts, infoToasts, successToasts;
    // Every toast in the order shown, with its kind: "success: 解绑成功", "plain: 开票失败".
    QStringList shown;

private:
    void record(QStringList &list, const char *kind, const QString &text) {
        list.append(text);
        shown.append(QLatin1String(kind) + QStringLiteral(": ") + text);
    }
};

// Records every debug line while it lives (the lines still reach the console).
class ConsoleRecorder {
public:
    ConsoleRecorder() {
        s_current = this;
        _previous = qInstallMessageHandler(&ConsoleRecorder::handle);
    }
    ~ConsoleRecorder() {
        qInstallMessageHandler(_previous);
        s_current = nullptr;
    }
    bool contains(const QString &part) const {
        for (const QString &line : lines) {
            if (line.contains(part))
                return true;
        }
        return false;
    }
    QStringList lines;

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message) {
        if (s_current) {
            s_current->lines.append(message);
            if (s_current->_previous)
                s_current->_previous(type, context, message);
        }
    }
    static inline ConsoleRecorder *s_current = nullptr;
    QtMessageHandler _previous = nullptr;
};

// Every outcome reported, in order, by a short name.
class RecordingController : public RefreshController {
public:
    void refreshCompleted(bool resetFooter = false) override {
        outcomes.append(resetFooter ? QStringLiteral("refreshCompleted+reset") : QStringLiteral("refreshCompleted"));
    }
    void refreshFailed() override { outcomes.append(QStringLiteral("refreshFailed")); }
    void loadComplete() override { outcomes.append(QStringLiteral("loadComplete")); }
    void loadNoData() override { outcomes.append(QStringLiteral("noMoreData")); }
    void loadFailed() override { outcomes.append(QStringLiteral("loadFailed")); }
    QString joined() const { return outcomes.join(QLatin1Char(' ')); }
    QStringList outcomes;
};

// Counts the notifications of a model, with the state each one showed.
class Listener {
public:
    explicit Listener(BaseModel *model) {
        QObject::connect(model, &BaseModel::changed, &_context, [this, model] {
            states.append(toString(model->viewState()).mid(int(sizeof("ViewState.")) - 1));
        });
    }
    int count() const { return int(states.size()); }
    QString joined() const { return states.join(QLatin1Char(' ')); }
    QStringList states;

private:
    QObject _context;
};

// Lets queued work (a toast behind the current task) run.
inline void settle(int ms = 0) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace modeltest
