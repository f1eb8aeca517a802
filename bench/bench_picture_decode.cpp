// What one picture costs the decoder against the budget every decode runs on, on a machine busy on
// every core (a busy loop per core, as a desktop that compiles or renders while its user looks at
// pictures): each picture in a process of its own with the client's heap settings, at the targets the
// client uses (a list's tile, a news cover, a preview on a 4K screen, the picture's own size).
//   - everyday photos (camera-like 40 megapixels, progressive and baseline, 4:2:0 and 4:4:4, four
//     colours, grey, every EXIF orientation, a 16-bit PNG, arithmetic coding at 24 megapixels): each
//     must decode, charged (what the meter counts) at most two thirds of the full budget: room for a
//     machine busier still, which charges the same work half as much again (a machine at a load of 24
//     charged twice what an idle one does);
//   - photos turned a quarter (orientations 5 to 8) at their own size beside the same photo turned a
//     half (3, which takes the same way through a row but writes each row whole): goal at most 35 %
//     more (written a pixel to an image row each, a quarter turn cost 40 to 60 % more); and beside
//     it upright (written by libjpeg straight into the image), for the record;
//   - hostile pictures (each once costing seconds or hundreds of megabytes): each must stop, or
//     decode, within 3 s of the thread's whole processor time and 250 MB resident at its peak (300 MB
//     for those that keep libjpeg's coefficients of a 40-megapixel photo in full chroma).
// The thread's whole processor time (the kernel's included) is the best of several runs; the peak is
// that of the first run. The last line says whether every goal was met, as does the exit status.
//
//   bench_picture_decode [runs] [pattern of the pictures' names] [--idle]   (default 2 runs, every picture)
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QRegularExpression>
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
#include "util/picture_codec.h"
#include "util/picture_decode.h"

