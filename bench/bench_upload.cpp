// Uploads, beside a plain HTTP client on the loopback.
//
// 1. A 6.6 MB photo as the avatar, as the personal information page sends it (the picture's check,
//    then its upload with progress), against curl posting the same multipart body to the same server:
//    on the bare loopback, with the user-interface thread busy as a window painting its loading ring on
//    a loaded machine, and on a link of about 40 Mbit/s (the server reads at that rate). The server is a
//    process of its own, as the platform is. Prints the best of several runs of each, the upload's ratio
//    to curl (goal within 1.3, judged met or NOT met) and the ratio with the check, which decodes the
//    whole picture first.
// 2. Memory while uploading a 200 MB attachment: the file is generated on the fly into a temporary
//    file (deleted afterwards) and uploaded through the upload item to a server that throws the body
//    away. Prints the resident memory before and at its peak during the upload, and the growth as a
//    share of the file: the body is streamed from disk, so the growth stays a small fraction of the
//    file instead of one or two copies of it (goal below 0.1, judged met or NOT met).
//
// The last line says whether every goal was met; the exit status is 1 when one was not, or a run failed.
//
//   bench_upload [runs]
#include "bench_list_rss.h"
#include "bench_server_process.h"
#include "net/api/http_environment.h"
#include "net/service/file_service.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/base/picture_check.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <optional>

namespace {
constexpr qint64 kFileBytes = 200ll * 1024 * 1024;
constexpr double kGoal = 1.3;        // the upload's time to curl's
constexpr double kGrowthGoal = 0.1;  // the memory's growth to the file's size

// Reads one request per connection, throws its body away (at `bytesPerSecond` when given, as a link
// of that speed would bring it), answers with an upload envelope.
class SinkServer : public QTcpServer {
public:
    explicit SinkServer(qint64 bytesPerSecond = 0) : _rate(bytesPerSecond) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                serve(s);
        });
    }

private:
    static constexpr int kTickMs = 10;

    void serve(QTcpSocket *s) {
        auto head = std::make_shared<QByteArray>();
        auto remaining = std::make_shared<qint64>(-1);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        const qint64 perTick = _rate > 0 ? std::max<qint64>(1, _rate * kTickMs / 1000) : 0;
        const auto take = [s, head, remaining, perTick] {
            const QByteArray got = perTick > 0 ? s->read(perTick) : s->readAll();
            if (*remaining < 0) {
                head->append(got);
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qint64 length = 0;
                for (const QByteArray &line : head->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                *remaining = length - (head->size() - (end + 4));
                head->clear();
            } else if (*remaining > 0) {
                *remaining -= got.size();
            }
            if (*remaining == 0) {
                const QByteArray body = R"({"code":200,"msg":null,"data":{"fileId":"big","fileSuffix":"jpg"}})";
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
                *remaining = -2;
            }
        };
        if (perTick > 0) {
            s->setReadBufferSize(perTick);
            auto *tick = new QTimer(s);
            tick->setTimerType(Qt::PreciseTimer);
            connect(tick, &QTimer::timeout, s, take);
            tick->start(kTickMs);
        } else {
            connect(s, &QTcpSocket::readyRead, s, take);
        }
    }

    qint64 _rate;
};

// A photo of about 6.6 MB as a phone takes it: noise at a high quality compresses little.
QByteArray photo() {
    QImage image(4000, 3000, QImage::Format_RGB32); // twelve megapixels
    QRandomGenerator random(3);
    for (int y = 0; y < image.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = random.generate();
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPG");
    writer.setQuality(70);
    writer.write(image);
    return bytes;
}

// The avatar's way: the check, then the upload with its progress. Milliseconds, or -1 on a failure;
// `checkMs` is the check's share.
qint64 clientAvatarMs(const QString &path, qint64 *checkMs) {
    QElapsedTimer clock;
    clock.start();
    bool ok = false;
    QEventLoop loop;
    [](QString path, bool *ok, QEventLoop *loop, QElapsedTimer *clock, qint64 *checkMs) -> QCoro::Task<void> {
        const picturecheck::Verdict verdict = co_await picturecheck::checkFile(path, kImageExtensions);
        *checkMs = clock->elapsed();
        if (verdict.accepted()) {
            try {
                qint64 lastSent = 0;
                (void)co_await fileService().upload(path, [&lastSent](qint64 sent, qint64) { lastSent = sent; });
                *ok = lastSent > 0;
            } catch (...) {
            }
        }
        loop->quit();
    }(path, &ok, &loop, &clock, checkMs);
    loop.exec();
    return ok ? clock.elapsed() : -1;
}

// curl posting the same multipart body (without waiting for a "100 Continue" the server never sends).
qint64 curlMs(const QString &path, const QString &url) {
    QProcess curl;
    QElapsedTimer clock;
    clock.start();
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                                        QStringLiteral("-w"), QStringLiteral("%{http_code}"), QStringLiteral("-H"),
                                        QStringLiteral("Expect:"), QStringLiteral("-F"),
                                        QStringLiteral("file=@%1;type=application/octet-stream").arg(path), url});
    if (!curl.waitForFinished(120000) || curl.readAllStandardOutput() != "200")
        return -1;
    return clock.elapsed();
}

// The user-interface thread of a window that repaints its loading ring: `busyMs` of work in every frame
// of 16 ms.
class BusyFrames : public QObject {
public:
    explicit BusyFrames(int busyMs) : _busyMs(busyMs) {
        _frame.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_frame, &QTimer::timeout, this, [this] {
            QElapsedTimer spin;
            spin.start();
            while (spin.elapsed() < _busyMs) {
            }
        });
        if (busyMs > 0)
            _frame.start(16);
    }

private:
    int _busyMs;
    QTimer _frame;
};

