// Decoding a very large reply: the claimable asset-package list asks for 100000 packages in one page
// (about 56 MB of JSON). Prints, each as the best of several runs and beside its goal:
//  - the client's decode of the reply into records, off the user-interface thread (the pieces
//    handed to the call's stream as they arrive, read on the decode worker into records without a
//    tree), against a bare Boost.JSON parse of the same bytes on the main thread; the tree road
//    (parse, then records) beside it for reference;
//  - the same bare parse on the client's decode worker against the main thread (and, to show why
//    the worker keeps its threads, on a thread made for the one parse);
//  - the whole call (request to records) through the client, with the platform server in another
//    process (and, for reference, in a thread of this one), against a plain socket reading the same
//    reply plus the bare parse;
//  - the longest gap of the user-interface thread while the client decodes and while it calls.
//
//   bench_decode [runs] [packages]     (default 5 runs of 100000 packages)
//   bench_decode 5 100000 --streamed-only   the streaming road alone, run after run (for a profiler)
//   bench_decode --serve [packages]    the platform server of the reply: prints its port, serves
//                                      until it is ended
#include "config/build_config.h"
#include "model/entity/case_asset_package_info.h"
#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/response_data.h"
#include "net/api/streaming_decoder.h"
#include "net/service/case_service.h"
#include "net/service/service_frame.h"
#include "bench_server_process.h"
#include "support/platform_server.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>
#include <cstdio>
#include <vector>

namespace {

const QString kPath = QStringLiteral("/order-service/assetPackage/condition/findPage");

QByteArray makeReply(int count) {
    json::array content;
    content.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        json::object p;
        p["id"] = QStringLiteral("17%1").arg(i, 16, 10, QChar(u'0')).toStdString();
        p["pkgName"] = QStringLiteral("华东区信用卡不良资产包（第三批）%1").arg(i, 6, 10, QChar(u'0')).toStdString();
        p["pkgMaxSize"] = 1000;
        p["pkgSize"] = 100 + i % 900;
        p["creditorName"] = "某某商业银行股份有限公司信用卡中心";
        p["lawyerCoName"] = "浙江某某律师事务所";
        p["jurisdictions"] = "浙江省-杭州市-西湖区";
        p["contractFileId"] = nullptr;
        p["averageDisposalAmount"] = 9876.5 + i;
        p["amountOfAppointment"] = 12345678.9;
        p["caseCommission"] = "8%";
        p["incentiveAmountStr"] = "2000.00";
        p["projectEvidenceId"] = nullptr;
        p["createTime"] = "2024-03-01 00:00:00";
        p["delegationEndTime"] = "2024-12-31 23:59:59";
        p["claimableFlag"] = true;
        p["applyStatus"] = nullptr;
        p["caseInfoList"] = json::array();
        content.push_back(std::move(p));
    }
    json::object data;
    data["content"] = std::move(content);
    data["totalElements"] = count;
    json::object envelope;
    envelope["code"] = 200;
    envelope["msg"] = nullptr;
    envelope["data"] = std::move(data);
    return jsonutil::serialize(envelope);
}

// The body in the pieces in which the network hands it over.
QList<QByteArray> networkPieces(const QByteArray &body) {
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < body.size(); at += 65536)
        pieces.append(body.mid(at, 65536));
    return pieces;
}

// Ticks every 2 ms on the user-interface thread and keeps the longest gap between two ticks.
struct Ticker {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    Ticker() {
        timer.setInterval(2);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
    }
    void start() {
        clock.start();
        last = 0;
        longestGap = 0;
        timer.start();
    }
    qint64 stop() {
        timer.stop();
        return std::max(longestGap, clock.elapsed() - last);
    }
};

