// Pictures against their goals, judged ("met" / "NOT met", and the exit status). First the decoder's
// table (picture_decode_table.h, alone in bench_picture_decode): every everyday photo and hostile picture at the
// client's targets, its charge beside the budget, the decoding thread's time idle and beside a busy loop on every core,
// and its peak memory. Then hostile pictures from the loopback platform through the loader: small on the wire, large
// once decoded or read; the resident memory each adds at its peak and keeps afterwards, and the user-interface thread's
// longest stall, beside what keeping the picture as sent would cost:
//   - six banners of 5600 x 5600 (120 KB each, 125 MB each decoded), in the home carousel;
//   - a news thumbnail of 1 x 8000 (93 bytes) in the news list;
//   - a picture-cache entry of 300 MB, and an entry of an earlier cache form that is 256 KB
//     compressed and 256 MB inflated.
//
//   bench_pictures [runs] [decoder [pattern] [--idle] | loader | calibration [pattern]]
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QRegularExpression>
#include <QTextStream>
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
#include "net/service/picture_loader.h"
#include "jpeg_calibration.h"
#include "picture_decode_table.h"
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/jpeg_fixtures.h"
#include "support/loopback_platform.h"
#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/message/news_list_page.h"
#include "util/decode_budget.h"
#include "util/file_util.h"
#include "util/picture_decode.h"

#include <QCryptographicHash>

namespace {

using picturetable::resetPeak;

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

constexpr double kLoaderStallMs = 1000;

// Prints one loader figure and judges it: 1 when a goal is not met.
int print(QTextStream &out, const QString &what, const Figures &f, const QString &asSent, double asSentMB) {
    const bool met = f.peakMiB * 1.048576 <= asSentMB / 10 && f.stallMs < kLoaderStallMs;
    out << QStringLiteral("%1 peak +%2 MiB  kept +%3 MiB  pictures held %4 MiB  longest UI stall %5 ms   (as sent: "
                          "%6)  %7\n")
               .arg(what, -34)
               .arg(f.peakMiB, 6, 'f', 1)
               .arg(f.keptMiB, 6, 'f', 1)
               .arg(f.heldMiB, 6, 'f', 2)
               .arg(f.stallMs, 6, 'f', 1)
               .arg(asSent, met ? QStringLiteral("met") : QStringLiteral("NOT met"));
    return met ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // bench_pictures [runs] [decoder [pattern] [--idle] | loader]: "decoder" prints only the decoder's
    // table (of the pictures whose name matches the pattern; --idle leaves out the busy machine),
    // "loader" only the loader's figures.
    const int decodeRuns = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 2;
    const QString section = argc > 2 ? QString::fromLatin1(argv[2]) : QString();
    const QString only = argc > 3 && !QByteArray(argv[3]).startsWith("--") ? QString::fromUtf8(argv[3]) : QString();
    const bool idleOnly = std::any_of(argv + 1, argv + argc, [](const char *a) { return QByteArray(a) == "--idle"; });
    if (section == QLatin1String("calibration")) {
        picturetable::calibrationTable(decodeRuns, only,
                                       picturetable::calibrationShapes() + picturetable::jpegCalibrationShapes());
        return 0;
    }
    // Forked before any thread runs.
    int missed = section == QLatin1String("loader") ? 0 : picturetable::decoderTable(decodeRuns, only, !idleOnly);
    if (section == QLatin1String("decoder")) {
        std::printf("%s\n", missed == 0 ? "every goal met" : "NOT met: some goals");
        return missed == 0 ? 0 : 1;
    }
    QApplication app(argc, argv);
    PlatformServer server;
    if (!testsupport::startPlatformWithEmptyCache(server))
        return 1;
    QTextStream out(stdout);
    const int runs = decodeRuns;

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
    out << QStringLiteral("hostile pictures through the loader: memory of the first run, stall the best of %1 (goals: "
                          "the peak at most a tenth of what keeping it as sent costs, no stall of %2 ms)\n")
               .arg(runs)
               .arg(kLoaderStallMs);
    missed +=
        print(out, QStringLiteral("six 5600x5600 banners"), banners, QStringLiteral("6 x 125 MB decoded"), 6 * 125);
    missed +=
        print(out, QStringLiteral("1x8000 news thumbnail"), thumb, QStringLiteral("492 MB covering 248x140"), 492);
    missed += print(out, QStringLiteral("300 MB picture-cache entry"), large, QStringLiteral("300 MB read"), 300);
    missed +=
        print(out, QStringLiteral("256 KB entry inflating to 256 MB"), legacy, QStringLiteral("256 MB inflated"), 256);
    out << (missed == 0 ? "every goal met\n" : "NOT met: some goals\n");
    out.flush();
    return missed == 0 ? 0 : 1;
}
