// Hostile pictures from the loopback platform: small on the wire, large once decoded or read. Prints
// the resident memory each adds at its peak and keeps afterwards, and the user-interface thread's
// longest stall, beside what keeping the picture as sent would cost:
//   - six banners of 5600 x 5600 (120 KB each, 125 MB each decoded), in the home carousel;
//   - a news thumbnail of 1 x 8000 (93 bytes) in the news list;
//   - a picture-cache entry of 300 MB, and an entry of an earlier cache form that is 256 KB
//     compressed and 256 MB inflated.
// And first, with the client's memory settings (nothing trimmed, nothing mapped of its own), what
// the decoder's work on one picture costs: resident memory at its peak and kept, and the worker's
// time, for an SVG wrapping large PNGs, JPEGs of many scans, a JPEG of a tall progressive frame and
// a PNG of much compressed text.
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

// One picture through the decoder, in a process of its own with the client's memory settings.
void decodeCosts(int runs) {
    // Made before the settings apply and before any figure is taken; their large blocks go back.
    const QByteArray svg = hostilepictures::svgWrapping(hostilepictures::bomb(), 32);
    const QByteArray grey = hostilepictures::jpeg({6000, 6000}, true);
    const QByteArray scans280k = hostilepictures::withScans(grey, 280'000);
    const QByteArray scans32 = hostilepictures::withScans(grey, 32);
    const QByteArray tall = hostilepictures::jpeg({792, 50000}, true, false);
    const QByteArray tallFull = hostilepictures::declaring(tall, {792, 50000}, true);
    const QByteArray text = hostilepictures::withCompressedText(hostilepictures::png({16, 16}), 100, 7'000'000);
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    decodeworker::keepMemoryWarm();
    QTextStream out(stdout);
    out << QStringLiteral("one picture decoded for a 1200x800 view, with the client's memory settings: memory of the "
                          "first run, time the best of %1\n")
               .arg(runs);
    const auto row = [&](const QString &what, const QByteArray &bytes, const QString &note) {
        double peakMiB = 0, keptMiB = 0, bestMs = 1e9;
        QString result;
        for (int run = 0; run < runs; ++run) {
            resetPeak();
            const long rss = benchResidentKiB();
            QElapsedTimer timer;
            timer.start();
            QImage image = picturedecode::decode(bytes, {QSize(1200, 800), Qt::KeepAspectRatio});
            bestMs = std::min(bestMs, timer.nsecsElapsed() / 1e6);
            result = image.isNull() ? QStringLiteral("refused")
                                    : QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
            image = QImage();
            if (run == 0) {
                peakMiB = (benchPeakKiB() - rss) / 1024.0;
                keptMiB = (benchResidentKiB() - rss) / 1024.0;
            }
        }
        out << QStringLiteral("%1 %2 KB  peak +%3 MiB  kept +%4 MiB  worker %5 ms  %6   (%7)\n")
                   .arg(what, -40)
                   .arg(bytes.size() / 1000, 6)
                   .arg(peakMiB, 6, 'f', 1)
                   .arg(keptMiB, 6, 'f', 1)
                   .arg(bestMs, 8, 'f', 2)
                   .arg(result, -9)
                   .arg(note);
    };
    row(QStringLiteral("SVG of 32 embedded 5600x5600 PNGs"), svg, QStringLiteral("before: +3,960 MB, 36 s"));
    row(QStringLiteral("6000x6000 progressive JPEG, 280000 scans"), scans280k, QStringLiteral("before: 14.7 min"));
    row(QStringLiteral("6000x6000 progressive JPEG, 32 scans"), scans32, QStringLiteral("the most scans decoded"));
    row(QStringLiteral("792x50000 progressive JPEG, full chroma"), tallFull,
        QStringLiteral("before: +313 MB, +314 MB kept"));
    row(QStringLiteral("792x50000 progressive JPEG, 4:2:0"), tall,
        QStringLiteral("114 MiB of coefficients: within the budget"));
    row(QStringLiteral("16x16 PNG, 100 texts inflating to 7 MB"), text,
        QStringLiteral("before: +3,358 MiB kept, 9.3 s, read by Qt alone"));
    out.flush();
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const int decodeRuns = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 3;
    // The decoder's costs in a child with the client's malloc settings, which the figures below are
    // not taken with; forked before any thread runs.
    if (const pid_t child = fork(); child == 0) {
        QGuiApplication app(argc, argv);
        decodeCosts(decodeRuns);
        std::fflush(stdout);
        _exit(0);
    } else if (child > 0) {
        int status = 0;
        waitpid(child, &status, 0);
        std::printf("\n");
        std::fflush(stdout);
    }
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
