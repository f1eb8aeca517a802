/*
 * Runs a small platform on loopback from a directory of JSON data. load reads the data and
 * installs the request handlers, then start opens the ports. Connections arrive at one front port,
 * where the head of the first request decides whether the bytes are relayed to the message broker
 * or to the HTTP server. The sign-in and profile handlers share _userJson, the current user as
 * JSON text, so what one of them saves the next one shows. An SMS code has to be requested before
 * signIn or a change of number accepts it. Requests the data cannot answer get a 404 envelope and
 * are noted in _misses.
 */
#include "demo_platform.h"

#include "platform_server.h"
#include "stomp_broker.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextStream>
#include <QUuid>
#include <algorithm>
#include <utility>

namespace {

// A request line and headers larger than this are not a client of ours; the connection is dropped.
constexpr qsizetype kMaxHead = 64 * 1024;

PlatformReply failure(const QString &msg) { return PlatformReply::envelope(nullptr, 500, msg); }

// The page a paged request asks for ("pageNumber" from 1, "pageSize" in its body) of a list the
// data set holds whole, under "content" or as the data itself; other data as they are. A page after
// the last is empty, as the platform's is, so loading more never shows the first page again.
json::value pageOf(const json::value &data, const json::value &body) {
    // Paging needs both numbers as integers of at least 1. Without them, or with a body that is no
    // object, the caller gets the whole list.
    const json::object *request = body.if_object();
    const json::value *number = request ? request->if_contains("pageNumber") : nullptr;
    const json::value *size = request ? request->if_contains("pageSize") : nullptr;
    if (!number || !size || !number->is_int64() || !size->is_int64() || number->get_int64() < 1 || size->get_int64() < 1)
        return data;
    // Both ends are cut to the list's size. With 25 entries and 10 to a page, page 3 runs from 20
    // to 25 and holds five entries; page 4 starts and ends at 25 and is empty.
    const auto slice = [page = number->get_int64(), perPage = size->get_int64()](const json::array &all) {
        json::array out;
        const auto first = std::min<std::int64_t>((page - 1) * perPage, std::int64_t(all.size()));
        const auto end = std::min<std::int64_t>(first + perPage, std::int64_t(all.size()));
        for (auto i = first; i < end; ++i)
            out.push_back(all[std::size_t(i)]);
        return out;
    };
    if (const json::array *all = data.if_array())
        return slice(*all);
    if (const json::object *o = data.if_object())
        if (const json::value *content = o->if_contains("content"); content && content->is_array()) {
            // Only "content" is replaced in the copy, so the members beside it keep the values
            // they have for the whole list.
            json::object paged = *o;
            paged["content"] = slice(content->get_array());
            return paged;
        }
    return data;
}

// Returns null and fills *error when the file cannot be read or parsed. A file may also hold a
// plain null, so a null result alone does not mean failure. Callers check for the type they need
// and write their own message only if *error is still empty. *error is not cleared here.
json::value readJsonFile(const QString &path, QString *error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return nullptr;
    }
    try {
        return jsonutil::parse(file.readAll());
    } catch (const std::exception &e) {
        *error = QStringLiteral("%1 is not valid JSON: %2").arg(path, QString::fromUtf8(e.what()));
        return nullptr;
    }
}

QString randomCode(int length) {
    // No 0/O, 1/I/L: a person has to read it off the picture.
    static const char kAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
    QString code;
    // sizeof counts the closing NUL as well, so 1 is taken off: 32 - 1 = 31 characters, and
    // bounded gives an index from 0 to 30.
    for (int i = 0; i < length; ++i)
        code.append(QLatin1Char(kAlphabet[QRandomGenerator::global()->bounded(int(sizeof kAlphabet - 1))]));
    return code;
}

