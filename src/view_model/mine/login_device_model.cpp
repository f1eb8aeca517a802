/*
 * Loads the recent sign-in devices, puts this client's own first and removes others on request.
 * loadLoginDevice does the fetching and throws on failure; initData wraps it with view states, and
 * removeDevice starts it again after a success. All loads share the _loadRun counter, so an answer
 * is stored only if no newer load has begun.
 */
#include "view_model/mine/login_device_model.h"

#include "net/service/user_service.h"
#include "manager/device_utils.h"
#include "view_model/base/my_toast.h"

#include <QDebug>
#include <QPointer>

LoginDeviceModel::LoginDeviceModel(QObject *parent) : BaseModel(parent) {}

// With entries A, B, C and C as the current device the result is C, B, A: the former first entry
// takes the vacated place.
QList<RecentLoginDevice> LoginDeviceModel::ordered(QList<RecentLoginDevice> list, const QString &currentId) {
    // Without an id nothing is marked; comparing would otherwise match an entry whose own id is
    // empty.
    if (currentId.isEmpty())
        return list;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].deviceId != currentId)
            continue;
        list[i].isCurrentDevice = true;
        if (i > 0)
            list.swapItemsAt(0, i);
        break;
    }
    return list;
}

QCoro::Task<void> LoginDeviceModel::loadLoginDevice() {
    // Counted before the first wait, which initData relies on to predict this number.
    const std::uint64_t run = ++_loadRun;
    QPointer<LoginDeviceModel> self(this);
    const QString currentId = co_await PlatformUtils::getDeviceId();
    if (!self)
        co_return;
    QList<RecentLoginDevice> list = co_await userService().loginDeviceList();
    if (!self || self->_loadRun != run)
        co_return; // a newer load answers instead
    self->_deviceList = ordered(std::move(list), currentId);
    self->notifyListeners();
}

QCoro::Task<void> LoginDeviceModel::initData() {
    QPointer<LoginDeviceModel> self(this);
    setBusy();
    // Read after setBusy and directly before the call, so nothing can start another load in
    // between. If _loadRun is 4, the load below becomes run 5, and the view state is changed
    // afterwards only while 5 is still the latest.
    const std::uint64_t run = _loadRun + 1; // the run loadLoginDevice is about to start
    try {
        co_await loadLoginDevice();
    } catch (...) {
        const auto error = std::current_exception();
        if (self && self->_loadRun == run)
            self->setError(error);
        co_return;
    }
    if (self && self->_loadRun == run)
        self->setIdle();
}

QCoro::Task<bool> LoginDeviceModel::removeDevice(QString deviceId) {
    if (deviceId.isEmpty())
        co_return false;
    // Relies on the mark set by ordered, so the refusal works once a list with this client's
    // device has been loaded.
    for (const RecentLoginDevice &d : std::as_const(_deviceList))
        if (d.isCurrentDevice && d.deviceId == deviceId)
            co_return false; // this client's own sign-in ends by logging out, not here
    QPointer<LoginDeviceModel> self(this);
    try {
        co_await userService().removeLoginDevice(deviceId);
    } catch (...) {
        const auto error = std::current_exception();
        if (self) {
            self->setError(error);
            if (const auto &e = self->viewStateError())
                MyToast::show(e->message);
        }
        co_return false;
    }
    // The removal itself succeeded, so the result is true, but without a model there is no list to
    // reload.
    if (!self)
        co_return true;
    // The model is a parameter and not a capture: parameters are copied into the coroutine's
    // frame, while captures would die with the temporary lambda at the end of this statement,
    // before the reload finishes.
    [](QPointer<LoginDeviceModel> model) -> QCoro::Task<void> {
        try {
            co_await model->loadLoginDevice();
        } catch (...) {
            // The list on screen stays; the next visit loads it again.
            qDebug().noquote() << "LoginDeviceModel: reloading after a removal failed:"
                               << BaseModel::describeError(std::current_exception()).printed;
        }
    }(self);
    co_return true;
}
