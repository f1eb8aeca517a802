// Hostile pictures from the loopback platform: small on the wire, large once decoded or read. Prints
// the resident memory each adds at its peak and keeps afterwards, and the user-interface thread's
// longest stall, beside what keeping the picture as sent would cost:
//   - six banners of 5600 x 5600 (120 KB each, 125 MB each decoded), in the home carousel;
//   - a news thumbnail of 1 x 8000 (93 bytes) in the news list;
//   - a picture-cache entry of 300 MB, and an entry of an earlier cache form that is 256 KB
//     compressed and 256 MB inflated.
// And first, each in a process of its own with the client's memory settings, what the decoder's work
// on one picture costs at the targets the client uses (a news thumbnail, a preview at twice a 4K
// screen): the time, resident memory at its peak and what stays resident after the image is gone,
// for each hostile picture the decoder was mended for and the everyday photos it must decode.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QTextStream>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_list_rss.h"
#include "net/api/decode_worker.h"
#include "net/service/picture_loader.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "support/loopback_platform.h"
#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/message/news_list_page.h"
#include "util/file_util.h"
#include "util/picture_decode.h"

#include <QCryptographicHash>

namespace {

// Sets the peak to the present resident size (Linux 4.0 and later).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Figures {
    double peakMiB = 0;
    double keptMiB = 0;
    double heldMiB = 0; // the pixels the views hold, counted exactly
    double stallMs = 0;
};

// Runs start(), then the event loop until done(); measures before finish() drops what was made.
Figures measure(const std::function<void()> &start, const std::function<bool()> &done,
                const std::function<void()> &finish, const std::function<qint64()> &heldBytes = [] { return 0; }) {
    QCoreApplication::processEvents();
    resetPeak();
    const long before = benchResidentKiB();
    Figures f;
    QElapsedTimer deadline;
    deadline.start();
    QElapsedTimer step;
    step.start();
    start();
    f.stallMs = step.nsecsElapsed() / 1e6;
    while (!done() && deadline.elapsed() < 120000) {
        step.restart();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        f.stallMs = std::max(f.stallMs, step.nsecsElapsed() / 1e6);
    }
    f.peakMiB = (benchPeakKiB() - before) / 1024.0;
    f.keptMiB = (benchResidentKiB() - before) / 1024.0;
    f.heldMiB = heldBytes() / 1048576.0;
    finish();
    return f;
}

QString entryPath(const QString &source) {
    const QByteArray address = PictureLoader::addressFor(source).toEncoded();
    return FileUtil::imageCacheDir() + QStringLiteral("/pictures/") +
           QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Sha256).toHex());
}

void print(QTextStream &out, const QString &what, const Figures &f, const QString &asSent) {
    out << QStringLiteral("%1 peak +%2 MiB  kept +%3 MiB  pictures held %4 MiB  longest UI stall %5 ms   (as sent: "
                          "%6)\n")
               .arg(what, -34)
               .arg(f.peakMiB, 6, 'f', 1)
               .arg(f.keptMiB, 6, 'f', 1)
               .arg(f.heldMiB, 6, 'f', 2)
               .arg(f.stallMs, 6, 'f', 1)
               .arg(asSent);
}

// The pictures of the decoder's table: each fault's picture and the everyday photos, each made in
// the process that measures it, before its figures are taken.
struct Picture {
    QString name;
    std::function<QByteArray()> make;
    QString note;
};

