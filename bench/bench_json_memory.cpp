// Memory of hostile JSON replies under the byte cap: a reply of 60 MB whose values cost far more
// as a tree than as text. Prints, for each, the resident memory at the call's peak and what stays
// after it (both above the memory before the call), and how the call ended:
//  - a message page whose one message's content is a 60 MB list (read while it arrives);
//  - a list of 60 MB of empty records read whole (the tree road).
// The platform server runs in another process, so its copy of the reply is not counted. The client's
// heap is kept as its main keeps it (decodeworker::keepMemoryWarm): what it frees stays resident.
//
//   bench_json_memory                          both replies, each in a process of its own
//   bench_json_memory --serve                  the platform server of the replies: prints its port
//   bench_json_memory --measure message|list PORT   one reply
#include "bench_server_process.h"
#include "config/build_config.h"
#include "net/api/decode_worker.h"
#include "net/api/request_error.h"
#include "net/service/case_service.h"
#include "net/service/message_service.h"
#include "support/platform_server.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <cstdio>

namespace {

constexpr qsizetype kSize = 60LL * 1024 * 1024;
const QByteArray kJson = "application/json;charset=UTF-8";

QByteArray repeatedUpTo(QByteArray head, const QByteArray &item, const QByteArray &tail) {
    head.reserve(kSize + 64);
    head += item;
    while (head.size() + item.size() + 1 + tail.size() <= kSize) {
        head += ',';
        head += item;
    }
    return head + tail;
}

QByteArray messagePage() {
    return repeatedUpTo(R"({"code":200,"msg":null,"data":{"content":[{"id":"m1","command":"101","content":[)", "0",
                        "]}]}}");
}

QByteArray treeRoadList() { return repeatedUpTo(R"({"code":200,"msg":null,"data":{"content":[)", "{}", "]}}"); }

// A line of /proc/self/status in MB.
double statusMb(const char *key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// Starts the peak anew at the current resident size.
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

template <class Call>
void measure(const char *what, Call call) {
    const double before = statusMb("VmRSS:");
    resetPeak();
    const auto out = testsupport::runTask(call(), 300000);
    QCoreApplication::processEvents();
    const double peak = statusMb("VmHWM:");
    const double after = statusMb("VmRSS:");
    const QString ended = !out.finished ? QStringLiteral("did not end")
                          : out.error   ? errorText(out.error)
                                        : QStringLiteral("read");
    std::printf("%-46s peak %+8.0f MB, kept %+8.0f MB   (%s)\n", what, peak - before, after - before,
                qPrintable(ended));
    std::fflush(stdout);
}

int serve(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.replyRaw("POST", QStringLiteral("/msg-service/msgRecord/findPage"), 200, kJson, messagePage());
    server.replyRaw("POST", QStringLiteral("/order-service/assetPkgApply/searchAppPage"), 200, kJson, treeRoadList());
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}

} // namespace

// One reply measured in a process of its own, so that neither sees the heap the other left.
int measureOne(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(argv[3]));
    if (QByteArray(argv[2]) == "message")
        measure("a message whose content is a 60 MB list", [] { return messageService().getMessages(1, 20); });
    else
        measure("a 60 MB list of records read whole", [] { return caseService().getCaseApplyHistories(1); });
    return 0;
}

int main(int argc, char **argv) {
    decodeworker::keepMemoryWarm(); // as the client's main does
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "--measure")
        return measureOne(argc, argv);
    QCoreApplication app(argc, argv);
    QProcess server;
    const quint16 port = startBenchServer(server, {QStringLiteral("--serve")});
    if (port == 0) {
        std::printf("the server process did not start\n");
        return 1;
    }
    std::printf("replies of %.0f MB each; resident memory above what the process held before the call\n\n",
                double(kSize) / (1024 * 1024));
    std::fflush(stdout);
    for (const char *reply : {"message", "list"}) {
        QProcess one;
        one.setProcessChannelMode(QProcess::ForwardedChannels);
        one.start(QCoreApplication::applicationFilePath(),
                  {QStringLiteral("--measure"), QString::fromLatin1(reply), QString::number(port)});
        one.waitForFinished(600000);
    }
    server.kill(); // the child this benchmark started
    server.waitForFinished(10000);
    return 0;
}
