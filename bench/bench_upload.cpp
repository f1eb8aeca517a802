// Memory while uploading a 200 MB attachment: the file is generated on the fly into a temporary
// file (deleted afterwards) and uploaded through the upload item to a loopback server that throws
// the body away. Prints the resident memory before and at its peak during the upload, and the
// growth as a share of the file: the body is streamed from disk, so the growth stays a small
// fraction of the file instead of one or two copies of it.
#include "bench_list_rss.h"
#include "net/api/http_environment.h"
#include "view_model/base/file_upload_progress_item_controller.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTimer>
#include <cstdio>

namespace {
constexpr qint64 kFileBytes = 200ll * 1024 * 1024;

// Reads one request, discards its body, answers with an upload envelope.
class SinkServer : public QTcpServer {
public:
    SinkServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = nextPendingConnection())
                serve(s);
        });
    }

private:
    void serve(QTcpSocket *s) {
        auto head = std::make_shared<QByteArray>();
        auto remaining = std::make_shared<qint64>(-1);
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        connect(s, &QTcpSocket::readyRead, s, [s, head, remaining] {
            if (*remaining < 0) {
                head->append(s->readAll());
                const qsizetype end = head->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                qint64 length = 0;
                for (const QByteArray &line : head->left(end).split('\n'))
                    if (line.toLower().startsWith("content-length:"))
                        length = line.mid(15).trimmed().toLongLong();
                *remaining = length - (head->size() - (end + 4));
                head->clear();
            } else {
                *remaining -= s->readAll().size();
            }
            if (*remaining == 0) {
                const QByteArray body = R"({"code":200,"msg":null,"data":{"fileId":"big","fileSuffix":"pdf"}})";
                s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                         QByteArray::number(body.size()) + "\r\n\r\n" + body);
                s->disconnectFromHost();
                *remaining = -2;
            }
        });
    }
};
} // namespace

int main(int argc, char **argv) {
    QGuiApplication app(argc, argv);
    SinkServer server;
    if (!server.listen(QHostAddress::LocalHost)) {
        std::fprintf(stderr, "cannot listen\n");
        return 1;
    }
    const QString base = QStringLiteral("http://127.0.0.1:%1/api").arg(server.serverPort());
    HttpEnvironment::current().baseUrl = [base] { return base; };
    HttpEnvironment::current().userToken = [] { return QString(); };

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
    FileUploadProgressItemController item({file.fileName(), QStringLiteral("big.pdf")});
    QObject::connect(&item, &FileUploadProgressItemController::updated, [&](bool) {
        peak = std::max(peak, benchResidentKiB());
        if (!item.isUploading())
            app.quit();
    });
    QTimer::singleShot(300000, &app, &QCoreApplication::quit);
    app.exec();
    const qint64 ms = clock.elapsed();
    file.remove();

    const double growthMiB = double(peak - before) / 1024.0;
    const double fileMiB = double(kFileBytes) / (1024.0 * 1024.0);
    std::printf("upload of a %.0f MiB file: %s in %lld ms (%.0f MiB/s)\n", fileMiB,
                item.isFinished() ? "finished" : "FAILED", static_cast<long long>(ms),
                fileMiB / (double(std::max<qint64>(ms, 1)) / 1000.0));
    std::printf("resident memory: %.1f MiB before, %.1f MiB at the peak, growth %.1f MiB\n", before / 1024.0,
                peak / 1024.0, growthMiB);
    std::printf("growth / file size: %.3f (goal below 0.100: the body is streamed, never held in memory)\n",
                growthMiB / fileMiB);
    return item.isFinished() ? 0 : 1;
}