// Pages the process has touched for the first time so far (minor faults).
long newPages() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double best(const std::vector<double> &v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }
double msSince(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// One bare parse; the tree is freed on the same thread after the clock has stopped.
double timedParse(const QByteArray &body) {
    QElapsedTimer t;
    t.start();
    auto tree = std::make_unique<json::value>(jsonutil::parse(body));
    const double ms = msSince(t);
    tree.reset();
    return ms;
}

// The bare parse handed to another thread and waited for: from the hand-over to the parsed tree.
template <class Start>
double timedParseElsewhere(const QByteArray &body, Start start) {
    QElapsedTimer t;
    double ms = 0;
    t.start();
    start([&] {
        auto tree = std::make_unique<json::value>(jsonutil::parse(body));
        ms = msSince(t);
    });
    return ms;
}

// The client's road from the reply body to records: the body parsed on the decode worker in the
// pieces in which it arrived, the envelope taken, the records built (and the tree freed) on the
// worker again.
QCoro::Task<QList<CaseAssetPackageInfo>> clientRecords(QList<QByteArray> pieces) {
    QElapsedTimer t;
    t.start();
    json::value decoded =
        co_await BaseHttp::decodeBodyInBackground(std::move(pieces), "application/json;charset=UTF-8", true);
    const double a = msSince(t);
    HttpResponse reply;
    reply.data = std::move(ResponseData::take(std::move(decoded.as_object())).data);
    const double b = msSince(t);
    auto list = co_await decodeworker::run([reply = std::move(reply)]() mutable {
        return serviceframe::lenientListFromContent<CaseAssetPackageInfo>(std::move(reply));
    });
    if (qEnvironmentVariableIsSet("BENCH_STEPS"))
        std::printf("   steps: parsed %.1f, envelope %.1f, records %.1f ms\n", a, b, msSince(t));
    co_return list;
}

// The client's stream of the call: every piece handed over on this thread, then the end awaited.
QCoro::Task<QList<CaseAssetPackageInfo>> streamedRecordsTask(QList<QByteArray> pieces, qint64 total) {
    auto stream = std::make_shared<RecordListStream<CaseAssetPackageInfo>>();
    stream->expectBytes(total);
    for (const QByteArray &piece : pieces)
        stream->piece(piece);
    pieces.clear();
    if (!co_await stream->finish())
        throw std::runtime_error("the stream left the reply to the tree road");
    co_return stream->take();
}

// The same reply read over a plain socket: request written, headers and the whole body read.
double rawTransfer(quint16 port, qint64 expectedBody) {
    QElapsedTimer t;
    t.start();
    QTcpSocket s;
    s.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!s.waitForConnected(5000))
        return -1;
    const QByteArray payload = R"({"pageNumber":1,"pageSize":100000})";
    s.write("POST /api" + kPath.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
            "Content-Length: " + QByteArray::number(payload.size()) + "\r\n\r\n" + payload);
    QByteArray in;
    qint64 headerEnd = -1;
    QElapsedTimer limit;
    limit.start();
    while (limit.elapsed() < 30000) {
        if (!s.waitForReadyRead(5000))
            break;
        in += s.readAll();
        if (headerEnd < 0)
            headerEnd = in.indexOf("\r\n\r\n");
        if (headerEnd >= 0 && in.size() - (headerEnd + 4) >= expectedBody)
            return msSince(t);
    }
    return -1;
}

// The whole call, run after run, beside a plain socket reading the same reply.
struct Calls {
    std::vector<double> rawMs, callMs;
    qint64 longestGap = 0;
    QString error;
};

Calls measureCalls(quint16 port, int runs, int count, qint64 bodySize) {
    BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    Calls c;
    for (int i = 0; i < runs; ++i) {
        c.rawMs.push_back(rawTransfer(port, bodySize));
        Ticker ticker;
        ticker.start();
        QElapsedTimer t;
        t.start();
        json::object search;
        auto out = testsupport::runTask(
            caseService().filterAssetPackages(false, 1, count, QStringLiteral("1"), search, std::nullopt), 120000);
        const double ms = msSince(t);
        c.longestGap = std::max(c.longestGap, ticker.stop());
        if (!out.value || out.value->size() != count) {
            c.error = out.error ? errorText(out.error) : QStringLiteral("wrong number of records");
            break;
        }
        c.callMs.push_back(ms);
    }
    return c;
}

// The child process of the platform server: the reply of `count` packages on the package list's path.
int serve(int argc, char **argv, int count) {
    QCoreApplication app(argc, argv);
    const QByteArray body = makeReply(count);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.replyRaw("POST", kPath, 200, "application/json;charset=UTF-8", body);
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}

struct Row {
    const char *figure;
    QString measured;
    QString goal;
    bool met;
};

} // namespace

