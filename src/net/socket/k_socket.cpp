#include "net/socket/k_socket.h"
#include <QCoreApplication>
#include "config/build_config.h"
#include "manager/device_utils.h"
#include "manager/sp_helper.h"
#include "util/json.h"

SocketCmd socketCmdFromCode(const QString &code)
{
    if (code == QLatin1String("1020202"))
        return SocketCmd::joinOrgan;
    if (code == QLatin1String("1010101"))
        return SocketCmd::offline;
    return SocketCmd::unknown;
}

QString socketCmdName(SocketCmd cmd)
{
    switch (cmd) {
    case SocketCmd::joinOrgan: return QStringLiteral("SocketCmd.joinOrgan");
    case SocketCmd::offline: return QStringLiteral("SocketCmd.offline");
    case SocketCmd::unknown: break;
    }
    return QStringLiteral("SocketCmd.unknown");
}

KSocket::KSocket(KSocketSettings settings, QObject *parent) : QObject(parent), _settings(std::move(settings)) {}

QCoro::Task<void> KSocket::init(Callback callback)
{
    _callback = std::move(callback);
    // A deactivate (or another init) while we wait for the device id wins: a window that has
    // already closed must not be left with a live socket.
    const quint64 generation = ++_generation;
    const QPointer<KSocket> self(this);
    // Not inside a conditional expression: GCC 12 miscompiles co_await there.
    QString deviceId;
    if (_settings.deviceId)
        deviceId = co_await _settings.deviceId();
    if (!self || generation != _generation)
        co_return;

    const QString userId = _settings.appName + QLatin1Char('_') + (_settings.userId ? _settings.userId() : QString())
                           + QLatin1Char('_') + deviceId;
    qCDebug(lcSocket).noquote() << "KSocket userId:" + userId;

    StompClientConfig config;
    config.url = _settings.url ? _settings.url() : QUrl();
    config.upgradeHeaders = {{"userId", userId.toUtf8()}};
    config.connectHeaders = {{"userId", userId.toUtf8()}};
    config.destination = kDestination;
    config.timings = _settings.timings;
    auto *client = new StompClient(std::move(config), this);
    connect(client, &StompClient::messageReceived, this, &KSocket::onMessage);
    replaceClient(client);
    client->activate();
}

void KSocket::deactivate()
{
    ++_generation;
    if (_client)
        _client->deactivate();
}

void KSocket::replaceClient(StompClient *client)
{
    if (StompClient *old = _client) {
        // Normally already stopped by the window that closed; let it finish saying goodbye.
        disconnect(old, nullptr, this, nullptr);
        old->deactivate();
        if (old->hasConnection())
            connect(old, &StompClient::finished, old, &QObject::deleteLater);
        else
            old->deleteLater();
    }
    _client = client;
}

void KSocket::onMessage(const StompFrame &frame)
{
    qCDebug(lcSocket).noquote() << "KSocket frame: " + QString::fromUtf8(frame.body);
    try {
        if (frame.body.isEmpty())
            throw JsonFormatError("message without a body");
        const json::value body = jsonutil::parse(frame.body);
        const json::object *object = body.if_object();
        if (!object)
            throw JsonTypeError("message body is not a JSON object");
        const json::value &code = jsonutil::member(*object, "command");
        if (!code.is_string())
            throw JsonTypeError("\"command\" is missing or not a text");
        const SocketCmd cmd = socketCmdFromCode(jsonutil::toQString(code.get_string()));
        if (_callback)
            _callback(cmd);
        emit command(cmd);
    } catch (const std::exception &e) {
        qCDebug(lcSocket).noquote() << "KSocket error" << e.what();
    } catch (...) {
        qCDebug(lcSocket).noquote() << "KSocket error" << "unknown error";
    }
}

KSocketSettings KSocketSettings::fromApp()
{
    KSocketSettings s;
    s.url = [] { return QUrl(buildConfig().socketUrl()); };
    s.appName = buildConfig().appName;
    s.userId = [] { return SpHelper::getUserId(); };
    s.deviceId = [] { return PlatformUtils::getDeviceId(); };
    return s;
}

KSocket &kSocket()
{
    // Owned by the application object, so it goes before the event loop's timers do.
    static QPointer<KSocket> instance;
    if (!instance)
        instance = new KSocket(KSocketSettings::fromApp(), QCoreApplication::instance());
    return *instance;
}