int avatarBeside(int runs, bool *allMet) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("头像.jpg"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(photo()) <= 0)
            return 1;
    }
    const double mb = double(QFileInfo(path).size()) / 1e6;
    struct Scene {
        const char *name;
        qint64 bytesPerSecond; // the server's reading rate; 0: as fast as it comes
        int frameMs;           // the user-interface thread's work in each 16 ms frame
    };
    bool failed = false;
    std::printf("avatar photo of %.1f MB, best of %d runs; the client checks the picture, then uploads it:\n", mb, runs);
    for (const Scene scene : {Scene{"bare loopback", 0, 0}, Scene{"bare loopback, window painting 15 of 16 ms", 0, 15},
                              Scene{"40 Mbit/s link, window painting 15 of 16 ms", 5'000'000, 15}}) {
        QProcess server;
        const quint16 port = startBenchServer(server, {QStringLiteral("serve"), QString::number(scene.bytesPerSecond)});
        if (!port) {
            std::fprintf(stderr, "the server did not start\n");
            return 1;
        }
        const QString base = QStringLiteral("http://127.0.0.1:%1/api").arg(port);
        HttpEnvironment::current().baseUrl = [base] { return base; };
        BusyFrames frames(scene.frameMs);
        qint64 bestUpload = -1, bestCurl = -1, bestCheck = -1;
        for (int i = 0; i < runs; ++i) {
            qint64 check = 0;
            const qint64 c = clientAvatarMs(path, &check);
            const qint64 p = curlMs(path, base + QStringLiteral("/file-service/file/upload"));
            if (c < 0 || p < 0) {
                failed = true;
                continue;
            }
            bestUpload = bestUpload < 0 ? c - check : std::min(bestUpload, c - check);
            bestCheck = bestCheck < 0 ? check : std::min(bestCheck, check);
            bestCurl = bestCurl < 0 ? p : std::min(bestCurl, p);
        }
        server.kill();
        server.waitForFinished();
        if (bestUpload < 0 || bestCurl < 0) {
            std::printf("  %s: FAILED\n", scene.name);
            continue;
        }
        const double curl = double(std::max<qint64>(bestCurl, 1));
        const double ratio = double(bestUpload) / curl;
        const bool met = ratio <= kGoal;
        *allMet = *allMet && met;
        std::printf("  %s: upload %lld ms, curl %lld ms: ratio %.2f (goal within %.1f: %s); with the check (%lld ms) "
                    "%.2f\n",
                    scene.name, static_cast<long long>(bestUpload), static_cast<long long>(bestCurl), ratio, kGoal,
                    met ? "met" : "NOT met", static_cast<long long>(bestCheck), double(bestUpload + bestCheck) / curl);
    }
    return failed ? 1 : 0;
}

int memoryWhileUploading(bool *allMet) {
    SinkServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort());
    HttpEnvironment::current().baseUrl = [base] { return base; };

    QTemporaryFile file;
    if (!file.open()) {
        std::fprintf(stderr, "cannot create the temporary file\n");
        return 1;
    }
    {
        const QByteArray chunk(4 * 1024 * 1024, 'z');
        for (qint64 written = 0; written < kFileBytes; written += chunk.size())
            file.write(chunk);
        file.flush();
    }
    file.close();

    const long before = benchResidentKiB();
    long peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak] { peak = std::max(peak, benchResidentKiB()); });
    sampler.start(20);

    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    FileUploadProgressItemController item({file.fileName(), QStringLiteral("big.pdf")});
    QObject::connect(&item, &FileUploadProgressItemController::updated, [&](bool) {
        peak = std::max(peak, benchResidentKiB());
        if (!item.isUploading())
            loop.quit();
    });
    QTimer::singleShot(300000, &loop, &QEventLoop::quit);
    if (item.isUploading())
        loop.exec();
    const qint64 ms = clock.elapsed();
    file.remove();

    const double growthMiB = double(peak - before) / 1024.0;
    const double fileMiB = double(kFileBytes) / (1024.0 * 1024.0);
    std::printf("upload of a %.0f MiB file: %s in %lld ms (%.0f MiB/s)\n", fileMiB,
                item.isFinished() ? "finished" : "FAILED", static_cast<long long>(ms),
                fileMiB / (double(std::max<qint64>(ms, 1)) / 1000.0));
    std::printf("resident memory: %.1f MiB before, %.1f MiB at the peak, growth %.1f MiB\n", before / 1024.0,
                peak / 1024.0, growthMiB);
    const double share = growthMiB / fileMiB;
    const bool met = share < kGrowthGoal;
    *allMet = *allMet && met;
    std::printf("growth / file size: %.3f (goal below %.3f: the body is streamed, never held in memory: %s)\n",
                share, kGrowthGoal, met ? "met" : "NOT met");
    return item.isFinished() ? 0 : 1;
}
} // namespace

int main(int argc, char **argv) {
    if (argc >= 2 && QByteArray(argv[1]) == "serve") {
        QCoreApplication app(argc, argv);
        SinkServer server(argc >= 3 ? QByteArray(argv[2]).toLongLong() : 0);
        if (!server.listen(QHostAddress::LocalHost))
            return 1;
        std::printf("port %d\n", server.serverPort());
        std::fflush(stdout);
        return app.exec();
    }
    QGuiApplication app(argc, argv);
    HttpEnvironment::current().userToken = [] { return QString(); };
    const int runs = argc >= 2 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    bool allMet = true;
    const int avatar = avatarBeside(runs, &allMet);
    const int memory = memoryWhileUploading(&allMet);
    const bool ok = !avatar && !memory && allMet;
    std::printf("%s\n", ok ? "every goal met" : "goals NOT met");
    return ok ? 0 : 1;
}