// Draws the code over six random lines and returns it as PNG. Letters start at x 12, 38, 64 and
// 90, which fills the width of 120 with four of them; a fifth would start at 116 and run off the
// edge, so a longer code needs a wider image.
QByteArray pictureOf(const QString &code) {
    auto *rng = QRandomGenerator::global();
    QImage image(120, 44, QImage::Format_RGB32);
    image.fill(QColor(0xf2, 0xf5, 0xfa));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < 6; ++i) {
        p.setPen(QPen(QColor::fromHsv(rng->bounded(360), 90, 200), 1));
        p.drawLine(rng->bounded(120), rng->bounded(44), rng->bounded(120), rng->bounded(44));
    }
    QFont font;
    font.setPixelSize(28);
    font.setBold(true);
    p.setFont(font);
    for (int i = 0; i < code.size(); ++i) {
        // Each letter is moved into place first and then turned, so it turns about its own
        // starting point. save and restore keep the shifts and angles from adding up from letter
        // to letter.
        p.save();
        p.translate(12 + i * 26, 34);
        p.rotate(rng->bounded(-15, 16));
        p.setPen(QColor::fromHsv(rng->bounded(360), 200, 140));
        p.drawText(0, 0, code.mid(i, 1));
        p.restore();
    }
    p.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

// Relays the bytes of one front connection to the back end chosen by its first request.
void relay(QTcpSocket *front, QTcpSocket *back) {
    // The socket being written to is the context object in these connections, so Qt drops them
    // when that socket is destroyed and no lambda writes to a dead one.
    QObject::connect(front, &QTcpSocket::readyRead, back, [front, back] { back->write(front->readAll()); });
    QObject::connect(back, &QTcpSocket::readyRead, front, [front, back] { front->write(back->readAll()); });
    QObject::connect(front, &QTcpSocket::disconnected, back, [back] { back->disconnectFromHost(); });
    // The back end may close right after its answer. What is still unread is passed on first, and
    // disconnectFromHost waits until the written bytes are out before it closes.
    QObject::connect(back, &QTcpSocket::disconnected, front, [front, back] {
        front->write(back->readAll());
        front->disconnectFromHost();
    });
}

} // namespace

DemoPlatform::DemoPlatform(QObject *parent)
    : QObject(parent), _server(std::make_unique<PlatformServer>()), _broker(std::make_unique<StompBroker>()),
      _front(std::make_unique<QTcpServer>()) {
    QObject::connect(_front.get(), &QTcpServer::newConnection, this, [this] { onFrontConnection(); });
}

DemoPlatform::~DemoPlatform() = default;

