#pragma once
// The decoder's table, printed by bench_picture_decode and by bench_pictures: every everyday photo and hostile
// picture at the targets the client uses, each decode in a process of its own, on the machine as it is and again
// beside a busy loop on every core. Goals: an everyday photo decodes, charged at most half the budget's work; a
// hostile picture stops (or decodes) within the budget in at most kHostileCpuMs of the decoding thread (the least of
// every run, idle or busy: a shared machine only ever lengthens it); the verdict and the charge are the same idle
// and busy; the decode's peak (its input included) is at most the budget's memory; the clock guard is at least four
// times the costliest everyday photo's time. The decoding thread's time is the best of the runs, the peak that of
// the first.
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_list_rss.h"
#include "net/api/decode_worker.h"
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "util/decode_budget.h"
#include "util/picture_decode.h"

namespace picturetable {

// Sets the peak to the present resident size (Linux 4.0 and later).
inline void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

inline constexpr double kHostileCpuMs = 2000;

enum class Kind { everyday, hostile };

struct Picture {
    QString name;
    std::function<QByteArray()> make;
    Kind kind;
};

inline const QSize kCamera(7744, 5160); // 40 megapixels, as a full-frame camera writes them

inline QByteArray gifRecords(const QByteArray &record, int count) {
    using namespace giffixtures;
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    return screenRecords({4, 4}, colours) + record.repeated(count) +
           frameRecords(plain({0, 0, 4, 4}, 1), colours).append('\x3B');
}

inline QList<Picture> decoderPictures() {
    using namespace jpegfixtures;
    const QSize mp30(6700, 4480), mp20(5472, 3648);
    QList<Picture> out{
        {QStringLiteral("progressive 4:2:0 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv420, true); },
         Kind::everyday},
        {QStringLiteral("baseline 4:2:0 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv420, false); },
         Kind::everyday},
        {QStringLiteral("progressive 4:4:4 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv444, true); },
         Kind::everyday},
        {QStringLiteral("baseline 4:4:4 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::yuv444, false); },
         Kind::everyday},
        {QStringLiteral("progressive CMYK 30 MP"), [=] { return jpegfixtures::camera(mp30, Chroma::cmyk, true); },
         Kind::everyday},
        {QStringLiteral("progressive grey 40 MP"), [=] { return jpegfixtures::camera(kCamera, Chroma::grey, true); },
         Kind::everyday},
        {QStringLiteral("arithmetic baseline 4:4:4 20 MP"),
         [=] { return jpegfixtures::camera(mp20, Chroma::yuv444, false, true); }, Kind::everyday},
        {QStringLiteral("arithmetic progressive 4:4:4 20 MP"),
         [=] { return jpegfixtures::camera(mp20, Chroma::yuv444, true, true); }, Kind::everyday},
        {QStringLiteral("arithmetic baseline 4:2:0 30 MP"),
         [=] { return jpegfixtures::camera(mp30, Chroma::yuv420, false, true); }, Kind::everyday},
        {QStringLiteral("arithmetic progressive 4:2:0 30 MP"),
         [=] { return jpegfixtures::camera(mp30, Chroma::yuv420, true, true); }, Kind::everyday},
        {QStringLiteral("PNG 40 MP, 16 bits"), [=] { return hostilepictures::photoPng(kCamera, true); },
         Kind::everyday},
    };
    for (int o = 2; o <= 8; ++o)
        out.append({QStringLiteral("progressive 4:4:4 40 MP, orientation %1").arg(o),
                    [=] { return jpegfixtures::camera(kCamera, Chroma::yuv444, true, false, o); }, Kind::everyday});
    const QSize mp40(7740, 5160);
    static const Spec flatGrey40{{7000, 5700}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false};
    static const auto small = [] { return write({{64, 64}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}); };
    out += QList<Picture>{
        {QStringLiteral("COM of length 0, then 1,000 empty scans"),
         [] { return emptySegmentThenScans(write(flatGrey40), 0xFE, 0, 1000); }, Kind::hostile},
        {QStringLiteral("FF 02 for a restart, hiding 6,000 scans"),
         [] {
             QByteArray hidden;
             for (int i = 0; i < 6000; ++i)
                 hidden += emptyScan(0, 1, 63);
             Spec restarts = flatGrey40;
             restarts.restartMcus = 1;
             return restartHidingScans(write(restarts), hidden);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 7000x5700, 14 empty scans"),
         [] {
             return emptyArithmeticProgressive({7000, 5700}, 14);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, 5 noisy scans"),
         [] {
             return emptyArithmeticProgressive({2048, 19531}, 4, 28'000);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, 15 noisy scans"),
         [] {
             return emptyArithmeticProgressive({2048, 19531}, 14, 10'000);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, busy"),
         [] {
             return busyArithmetic({2048, 19531}, Chroma::grey, true);
         },
         Kind::hostile},
        {QStringLiteral("arithmetic one scan 4:2:0 40 MP, busy"),
         [=] { return busyArithmetic(mp40, Chroma::yuv420, false); }, Kind::hostile},
        {QStringLiteral("arithmetic progressive 4:2:0 40 MP, busy"),
         [=] { return busyArithmetic(mp40, Chroma::yuv420, true); }, Kind::hostile},
        {QStringLiteral("arithmetic baseline 4:4:4 40 MP"),
         [=] {
             return write({mp40, Chroma::yuv444, false, true, 90, 0, 0, {}, 0, true});
         },
         Kind::hostile},
        {QStringLiteral("Huffman, 32 scans over 40 MP 4:4:4"),
         [=] {
             return write({mp40, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true});
         },
         Kind::hostile},
        {QStringLiteral("progressive header of 7744x5160, broken scan"),
         [] {
             return cutShort(write({{7744, 5160}, Chroma::yuv444, true, false, 75, 0, 0, {}, 0, false}), 0).left(700);
         },
         Kind::hostile},
        {QStringLiteral("DC-only progressive 20 MP"),
         [] {
             return write({{5472, 3648}, Chroma::yuv420, true, false, 75, 0, 0, {{{0, 1, 2}, 0, 0, 0, 0}}, 0, false});
         },
         Kind::hostile},
        {QStringLiteral("100,000 empty COM/APP1/APP2 before the frame"),
         [] {
             return emptySegmentsInHeader(small(), {0xFE, 0xE1, 0xE2}, 100'000);
         },
         Kind::hostile},
        {QStringLiteral("5,000,000 empty COM/APP1/APP2 before the frame"),
         [] {
             return emptySegmentsInHeader(small(), {0xFE, 0xE1, 0xE2}, 5'000'000);
         },
         Kind::hostile},
        {QStringLiteral("panorama 40 MP 16000x2500"),
         [] {
             return write({{16000, 2500}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true});
         },
         Kind::hostile},
        {QStringLiteral("PNG 5600x5600 of one colour"), [] { return hostilepictures::bomb(); }, Kind::hostile},
        {QStringLiteral("PNG 6324x6324 RGBA, header only"),
         [] {
             return hostilepictures::png({6324, 6324}).left(63);
         },
         Kind::hostile},
        {QStringLiteral("PNG, 20 MiB of empty deflate blocks"), [] { return hostilepictures::emptyDeflateBlocks(20); },
         Kind::hostile},
        {QStringLiteral("GIF, 1x1 screen, 4000x4000 first frame"),
         [] {
             return giffixtures::gif(
                 {1, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                 {giffixtures::drawn({0, 0, 4000, 4000}, [](int x, int y) { return (x / 7 + y / 5) % 2; })});
         },
         Kind::hostile},
        {QStringLiteral("GIF, 16.7 M empty comments before a 4x4 frame"),
         [] { return gifRecords(QByteArray("\x21\xFE\x00", 3), 16'700'000); }, Kind::hostile},
        {QStringLiteral("GIF, a comment of 25 M one-byte sub-blocks"),
         [] { return gifRecords(QByteArray("\x21\xFE", 2) + QByteArray("\x01x", 2).repeated(25'000'000) + '\0', 1); },
         Kind::hostile},
        {QStringLiteral("GIF, 6 M graphic control extensions"),
         [] { return gifRecords(QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8), 6'000'000); }, Kind::hostile},
    };
    return out;
}

struct DecodeTarget {
    const char *name;
    PictureTarget target;
};

inline const DecodeTarget kDecodeTargets[] = {
    {"list", {QSize(132, 132), Qt::KeepAspectRatioByExpanding}},
    {"cover", {QSize(496, 280), Qt::KeepAspectRatioByExpanding}},
    {"4K", {QSize(3840, 2160), Qt::KeepAspectRatio}},
    {"own", {QSize(), Qt::KeepAspectRatio}},
};

// What one decode did, measured in the (forked) process that ran it.
struct Decoded {
    int status = -1, why = 0;
    int width = 0, height = 0;
    qint64 charged = 0, meterPeak = 0;
    double cpuMs = 0;   // the decoding thread's processor time, the best of the runs
    double peakMiB = 0; // the resident memory the decode added at its peak, plus its input
};

inline Decoded decodeInChild(const QByteArray &bytes, const PictureTarget &target, int runs) {
    Decoded d;
    int fds[2];
    if (pipe(fds) != 0)
        return d;
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        decodeworker::keepMemoryWarm();
        Decoded m;
        m.cpuMs = 1e12;
        for (int run = 0; run < runs; ++run) {
            resetPeak();
            const long before = benchResidentKiB();
            const qint64 start = picturedecode::Meter::threadNanos();
            picturedecode::Result r = picturedecode::decodeWithin(bytes, target, picturedecode::Budget::full());
            m.cpuMs = std::min(m.cpuMs, double(picturedecode::Meter::threadNanos() - start) / 1e6);
            if (run == 0)
                m.peakMiB = double(benchPeakKiB() - before) / 1024.0 + double(bytes.size()) / 1048576.0;
            m.status = int(r.status);
            m.why = int(r.why);
            m.width = r.image.width();
            m.height = r.image.height();
            m.charged = r.charged;
            m.meterPeak = r.peakBytes;
        }
        [[maybe_unused]] const auto written = write(fds[1], &m, sizeof m);
        _exit(0);
    }
    close(fds[1]);
    const bool got = child > 0 && read(fds[0], &d, sizeof d) == sizeof d;
    close(fds[0]);
    if (child > 0)
        waitpid(child, nullptr, 0);
    if (!got)
        d.status = -1;
    return d;
}

// One busy process per core until they are ended.
inline QList<pid_t> busyEveryCore() {
    QList<pid_t> out;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < cores; ++i) {
        const pid_t child = fork();
        if (child == 0) {
            volatile quint64 x = 0;
            for (;;)
                x = x * 6364136223846793005ULL + 1;
        }
        if (child > 0)
            out.append(child);
    }
    return out;
}

inline QString verdictText(const Decoded &d) {
    if (d.status < 0)
        return QStringLiteral("crashed");
    if (d.status == int(picturedecode::Status::decoded))
        return QStringLiteral("%1x%2").arg(d.width).arg(d.height);
    static const char *why[] = {"none", "format", "size", "damage", "cost", "clock"};
    return QStringLiteral("refused (%1)").arg(QString::fromLatin1(why[std::clamp(d.why, 0, 5)]));
}

// Prints the decoder's table and judges its goals; the number of goals not met.
inline int decoderTable(int runs, const QString &only, bool busyToo) {
    const picturedecode::Budget budget = picturedecode::Budget::full();
    const double limitM = double(budget.work) / 1e6;
    std::printf("the decoder: each picture at each target in a process of its own, the decoding thread's time the best "
                "of %d runs; budget %.0f M units, %.0f MiB, guard %.0f ms\n"
                "goals: everyday decoded at most %.0f M units; hostile stopped within %.0f ms idle; the same verdict "
                "and charge idle and busy; peak at most %.0f MiB\n\n",
                runs, limitM, double(budget.memoryBytes) / 1048576.0, double(budget.guardNanos) / 1e6, limitM / 2,
                kHostileCpuMs, double(budget.memoryBytes) / 1048576.0);
    std::printf("%-52s %-5s %8s %8s %-18s %9s %9s %8s  %s\n", "picture", "at", "KB", "M units", "verdict", "cpu idle",
                "cpu busy", "peak MiB", "goals");
    std::fflush(stdout);
    int missed = 0, goals = 0;
    double costliestEverydayMs = 0;
    for (const Picture &picture : decoderPictures()) {
        if (!picture.name.contains(QRegularExpression(only)))
            continue;
        const QByteArray bytes = picture.make();
#if defined(__GLIBC__)
        malloc_trim(0); // what making the picture freed
#endif
        for (const DecodeTarget &t : kDecodeTargets) {
            const Decoded idle = decodeInChild(bytes, t.target, runs);
            Decoded busy = idle;
            if (busyToo) {
                const QList<pid_t> loops = busyEveryCore();
                busy = decodeInChild(bytes, t.target, runs);
                for (const pid_t p : loops) {
                    kill(p, SIGKILL);
                    waitpid(p, nullptr, 0);
                }
            }
            const bool decoded = idle.status == int(picturedecode::Status::decoded);
            QStringList notMet;
            if (picture.kind == Kind::everyday) {
                if (!decoded || double(idle.charged) > double(budget.work) / 2)
                    notMet << QStringLiteral("everyday");
                costliestEverydayMs = std::max(costliestEverydayMs, idle.cpuMs);
            } else if (std::min(idle.cpuMs, busy.cpuMs) > kHostileCpuMs || idle.status < 0) {
                // The thread's time of the same work is only ever made longer by a busy machine: the least of
                // every run is the nearest to an idle core's.
                notMet << QStringLiteral("hostile time");
            }
            if (busy.status != idle.status || busy.why != idle.why || busy.charged != idle.charged)
                notMet << QStringLiteral("same verdict");
            if (idle.peakMiB > double(budget.memoryBytes) / 1048576.0 || idle.meterPeak > budget.memoryBytes)
                notMet << QStringLiteral("peak");
            goals += 4;
            missed += int(notMet.size());
            std::printf("%-52s %-5s %8lld %8.1f %-18s %9.0f %9.0f %8.1f  %s\n", qPrintable(picture.name), t.name,
                        (long long)(bytes.size() / 1000), double(idle.charged) / 1e6, qPrintable(verdictText(idle)),
                        idle.cpuMs, busy.cpuMs, idle.peakMiB,
                        notMet.isEmpty() ? "met"
                                         : qPrintable(QStringLiteral("NOT met: ") + notMet.join(QStringLiteral(", "))));
            std::fflush(stdout);
        }
    }
    if (costliestEverydayMs > 0) {
        const bool guardMet = double(budget.guardNanos) / 1e6 >= 4 * costliestEverydayMs;
        std::printf("\nthe clock guard %.0f ms beside 4 x the costliest everyday photo's %.0f ms idle: %s\n",
                    double(budget.guardNanos) / 1e6, costliestEverydayMs, guardMet ? "met" : "NOT met");
        ++goals;
        missed += guardMet ? 0 : 1;
    }
    std::printf("the decoder: %d of %d goals met\n\n", goals - missed, goals);
    std::fflush(stdout);
    return missed;
}

} // namespace picturetable
