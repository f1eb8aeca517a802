#pragma once
// The push socket of the signed-in user: a STOMP connection on which the platform sends short
// commands (joined an organisation, signed in elsewhere). It lives as long as the main window:
// started when the window opens, stopped when it closes, and reconnects by itself in between.
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <functional>
#include "net/socket/stomp_client.h"

enum class SocketCmd { joinOrgan, offline, unknown };
Q_DECLARE_METATYPE(SocketCmd)

// "1020202" joinOrgan, "1010101" offline, any other text unknown.
SocketCmd socketCmdFromCode(const QString &code);
// "SocketCmd." followed by the value's name.
QString socketCmdName(SocketCmd cmd);

// Where the socket connects and as whom, read afresh by every init. The defaults come from the
// build configuration and the stored sign-in data; tests give their own broker, user and
// shortened intervals.
struct KSocketSettings {
    std::function<QUrl()> url;
    QString appName;
    std::function<QString()> userId;                  // the stored user's id
    std::function<QCoro::Task<QString>()> deviceId;   // the installation's device id
    StompTimings timings;

    static KSocketSettings fromApp();
};

class KSocket : public QObject {
    Q_OBJECT
public:
    using Callback = std::function<void(SocketCmd)>;

    explicit KSocket(KSocketSettings settings, QObject *parent = nullptr);

    // Starts the socket for the signed-in user; completes once the first attempt is under way.
    // The callback receives one command per readable pushed message (so does the signal).
    QCoro::Task<void> init(Callback callback);
    // Stops the socket: no more reconnection, the connection is closed. Harmless before init.
    void deactivate();

    StompClient *client() const { return _client; }

    static constexpr const char *kDestination = "/user/exchange/stompUser/stompUserNotice";

signals:
    void command(SocketCmd cmd);

private:
    void onMessage(const StompFrame &frame);
    void replaceClient(StompClient *client);

    KSocketSettings _settings;
    Callback _callback;
    QPointer<StompClient> _client;
    quint64 _generation = 0;
};

// The process-wide socket, created on first use.
KSocket &kSocket();