int main(int argc, char **argv) {
    decodeworker::keepMemoryWarm(); // as the client's main does
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv, argc > 2 ? std::max(1, atoi(argv[2])) : 100000);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const int count = argc > 2 ? std::max(1, atoi(argv[2])) : 100000;
    const QByteArray body = makeReply(count);
    std::printf("reply: %d packages, %.1f MB; best of %d runs each\n\n", count, mb(body.size()), runs);

    if (argc > 3 && QByteArray(argv[3]) == "--streamed-only") { // for a profiler: the streaming road alone
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            const long pagesBefore = newPages();
            auto out = testsupport::runTask(decodeworker::run([pieces = networkPieces(body)] {
                return streamingdecode::records<CaseAssetPackageInfo>(pieces, "application/json;charset=UTF-8");
            }), 120000);
            std::printf("streamed: %.1f ms, %lld records, %ld new pages\n", msSince(t),
                        (long long)(out.value ? out.value->size() : -1), newPages() - pagesBefore);
        }
        for (int i = 0; i < runs; ++i) {
            QList<QByteArray> pieces = networkPieces(body);
            QElapsedTimer t;
            t.start();
            auto out = testsupport::runTask(streamedRecordsTask(std::move(pieces), body.size()), 120000);
            std::printf("through the call's stream: %.1f ms, %lld records\n", msSince(t),
                        (long long)(out.value ? out.value->size() : -1));
        }
        return 0;
    }

    // The bare parse: on the main thread, on the decode worker, on a thread made for it, in turn.
    std::vector<double> mainMs, workerMs, freshMs;
    const bool callOnly = argc > 3 && QByteArray(argv[3]) == "--call-only"; // for a profiler
    for (int i = 0; i < (callOnly ? 1 : runs); ++i) {
        mainMs.push_back(timedParse(body));
        workerMs.push_back(timedParseElsewhere(body, [](auto job) {
            QtConcurrent::run(&decodeworker::pool(), std::move(job)).waitForFinished();
        }));
        freshMs.push_back(timedParseElsewhere(body, [](auto job) {
            std::unique_ptr<QThread> thread(QThread::create(std::move(job)));
            thread->start();
            thread->wait();
        }));
    }
    const double bareMs = best(mainMs);
    std::printf("bare parse, main thread:            %8.1f ms  %7.1f MB/s\n", bareMs, mb(body.size()) * 1000 / bareMs);
    std::printf("bare parse, decode worker (kept):   %8.1f ms  (first run %.1f ms)\n", best(workerMs), workerMs[0]);
    std::printf("bare parse, a new thread per parse: %8.1f ms  (first run %.1f ms)\n", best(freshMs), freshMs[0]);

    // The client's decode into records, off the user-interface thread.
    std::vector<double> recordsMs;
    qint64 decodeGap = 0;
    qsizetype records = 0;
    for (int i = 0; i < (callOnly ? 1 : runs); ++i) {
        QList<QByteArray> pieces = networkPieces(body);
        Ticker ticker;
        ticker.start();
        QElapsedTimer t;
        t.start();
        auto out = testsupport::runTask(clientRecords(std::move(pieces)), 120000);
        recordsMs.push_back(msSince(t));
        decodeGap = std::max(decodeGap, ticker.stop());
        records = out.value ? out.value->size() : -1;
    }
    // The client's road: the pieces handed to the call's stream on the user-interface thread as
    // they arrive (here all at once), read on the decode worker into records, no tree.
    std::vector<double> streamedMs;
    std::vector<long> streamedPages;
    qsizetype streamedRecords = 0;
    for (int i = 0; i < (callOnly ? 1 : runs); ++i) {
        QList<QByteArray> pieces = networkPieces(body);
        Ticker ticker;
        ticker.start();
        QElapsedTimer t;
        t.start();
        const long pagesBefore = newPages();
        auto out = testsupport::runTask(streamedRecordsTask(std::move(pieces), body.size()), 120000);
        streamedMs.push_back(msSince(t));
        streamedPages.push_back(newPages() - pagesBefore);
        decodeGap = std::max(decodeGap, ticker.stop());
        streamedRecords = out.value ? out.value->size() : -1;
    }
    {
        // Where the decode's time goes, each step alone on the decode worker.
        std::vector<double> parseMs, buildMs, freeMs;
        for (int i = 0; i < (callOnly ? 0 : runs); ++i) {
            QtConcurrent::run(&decodeworker::pool(), [&] {
                QElapsedTimer t;
                t.start();
                auto tree = std::make_unique<json::value>(jsonutil::parse(body));
                parseMs.push_back(msSince(t));
                t.restart();
                QList<CaseAssetPackageInfo> list = serviceframe::readEach<CaseAssetPackageInfo>(
                    tree->as_object().at("data").as_object().at("content").as_array());
                buildMs.push_back(msSince(t));
                t.restart();
                tree.reset();
                freeMs.push_back(msSince(t));
            }).waitForFinished();
        }
        std::printf("  on the worker: parse %.1f ms, records %.1f ms, freeing the tree %.1f ms\n", best(parseMs),
                    best(buildMs), best(freeMs));
    }
    std::printf("client decode into %lld records:   %8.1f ms  (streamed; UI thread's longest gap %lld ms)\n",
                (long long)streamedRecords, best(streamedMs), (long long)decodeGap);
    std::printf("  new pages touched by each decode: ");
    for (const long n : streamedPages)
        std::printf("%ld ", n);
    std::printf("(a page is about 20 us in a virtual machine)\n");
    std::printf("tree road into %lld records:       %8.1f ms  (parse, then records; for reference)\n",
                (long long)records, best(recordsMs));

    // The floor under the gap figure: the longest gap of an idle event loop on this machine.
    qint64 idleGap = 0;
    {
        Ticker ticker;
        ticker.start();
        QEventLoop idle;
        QTimer::singleShot(1000, &idle, &QEventLoop::quit);
        idle.exec();
        idleGap = ticker.stop();
    }
    std::printf("idle UI thread, 1 s:                 longest gap %lld ms\n", (long long)idleGap);

    // The platform server in another process, as the real one is; and, for reference, in a thread
    // of this process.
    Calls other;
    {
        QProcess serverProcess;
        const quint16 port = startBenchServer(serverProcess, {QStringLiteral("--serve"), QString::number(count)});
        if (port == 0) {
            std::printf("the server process did not start\n");
            return 1;
        }
        other = measureCalls(port, runs, count, body.size());
        serverProcess.kill(); // the child this benchmark started
        serverProcess.waitForFinished(10000);
    }
    Calls inThread;
    {
        QThread serverThread;
        serverThread.setObjectName(QStringLiteral("platformServer"));
        serverThread.start();
        QObject serverContext;
        serverContext.moveToThread(&serverThread);
        PlatformServer *server = nullptr;
        QMetaObject::invokeMethod(&serverContext, [&] {
            server = new PlatformServer;
            if (server->listen())
                server->replyRaw("POST", kPath, 200, "application/json;charset=UTF-8", body);
        }, Qt::BlockingQueuedConnection);
        if (!server || server->port() == 0)
            return 1;
        inThread = measureCalls(server->port(), runs, count, body.size());
        QMetaObject::invokeMethod(&serverContext, [&] { delete server; }, Qt::BlockingQueuedConnection);
        serverThread.quit();
        serverThread.wait();
    }
    for (const Calls *c : {&other, &inThread}) {
        if (!c->error.isEmpty()) {
            std::printf("call failed: %s\n", qPrintable(c->error));
            return 1;
        }
    }
    std::printf("server in another process: raw transfer over a plain socket %8.1f ms, whole call %8.1f ms"
                " (UI thread's longest gap %lld ms)\n",
                best(other.rawMs), best(other.callMs), (long long)other.longestGap);
    std::printf("server in a thread (reference): raw transfer            %8.1f ms, whole call %8.1f ms"
                " (UI thread's longest gap %lld ms)\n\n",
                best(inThread.rawMs), best(inThread.callMs), (long long)inThread.longestGap);
    const std::vector<double> &rawMs = other.rawMs;
    const std::vector<double> &callMs = other.callMs;
    const qint64 callGap = std::max(other.longestGap, inThread.longestGap);

    const double r1 = best(recordsMs) / bareMs;
    const double r1s = best(streamedMs) / bareMs;
    const double r2 = best(workerMs) / bareMs;
    const double r3 = best(callMs) / (best(rawMs) + bareMs);
    const qint64 gap = std::max(decodeGap, callGap);
    const std::vector<Row> table = {
        {"decode into records off the UI thread / bare parse", QString::number(r1s, 'f', 2), QStringLiteral("<= 1.5"), r1s <= 1.5},
        {"bare parse on a worker / on the main thread", QString::number(r2, 'f', 2), QStringLiteral("<= 1.2"), r2 <= 1.2},
        {"whole call, server in another process / (raw + bare)", QString::number(r3, 'f', 2), QStringLiteral("<= 2"), r3 <= 2.0},
        {"UI thread's longest gap during decode and call", QStringLiteral("%1 ms").arg(gap), QStringLiteral("<= 16 ms"), gap <= 16},
    };
    std::printf("%-52s %10s %10s  %s\n", "figure", "measured", "goal", "met");
    for (const Row &r : table)
        std::printf("%-52s %10s %10s  %s\n", r.figure, qPrintable(r.measured), qPrintable(r.goal), r.met ? "yes" : "NO");
    std::printf("(for reference: the tree road / bare parse %.2f, the whole call with the server in a thread / (raw + bare) %.2f)\n",
                r1, best(inThread.callMs) / (best(inThread.rawMs) + bareMs));
    return 0;
}
