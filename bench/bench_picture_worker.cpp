// Pictures beside replies and in the on-disk store, against the loopback platform (a news body's pictures
// are bench_news_body's):
//   - a one-record reply asked while a slow picture (a 5600 x 5600 PNG, 125 MB decoded) decodes on
//     the picture worker, beside the same reply with no picture, and beside the same picture decoded
//     on the reply worker (where pictures were decoded before they had a worker of their own);
//   - a new picture stored beside a store of 200,000 small entries: the time of the first (which
//     lists and trims the store once a run) and of each later one, and the disk the store takes;
//   - a stored picture asked while 200 costly pictures (24-megapixel progressive JPEGs) wait for the
//     costly lane, and what 50 pictures padded to the 20 MiB cap hold while they wait;
//   - the user-interface thread's longest gap while a file's preview decodes a 12-megapixel photo
//     beside the costly lane's decodes;
//   - a stored avatar while both decoding lanes are full; the last of fifty previews of a 40 MP
//     photo opened one after another; large pictures when their bytes cannot wait as files;
//   - the user-interface thread's longest gap while 40 pictures of 20 MiB arrive (the server in a
//     process of its own, as the real one is);
//   - a new 1 x 1 picture asked behind 200 downloads that each take the quick lane's share;
//   - a stored avatar while 2,500 small pictures wait for the costly lane at a desktop's limit of
//     1,024 descriptors; a pipe picked as a photo.
// Each goal is judged met or NOT met; the last line sums them up, and the exit status is 1 when any
// goal is not met.
// Usage: bench_picture_worker [runs [case,case...]]   (cases: store reply queue preview lanes previews
// faults downloads newest descriptors pipe; bench_picture_worker --serve is its server process)
#include <QApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSemaphore>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_list_rss.h"
#include "bench_server_process.h"
#include "config/build_config.h"
#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/service/picture_loader.h"
#include "net/service/picture_loader_testing.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/task_runner.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_preview_handle_widget.h"
#include "util/file_util.h"
#include "util/heap_memory.h"
#include "util/k_file_picker.h"
#include "util/picture_decode.h"
#include "view_model/base/picture_check.h"

#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// The goals judged so far: each printed as met or NOT met beside its figure.
struct Goals {
    explicit Goals(QTextStream &to) : out(to) {}
    QTextStream &out;
    int met = 0;
    QStringList missed;
    void judge(bool ok, const QString &goal) {
        out << QStringLiteral("  goal %1: %2\n").arg(ok ? QStringLiteral("met") : QStringLiteral("NOT met"), goal);
        out.flush();
        if (ok)
            ++met;
        else
            missed << goal;
    }
};

// The user-interface thread's longest gap between two turns of its event loop while this lives (a
// timer of 1 ms that notes each time it fires), and the most processor time the thread itself spent
// within one gap: on a loaded machine a thread waiting for a processor has long gaps in which it does
// nothing (the scheduler's doing, not this program's).
class GapWatch {
public:
    GapWatch() {
        _clock.start();
        _last = _clock.nsecsElapsed();
        _lastCpu = threadCpuNanos();
        _tick.setInterval(1);
        QObject::connect(&_tick, &QTimer::timeout, [this] {
            const qint64 now = _clock.nsecsElapsed(), cpu = threadCpuNanos();
            _longest = std::max(_longest, (now - _last) / 1e6);
            _longestWork = std::max(_longestWork, (cpu - _lastCpu) / 1e6);
            _last = now;
            _lastCpu = cpu;
        });
        _tick.start();
    }
    double longestMs() const { return _longest; }
    double longestWorkMs() const { return _longestWork; }

private:
    static qint64 threadCpuNanos() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }
    QElapsedTimer _clock;
    qint64 _last = 0, _lastCpu = 0;
    double _longest = 0, _longestWork = 0;
    QTimer _tick;
};

// A JPEG of 1000 x 750 padded with zeros to `bytes` (the decoder stops at its end).
QByteArray paddedJpeg(qint64 bytes) {
    QByteArray padded = hostilepictures::jpeg(QSize(1000, 750), true, false);
    padded.append(QByteArray(bytes - padded.size(), '\0'));
    return padded;
}

// The server process of the downloads case.
int serve(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.setReply("GET", QStringLiteral("/big/*"), PlatformReply::raw(200, "image/jpeg", paddedJpeg(20LL << 20)));
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}

QString storeFolder() {
    return FileUtil::imageCacheDir() + QStringLiteral("/pictures");
}

// What the store's files take of the disk (allocated blocks), and how many there are.
qint64 storeDiskUse(qint64 *files) {
    qint64 bytes = 0;
    *files = 0;
    QDir dir(storeFolder());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden)) {
        struct stat st {};
        if (::lstat(QFile::encodeName(dir.filePath(name)).constData(), &st) == 0)
            bytes += qint64(st.st_blocks) * 512;
        ++*files;
    }
    return bytes;
}

