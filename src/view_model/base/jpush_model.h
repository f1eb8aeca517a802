#pragma once
// The application-wide count of unread platform messages, read from the platform on demand (no push
// service takes part). When refreshes overlap only the newest answer counts.
#include <QCoroTask>
#include <QObject>
#include <QString>
#include <chrono>
#include <cstdint>

class JPushModel : public QObject {
    Q_OBJECT
public:
    explicit JPushModel(QObject *parent = nullptr);
    static JPushModel &instance();

    bool hasNewMessage() const { return _hasNewMessage; }
    std::int64_t msgNum() const { return _msgNum; }
    // When the count shown now was asked for (the clock's start while none has come).
    std::chrono::steady_clock::time_point countAskedAt() const { return _countAskedAt; }

    void initJPush();
    QCoro::Task<void> getUnReadMessageCount();
    QCoro::Task<bool> readMsg(QString id);
    QCoro::Task<void> clearMsgNum();
    void dispose();

    // Test hook: the delay of the refresh after a message was marked read (500 ms).
    static void setReadRefreshDelayForTesting(int ms);

signals:
    void changed();

private:
    void setHasNewMessage(bool v);
    bool _hasNewMessage = false;
    std::int64_t _msgNum = 0;
    std::chrono::steady_clock::time_point _countAskedAt;
    std::uint64_t _generation = 0; // the newest count request; older answers are dropped
    bool _disposed = false;
};