// Reads and checks the data set, then installs the handlers, first those from routes.json and then
// the ones answered by code. It stops at the first problem with false and a message in *error, and
// by then part of the state may already be replaced. *error has to be empty on entry, because some
// steps below take any text in it for a failure.
bool DemoPlatform::load(const QString &dataDir, QString *error) {
    const QDir dir(dataDir);
    const json::value account = readJsonFile(dir.filePath(QStringLiteral("account.json")), error);
    const json::object *a = account.if_object();
    if (!a) {
        if (error->isEmpty())
            *error = QStringLiteral("account.json: expected an object");
        return false;
    }
    const json::value &sms = jsonutil::member(*a, "smsCode");
    const json::value &mobile = jsonutil::member(*a, "mobile");
    const json::value &user = jsonutil::member(*a, "user");
    if (!sms.is_string() || !mobile.is_string() || !user.is_object()) {
        *error = QStringLiteral("account.json: needs the texts \"smsCode\" and \"mobile\" and the object \"user\"");
        return false;
    }
    _smsCode = jsonutil::toQString(sms.get_string());
    _mobile = jsonutil::toQString(mobile.get_string());
    _userJson = jsonutil::serialize(user);
    // A fresh load starts with the main account in _userJson. The waiting slot stays empty unless
    // the data set has a second account.
    _unverifiedSignedIn = false;
    _unverifiedCertification = nullptr;
    _unverifiedMobile.clear();
    _waitingUserJson.clear();
    // An optional second account, not real-name verified, for the qualification's identity-card step.
    if (const json::value *second = a->if_contains("unverified")) {
        const json::object *o = second->if_object();
        const json::value *number = o ? o->if_contains("mobile") : nullptr;
        const json::value *record = o ? o->if_contains("user") : nullptr;
        if (!number || !number->is_string() || !record || !record->is_object()) {
            *error = QStringLiteral("account.json: \"unverified\" needs the text \"mobile\" and the object \"user\"");
            return false;
        }
        // The second account only waits here; useAccountOf brings it in when its number signs in.
        _unverifiedMobile = jsonutil::toQString(number->get_string());
        _waitingUserJson = jsonutil::serialize(*record);
    }

    const json::value routes = readJsonFile(dir.filePath(QStringLiteral("routes.json")), error);
    const json::array *list = routes.if_array();
    if (!list) {
        if (error->isEmpty())
            *error = QStringLiteral("routes.json: expected an array");
        return false;
    }
    // Entries of one method and path may differ by "match": {"a.b": value, "?q": value}, body keys
    // (dotted into nested objects) and query keys whose values must equal the given ones. The first
    // entry that matches answers; an entry without "match" answers whatever the others leave.
    struct Variant {
        json::object match;
        // Built once while loading. Stored files, and entries that match a page number, are
        // answered with it unchanged.
        PlatformReply reply;
        std::optional<json::value> data; // an envelope's data, paged per request (see pageOf)
        // code and msg are kept beside the finished reply because a paged answer builds a new
        // envelope around its slice and has to carry the same ones.
        int code = 200;
        std::optional<QString> msg;
    };
    // QHash keeps no order, so the order of the routes in the file is held separately. The key is
    // method and path with a space between, such as "GET /a/b".
    QList<QPair<QByteArray, QString>> order;
    QHash<QString, QList<Variant>> variants;
    for (const json::value &entry : *list) {
        const json::object *r = entry.if_object();
        const json::value *method = r ? r->if_contains("method") : nullptr;
        const json::value *path = r ? r->if_contains("path") : nullptr;
        if (!method || !method->is_string() || !path || !path->is_string()) {
            *error = QStringLiteral("routes.json: every entry needs the texts \"method\" and \"path\"");
            return false;
        }
        PlatformReply reply;
        // Stays empty for a stored file, which is how the handler knows not to page it.
        std::optional<json::value> envelopeData;
        int code = 200;
        std::optional<QString> msg;
        // A stored file (a sample PDF or picture) is served as its raw bytes, not in an envelope.
        if (const json::value *raw = r->if_contains("rawFile"); raw && raw->is_string()) {
            QFile f(dir.filePath(jsonutil::toQString(raw->get_string())));
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("routes.json: cannot read ") + f.fileName();
                return false;
            }
            const json::value *type = r->if_contains("contentType");
            const QByteArray contentType = type && type->is_string()
                                               ? QByteArray(type->get_string().data(), qsizetype(type->get_string().size()))
                                               : QByteArray("application/octet-stream");
            reply = PlatformReply::raw(200, contentType, f.readAll());
        } else {
            json::value data = nullptr;
            // "dataFile" wins over "data" when an entry has both; with neither, the envelope
            // carries null.
            if (const json::value *file = r->if_contains("dataFile"); file && file->is_string()) {
                data = readJsonFile(dir.filePath(jsonutil::toQString(file->get_string())), error);
                // The text is tested rather than the value, since a data file that holds null is
                // allowed.
                if (!error->isEmpty())
                    return false;
            } else if (const json::value *d = r->if_contains("data")) {
                data = *d;
            }
            // An entry may answer as the platform refuses: "code" other than 200 with its "msg".
            if (const json::value *c = r->if_contains("code"); c && c->is_int64())
                code = int(c->get_int64());
            if (const json::value *m = r->if_contains("msg"); m && m->is_string())
                msg = jsonutil::toQString(m->get_string());
            // The reply has to be built before the next line moves data away.
            reply = PlatformReply::envelope(data, code, msg);
            envelopeData = std::move(data);
        }
        const QByteArray verb(method->get_string().data(), qsizetype(method->get_string().size()));
        const QString where = jsonutil::toQString(path->get_string());
        const QString key = QString::fromLatin1(verb) + QLatin1Char(' ') + where;
        // A route enters the order once, at its first entry. Three entries for one method and path
        // give one route with three variants, tried by a single handler.
        if (!variants.contains(key))
            order.append({verb, where});
        const json::value *match = r->if_contains("match");
        variants[key].append(
            {match && match->is_object() ? match->get_object() : json::object(), reply, envelopeData, code, msg});
    }
    // A path that ends in "*" answers the ids no entry names: installed first, so that the entries of
    // single ids, which the server tries before earlier routes, answer wherever they stand in the file.
    std::stable_partition(order.begin(), order.end(), [](const auto &route) { return route.second.endsWith(u'*'); });
    for (const auto &[verb, where] : order) {
        QList<Variant> list = variants.value(QString::fromLatin1(verb) + QLatin1Char(' ') + where);
        // Entries that name a match are tried before those that answer anything.
        std::stable_sort(list.begin(), list.end(),
                         [](const Variant &a, const Variant &b) { return !a.match.empty() && b.match.empty(); });
        // The list is captured by value because variants and order end with load, while the
        // handler goes on answering afterwards.
        _server->setHandler(verb, where, [this, list](const RecordedRequest &request) {
            json::value body;
            // A request without a readable JSON body leaves body null. Its body keys then count as
            // absent, so only entries that match on the query, or on nothing, can answer.
            try {
                body = request.json();
            } catch (...) {
            }
            // Both sides are compared as text, because query values are always text. A match value
            // of 5 therefore equals the query text "5", and in a body the number 5 and the string
            // "5" count as equal too.
            const auto text = [](const json::value &v) {
                return v.is_string() ? jsonutil::toQString(v.get_string()) : QString::fromUtf8(jsonutil::serialize(v));
            };
            for (const Variant &v : list) {
                bool all = true;
                for (const auto &kv : v.match) {
                    const QString name = QString::fromUtf8(kv.key().data(), qsizetype(kv.key().size()));
                    QString actual;
                    bool present = false;
                    if (name.startsWith(QLatin1Char('?'))) {
                        present = request.hasQueryItem(name.mid(1));
                        actual = request.queryItem(name.mid(1));
                    } else {
                        // Walks one level per part: "a.b" looks up "a" in the body and then "b" in
                        // what it found. Once a part is missing or its parent is no object, at
                        // stays null for the remaining parts.
                        const json::value *at = &body;
                        for (const QString &part : name.split(QLatin1Char('.'))) {
                            const json::object *o = at ? at->if_object() : nullptr;
                            at = o ? o->if_contains(part.toStdString()) : nullptr;
                        }
                        present = at != nullptr;
                        if (at)
                            actual = text(*at);
                    }
                    // present is checked besides the text so that a match on an empty string needs
                    // the key to be sent and does not accept its absence.
                    if (!present || actual != text(kv.value())) {
                        all = false;
                        break;
                    }
                }
                if (!all)
                    continue;
                // An entry that matches a page number holds that page; any other holds the whole list.
                if (v.data && !v.match.contains("pageNumber"))
                    return PlatformReply::envelope(pageOf(*v.data, body), v.code, v.msg);
                return v.reply;
            }
            // The path has demo data, but none for what this request asks.
            noDemoData(request, " with what it asks");
            return PlatformReply::envelope(nullptr, 404, QStringLiteral("演示数据中没有这个接口"));
        });
    }

    keepEdits(*list, dataDir);
    serveFiles();

    // The version answer's "path" in the data set is a path on the demo itself ("/download.html"):
    // "立即更新" then opens the demo's own download page, whatever port the demo listens on.
    for (const json::value &entry : *list) {
        // The loop over the entries above has already refused any that is not an object with a
        // text method and path, so get_object and at find what they need.
        const json::object &r = entry.get_object();
        if (r.at("method") != "GET" || r.at("path") != "/version-service/version/checkVersion")
            continue;
        const json::value *data = r.if_contains("data");
        const json::value *where = data && data->is_object() ? data->get_object().if_contains("path") : nullptr;
        // A path that does not begin with "/" is not on the demo, so the answer from routes.json
        // stays as it is.
        if (!where || !where->is_string() || !where->get_string().starts_with("/"))
            break;
        const json::object answer = data->get_object();
        _server->setHandler(
            "GET", QStringLiteral("/version-service/version/checkVersion"), [this, answer](const RecordedRequest &) {
                // The address is put together per request because load runs before start, when the
                // port is not yet known. chopped(4) takes "/api" off the end of the base address,
                // which leaves scheme, host and port for a path such as "/download.html" to
                // follow.
                json::object withOrigin = answer;
                withOrigin["path"] =
                    jsonutil::fromQString(baseUrl().chopped(4) + jsonutil::toQString(answer.at("path").get_string()));
                return PlatformReply::envelope(withOrigin);
            });
        break;
    }

    // The devices the demo account signed in on besides the client (optional file).
    _devices.clear();
    if (QFileInfo::exists(dir.filePath(QStringLiteral("devices.json")))) {
        const json::value devices = readJsonFile(dir.filePath(QStringLiteral("devices.json")), error);
        const json::array *d = devices.if_array();
        if (!d) {
            if (error->isEmpty())
                *error = QStringLiteral("devices.json: expected an array");
            return false;
        }
        for (const json::value &device : *d) {
            if (!device.is_object()) {
                *error = QStringLiteral("devices.json: every device is an object");
                return false;
            }
            _devices.append(jsonutil::serialize(device));
        }
    }

    // The sign-in road: answered here so the codes are real and checked.
    const QString svc = QStringLiteral("/user-service/");
    _server->setHandler("POST", svc + "employeeAppI/getImgCode", [this](const RecordedRequest &) { return pictureCode(); });
    _server->setHandler("POST", svc + "employeeAppI/getVCode",
                        [this](const RecordedRequest &r) { return smsCodeSent(r); });
    _server->setHandler("POST", svc + "employeeAppI/loginWithCode",
                        [this](const RecordedRequest &r) { return signIn(r, false); });
    _server->setHandler("POST", svc + "employeeAppI/register",
                        [this](const RecordedRequest &r) { return signIn(r, true); });
    // Parses _userJson anew for each request, so it shows the latest saved profile and whichever
    // account is signed in.
    const auto signedInUser = [this](const RecordedRequest &) {
        return PlatformReply::envelope(jsonutil::parse(_userJson));
    };
    _server->setHandler("GET", svc + "employeeAppI/fastLogin", [this, signedInUser](const RecordedRequest &r) {
        if (const QString mobile = r.queryItem(QStringLiteral("mobile")); !mobile.isEmpty())
            useAccountOf(mobile);
        rememberDevice(r);
        return signedInUser(r);
    });
    _server->setHandler("GET", svc + "employeeI/getEmployeeInfo", signedInUser);
    // Profile changes stay for the rest of the demo session, so the pages show what was saved.
    _server->setHandler("POST", svc + "employeeI/updateEmployeeInfo", [this](const RecordedRequest &r) {
        json::value user = jsonutil::parse(_userJson);
        json::object *changes = nullptr;
        json::value body;
        try {
            body = r.json();
            changes = body.if_object();
        } catch (...) {
        }
        if (!changes)
            return failure(QStringLiteral("参数错误"));
        // Only these keys are taken over and others in the request are ignored. A key that is
        // missing keeps its old value, while one sent as null is stored as null.
        for (const char *key : {"employeeName", "headImgUrl", "description", "orderReceivingStatus", "practiceYear",
                                "serviceAreas", "serviceAreasName"}) {
            if (const json::value *v = changes->if_contains(key))
                user.as_object()[key] = *v;
        }
        _userJson = jsonutil::serialize(user);
        return PlatformReply::envelope(nullptr);
    });
    _server->setHandler("POST", svc + "employeeI/checkCode", [this](const RecordedRequest &r) { return codeChecked(r); });
    _server->setHandler("POST", svc + "employeeI/updateMobile",
                        [this](const RecordedRequest &r) { return mobileChanged(r); });
    _server->setHandler("GET", svc + "employeeI/updatePushFlag/*",
                        [this](const RecordedRequest &r) { return pushFlagSet(r); });
    _server->setHandler("GET", svc + "employeeAppI/getLastEmployeeLogin",
                        [this](const RecordedRequest &) { return loginDevices(); });
    _server->setHandler("GET", svc + "employeeAppI/delete/*", [this](const RecordedRequest &r) { return deviceRemoved(r); });
    _server->setHandler("POST", QStringLiteral("/demo/push"), [this](const RecordedRequest &r) { return push(r); });

    _server->setFallback([this](const RecordedRequest &r) {
        noDemoData(r, "");
        return PlatformReply::envelope(nullptr, 404, QStringLiteral("演示数据中没有这个接口"));
    });
    return true;
}