// Milliseconds a one-record reply takes, from the call to its decoded value.
double replyMs() {
    QElapsedTimer t;
    t.start();
    auto out = testsupport::runTask(apiClient().get(QStringLiteral("/user-service/one")), 60000);
    if (!out.value)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Spins the event loop until done() or a minute has passed.
bool spin(const std::function<bool()> &done) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// A GIF whose screen says 1 x 1 and whose one frame is `frame` of one colour, a few KB: its header
// says it is tiny, and the decoder grows the screen to the frame. `seed` makes each one's bytes its own.
QByteArray tinyScreenLargeFrame(QSize frame, int seed) {
    QByteArray out("GIF89a");
    const auto word = [&out](int v) {
        out += char(v & 0xff);
        out += char((v >> 8) & 0xff);
    };
    word(1);
    word(1);
    out += char(0x80); // a global colour table of two colours
    out += char(0);
    out += char(0);
    out += QByteArray::fromHex("000000") + QByteArray(1, char(seed & 0xff)) + QByteArray::fromHex("ffff");
    out += char(0x2c);
    word(0);
    word(0);
    word(frame.width());
    word(frame.height());
    out += char(0);
    // LZW of width x height pixels of colour 0, codes of 2 + 1 bits upwards.
    const int minCode = 2, clear = 1 << minCode, end = clear + 1;
    QByteArray data;
    quint32 acc = 0;
    int bits = 0, codeSize = minCode + 1, next = end + 1;
    const auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += codeSize;
        while (bits >= 8) {
            data += char(acc & 0xff);
            acc >>= 8;
            bits -= 8;
        }
    };
    put(clear);
    qint64 left = qint64(frame.width()) * frame.height();
    // With one colour, the string table holds runs of 1, 2, 3, ... pixels: code end + k stands for a
    // run of k + 1 pixels, made when a run of k was written.
    int longest = 1; // the longest run the table holds now
    while (left > 0) {
        const int run = int(std::min<qint64>(left, longest));
        put(run == 1 ? 0 : end + run - 1);
        left -= run;
        if (next < 4096) {
            ++next;
            longest = run + 1;
            if (next > (1 << codeSize) && codeSize < 12)
                ++codeSize;
        } else {
            put(clear);
            codeSize = minCode + 1;
            next = end + 1;
            longest = 1;
        }
    }
    put(end);
    if (bits > 0)
        data += char(acc & 0xff);
    out += char(minCode);
    for (qsizetype at = 0; at < data.size(); at += 255) {
        const QByteArray block = data.mid(at, 255);
        out += char(block.size());
        out += block;
    }
    out += char(0);
    out += char(0x3b);
    return out;
}

// Loads the picture of `source` for a view holding `interest`, and counts it in *done when it ends.
QCoro::Task<void> loadCounted(QString source, std::weak_ptr<const void> interest, int *done) {
    (void)co_await PictureLoader::load(source, {}, interest);
    ++*done;
}

// Serves a costly picture (a 24-megapixel progressive JPEG) at every address under `prefix`-, and
// returns its bytes.
QByteArray serveCostly(PlatformServer &server, const QString &prefix) {
    const QByteArray costly = hostilepictures::jpeg(QSize(6000, 4000), true, false);
    server.setReply("GET", "/file-service/file/preview/" + prefix + "-*", PlatformReply::raw(200, "image/jpeg", costly));
    return costly;
}

// Serves a small picture at `name` and has it stored, as an avatar seen before.
void storeAvatar(PlatformServer &server, const QString &name) {
    server.setReply("GET", "/file-service/file/preview/" + name,
                    PlatformReply::raw(200, "image/png", hostilepictures::sound({64, 64}, "PNG")));
    (void)testsupport::runTask(PictureLoader::load(name), 60000);
}

} // namespace

