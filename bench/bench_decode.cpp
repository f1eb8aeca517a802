// Decoding a very large reply: the claimable asset-package list asks for 100000 packages in one
// page (about 37 MB of JSON). Prints the throughput of the client's decode, its ratio to a bare
// Boost.JSON parse of the same bytes, and how freely the user-interface thread ran meanwhile.
#include "net/api/api.h"
#include "net/api/response_data.h"
#include "support/platform_server.h"
#include "support/task_runner.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <cstdio>

namespace {
QByteArray makeReply(int count) {
    json::array content;
    content.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        json::object p;
        p["id"] = QStringLiteral("17%1").arg(i, 16, 10, QChar(u'0')).toStdString();
        p["packageNo"] = QStringLiteral("ZCB-2024-%1").arg(i, 6, 10, QChar(u'0')).toStdString();
        p["packageName"] = "华东区信用卡不良资产包（第三批）个贷催收委托";
        p["entrustOrgName"] = "某某商业银行股份有限公司信用卡中心";
        p["caseCount"] = 100 + i % 900;
        p["totalAmount"] = "12345678.90";
        p["principal"] = 9876543.21 + i;
        p["provinceName"] = "浙江省";
        p["cityName"] = "杭州市";
        p["entrustStartTime"] = "2024-03-01 00:00:00";
        p["entrustEndTime"] = "2024-12-31 23:59:59";
        p["claimStatus"] = "0";
        p["remark"] = nullptr;
        p["tags"] = json::array{"信用卡", "诉讼"};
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

// Ticks every 5 ms on the user-interface thread and keeps the longest gap between two ticks.
struct Ticker {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    Ticker() {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.elapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
            ++ticks;
        });
    }
    void start() {
        clock.start();
        last = 0;
        longestGap = 0;
        ticks = 0;
        timer.start();
    }
    void stop() { timer.stop(); }
};

QCoro::Task<json::value> clientDecode(QByteArray body) {
    auto job = BaseHttp::decodeBodyInBackground(std::move(body), "application/json;charset=UTF-8", true);
    json::value v = co_await std::move(job);
    ResponseData envelope = ResponseData::take(std::move(v.as_object()));
    co_return std::move(envelope.data);
}

double mb(qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); }
} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int count = 100000;
    const QByteArray body = makeReply(count);
    std::printf("reply: %d packages, %.1f MB\n", count, mb(body.size()));

    QElapsedTimer t;
    t.start();
    const json::value bare = jsonutil::parse(body);
    const qint64 bareMs = std::max<qint64>(1, t.elapsed());
    std::printf("bare Boost.JSON parse (blocking):     %6lld ms  %7.1f MB/s\n", (long long)bareMs,
                mb(body.size()) * 1000.0 / double(bareMs));

    {
        // The same parse on a worker thread, waited for without an event loop: the worker's own cost.
        t.restart();
        auto job = QtConcurrent::run([&body] { return std::make_shared<json::value>(jsonutil::parse(body)); });
        job.waitForFinished();
        const qint64 workerMs = std::max<qint64>(1, t.elapsed());
        std::printf("bare parse on a worker thread:        %6lld ms  %7.1f MB/s\n", (long long)workerMs,
                    mb(body.size()) * 1000.0 / double(workerMs));
    }

    Ticker ticker;
    ticker.start();
    t.restart();
    auto decoded = testsupport::runTask(clientDecode(body), 120000);
    const qint64 decodeMs = std::max<qint64>(1, t.elapsed());
    ticker.stop();
    const auto items = decoded.value ? decoded.value->as_object().at("content").as_array().size() : 0;
    std::printf("client decode on a worker + envelope: %6lld ms  %7.1f MB/s  ratio to bare %.2f  (%zu items)\n",
                (long long)decodeMs, mb(body.size()) * 1000.0 / double(decodeMs), double(decodeMs) / double(bareMs),
                std::size_t(items));
    std::printf("  UI thread meanwhile: %d ticks of 5 ms, longest gap %lld ms\n", ticker.ticks,
                (long long)ticker.longestGap);

    PlatformServer server;
    if (!server.listen())
        return 1;
    server.installAsPlatform();
    server.replyRaw("POST", "/order-service/assetPackage/claimable", 200, "application/json;charset=UTF-8", body);
    ticker.start();
    t.restart();
    auto reply = testsupport::runTask(
        apiClient().post(QStringLiteral("/order-service/assetPackage/claimable"), json::object{{"pageSize", count}}), 120000);
    const qint64 callMs = std::max<qint64>(1, t.elapsed());
    ticker.stop();
    if (!reply.value) {
        std::printf("call failed: %s\n", qPrintable(errorText(reply.error)));
        return 1;
    }
    std::printf("whole call over loopback:             %6lld ms  %7.1f MB/s  ratio to bare %.2f\n", (long long)callMs,
                mb(body.size()) * 1000.0 / double(callMs), double(callMs) / double(bareMs));
    std::printf("  UI thread meanwhile: %d ticks of 5 ms, longest gap %lld ms (the loopback server shares it)\n",
                ticker.ticks, (long long)ticker.longestGap);
    return bare.is_object() ? 0 : 1;
}