// Prints the request and records it as method and path, for example "GET /a/b". The query is not
// recorded, so requests that differ only there look the same in _misses.
void DemoPlatform::noDemoData(const RecordedRequest &request, const char *why) {
    QTextStream(stdout) << "demo: no demo data for " << request.method << ' ' << request.path << why << Qt::endl;
    _misses.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
}

// load comes first, so the handlers are in place before a port opens. Port 0 lets the system
// choose a free one, and the server is installed as the platform only after both steps succeeded.
bool DemoPlatform::startAsPlatform(const QString &dataDir, QString *error) {
    if (!load(dataDir, error) || !start(0, error))
        return false;
    _server->installAsPlatform();
    return true;
}

// The two back ends take free ports of their own; only the front port is the caller's choice. It
// listens on the loopback address, so other machines cannot reach it.
bool DemoPlatform::start(quint16 port, QString *error) {
    if (!_server->listen(0) || !_broker->listen()) {
        *error = QStringLiteral("cannot listen on loopback");
        return false;
    }
    if (!_front->listen(QHostAddress::LocalHost, port)) {
        *error = QStringLiteral("cannot listen on 127.0.0.1:%1: %2").arg(port).arg(_front->errorString());
        return false;
    }
    return true;
}

// Asked from the socket, because start may have been given 0. Before start it is 0, and baseUrl is
// of no use until then.
quint16 DemoPlatform::port() const { return _front->serverPort(); }