int main(int argc, char *argv[]) {
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv);
    decodeworker::keepMemoryWarm(); // as the client's main does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PlatformServer server;
    if (!testsupport::startPlatformWithEmptyCache(server))
        return 1;
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, QString::fromLatin1(argv[1]).toInt()) : 5;
    const QStringList only = argc > 2 ? QString::fromLatin1(argv[2]).split(QLatin1Char(',')) : QStringList();
    const auto selected = [&only](const char *name) { return only.isEmpty() || only.contains(QLatin1String(name)); };
    Goals goals{out};

    const QByteArray slow = hostilepictures::bomb();
    server.setReply("GET", "/file-service/file/preview/slow-*", PlatformReply::raw(200, "image/png", slow));
    server.setReply("GET", "/user-service/one", PlatformReply::envelope(json::object{{"id", 1}, {"name", "一"}}));

    // 1. A new picture beside a store of 200,000 entries, as an earlier run left it: this run's
    // first look at the store.
    if (selected("store")) {
        const int planted = 200000;
        const QString folder = storeFolder();
        QDir(FileUtil::imageCacheDir()).removeRecursively();
        QDir().mkpath(folder);
        const QByteArray small(100, 'x');
        for (int i = 0; i < planted; ++i) {
            QFile f(folder + QStringLiteral("/old%1").arg(i, 6, 10, QLatin1Char('0')));
            if (f.open(QIODevice::WriteOnly))
                f.write(small);
        }
        qint64 filesBefore = 0;
        const qint64 diskBefore = storeDiskUse(&filesBefore);
        server.setReply("GET", "/file-service/file/preview/store-*",
                        PlatformReply::raw(200, "image/png", hostilepictures::sound({30, 20}, "PNG")));
        const auto loadOne = [](const QString &source) {
            QElapsedTimer t;
            t.start();
            (void)testsupport::runTask(PictureLoader::load(source), 600000);
            return t.nsecsElapsed() / 1e6;
        };
        const qint64 firstStarted = QDateTime::currentMSecsSinceEpoch();
        const double firstMs = loadOne(QStringLiteral("store-first"));
        const int later = 50;
        double total = 0, worst = 0;
        for (int i = 0; i < later; ++i) {
            const double ms = loadOne(QStringLiteral("store-%1").arg(i));
            total += ms;
            worst = std::max(worst, ms);
        }
        qint64 files = 0;
        qint64 disk = storeDiskUse(&files);
        const qint64 diskAfterPictures = disk, filesAfterPictures = files;
        // The old entries past the bound are removed on a thread of their own: how long that takes.
        const double removedSec = (QDateTime::currentMSecsSinceEpoch() - firstStarted) / 1000.0;
        QElapsedTimer removal;
        removal.start();
        while ((disk > PictureLoader::kCacheBytes || files > PictureLoader::kCacheEntries) && removal.elapsed() < 600000) {
            QThread::msleep(200);
            disk = storeDiskUse(&files);
        }
        out << QStringLiteral("picture store of %1 entries of 100 bytes (goal: a new picture in milliseconds, the disk "
                              "within the bound)\n")
                   .arg(planted);
        out << QStringLiteral("  before: %1 files, %2 MB on disk\n").arg(filesBefore).arg(diskBefore / 1e6, 0, 'f', 1);
        out << QStringLiteral("  first new picture (lists the store once) %1 ms; then %2 ms each (worst %3 ms)\n")
                   .arg(firstMs, 0, 'f', 0)
                   .arg(total / later, 0, 'f', 1)
                   .arg(worst, 0, 'f', 1);
        out << QStringLiteral("  after %1 more: %2 files, %3 MB on disk (old entries being removed beside them)\n")
                   .arg(later)
                   .arg(filesAfterPictures)
                   .arg(diskAfterPictures / 1e6, 0, 'f', 1);
        out << QStringLiteral("  removed by %1 s: %2 files, %3 MiB on disk, counted %4 MiB, bound %5 MiB and %6 files\n")
                   .arg(removedSec + removal.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(files)
                   .arg(disk / 1048576.0, 0, 'f', 1)
                   .arg(PictureLoader::storeDiskBytes() / 1048576.0, 0, 'f', 1)
                   .arg(PictureLoader::kCacheBytes / 1048576)
                   .arg(PictureLoader::kCacheEntries);
        goals.judge(firstMs <= 100 && worst <= 100,
                    QStringLiteral("beside a store of 200,000 files every new picture within 100 ms"));
        goals.judge(disk <= PictureLoader::kCacheBytes && files <= PictureLoader::kCacheEntries,
                    QStringLiteral("the store's disk within its bounds"));
        QDir(FileUtil::imageCacheDir()).removeRecursively();
    }
    // 2. A reply beside a slow picture.
    if (selected("reply")) {
        const PictureTarget banner{QSize(1200, 340), Qt::KeepAspectRatioByExpanding};
        QElapsedTimer d;
        d.start();
        (void)picturedecode::decode(slow, banner);
        const double decodeMs = d.nsecsElapsed() / 1e6;
        double alone = 1e9, besidePicture = 1e9, onReplyWorker = 1e9;
        int overlapped = 0;
        for (int run = 0; run < runs; ++run) {
            alone = std::min(alone, replyMs());

            // The picture comes over the wire and decodes on the picture worker; the reply is asked
            // once its decode has begun.
            bool pictureDone = false;
            const qsizetype served = server.requests().size();
            [](QString source, PictureTarget target, bool *done) -> QCoro::Task<void> {
                (void)co_await PictureLoader::load(source, target);
                *done = true;
            }(QStringLiteral("slow-%1").arg(run), banner, &pictureDone);
            spin([&] {
                return pictureDone ||
                       (server.requests().size() > served && decodeworker::picturePool().activeThreadCount() > 0);
            });
            besidePicture = std::min(besidePicture, replyMs());
            overlapped += pictureDone ? 0 : 1;
            spin([&] { return pictureDone; });

            // The same decode on the reply worker, as it would run without a worker of the pictures' own.
            auto decoding =
                QtConcurrent::run(&decodeworker::pool(), [&] { (void)picturedecode::decode(slow, banner); });
            onReplyWorker = std::min(onReplyWorker, replyMs());
            decoding.waitForFinished();
        }
        out << QStringLiteral("\none-record reply, best of %1 (goal: beside a picture as alone, within a few ms)\n")
                   .arg(runs);
        out << QStringLiteral("  alone                                  %1 ms\n").arg(alone, 8, 'f', 1);
        out << QStringLiteral("  while a picture decodes (%1 ms decode)  %2 ms   (%3 of %4 runs asked mid-decode)\n")
                   .arg(decodeMs, 0, 'f', 0)
                   .arg(besidePicture, 8, 'f', 1)
                   .arg(overlapped)
                   .arg(runs);
        out << QStringLiteral("  the decode on the reply worker (no picture worker) %1 ms\n").arg(onReplyWorker, 8, 'f', 1);
        goals.judge(besidePicture <= alone + 5,
                    QStringLiteral("a reply beside a decoding picture within 5 ms of one alone"));
    }

    // 4. A stored picture behind 200 costly decodes, and 50 pictures at the cap waiting.
    if (selected("queue")) {
        const QByteArray costly = serveCostly(server, QStringLiteral("costly"));
        storeAvatar(server, QStringLiteral("avatar"));
        QElapsedTimer one;
        one.start();
        (void)picturedecode::decode(costly, {});
        const double costlyMs = one.nsecsElapsed() / 1e6;
        auto interest = PictureLoader::newInterest();
        const int decodesBefore = pictureloadertesting::decodes();
        int costlyDone = 0;
        for (int i = 0; i < 200; ++i)
            loadCounted(QStringLiteral("costly-%1").arg(i), interest, &costlyDone);
        spin([] { return PictureLoader::queuedBytes() > 0 && decodeworker::picturePool().activeThreadCount() > 0; });
        spin([&] { return server.requests().size() >= 200 || costlyDone > 0; });
        QElapsedTimer t;
        t.start();
        const auto stored = testsupport::runTask(PictureLoader::load(QStringLiteral("avatar")), 600000);
        const double storedMs = t.nsecsElapsed() / 1e6;
        const int decodedBefore = pictureloadertesting::decodes() - decodesBefore;
        interest.reset(); // the page closes: the rest are not decoded
        QElapsedTimer drain;
        drain.start();
        spin([&] { return costlyDone == 200; });
        out << QStringLiteral("\na stored picture behind 200 costly pictures (%1 KB JPEGs of 24 MP, %2 ms each)\n")
                   .arg(costly.size() / 1024)
                   .arg(costlyMs, 0, 'f', 0);
        out << QStringLiteral("  shown in %1 ms (%2), %3 of 200 decoded meanwhile\n")
                   .arg(storedMs, 0, 'f', 1)
                   .arg(stored.value && !stored.value->isNull() ? QStringLiteral("shown") : QStringLiteral("NOT shown"))
                   .arg(decodedBefore);
        out << QStringLiteral("  page closed: its 200 loads ended %1 ms later, %2 of them decoded in all\n")
                   .arg(drain.elapsed())
                   .arg(pictureloadertesting::decodes() - decodesBefore);

        // 50 pictures padded to the cap, held behind a decode.
        QByteArray padded = hostilepictures::jpeg(QSize(4000, 3000), true, false);
        padded.append(QByteArray(PictureLoader::maxBytes() - padded.size(), '\0'));
        server.setReply("GET", "/file-service/file/preview/padded-*", PlatformReply::raw(200, "image/jpeg", padded));
        QCoreApplication::processEvents();
        heapmemory::giveBack();
        const long before = benchResidentKiB();
        auto paddedInterest = PictureLoader::newInterest();
        int paddedDone = 0;
        long peak = before;
        qint64 queuedPeak = 0;
        for (int i = 0; i < 50; ++i)
            loadCounted(QStringLiteral("padded-%1").arg(i), paddedInterest, &paddedDone);
        const qsizetype requestsBefore = server.requests().size();
        QElapsedTimer waited;
        waited.start();
        spin([&] {
            peak = std::max(peak, benchResidentKiB());
            queuedPeak = std::max(queuedPeak, PictureLoader::queuedBytes());
            return paddedDone == 50 || waited.elapsed() > 20000;
        });
        const int shownPadded = paddedDone;
        paddedInterest.reset();
        spin([&] { return paddedDone == 50; });
        out << QStringLiteral("\n50 pictures padded to the %1 MiB cap, asked at once (goal: their bytes not held in memory)\n")
                   .arg(PictureLoader::maxBytes() / 1048576);
        out << QStringLiteral("  resident at most %1 MiB above the start (the heap kept warm: a peak, never given back); "
                              "at most %2 MiB waiting as files\n")
                   .arg(QString::asprintf("%+.1f", (peak - before) / 1024.0))
                   .arg(queuedPeak / 1048576.0, 0, 'f', 0);
        out << QStringLiteral("  %1 of 50 ended in %2 s, %3 downloads (those that found the queue full asked again)\n")
                   .arg(shownPadded)
                   .arg(waited.elapsed() / 1000.0, 0, 'f', 1)
                   .arg(server.requests().size() - requestsBefore);
        // Never the fifty in memory: at most a quarter of their bytes (those arriving, on both ends:
        // the server shares this process, and the one decoding).
        goals.judge(peak - before <= 50 * PictureLoader::maxBytes() / 4 / 1024,
                    QStringLiteral("50 pictures at the cap held in memory at most as a quarter of their bytes"));
    }

    // 5. The user-interface thread beside a preview's decode (and the costly lane's).
    if (selected("preview")) {
        const QByteArray photo = hostilepictures::jpeg(QSize(4000, 3000), true, false);
        server.setReply("GET", "/file-service/file/preview/photo-*", PlatformReply::raw(200, "image/jpeg", photo));
        (void)serveCostly(server, QStringLiteral("busy"));
        QElapsedTimer d;
        d.start();
        (void)picturedecode::decode(photo, pictureTargetFor(std::nullopt, Qt::KeepAspectRatio));
        const double decodeMs = d.nsecsElapsed() / 1e6;
        double worstGap = 0, worstShown = 0;
        for (int run = 0; run < runs; ++run) {
            auto busy = PictureLoader::newInterest();
            for (int i = 0; i < 20; ++i)
                (void)PictureLoader::load(QStringLiteral("busy-%1-%2").arg(run).arg(i), {}, busy);
            FilePreviewHandleOptions o;
            o.previewFileId = QStringLiteral("photo-%1").arg(run);
            o.previewSuffix = QStringLiteral("jpg");
            QElapsedTimer t;
            t.start();
            auto *preview = new FilePreviewHandleWidget(o);
            preview->resize(900, 700);
            preview->show();
            bool shown = false;
            QObject::connect(preview, &FilePreviewHandleWidget::pictureShown, [&shown] { shown = true; });
            {
                const GapWatch gaps;
                spin([&] { return shown; });
                worstGap = std::max(worstGap, gaps.longestMs());
            }
            worstShown = std::max(worstShown, t.nsecsElapsed() / 1e6);
            delete preview;
            busy.reset();
            spin([] { return decodeworker::picturePool().activeThreadCount() == 0; });
        }
        out << QStringLiteral("\na file's preview of a 12 MP photo (%1 ms to decode) beside 20 costly decodes, %2 runs\n")
                   .arg(decodeMs, 0, 'f', 0)
                   .arg(runs);
        out << QStringLiteral("  user-interface thread's longest gap %1 ms; picture shown within %2 ms\n")
                   .arg(worstGap, 0, 'f', 1)
                   .arg(worstShown, 0, 'f', 0);
    }

    // 6. The lanes follow what was measured: a stored avatar while the quick lane holds 200 pictures
    // whose headers say they are tiny but which take long (GIFs whose screen says 1 x 1 and whose
    // frame is 3900 x 3900, a few KB each) and the costly lane holds 20 large ones.
    if (selected("lanes")) {
        const QByteArray slowSmall = tinyScreenLargeFrame(QSize(3900, 3900), 0);
        server.setReply("GET", "/file-service/file/preview/slowsmall-*", PlatformReply::raw(200, "image/gif", slowSmall));
        (void)serveCostly(server, QStringLiteral("lanecostly"));
        storeAvatar(server, QStringLiteral("laneavatar"));
        QElapsedTimer one;
        one.start();
        (void)picturedecode::decode(slowSmall, {});
        const double slowMs = one.nsecsElapsed() / 1e6;
        double worst = 0;
        bool allShown = true;
        for (int run = 0; run < runs; ++run) {
            auto interest = PictureLoader::newInterest();
            int done = 0;
            for (int i = 0; i < 20; ++i)
                loadCounted(QStringLiteral("lanecostly-%1-%2").arg(run).arg(i), interest, &done);
            for (int i = 0; i < 200; ++i)
                loadCounted(QStringLiteral("slowsmall-%1-%2").arg(run).arg(i), interest, &done);
            spin([&] { return decodeworker::quickPicturePool().activeThreadCount() > 0 || done > 0; });
            QElapsedTimer t;
            t.start();
            const auto stored = testsupport::runTask(PictureLoader::load(QStringLiteral("laneavatar")), 600000);
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            allShown = allShown && stored.value && !stored.value->isNull();
            interest.reset();
            spin([&] { return done == 220; });
        }
        out << QStringLiteral("\na stored avatar while the quick lane holds 200 GIFs of a 1 x 1 screen and a 15 MP frame "
                              "(%1 ms each, %2 bytes) and the costly lane 20 of 24 MP, %3 runs\n")
                   .arg(slowMs, 0, 'f', 0)
                   .arg(slowSmall.size())
                   .arg(runs);
        out << QStringLiteral("  shown within %1 ms at worst (%2; goal: within 1000 ms)\n")
                   .arg(worst, 0, 'f', 1)
                   .arg(allShown ? QStringLiteral("shown") : QStringLiteral("NOT shown"));
        goals.judge(allShown && worst <= 1000,
                    QStringLiteral("a stored avatar beside full lanes shown within 1000 ms"));
    }

    // 7. Fifty previews of a 40 MP photo opened 100 ms apart, each replacing the one before: the
    // last is shown within twice the time of one preview alone.
    if (selected("previews")) {
        const QByteArray photo = hostilepictures::jpeg(QSize(7300, 5400), true, false);
        server.setReply("GET", "/file-service/file/preview/forty-*", PlatformReply::raw(200, "image/jpeg", photo));
        const auto open = [&](int i) {
            FilePreviewHandleOptions o;
            o.previewFileId = QStringLiteral("forty-%1").arg(i);
            o.previewSuffix = QStringLiteral("jpg");
            auto *preview = new FilePreviewHandleWidget(o);
            preview->resize(900, 700);
            preview->show();
            return preview;
        };
        double alone = 1e9, last = 1e9;
        for (int run = 0; run < std::min(runs, 3); ++run) {
            {
                QElapsedTimer t;
                t.start();
                FilePreviewHandleWidget *preview = open(run * 100);
                bool shown = false;
                QObject::connect(preview, &FilePreviewHandleWidget::pictureShown, [&shown] { shown = true; });
                spin([&] { return shown; });
                alone = std::min(alone, t.nsecsElapsed() / 1e6);
                delete preview;
            }
            FilePreviewHandleWidget *current = nullptr;
            for (int i = 1; i <= 50; ++i) {
                delete current; // replaced by the next
                current = open(run * 100 + i);
                if (i < 50) {
                    QElapsedTimer gap;
                    gap.start();
                    spin([&] { return gap.elapsed() >= 100; });
                }
            }
            QElapsedTimer t;
            t.start();
            bool shown = false;
            QObject::connect(current, &FilePreviewHandleWidget::pictureShown, [&shown] { shown = true; });
            spin([&] { return shown; });
            last = std::min(last, t.nsecsElapsed() / 1e6);
            delete current;
            spin([] { return decodeworker::viewPicturePool().activeThreadCount() == 0; });
        }
        out << QStringLiteral("\nfifty previews of a 40 MP photo (%1 KB) opened 100 ms apart, each replacing the one "
                              "before, best of %2\n")
                   .arg(photo.size() / 1024)
                   .arg(std::min(runs, 3));
        out << QStringLiteral("  one alone shown in %1 ms; the 50th shown %2 ms after it was opened: %3x its own time "
                              "(goal: at most 2x)\n")
                   .arg(alone, 0, 'f', 0)
                   .arg(last, 0, 'f', 0)
                   .arg(last / alone, 0, 'f', 2);
        goals.judge(last <= 2 * alone, QStringLiteral("the 50th preview shown within twice the time of one alone"));
    }

    // 8. Large pictures when their bytes cannot wait as files: a full disk (the process may write no
    // byte to any file: RLIMIT_FSIZE at 0, what a full disk does to every write), and a queue folder
    // that cannot be made (a file in its place). 30 photos of 6 MP, a few MB each.
    if (selected("faults")) {
        const QByteArray large = hostilepictures::jpeg(QSize(3000, 2000), true, false, true);
        server.setReply("GET", "/file-service/file/preview/fault-*", PlatformReply::raw(200, "image/jpeg", large));
        out << QStringLiteral("\n30 photos of %1 MB each when their bytes cannot wait as files (goal: all shown)\n")
                   .arg(large.size() / 1e6, 0, 'f', 1);
        for (const QString &fault : {QStringLiteral("full disk"), QStringLiteral("queue folder cannot be written")}) {
            QDir(FileUtil::imageCacheDir()).removeRecursively();
            QDir().mkpath(storeFolder());
            const QString queue = storeFolder() + QStringLiteral("/queued");
            struct rlimit was {};
            ::getrlimit(RLIMIT_FSIZE, &was);
            if (fault == QLatin1String("full disk")) {
                std::signal(SIGXFSZ, SIG_IGN);
                struct rlimit none = was;
                none.rlim_cur = 0;
                ::setrlimit(RLIMIT_FSIZE, &none);
            } else {
                QFile inPlace(queue);
                inPlace.open(QIODevice::WriteOnly);
            }
            const qsizetype requestsBefore = server.requests().size();
            auto interest = PictureLoader::newInterest();
            int shown = 0, ended = 0;
            QElapsedTimer t;
            t.start();
            for (int i = 0; i < 30; ++i)
                [](QString id, std::weak_ptr<const void> interest, int *shown, int *ended) -> QCoro::Task<void> {
                    if (!(co_await PictureLoader::load(id, {QSize(400, 400)}, interest)).isNull())
                        ++*shown;
                    ++*ended;
                }(QStringLiteral("fault-%1-%2").arg(fault.size()).arg(i), interest, &shown, &ended);
            spin([&] { return ended == 30; });
            ::setrlimit(RLIMIT_FSIZE, &was);
            QFile::remove(queue);
            out << QStringLiteral("  %1: %2 of 30 shown in %3 s, %4 downloads\n")
                       .arg(fault)
                       .arg(shown)
                       .arg(t.elapsed() / 1000.0, 0, 'f', 1)
                       .arg(server.requests().size() - requestsBefore);
            goals.judge(shown == 30, QStringLiteral("all 30 shown (%1)").arg(fault));
        }
        QDir(FileUtil::imageCacheDir()).removeRecursively();
    }

    // 9. Forty pictures of 20 MiB arriving from a server in a process of its own: the
    // user-interface thread's longest gap from the first request to the last picture shown.
    if (selected("downloads")) {
        QProcess serverProcess;
        const quint16 port = startBenchServer(serverProcess, {QStringLiteral("--serve")});
        if (port == 0) {
            out << "the server process did not start\n";
            return 1;
        }
        // The machine's own noise: the same thread's longest gap for three seconds with nothing to do.
        double idleGap = 0;
        {
            const GapWatch gaps;
            QElapsedTimer t;
            t.start();
            spin([&] { return t.elapsed() >= 3000; });
            idleGap = gaps.longestMs();
        }
        double worstGap = 0, worstWork = 0, worstTotal = 0;
        int allShown = 0;
        for (int run = 0; run < std::min(runs, 3); ++run) {
            QElapsedTimer t;
            t.start();
            const GapWatch gaps;
            int shown = 0, ended = 0;
            for (int i = 0; i < 40; ++i)
                [](QString address, int *shown, int *ended) -> QCoro::Task<void> {
                    if (!(co_await PictureLoader::load(address, {QSize(300, 300)})).isNull())
                        ++*shown;
                    ++*ended;
                }(QStringLiteral("http://127.0.0.1:%1/big/%2-%3").arg(port).arg(run).arg(i), &shown, &ended);
            spin([&] { return ended == 40; });
            worstGap = std::max(worstGap, gaps.longestMs());
            worstWork = std::max(worstWork, gaps.longestWorkMs());
            worstTotal = std::max(worstTotal, t.nsecsElapsed() / 1e6);
            allShown += shown;
        }
        serverProcess.kill();
        serverProcess.waitForFinished();
        out << QStringLiteral("\n40 pictures of 20 MiB from a server process, %1 runs\n").arg(std::min(runs, 3));
        out << QStringLiteral("  user-interface thread's longest gap %1 ms (%2 ms with nothing to do); its longest work "
                              "between two turns %3 ms (a longer gap is a wait for a processor); %4 of %5 shown, "
                              "within %6 s at worst\n")
                   .arg(worstGap, 0, 'f', 1)
                   .arg(idleGap, 0, 'f', 1)
                   .arg(worstWork, 0, 'f', 1)
                   .arg(allShown)
                   .arg(40 * std::min(runs, 3))
                   .arg(worstTotal / 1000.0, 0, 'f', 1);
        goals.judge(worstWork <= 50 && allShown == 40 * std::min(runs, 3),
                    QStringLiteral("40 pictures of 20 MiB shown, the user-interface thread never busy over 50 ms "
                                   "(%1 ms gap at worst on this machine)")
                        .arg(worstGap, 0, 'f', 1));
        QDir(FileUtil::imageCacheDir()).removeRecursively();
    }

    // 10. A new 1 x 1 picture asked behind 200 downloads that each take the quick lane's share (GIFs
    // whose screen says 1 x 1 and whose frame is 3900 x 3900): the picture asked last goes first.
    if (selected("newest")) {
        const QByteArray slowSmall = tinyScreenLargeFrame(QSize(3900, 3900), 1);
        server.setReply("GET", "/file-service/file/preview/behind-*", PlatformReply::raw(200, "image/gif", slowSmall));
        server.setReply("GET", "/file-service/file/preview/dot-*",
                        PlatformReply::raw(200, "image/png", hostilepictures::sound({1, 1}, "PNG")));
        double worst = 0;
        bool allShown = true;
        for (int run = 0; run < std::min(runs, 3); ++run) {
            auto interest = PictureLoader::newInterest();
            int done = 0;
            for (int i = 0; i < 200; ++i)
                loadCounted(QStringLiteral("behind-%1-%2").arg(run).arg(i), interest, &done);
            // All 200 downloaded: waiting on the quick lane, or past it.
            spin([&] {
                return pictureloadertesting::quickLaneWaiting() + PictureLoader::queuedBytes() / slowSmall.size() +
                           done >=
                       199;
            });
            QElapsedTimer t;
            t.start();
            const auto dot = testsupport::runTask(PictureLoader::load(QStringLiteral("dot-%1").arg(run)), 600000);
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            allShown = allShown && dot.value && !dot.value->isNull();
            interest.reset(); // the page closes
            spin([&] { return done == 200; });
        }
        out << QStringLiteral("\na new 1 x 1 picture asked behind 200 downloads of %1 bytes that each take the quick "
                              "lane's share, %2 runs\n")
                   .arg(slowSmall.size())
                   .arg(std::min(runs, 3));
        out << QStringLiteral("  shown within %1 ms at worst\n").arg(worst, 0, 'f', 1);
        goals.judge(allShown && worst <= 1000, QStringLiteral("the new picture shown within 1000 ms"));
    }

    // 11. 2,500 small pictures past the quick lane's share wait for the costly lane (held by a slow
    // decode) at a desktop's limit of 1,024 descriptors; a stored avatar is then shown from its entry.
    if (selected("descriptors")) {
        QDir(FileUtil::imageCacheDir()).removeRecursively();
        storeAvatar(server, QStringLiteral("fdavatar"));
        const QString entry = storeFolder() + QLatin1Char('/') +
                              QString::fromLatin1(QCryptographicHash::hash(
                                                      PictureLoader::addressFor(QStringLiteral("fdavatar")).toEncoded(),
                                                      QCryptographicHash::Sha256)
                                                      .toHex());
        const bool storedBefore = QFileInfo::exists(entry);
        const QByteArray slowSmall = tinyScreenLargeFrame(QSize(3900, 3900), 2);
        server.setReply("GET", "/file-service/file/preview/many-*", PlatformReply::raw(200, "image/gif", slowSmall));
        struct rlimit was {};
        ::getrlimit(RLIMIT_NOFILE, &was);
        struct rlimit desktop = was;
        desktop.rlim_cur = std::min<rlim_t>(was.rlim_cur, 1024);
        ::setrlimit(RLIMIT_NOFILE, &desktop);
        QSemaphore started, gate;
        decodeworker::picturePool().start([&] {
            started.release();
            gate.acquire();
        });
        started.acquire();
        auto interest = PictureLoader::newInterest();
        int done = 0;
        const qsizetype before = server.requests().size();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < 2500; ++i)
            loadCounted(QStringLiteral("many-%1").arg(i), interest, &done);
        spin([&] { return server.requests().size() - before >= 2500; });
        const double askedSec = t.elapsed() / 1000.0;
        const qint64 waiting = PictureLoader::queuedBytes();
        const auto stored = testsupport::runTask(PictureLoader::load(QStringLiteral("fdavatar")), 60000);
        const bool shown = stored.value && !stored.value->isNull();
        const bool kept = QFileInfo::exists(entry);
        interest.reset(); // the page closes: the rest are dropped
        gate.release();
        spin([&] { return done == 2500; });
        ::setrlimit(RLIMIT_NOFILE, &was);
        out << QStringLiteral("\n2,500 small pictures past the quick lane's share waiting for the costly lane, at a "
                              "limit of %1 descriptors\n")
                   .arg(desktop.rlim_cur);
        out << QStringLiteral("  all asked once in %1 s, %2 KB waiting; the stored avatar %3, its entry %4\n")
                   .arg(askedSec, 0, 'f', 1)
                   .arg(waiting / 1024)
                   .arg(shown ? QStringLiteral("shown") : QStringLiteral("NOT shown"))
                   .arg(!storedBefore ? QStringLiteral("never stored")
                        : kept        ? QStringLiteral("kept")
                                      : QStringLiteral("DELETED"));
        goals.judge(storedBefore && kept && shown, QStringLiteral("no store entry lost, the stored avatar shown"));
        QDir(FileUtil::imageCacheDir()).removeRecursively();
    }

    // 12. A pipe picked as a photo (and a link to one): refused at once, and the lane of the
    // picked pictures goes on.
    if (selected("pipe")) {
        QTemporaryDir dir;
        const QString pipe = dir.filePath(QStringLiteral("photo.jpg"));
        ::mkfifo(QFile::encodeName(pipe).constData(), 0600);
        const QString link = dir.filePath(QStringLiteral("头像.jpg"));
        QFile::link(pipe, link);
        double worst = 0;
        bool refused = true;
        for (const QString &path : {pipe, link}) {
            QElapsedTimer t;
            t.start();
            const auto verdict = testsupport::runTask(picturecheck::checkFile(path, kImageExtensions), 5000);
            worst = std::max(worst, t.nsecsElapsed() / 1e6);
            refused = refused && verdict.value && !verdict.value->accepted();
            if (!verdict.finished) { // a writer ends the wait, for the cases after this one
                const int fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK);
                if (fd >= 0)
                    ::close(fd);
            }
        }
        const auto preview =
            testsupport::runTask(PictureLoader::decodeForView(hostilepictures::sound({40, 30}, "PNG"), {}), 5000);
        out << QStringLiteral("\na pipe picked as a photo, and a link to one\n");
        out << QStringLiteral("  refused within %1 ms (%2); a preview after it %3\n")
                   .arg(worst, 0, 'f', 1)
                   .arg(refused ? QStringLiteral("refused") : QStringLiteral("NOT refused"))
                   .arg(preview.value && !preview.value->isNull() ? QStringLiteral("shown")
                                                                  : QStringLiteral("NOT shown"));
        goals.judge(refused && worst <= 100 && preview.value && !preview.value->isNull(),
                    QStringLiteral("a pipe refused within 100 ms, the lane going on"));
    }

    if (goals.missed.isEmpty())
        out << QStringLiteral("\nall %1 goals met\n").arg(goals.met);
    else
        out << QStringLiteral("\n%1 of %2 goals NOT met: %3\n")
                   .arg(goals.missed.size())
                   .arg(goals.met + goals.missed.size())
                   .arg(goals.missed.join(QStringLiteral("; ")));
    out.flush();
    return goals.missed.isEmpty() ? 0 : 1;
}