namespace {

using picturedecode::Budget;
using picturedecode::Refusal;
using picturedecode::Result;
using picturedecode::Status;

constexpr double kHostileCpuMs = 3000;
constexpr double kTurnedGoal = 1.35;
constexpr double kEverydayShare = 2.0 / 3; // of the full budget, at most, for an everyday photo // a quarter turn's time over a half turn's, at the photo's own size

// Sets the peak to the present resident size (Linux 4.0 and later).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

enum class Kind { everyday, hostile };

struct Picture {
    QString name;
    std::function<QByteArray()> make;
    Kind kind;
    double goalMB = 250; // resident memory at the peak, for a hostile picture
};

const QSize kCamera(7744, 5160); // 40 megapixels, as a full-frame camera writes them
const QSize k24(6000, 4000);

// A photo as a camera writes it at its finest: the detail of a real scene (17.7 MB for 40 megapixels
// in 4:2:0, progressive, quality 92).
QByteArray cameraJpeg(QSize size, jpegfixtures::Chroma chroma, bool progressive, bool arithmetic = false,
                      int orientation = 0) {
    jpegfixtures::Spec spec{size, chroma, progressive, arithmetic, 92, 0, 0, {}, orientation, true};
    spec.grain = 64;
    return jpegfixtures::write(spec);
}

QByteArray gifRecords(const QByteArray &record, int count) {
    using namespace giffixtures;
    const QList<QRgb> colours{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    return screenRecords({4, 4}, colours) + record.repeated(count) +
           frameRecords(plain({0, 0, 4, 4}, 1), colours).append('\x3B');
}

QList<Picture> pictures() {
    using namespace jpegfixtures;
    QList<Picture> out{
        {QStringLiteral("camera progressive 4:2:0 40 MP"), [] { return cameraJpeg(kCamera, Chroma::yuv420, true); },
         Kind::everyday},
        {QStringLiteral("camera baseline 4:2:0 40 MP"), [] { return cameraJpeg(kCamera, Chroma::yuv420, false); },
         Kind::everyday},
        {QStringLiteral("camera progressive 4:4:4 40 MP"), [] { return cameraJpeg(kCamera, Chroma::yuv444, true); },
         Kind::everyday},
        {QStringLiteral("camera baseline 4:4:4 40 MP"), [] { return cameraJpeg(kCamera, Chroma::yuv444, false); },
         Kind::everyday},
        // Four colours keep as many coefficients at 30 megapixels as three at 40.
        {QStringLiteral("progressive CMYK 30 MP"), [] { return cameraJpeg({6700, 4480}, Chroma::cmyk, true); },
         Kind::everyday},
        {QStringLiteral("baseline CMYK 40 MP"), [] { return cameraJpeg(kCamera, Chroma::cmyk, false); },
         Kind::everyday},
        {QStringLiteral("progressive grey 40 MP"), [] { return cameraJpeg(kCamera, Chroma::grey, true); },
         Kind::everyday},
        {QStringLiteral("PNG 40 MP, 16 bits"), [] { return hostilepictures::photoPng(kCamera, true); }, Kind::everyday},
        {QStringLiteral("arithmetic baseline 4:2:0 24 MP"), [] { return cameraJpeg(k24, Chroma::yuv420, false, true); },
         Kind::everyday},
        {QStringLiteral("arithmetic progressive 4:2:0 24 MP"),
         [] { return cameraJpeg(k24, Chroma::yuv420, true, true); }, Kind::everyday},
    };
    for (int o = 1; o <= 8; ++o)
        out.append({QStringLiteral("camera baseline 4:2:0 40 MP, orientation %1").arg(o),
                    [o] { return cameraJpeg(kCamera, Chroma::yuv420, false, false, o); }, Kind::everyday});
    const QSize mp40(7740, 5160);
    out += QList<Picture>{
        {QStringLiteral("arithmetic progressive grey 2048x19531, 5 noisy scans"),
         [] { return emptyArithmeticProgressive({2048, 19531}, 4, 28'000); }, Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, 15 noisy scans"),
         [] { return emptyArithmeticProgressive({2048, 19531}, 14, 10'000); }, Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, 15 empty scans"),
         [] { return emptyArithmeticProgressive({2048, 19531}, 14); }, Kind::hostile},
        {QStringLiteral("arithmetic progressive grey 2048x19531, busy"),
         [] { return busyArithmetic({2048, 19531}, Chroma::grey, true); }, Kind::hostile},
        {QStringLiteral("arithmetic one scan 4:2:0 40 MP, busy"), [=] { return busyArithmetic(mp40, Chroma::yuv420, false); },
         Kind::hostile},
        {QStringLiteral("arithmetic progressive 4:2:0 40 MP, busy"),
         [=] { return busyArithmetic(mp40, Chroma::yuv420, true); }, Kind::hostile},
        {QStringLiteral("Huffman, 32 scans over 40 MP 4:4:4"),
         [=] { return write({mp40, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true}); },
         Kind::hostile, 300},
        {QStringLiteral("PNG, 20 MiB of empty deflate blocks"), [] { return hostilepictures::emptyDeflateBlocks(20); },
         Kind::hostile},
        {QStringLiteral("GIF, 1x1 screen, 4000x4000 first frame"),
         [] {
             return giffixtures::gif({1, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                     {giffixtures::drawn({0, 0, 4000, 4000}, [](int x, int y) { return (x / 7 + y / 5) % 2; })});
         },
         Kind::hostile},
        {QStringLiteral("GIF, 16.7 M empty comments before a 4x4 frame"),
         [] { return gifRecords(QByteArray("\x21\xFE\x00", 3), 16'700'000); }, Kind::hostile},
        {QStringLiteral("GIF, a comment of 25 M one-byte sub-blocks"),
         [] {
             return gifRecords(QByteArray("\x21\xFE", 2) + QByteArray("\x01x", 2).repeated(25'000'000) + '\0', 1);
         },
         Kind::hostile},
        {QStringLiteral("GIF, 6 M graphic control extensions"),
         [] { return gifRecords(QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8), 6'000'000); }, Kind::hostile},
    };
    return out;
}

struct Target {
    QString name;
    PictureTarget target;
};

QString outcome(const Result &r) {
    if (r.status == Status::decoded)
        return QStringLiteral("%1x%2").arg(r.image.width()).arg(r.image.height());
    const char *why[] = {"none", "format", "size", "damage", "cost"};
    return QStringLiteral("%1 (%2)")
        .arg(r.status == Status::overBudget ? QStringLiteral("over") : QStringLiteral("refused"),
             QString::fromLatin1(why[int(r.why)]));
}

double ms(qint64 nanos) { return double(nanos) / 1e6; }

struct Measured {
    double cpuMs = 0; // the thread's whole processor time, best of the runs
    bool met = false;
};

// One picture at one target, in this (forked) process.
Measured measure(const Picture &picture, const QByteArray &bytes, const Target &target, int runs) {
    decodeworker::keepMemoryWarm();
    double bestCpu = 1e12, bestCharged = 1e12, bestWall = 1e12, peakMB = 0;
    Result full;
    QString shown;
    bool allDecoded = true;
    for (int run = 0; run < runs; ++run) {
        resetPeak();
        const long before = benchResidentKiB();
        QElapsedTimer wall;
        wall.start();
        const qint64 start = picturedecode::Meter::threadNanos();
        picturedecode::Meter meter(Budget::full());
        full = picturedecode::codec::decodeOn(bytes, target.target, meter);
        bestCpu = std::min(bestCpu, ms(picturedecode::Meter::threadNanos() - start));
        bestCharged = std::min(bestCharged, ms(meter.cpuNanos()));
        bestWall = std::min(bestWall, double(wall.nsecsElapsed()) / 1e6);
        if (run == 0)
            peakMB = double(benchPeakKiB() - before) * 1024.0 / 1e6;
        allDecoded = allDecoded && full.status == Status::decoded;
        shown = outcome(full);
        full.image = QImage();
    }
    const double budgetMs = ms(Budget::full().cpuNanos);
    bool met = false;
    QString goal;
    if (picture.kind == Kind::everyday) {
        met = allDecoded && bestCharged <= budgetMs * kEverydayShare;
        goal = QStringLiteral("charged %1 ms of %2 (goal %3)")
                   .arg(bestCharged, 6, 'f', 0)
                   .arg(budgetMs, 0, 'f', 0)
                   .arg(budgetMs * kEverydayShare, 0, 'f', 0);
    } else {
        met = bestCpu <= kHostileCpuMs && peakMB <= picture.goalMB;
        goal = QStringLiteral("goal %1 ms, %2 MB").arg(kHostileCpuMs, 0, 'f', 0).arg(picture.goalMB, 0, 'f', 0);
    }
    std::printf("%-58s %6lld KB %-5s cpu %6.0f ms (wall %6.0f)  peak %5.1f MB  %-16s %-26s %s\n",
                qPrintable(picture.name), (long long)(bytes.size() / 1000), qPrintable(target.name), bestCpu,
                bestWall, peakMB, qPrintable(shown), qPrintable(goal), met ? "met" : "NOT met");
    std::fflush(stdout);
    return {bestCpu, met};
}

// One busy process per core until the benchmark ends.
QList<pid_t> busyEveryCore() {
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

} // namespace

int main(int argc, char **argv) {
    int runs = 2;
    QString only;
    bool idle = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QStringLiteral("--idle"))
            idle = true;
        else if (bool number = false; arg.toInt(&number) > 0 && number)
            runs = arg.toInt();
        else
            only = arg;
    }
    const QList<Target> targets{
        {QStringLiteral("list"), {QSize(132, 132), Qt::KeepAspectRatioByExpanding}},
        {QStringLiteral("cover"), {QSize(496, 280), Qt::KeepAspectRatioByExpanding}},
        {QStringLiteral("4K"), {QSize(3840, 2160), Qt::KeepAspectRatio}},
        {QStringLiteral("own"), {QSize(), Qt::KeepAspectRatio}},
    };
    std::printf("each picture in a process of its own%s; the decoding thread's whole processor time, best of %d runs; "
                "budget %.0f ms charged (the kernel's zeroing of fresh memory aside); everyday photos decoded within %.0f "
                "ms of it, hostile ones within %.0f ms and their memory\n\n",
                idle ? "" : ", a busy loop on every core", runs, ms(Budget::full().cpuNanos),
                ms(Budget::full().cpuNanos) * kEverydayShare, kHostileCpuMs);
    std::fflush(stdout);
    const QList<pid_t> busy = idle ? QList<pid_t>() : busyEveryCore();
    int missed = 0, measured = 0;
    QMap<int, double> own; // orientation -> the photo's time at its own size
    for (const Picture &picture : pictures()) {
        if (!picture.name.contains(QRegularExpression(only)))
            continue;
        const QByteArray bytes = picture.make(); // made before the children are forked
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        for (const Target &target : targets) {
            int fds[2];
            if (pipe(fds) != 0)
                return 2;
            const pid_t child = fork();
            if (child == 0) {
                close(fds[0]);
                const Measured m = measure(picture, bytes, target, runs);
                [[maybe_unused]] const auto written = write(fds[1], &m, sizeof m);
                _exit(0);
            }
            close(fds[1]);
            Measured m;
            const bool got = child > 0 && read(fds[0], &m, sizeof m) == sizeof m;
            close(fds[0]);
            int status = 0;
            if (child > 0)
                waitpid(child, &status, 0);
            ++measured;
            if (!got || !m.met)
                ++missed;
            for (int o = 1; got && o <= 8 && target.target.box.isEmpty(); ++o)
                if (picture.name.endsWith(QStringLiteral("orientation %1").arg(o)))
                    own[o] = m.cpuMs;
        }
    }
    for (int o = 5; o <= 8 && own.contains(3); ++o) {
        if (!own.contains(o))
            continue;
        const double ratio = own[o] / own[3];
        const bool met = ratio <= kTurnedGoal;
        std::printf("orientation %d at its own size: %.2f x a half turn's time (goal at most %.2f), %.2f x upright  %s\n", o,
                    ratio, kTurnedGoal, own[o] / own.value(1, own[o]), met ? "met" : "NOT met");
        ++measured;
        missed += met ? 0 : 1;
    }
    for (const pid_t p : busy) {
        kill(p, SIGKILL);
        waitpid(p, nullptr, 0);
    }
    std::printf("\n%d of %d goals met: %s\n", measured - missed, measured, missed == 0 ? "met" : "NOT met");
    return missed == 0 ? 0 : 1;
}