QString DemoPlatform::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1/api").arg(port()); }

// Returns how many connections the broker has open after sending; 0 means that nobody was there to
// receive the command.
int DemoPlatform::pushCommand(const QString &command) {
    json::object body;
    body["command"] = jsonutil::fromQString(command);
    _broker->sendMessage(jsonutil::serialize(body));
    return _broker->openCount();
}

PlatformReply DemoPlatform::pictureCode() {
    // Requests are kept by the server for the tests; a long demo session needs none of them.
    _server->clearRequests();
    const QString code = randomCode(4);
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Emptying the whole table keeps a long session from growing without end. Ids handed out
    // earlier are forgotten with it.
    if (_pictureCodes.size() > 1000)
        _pictureCodes.clear();
    _pictureCodes.insert(id, code);
    json::object data;
    data["codeImage"] = jsonutil::fromQString(QString::fromLatin1(pictureOf(code).toBase64()));
    data["imgCode"] = jsonutil::fromQString(code);
    data["id"] = jsonutil::fromQString(id);
    return PlatformReply::envelope(data);
}

// No message is sent: the code is the fixed one from account.json and is printed to the console.
// What is new each time is the id, which the client has to return together with the code. A number
// passes with 11 characters and a leading 1.
PlatformReply DemoPlatform::smsCodeSent(const RecordedRequest &request) {
    const QString mobile = request.queryItem(QStringLiteral("mobile"));
    if (mobile.size() != 11 || !mobile.startsWith(u'1'))
        return failure(QStringLiteral("请输入正确的手机号"));
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    if (_smsIds.size() > 1000)
        _smsIds.clear();
    _smsIds.insert(id);
    QTextStream(stdout) << "demo: SMS code for " << mobile << " (" << request.queryItem(QStringLiteral("flag"))
                        << "): " << _smsCode << Qt::endl;
    json::object data;
    data["id"] = jsonutil::fromQString(id);
    return PlatformReply::envelope(data);
}

