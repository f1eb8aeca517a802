#pragma once
// The local demo platform: the loopback platform server and STOMP broker of the tests, fed from the
// data set in the repository's demo/ folder, behind one port. HTTP requests go to the platform
// server; WebSocket upgrades go to the broker (the client derives its socket address from the same
// base address). The sign-in road is answered by code so the picture code is a real picture and
// the SMS code is checked; everything else comes from demo/routes.json (and the login devices from
// demo/devices.json).
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

#include "model/entity/user_info.h"
#include "util/json.h"

class PlatformServer;
class StompBroker;
class QTcpServer;
class QTcpSocket;
struct RecordedRequest;
struct PlatformReply;

class DemoPlatform : public QObject {
public:
    explicit DemoPlatform(QObject *parent = nullptr);
    ~DemoPlatform() override;

    // Reads the data set from dataDir; false with a message in *error when a file is missing or
    // malformed.
    bool load(const QString &dataDir, QString *error);
    // Listens on 127.0.0.1:port (0 takes a free one); false with a message when the port is taken.
    bool start(quint16 port, QString *error);

    // For a test: loads the data set, listens on a free port and becomes the platform the client's
    // services call (a test puts its own server back with installAsPlatform when done).
    bool startAsPlatform(const QString &dataDir, QString *error);

    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>/api"
    QString smsCode() const { return _smsCode; }
    QString mobile() const { return _mobile; }
    // The demo account as the sign-in page leaves it stored: what a signed-in window starts from.
    UserInfo signedInUser() const {
        UserInfo user;
        user.id = QStringLiteral("demo-user-1");
        user.accessToken = QStringLiteral("demo-access-token");
        user.employeeName = QStringLiteral("张律师");
        user.mobile = mobile();
        user.role = QStringLiteral("0");
        return user;
    }
    // The number of the account that is not real-name verified and has no qualification (empty when
    // the data set has none): signing in with it leads through the qualification from its first step.
    QString unverifiedMobile() const { return _unverifiedMobile; }

    // Sends {"command": command} to every connected client's subscription; the number of open
    // socket connections it went to.
    int pushCommand(const QString &command);

    PlatformServer &server() { return *_server; }

    // The requests the data set had no answer for ("METHOD path"), each as the console says
    // "demo: no demo data for"; a test empties it before the walk it checks.
    const QStringList &misses() const { return _misses; }
    void clearMisses() { _misses.clear(); }

private:
    PlatformReply pictureCode();
    PlatformReply smsCodeSent(const RecordedRequest &request);
    PlatformReply signIn(const RecordedRequest &request, bool registering);
    // The account a sign-in with this number uses: the unverified account for its number, the demo
    // user for any other. The other account's record waits, with its edits, for its next sign-in.
    void useAccountOf(const QString &mobile);
    PlatformReply push(const RecordedRequest &request);
    // The account's settings: SMS codes checked as at sign-in, the push flag kept on the user, and
    // the signed-in devices (demo/devices.json plus the client that signed in, by its device id).
    bool smsCodeAccepted(const RecordedRequest &request) const;
    PlatformReply codeChecked(const RecordedRequest &request) const;
    PlatformReply mobileChanged(const RecordedRequest &request);
    PlatformReply pushFlagSet(const RecordedRequest &request);
    PlatformReply loginDevices() const;
    PlatformReply deviceRemoved(const RecordedRequest &request);
    void rememberDevice(const RecordedRequest &request);
    void onFrontConnection();
    // Answers the paths whose data the user can change from the data set's state, kept for the run.
    void keepEdits(const json::array &routes, const QString &dataDir);
    // Sets every organisation's headcount to the members it has now.
    void syncHeadcounts();
    // Uploads kept for the run under new file ids and served at their preview and download
    // addresses, beside the article's pictures (drawn when first asked for).
    void serveFiles();
    PlatformReply uploaded(const RecordedRequest &request, const QByteArray &field, bool several);
    PlatformReply storedFile(const RecordedRequest &request);

    std::unique_ptr<PlatformServer> _server;
    std::unique_ptr<StompBroker> _broker;
    std::unique_ptr<QTcpServer> _front;
    QString _smsCode;
    QString _mobile;
    QByteArray _userJson;        // the signed-in account's user record as stored
    QString _unverifiedMobile;   // the second account's number, or empty
    QByteArray _waitingUserJson; // the record of the account not signed in
    bool _unverifiedSignedIn = false;
    json::value _unverifiedCertification;   // the second account's qualification: none until it submits one
    QHash<QString, QString> _pictureCodes;  // id -> answer
    QSet<QString> _smsIds;                  // ids of the SMS codes sent
    QList<QByteArray> _devices;             // the other devices the account signed in on (JSON objects)
    QByteArray _clientDevice;               // the client that signed in (a JSON object), or empty
    // What the user changed while the demo runs (see keepEdits).
    json::array _organisations;                 // the user's organisations
    json::array _addressBook;                   // organisations with their members
    QHash<QString, json::object> _profiles;     // organisation id -> profile
    QHash<QString, json::array> _applicants;    // organisation id -> pending join applications
    json::array _bankCards;
    int _nextCard = 1;
    QHash<int, json::array> _caseIndex;         // year * 100 + month -> registrations
    json::value _pendingMonth;                  // the month still to register, or null
    struct StoredFile {
        QByteArray contentType;
        QByteArray bytes;
    };
    QHash<QString, StoredFile> _files; // file id -> what was uploaded (or drawn) under it
    QStringList _uploadOrder;          // uploaded ids, oldest first
    qint64 _uploadedBytes = 0;
    int _nextUpload = 1;
    QStringList _misses;
    void noDemoData(const RecordedRequest &request, const char *why);
};
