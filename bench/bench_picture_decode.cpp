// What one picture costs the decoder, against the budget every decode runs on: for the pictures the
// budget was made for (each once costing seconds or hundreds of megabytes) and the everyday photos it
// must still decode, each in a process of its own with the client's heap settings, at the targets the
// client uses (a news thumbnail, a preview on a 4K screen, one at twice that):
//   - the decoding thread's processor time, the best of several runs (goal: about a second of one
//     core, Budget::full());
//   - the resident memory the first run adds at its peak (goal: 250 MB; a 40-megapixel progressive
//     photo in full chroma, whose coefficients libjpeg keeps whole: 300 MB);
//   - what the full budget gave (the image's size, or refused and why), and what the quick lane's
//     share gave (decoded, or over its budget and handed on) and how soon it stopped.
//
//   bench_picture_decode [runs] [part of a picture's name]     (default 3 runs, every picture)
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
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

namespace {

using picturedecode::Budget;
using picturedecode::Refusal;
using picturedecode::Result;
using picturedecode::Status;

// Sets the peak to the present resident size (Linux 4.0 and later).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

enum class Expect { decoded, stopped, either };

struct Picture {
    const char *name;
    std::function<QByteArray()> make;
    Expect expect;
    double goalMB = 250; // resident memory at the peak
};

QByteArray photoJpeg(QSize size, jpegfixtures::Chroma chroma, bool progressive, bool arithmetic, int orientation = 0,
                     int restartRows = 0) {
    return jpegfixtures::write({size, chroma, progressive, arithmetic, 90, restartRows, 0, {}, orientation, true});
}

QList<Picture> pictures() {
    using namespace jpegfixtures;
    const QSize mp40(7740, 5160);
    return {
        {"arithmetic progressive grey 2048x19531, 5 noisy scans",
         [] { return emptyArithmeticProgressive({2048, 19531}, 4, 28'000); }, Expect::either},
        {"arithmetic progressive grey 2048x19531, 15 noisy scans",
         [] { return emptyArithmeticProgressive({2048, 19531}, 14, 10'000); }, Expect::either},
        {"arithmetic progressive grey 2048x19531, 15 empty scans",
         [] { return emptyArithmeticProgressive({2048, 19531}, 14); }, Expect::either},
        {"arithmetic progressive grey 2048x19531, busy", [] { return busyArithmetic({2048, 19531}, Chroma::grey, true); },
         Expect::either},
        {"arithmetic one scan 4:2:0 40 MP, busy", [=] { return busyArithmetic(mp40, Chroma::yuv420, false); },
         Expect::either},
        {"Huffman, 32 scans over 40 MP 4:4:4",
         [=] { return write({mp40, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true}); },
         Expect::either},
        {"PNG, 20 MiB of empty deflate blocks", [] { return hostilepictures::emptyDeflateBlocks(20); }, Expect::either},
        {"GIF, 1x1 screen, 4000x4000 first frame",
         [] {
             return giffixtures::gif({1, 1}, {qRgb(255, 0, 0), qRgb(0, 0, 255)},
                                     {giffixtures::drawn({0, 0, 4000, 4000}, [](int x, int y) { return (x / 7 + y / 5) % 2; })});
         },
         Expect::decoded},
        {"progressive 4:2:0 40 MP", [=] { return photoJpeg(mp40, Chroma::yuv420, true, false); }, Expect::decoded},
        {"progressive 4:4:4 40 MP", [=] { return photoJpeg(mp40, Chroma::yuv444, true, false); }, Expect::decoded,
         300},
        // Four colours keep as many coefficients at 30 megapixels as three at 40.
        {"progressive CMYK 30 MP", [] { return photoJpeg({6700, 4480}, Chroma::cmyk, true, false); }, Expect::decoded,
         300},
        {"progressive grey 40 MP", [=] { return photoJpeg(mp40, Chroma::grey, true, false); }, Expect::decoded},
        {"baseline 4:2:0 40 MP", [=] { return photoJpeg(mp40, Chroma::yuv420, false, false); }, Expect::decoded},
        {"baseline 4:2:0 40 MP, restart every row", [=] { return photoJpeg(mp40, Chroma::yuv420, false, false, 0, 1); },
         Expect::decoded},
        {"baseline 4:2:0 33 MP, orientation 1", [] { return photoJpeg({7000, 4700}, Chroma::yuv420, false, false, 1); },
         Expect::decoded},
        {"baseline 4:2:0 33 MP, orientation 6", [] { return photoJpeg({7000, 4700}, Chroma::yuv420, false, false, 6); },
         Expect::decoded},
        // Arithmetic coding, which no camera writes, costs libjpeg about twice Huffman's time: a second
        // holds some 30 megapixels of it.
        {"arithmetic baseline 4:4:4 30 MP", [] { return photoJpeg({6700, 4480}, Chroma::yuv444, false, true); },
         Expect::decoded},
        {"arithmetic progressive 4:2:0 30 MP", [] { return photoJpeg({6700, 4480}, Chroma::yuv420, true, true); },
         Expect::decoded},
        {"arithmetic baseline 4:4:4 40 MP", [=] { return photoJpeg(mp40, Chroma::yuv444, false, true); },
         Expect::either},
        {"arithmetic progressive 4:2:0 40 MP", [=] { return photoJpeg(mp40, Chroma::yuv420, true, true); },
         Expect::either},
        {"PNG 40 MP, 24 bits", [=] { return hostilepictures::photoPng(mp40); }, Expect::decoded},
    };
}

QString outcome(const Result &r) {
    if (r.status == Status::decoded)
        return QStringLiteral("%1x%2").arg(r.image.width()).arg(r.image.height());
    const char *why[] = {"none", "format", "size", "damage", "cost"};
    return QStringLiteral("%1 (%2)")
        .arg(r.status == Status::overBudget ? QStringLiteral("over") : QStringLiteral("refused"),
             QString::fromLatin1(why[int(r.why)]));
}

double cpuMs(qint64 nanos) { return double(nanos) / 1e6; }

// One picture at one target, in this (forked) process.
void measure(const Picture &picture, const QByteArray &bytes, const QString &targetName, const PictureTarget &target,
             int runs) {
    decodeworker::keepMemoryWarm();
    double bestCpu = 1e12, bestWall = 1e12, peakMB = 0, quickCpu = 1e12;
    Result full, quick;
    QString shown;
    for (int run = 0; run < runs; ++run) {
        resetPeak();
        const long before = benchResidentKiB();
        QElapsedTimer wall;
        wall.start();
        const qint64 start = picturedecode::Meter::threadNanos();
        full = picturedecode::decodeWithin(bytes, target, Budget::full());
        bestCpu = std::min(bestCpu, cpuMs(picturedecode::Meter::threadNanos() - start));
        bestWall = std::min(bestWall, double(wall.nsecsElapsed()) / 1e6);
        if (run == 0)
            peakMB = double(benchPeakKiB() - before) * 1024.0 / 1e6;
        shown = outcome(full);
        full.image = QImage();
        const qint64 quickStart = picturedecode::Meter::threadNanos();
        quick = picturedecode::decodeWithin(bytes, target, Budget::quick());
        quickCpu = std::min(quickCpu, cpuMs(picturedecode::Meter::threadNanos() - quickStart));
        quick.image = QImage();
    }
    // What a picture refused for its cost would have taken whole.
    QString whole;
    if (full.why == Refusal::cost && full.status == Status::refused) {
        const qint64 start = picturedecode::Meter::threadNanos();
        const Result r = picturedecode::decodeWithin(bytes, target, {qint64(1000) * 1'000'000'000, qint64(1) << 40});
        whole = QStringLiteral("  (whole: %1 ms, %2)").arg(cpuMs(picturedecode::Meter::threadNanos() - start), 0, 'f', 0)
                    .arg(outcome(r));
    }
    const bool decoded = full.status == Status::decoded;
    const bool expected = picture.expect == Expect::either || decoded == (picture.expect == Expect::decoded);
    const double goalCpu = cpuMs(Budget::full().cpuNanos) * 1.05; // a row of blocks past the budget
    const bool met = expected && bestCpu <= goalCpu && peakMB <= picture.goalMB;
    std::printf("%-48s %7lld KB %-6s cpu %7.1f ms (wall %7.1f)  peak %6.1f MB /%4.0f  %-16s quick: %-14s %5.1f ms  %s%s\n",
                picture.name, (long long)(bytes.size() / 1000), qPrintable(targetName), bestCpu, bestWall, peakMB,
                picture.goalMB, qPrintable(shown), qPrintable(outcome(quick)), quickCpu, met ? "met" : "NOT MET",
                qPrintable(whole));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv) {
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QList<std::pair<QString, PictureTarget>> targets{
        {QStringLiteral("thumb"), {QSize(248, 140), Qt::KeepAspectRatioByExpanding}},
        {QStringLiteral("4K"), {QSize(3840, 2160), Qt::KeepAspectRatio}},
        {QStringLiteral("2x4K"), {QSize(7680, 4320), Qt::KeepAspectRatio}},
    };
    std::printf("each picture in a process of its own; processor time of the decoding thread, best of %d runs; "
                "goal: at most %.0f ms of one core and the peak beside it, everyday photos decoded\n\n",
                runs, cpuMs(Budget::full().cpuNanos));
    std::fflush(stdout);
    for (const Picture &picture : pictures()) {
        if (!QString::fromLatin1(picture.name).contains(only))
            continue;
        const QByteArray bytes = picture.make(); // made before the children are forked: no thread runs yet
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
        for (const auto &[name, target] : targets) {
            const pid_t child = fork();
            if (child == 0) {
                measure(picture, bytes, name, target, runs);
                _exit(0);
            }
            int status = 0;
            if (child > 0)
                waitpid(child, &status, 0);
        }
    }
    return 0;
}