// All checks come before the first change, so a refused sign-in leaves the current user and the
// remembered device as they were. Registering differs only in taking over the name; it creates no
// separate account.
PlatformReply DemoPlatform::signIn(const RecordedRequest &request, bool registering) {
    const QString mobile = request.queryItem(QStringLiteral("mobile"));
    if (mobile.isEmpty())
        return failure(QStringLiteral("请输入手机号"));
    const QString imgCodeId = request.queryItem(QStringLiteral("imgCodeId"));
    const auto picture = _pictureCodes.constFind(imgCodeId);
    // The comparison ignores case because the pictures show capitals only: "k7mq" is accepted for
    // "K7MQ".
    if (picture != _pictureCodes.cend() &&
        picture->compare(request.queryItem(QStringLiteral("imgCode")), Qt::CaseInsensitive) != 0)
        return failure(QStringLiteral("图形验证码错误"));
    if (!_smsIds.contains(request.queryItem(QStringLiteral("codeId"))) ||
        request.queryItem(QStringLiteral("code")) != _smsCode)
        return failure(QStringLiteral("短信验证码错误"));
    // The account has to be switched before _userJson is parsed, or the number and name would be
    // written into the other account's record.
    useAccountOf(mobile);
    rememberDevice(request);
    json::value user = jsonutil::parse(_userJson);
    json::object &u = user.as_object();
    u["mobile"] = jsonutil::fromQString(mobile);
    if (registering) {
        const QString name = request.queryItem(QStringLiteral("employeeName"));
        if (!name.isEmpty())
            u["employeeName"] = jsonutil::fromQString(name);
    }
    // The profile calls that follow answer with the user who signed in.
    _userJson = jsonutil::serialize(user);
    return PlatformReply::envelope(user);
}