QList<Picture> decoderPictures() {
    using namespace jpegfixtures;
    QList<Picture> out;
    const auto add = [&out](const QString &name, std::function<QByteArray()> make, const QString &note = {}) {
        out.append({name, std::move(make), note});
    };
    static const Spec flatGrey40{{7000, 5700}, Chroma::grey, true, false, 75, 0, 0, {}, 0, false};
    add(QStringLiteral("COM of length 0, then 1,000 empty scans"),
        [] { return emptySegmentThenScans(write(flatGrey40), 0xFE, 0, 1000); }, QStringLiteral("before: 3.9 s (10 KB)"));
    add(QStringLiteral("COM of length 1, then 10,000 empty scans"),
        [] { return emptySegmentThenScans(write(flatGrey40), 0xFE, 1, 10000); },
        QStringLiteral("before: 33 s (100 KB)"));
    add(QStringLiteral("FF 02 for a restart, hiding 6,000 scans"),
        [] {
            QByteArray hidden;
            for (int i = 0; i < 6000; ++i)
                hidden += emptyScan(0, 1, 63);
            Spec restarts = flatGrey40;
            restarts.restartMcus = 1;
            return restartHidingScans(write(restarts), hidden);
        },
        QStringLiteral("before: 61 s (65 KB)"));
    add(QStringLiteral("arithmetic progressive, 14 empty scans"), [] { return emptyArithmeticProgressive({7000, 5700}, 14); },
        QStringLiteral("before: 47 s (32 scans)"));
    add(QStringLiteral("arithmetic baseline 4:4:4 40 MP"),
        [] { return write({{7740, 5160}, Chroma::yuv444, false, true, 90, 0, 0, {}, 0, true}); },
        QStringLiteral("a whole scan of 64 coefficients a block"));
    // The most a Huffman picture may make libjpeg visit.
    add(QStringLiteral("32 valid scans over 40 MP 4:4:4"),
        [] { return write({{7740, 5160}, Chroma::yuv444, false, false, 90, 0, 0, successiveApproximationScript(), 0, true}); },
        QStringLiteral("stops at the block-visit bound"));
    static const auto small = [] { return write({{64, 64}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}); };
    add(QStringLiteral("100,000 empty COM/APP1/APP2 before the frame"),
        [] { return emptySegmentsInHeader(small(), {0xFE, 0xE1, 0xE2}, 100'000); }, QStringLiteral("before: 46 s (400 KB)"));
    add(QStringLiteral("5,000,000 empty COM/APP1/APP2 before the frame"),
        [] { return emptySegmentsInHeader(small(), {0xFE, 0xE1, 0xE2}, 5'000'000); }, QStringLiteral("before: about a day"));
    add(QStringLiteral("panorama 36 MP 12000x3000"),
        [] { return write({{12000, 3000}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}); },
        QStringLiteral("before: 246 MB in 248x140"));
    add(QStringLiteral("panorama 40 MP 16000x2500"),
        [] { return write({{16000, 2500}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}); },
        QStringLiteral("before: refused"));
    for (const auto &[mp, size] : {std::pair{24, QSize(6000, 4000)}, {40, QSize(7740, 5160)}}) {
        add(QStringLiteral("progressive 4:2:0 %1 MP").arg(mp),
            [size = size] { return write({size, Chroma::yuv420, true, false, 90, 0, 0, {}, 0, true}); });
        add(QStringLiteral("progressive 4:4:4 %1 MP").arg(mp),
            [size = size] { return write({size, Chroma::yuv444, true, false, 90, 0, 0, {}, 0, true}); },
            QStringLiteral("before: refused"));
    }
    add(QStringLiteral("baseline 4:2:0 40 MP"),
        [] { return write({{7740, 5160}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true}); });
    add(QStringLiteral("PNG 40 MP, 24 bits"), [] { return hostilepictures::photoPng({7740, 5160}); });
    add(QStringLiteral("SVG of 32 embedded 5600x5600 PNGs"),
        [] { return hostilepictures::svgWrapping(hostilepictures::bomb(), 32); }, QStringLiteral("before: +3,960 MB, 36 s"));
    return out;
}

// One picture through the decoder for each target the client uses, each in a process of its own with
// the client's memory settings (or, with `oldHeap`, the settings before blocks were mapped: nothing
// mapped, nothing trimmed).
void decodeCosts(int runs, bool oldHeap, const QString &only, QList<Picture> pictures = decoderPictures()) {
    const QList<std::pair<QString, PictureTarget>> targets{
        {QStringLiteral("thumb"), {QSize(248, 140), Qt::KeepAspectRatioByExpanding}},
        {QStringLiteral("2x4K"), {QSize(7680, 4320), Qt::KeepAspectRatio}},
    };
    std::printf("one picture decoded, one process each, %s: peak of the first run, kept after the last (all "
                "runs), time the best of %d (goal: about a second, 200 MB)\n",
                oldHeap ? "the earlier heap settings (nothing mapped, nothing trimmed)" : "the client's heap settings",
                runs);
    std::fflush(stdout);
    for (const Picture &picture : pictures) {
        if (!picture.name.contains(only))
            continue;
        for (const auto &[targetName, target] : targets) {
            const pid_t child = fork();
            if (child != 0) {
                int status = 0;
                if (child > 0)
                    waitpid(child, &status, 0);
                continue;
            }
            const QByteArray bytes = picture.make();
#if defined(__GLIBC__)
            malloc_trim(0); // what making the picture freed
            if (oldHeap) {
                mallopt(M_ARENA_MAX, 1);
                mallopt(M_MMAP_MAX, 0);
                mallopt(M_TRIM_THRESHOLD, 1 << 30);
            } else {
                decodeworker::keepMemoryWarm();
            }
#endif
            double peakMiB = 0, keptMiB = 0, freeMiB = 0, bestMs = 1e9;
            QString result;
            const auto heapFree = [] {
#if defined(__GLIBC__)
                return double(mallinfo2().fordblks) / 1048576.0;
#else
                return 0.0;
#endif
            };
            const long rss = benchResidentKiB();
            const double freeBefore = heapFree();
            for (int run = 0; run < runs; ++run) {
                resetPeak();
                const long start = benchResidentKiB();
                QElapsedTimer timer;
                timer.start();
                QImage image = picturedecode::decode(bytes, target);
                bestMs = std::min(bestMs, timer.nsecsElapsed() / 1e6);
                result = image.isNull() ? QStringLiteral("refused")
                                        : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
                image = QImage();
                if (run == 0)
                    peakMiB = (benchPeakKiB() - start) / 1024.0;
            }
            keptMiB = (benchResidentKiB() - rss) / 1024.0;
            freeMiB = heapFree() - freeBefore;
            std::printf("%s\n", qPrintable(QStringLiteral("%1 %2 KB %3 %4 ms  peak +%5 MiB  kept +%6 MiB (free in the heap +%7)  %8  (%9)")
                                               .arg(picture.name, -45)
                                               .arg(bytes.size() / 1000, 6)
                                               .arg(targetName, -6)
                                               .arg(bestMs, 7, 'f', 1)
                                               .arg(peakMiB, 6, 'f', 1)
                                               .arg(keptMiB, 5, 'f', 1)
                                               .arg(freeMiB, 5, 'f', 1)
                                               .arg(result, -9)
                                               .arg(picture.note)));
            std::fflush(stdout);
            _exit(0);
        }
    }
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int decodeRuns = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 3;
    // The decoder's costs, each picture in a child with the client's malloc settings, which the figures
    // below are not taken with; forked before any thread runs. "decoder" prints only these, and
    // "decoder-old-heap" the same under the heap settings before blocks were mapped; a third argument
    // keeps the pictures whose name holds it. "file PATH" measures that picture alone.
    const QString only = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    if (only == QLatin1String("file") && argc > 3) { // a picture of one's own (a fuzz finding, say)
        const QString path = QString::fromLocal8Bit(argv[3]);
        decodeCosts(decodeRuns, false, {},
                    {{path, [path] {
                          QFile f(path);
                          return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
                      }, QString()}});
        return 0;
    }
    decodeCosts(decodeRuns, only == QLatin1String("decoder-old-heap"), argc > 3 ? QString::fromUtf8(argv[3]) : QString());
    std::printf("\n");
    std::fflush(stdout);
    if (only.startsWith(QLatin1String("decoder")))
        return 0;
    QApplication app(argc, argv);
    PlatformServer server;
    if (!testsupport::startPlatformWithEmptyCache(server))
        return 1;
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 3;

    // Made before any figure is taken.
    const QByteArray bomb = hostilepictures::bomb();
    const QByteArray strip = hostilepictures::thinStrip();
    server.setReply("GET", "/file-service/file/preview/*", PlatformReply::raw(200, "image/png", bomb));
    server.setReply("GET", "/file-service/file/preview/strip", PlatformReply::raw(200, "image/png", strip));
    for (const char *sound : {"/file-service/file/preview/sound", "/file-service/file/preview/sound-old"})
        server.setReply("GET", QString::fromLatin1(sound),
                        PlatformReply::raw(200, "image/png", hostilepictures::png({30, 20})));
    server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });

    // Memory as the first run finds it (a fresh heap: later runs reuse what the first one freed); the
    // stall as the best run has it (the machine is shared).
    Figures banners, thumb, large, legacy;
    bool first = true;
    const auto best = [&first](Figures &into, const Figures &f) {
        if (first)
            into = f;
        else
            into.stallMs = std::min(into.stallMs, f.stallMs);
    };
    for (int run = 0; run < runs; ++run) {
        QDir(FileUtil::imageCacheDir()).removeRecursively(); // every picture comes over the wire

        BannerCarousel *carousel = nullptr;
        best(banners, measure(
                          [&] {
                              QList<BannerInfo> list;
                              for (int i = 0; i < 6; ++i)
                                  list.append({QStringLiteral("banner%1-%2").arg(run).arg(i), QString()});
                              carousel = new BannerCarousel(list, false, {});
                              carousel->resize(600, 170);
                              carousel->show();
                          },
                          [&] {
                              for (int i = 0; i < 6; ++i)
                                  if (!carousel->hasPicture(i) && !carousel->pictureFailed(i))
                                      return false;
                              return true;
                          },
                          [&] { delete carousel; },
                          [&] {
                              qint64 bytes = 0;
                              for (int i = 0; i < 6; ++i)
                                  bytes += qint64(carousel->pictureSize(i).width()) *
                                           carousel->pictureSize(i).height() * 4;
                              return bytes;
                          }));

        InformationList *list = nullptr;
        best(thumb, measure(
                        [&] {
                            list = new InformationList(InformationType::recommend, {});
                            list->resize(375, 600);
                            list->show();
                            (void)list->thumbnail(QStringLiteral("strip"));
                        },
                        [&] {
                            return !list->thumbnail(QStringLiteral("strip")).isNull() ||
                                   list->thumbnailFailed(QStringLiteral("strip"));
                        },
                        [&] { delete list; },
                        [&] {
                            const QImage t = list->thumbnail(QStringLiteral("strip"));
                            return qint64(t.sizeInBytes());
                        }));

        // A 300 MB entry where the loader looks for a picture it cached.
        QDir().mkpath(FileUtil::imageCacheDir() + QStringLiteral("/pictures"));
        {
            QFile f(entryPath(QStringLiteral("sound")));
            f.open(QIODevice::WriteOnly);
            f.resize(300LL * 1024 * 1024);
        }
        // Loads the picture of a source once: what its cache entry costs.
        const auto loadOnce = [&](const QString &source) {
            bool loaded = false;
            return measure(
                [&] {
                    [](bool *flag, QString source) -> QCoro::Task<void> {
                        (void)co_await PictureLoader::load(source);
                        *flag = true;
                    }(&loaded, source);
                },
                [&] { return loaded; }, [] {});
        };
        best(large, loadOnce(QStringLiteral("sound")));

        // An entry an earlier form of the cache kept compressed: 256 MB of zeros, 256 KB on disk.
        {
            QNetworkDiskCache old;
            old.setCacheDirectory(FileUtil::imageCacheDir());
            QNetworkCacheMetaData meta;
            meta.setUrl(PictureLoader::addressFor(QStringLiteral("sound-old")));
            meta.setSaveToDisk(true);
            meta.setRawHeaders({{"Content-Type", "text/plain"}, {"Content-Length", "1000"}});
            if (QIODevice *d = old.prepare(meta)) {
                const QByteArray zeros(16 * 1024 * 1024, '\0');
                for (int i = 0; i < 16; ++i)
                    d->write(zeros);
                old.insert(d);
            }
        }
        best(legacy, loadOnce(QStringLiteral("sound-old")));
        first = false;
    }
    out << QStringLiteral("hostile pictures: memory of the first run, stall the best of %1 (goal: far below \"as "
                          "sent\", no stall of a second)\n")
               .arg(runs);
    print(out, QStringLiteral("six 5600x5600 banners"), banners, QStringLiteral("6 x 125 MB decoded"));
    print(out, QStringLiteral("1x8000 news thumbnail"), thumb, QStringLiteral("492 MB covering 248x140"));
    print(out, QStringLiteral("300 MB picture-cache entry"), large, QStringLiteral("300 MB read"));
    print(out, QStringLiteral("256 KB entry inflating to 256 MB"), legacy, QStringLiteral("256 MB inflated"));
    return 0;
}
