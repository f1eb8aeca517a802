#pragma once
// The devices the account signed in on recently, in the platform's order except that this client's
// own device (found by its device id) is marked and stands first.
#include "model/entity/account_info.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>

class LoginDeviceModel : public BaseModel {
    Q_OBJECT
public:
    explicit LoginDeviceModel(QObject *parent = nullptr);

    const QList<RecentLoginDevice> &deviceList() const { return _deviceList; }

    // The first load with its view states: busy, then idle, or error when the load failed.
    QCoro::Task<void> initData();
    // Loads the list and marks this client's device; failures reach the caller.
    QCoro::Task<void> loadLoginDevice();
    // Removes the sign-in record of one device (by its device id). On success the list is loaded
    // again without waiting (a failure of that reload keeps the list); on failure the error's text is
    // a plain toast and the model is in the error state. An empty id and the current device's id send
    // nothing.
    QCoro::Task<bool> removeDevice(QString deviceId);

    // Marks the first entry whose device id is `currentId` and moves it to the top by swapping it
    // with the entry that was first; every other entry keeps its place.
    static QList<RecentLoginDevice> ordered(QList<RecentLoginDevice> list, const QString &currentId);

private:
    QList<RecentLoginDevice> _deviceList;
    std::uint64_t _loadRun = 0;
};