// One account is current in _userJson and the other waits in _waitingUserJson; swapping them keeps
// the edits made to both. The flag says which one is current, so a second sign-in with the same
// number returns early instead of swapping back. Without a second account the condition is never
// true, and the empty waiting slot is never brought in.
void DemoPlatform::useAccountOf(const QString &mobile) {
    const bool unverified = !_unverifiedMobile.isEmpty() && mobile == _unverifiedMobile;
    if (unverified == _unverifiedSignedIn)
        return;
    std::swap(_userJson, _waitingUserJson);
    _unverifiedSignedIn = unverified;
}

// Takes id and code from the JSON body as "msgId" and "msgCode", unlike signIn, which reads them
// from the query. An unreadable body counts as a wrong code. Checking uses nothing up, so
// codeChecked and the mobileChanged after it can present the same pair.
bool DemoPlatform::smsCodeAccepted(const RecordedRequest &request) const {
    json::value body;
    try {
        body = request.json();
    } catch (...) {
        return false;
    }
    const json::object *o = body.if_object();
    const json::value *id = o ? o->if_contains("msgId") : nullptr;
    const json::value *code = o ? o->if_contains("msgCode") : nullptr;
    return id && id->is_string() && code && code->is_string() &&
           _smsIds.contains(jsonutil::toQString(id->get_string())) && jsonutil::toQString(code->get_string()) == _smsCode;
}

PlatformReply DemoPlatform::codeChecked(const RecordedRequest &request) const {
    return smsCodeAccepted(request) ? PlatformReply::envelope(nullptr) : failure(QStringLiteral("短信验证码错误"));
}

PlatformReply DemoPlatform::mobileChanged(const RecordedRequest &request) {
    if (!smsCodeAccepted(request))
        return failure(QStringLiteral("短信验证码错误"));
    // smsCodeAccepted has already parsed this body and found an object, so json and as_object do
    // not throw here.
    const json::value body = request.json();
    const json::value *mobile = body.as_object().if_contains("mobile");
    const QString number = mobile && mobile->is_string() ? jsonutil::toQString(mobile->get_string()) : QString();
    if (number.size() != 11 || !number.startsWith(u'1'))
        return failure(QStringLiteral("请输入正确的手机号"));
    json::value user = jsonutil::parse(_userJson);
    user.as_object()["mobile"] = jsonutil::fromQString(number);
    _userJson = jsonutil::serialize(user);
    // The main account needs no such step, since any number other than _unverifiedMobile leads to
    // it.
    if (_unverifiedSignedIn)
        _unverifiedMobile = number; // the account signs in with its new number from now on
    QTextStream(stdout) << "demo: login number changed to " << number << Qt::endl;
    return PlatformReply::envelope(nullptr);
}

// The flag is the last part of the path and is stored as the text "0" or "1", not as a number.
PlatformReply DemoPlatform::pushFlagSet(const RecordedRequest &request) {
    const QString flag = request.path.section(QLatin1Char('/'), -1);
    if (flag != u"0" && flag != u"1")
        return failure(QStringLiteral("参数错误"));
    json::value user = jsonutil::parse(_userJson);
    user.as_object()["pushFlag"] = jsonutil::fromQString(flag);
    _userJson = jsonutil::serialize(user);
    return PlatformReply::envelope(nullptr);
}

// Keeps a single record for the client, replaced at each sign-in. A request without a device id
// changes nothing.
void DemoPlatform::rememberDevice(const RecordedRequest &request) {
    const QString id = request.queryItem(QStringLiteral("deviceId"));
    if (id.isEmpty())
        return;
    json::object device;
    if (!_clientDevice.isEmpty())
        device = jsonutil::parse(_clientDevice).as_object();
    // A value in the request comes first, then the one remembered from an earlier sign-in, and the
    // fallback only if there is neither. So a fast login that leaves out the model does not reset
    // it to "PC".
    const auto set = [&device, &request](const char *key, const QString &fallback) {
        const QString value = request.queryItem(QString::fromLatin1(key));
        if (!value.isEmpty())
            device[key] = jsonutil::fromQString(value);
        else if (!device.contains(key))
            device[key] = jsonutil::fromQString(fallback);
    };
    device["id"] = "demo-login-client";
    device["deviceId"] = jsonutil::fromQString(id);
    set("brand", QStringLiteral("桌面客户端"));
    set("model", QStringLiteral("PC"));
    set("devicePlatform", QStringLiteral("linux"));
    device["loginTime"] = jsonutil::fromQString(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    _clientDevice = jsonutil::serialize(device);
}

PlatformReply DemoPlatform::loginDevices() const {
    json::array list;
    // The platform lists the newest sign-in first: the client that signed in just now.
    if (!_clientDevice.isEmpty())
        list.push_back(jsonutil::parse(_clientDevice));
    for (const QByteArray &d : _devices)
        list.push_back(jsonutil::parse(d));
    return PlatformReply::envelope(list);
}

// Searches only the devices from devices.json. The client's own entry is held in _clientDevice, so
// asking to remove it is answered as an unknown device. The loop ends with the removal, since the
// indexes behind it have shifted.
PlatformReply DemoPlatform::deviceRemoved(const RecordedRequest &request) {
    const QString id = request.path.section(QLatin1Char('/'), -1);
    for (qsizetype i = 0; i < _devices.size(); ++i) {
        const json::value d = jsonutil::parse(_devices[i]);
        const json::value *deviceId = d.as_object().if_contains("deviceId");
        if (deviceId && deviceId->is_string() && jsonutil::toQString(deviceId->get_string()) == id) {
            _devices.removeAt(i);
            return PlatformReply::envelope(nullptr);
        }
    }
    return failure(QStringLiteral("设备不存在"));
}

PlatformReply DemoPlatform::push(const RecordedRequest &request) {
    const QString command = request.queryItem(QStringLiteral("command"));
    if (command.isEmpty())
        return PlatformReply::envelope(nullptr, 400, QStringLiteral("缺少 command 参数"));
    const int clients = pushCommand(command);
    QTextStream(stdout) << "demo: pushed command " << command << " to " << clients << " socket connection(s)"
                        << Qt::endl;
    json::object data;
    data["connections"] = clients;
    return PlatformReply::envelope(data);
}

void DemoPlatform::onFrontConnection() {
    // One signal can stand for several waiting connections, so all of them are taken here.
    while (QTcpSocket *front = _front->nextPendingConnection()) {
        // Read the first request's head, then hand the connection to the broker (a WebSocket
        // upgrade) or the platform server (anything else) and relay from then on.
        auto decided = std::make_shared<bool>(false);
        QObject::connect(front, &QTcpSocket::readyRead, this, [this, front, decided] {
            // The choice is made once per connection. Later requests on it go to the same back end
            // through the relay, without their heads being read here.
            if (*decided)
                return;
            // peek leaves the bytes in the socket, so the back end later gets the request whole. A
            // head may come in pieces; until its blank line is there, this returns and waits for
            // the next readyRead.
            const QByteArray head = front->peek(kMaxHead);
            const qsizetype end = head.indexOf("\r\n\r\n");
            if (end < 0) {
                if (head.size() >= kMaxHead)
                    front->abort();
                return;
            }
            *decided = true;
            // Header names ignore case, hence toLower. The line break in front makes the text
            // match only at the start of a header line, not inside another header's value.
            const bool upgrade = head.left(end).toLower().contains("\r\nupgrade: websocket");
            auto *back = new QTcpSocket(front);
            relay(front, back);
            // The head is still in front's buffer from the peek, and it is passed on here, once
            // there is a connection to write to.
            QObject::connect(back, &QTcpSocket::connected, front, [front, back] { back->write(front->readAll()); });
            QObject::connect(back, &QTcpSocket::errorOccurred, front, [front](QAbstractSocket::SocketError) {
                front->disconnectFromHost();
            });
            back->connectToHost(QHostAddress::LocalHost, upgrade ? _broker->port() : _server->port());
        });
        // back is a child of front, so deleting front at the end of the connection removes both
        // sockets.
        QObject::connect(front, &QTcpSocket::disconnected, front, &QObject::deleteLater);
    }
}
