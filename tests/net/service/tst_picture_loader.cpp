// The one picture loader: the file client's transport with its checks (the token only for the
// platform's origin, never one holding a line break), a size cap counted as the picture arrives,
// the on-disk cache that never keeps a file above the cap and measures an entry before it reads it,
// no request for a picture without a source; its lanes, which follow what a decode was measured to
// cost, its queue of pictures waiting for the costly lane, its memory of refused pictures, and the
// views' decodes, of which a view sees only its newest.
#include "net/api/api.h"
#include "net/api/decode_worker.h"
#include "net/api/http_environment.h"
#include "net/service/picture_loader.h"
#include "net/service/picture_loader_testing.h"
#include "support/fill_freed_memory.h"
#include "support/gif_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/picked_files.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/file_util.h"
#include "view_model/base/picture_check.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImage>
#include <QMutex>
#include <QNetworkCacheMetaData>
#include <QNetworkDiskCache>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
// What the loader is waited for: downloads and decodes that take a moment on an idle machine can take many
// seconds on a loaded one. The loads a case starts and does not await report into state they share with the
// case (a shared_ptr each holds), never into its locals: a wait that gives up leaves them nothing to outlive.
constexpr int kLoadedWait = 60000;

QByteArray encoded(QSize size, const char *format) { return hostilepictures::sound(size, format); }

// A PNG of random pixels: about three bytes a pixel on the wire, whatever the compression.
QByteArray noisyPng(QSize size) {
    QImage image(size, QImage::Format_RGB888);
    QRandomGenerator random(quint32(size.width() * 7919 + size.height()));
    for (int y = 0; y < size.height(); ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < size.width() * 3; ++x)
            line[x] = uchar(random.generate());
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG of random pixels: a cut one still decodes, grey where it lacks its end.
QByteArray noisyJpeg(QSize size) {
    QImage image;
    image.loadFromData(noisyPng(size), "PNG");
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

// What the store keeps behind a picture's bytes: their hash, length and a mark.
constexpr qint64 kEntryTrailer = 48;

// A picture that decodes on the costly lane: two megapixels (of one colour, so a few kilobytes),
// which the quick lane stops (see initTestCase) as its budget stops a picture that takes long.
QByteArray largePicture() {
    static const QByteArray bytes = hostilepictures::png({2000, 1000});
    return bytes;
}
// A picture whose header says it is small that the quick lane stops all the same (as it stops a GIF
// whose screen says 1 x 1 and whose frame is 4000 x 4000, or a long arithmetic-coded JPEG).
QByteArray smallButSlow() {
    static const QByteArray bytes = hostilepictures::png({31, 21});
    return bytes;
}

// A picture the quick lane stops, for the cases that have the costly lane stop it too.
QByteArray costlyPicture() {
    static const QByteArray bytes = hostilepictures::png({1500, 1000});
    return bytes;
}

// Pictures of a case's own that the quick lane stops, so that nothing an earlier case remembered of
// the shared ones above reaches them. Read on the lanes' threads.
QMutex g_slowMutex;
QList<QByteArray> g_slow;
QByteArray ownSlowPicture(QSize size) {
    const QByteArray bytes = hostilepictures::png(size);
    const QMutexLocker lock(&g_slowMutex);
    g_slow.append(bytes);
    return bytes;
}
bool stoppedOnTheQuickLane(QByteArrayView bytes) {
    if (bytes == largePicture() || bytes == smallButSlow() || bytes == costlyPicture())
        return true;
    const QMutexLocker lock(&g_slowMutex);
    return std::any_of(g_slow.cbegin(), g_slow.cend(), [bytes](const QByteArray &slow) { return bytes == slow; });
}

// An answer a silent origin holds back for longer than any case runs.
constexpr int kNeverMs = 10 * 60 * 1000;

// A picture's answer that comes a byte every `everyMs`, for longer than any case runs.
PlatformReply dripping(int everyMs) {
    return PlatformReply::raw(200, "image/png", QByteArray(64 * 1024, 'd')).dripping(everyMs);
}

// What of the queue folder has a name: nothing, whatever waits (waiting bytes are in unnamed files).
int queuedFiles() {
    return int(QDir(FileUtil::imageCacheDir() + QStringLiteral("/pictures/queued"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot)
                   .size());
}

qint64 cacheBytes() {
    return QDir(FileUtil::imageCacheDir()).exists() ? FileUtil::totalSizeOfFilesInDir(FileUtil::imageCacheDir()) : 0;
}

// Where the loader keeps the picture of a source: one file named by a hash of its address.
QString entryPath(const QString &source) {
    const QByteArray address = PictureLoader::addressFor(source).toEncoded();
    return FileUtil::imageCacheDir() + QStringLiteral("/pictures/") +
           QString::fromLatin1(QCryptographicHash::hash(address, QCryptographicHash::Sha256).toHex());
}

// What the store's files really take of the disk: their allocated blocks.
qint64 storeDiskUse(int *files = nullptr) {
    qint64 bytes = 0;
    const QFileInfoList entries =
        QDir(FileUtil::imageCacheDir() + QStringLiteral("/pictures")).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &e : entries) {
        struct stat st {};
        if (::lstat(QFile::encodeName(e.filePath()).constData(), &st) == 0)
            bytes += qint64(st.st_blocks) * 512;
    }
    if (files)
        *files = int(entries.size());
    return bytes;
}

// Holds a picture lane (the costly one unless told) until released, as a long picture decode would.
class PictureWorkerHeld {
public:
    explicit PictureWorkerHeld(QThreadPool &lane = decodeworker::picturePool()) {
        lane.start([this] {
            _started.release();
            _gate.acquire();
        });
        _started.acquire();
    }
    ~PictureWorkerHeld() { release(); }
    void release() {
        if (!_released)
            _gate.release();
        _released = true;
    }

private:
    QSemaphore _started, _gate;
    bool _released = false;
};

QImage load(const QString &source) {
    auto out = testsupport::runTask(PictureLoader::load(source), 30000);
    return out.value ? *out.value : QImage();
}

} // namespace

class TestPictureLoader : public QObject {
    Q_OBJECT
    // This run's own home folder, so that its picture store and queue folder are its own: another
    // run of the program beside it (another checkout's tests) would otherwise share them.
    QTemporaryDir _home;
    PlatformServer _server;
    PlatformServer _other; // another origin
    QString _token;
    int _serial = 0;

    // A source no earlier case has cached.
    QString fresh(const QString &stem) { return stem + QString::number(++_serial); }

    // Asks for `count` large pictures of fresh sources, each counted in *shown once shown whole.
    void askForLargePictures(const QString &stem, int count, std::shared_ptr<int> shown) {
        for (int i = 0; i < count; ++i) {
            const QString id = fresh(stem);
            _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", largePicture()));
            [](QString id, std::shared_ptr<int> shown) -> QCoro::Task<void> {
                if ((co_await PictureLoader::load(id)).size() == QSize(2000, 1000))
                    ++*shown;
            }(id, shown);
        }
    }

private slots:
    void initTestCase() {
        QVERIFY(_home.isValid());
        qputenv("HOME", QFile::encodeName(_home.path()));
        QVERIFY(testsupport::startPlatformWithEmptyCache(_server));
        QVERIFY(_other.listen());
        HttpEnvironment::current().userToken = [this] { return _token; };
        // The pictures that take long on the quick lane, whatever the machine.
        pictureloadertesting::setQuickLaneStop(stoppedOnTheQuickLane);
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _other.clearRoutes();
        _other.clearRequests();
        _token = QStringLiteral("secret-token");
        PictureLoader::setMaxBytes(256 * 1024);
        // A reply read after it was closed (an abort closes it before it reports its end).
        QTest::failOnWarning(QRegularExpression(QStringLiteral("device not open")));
    }
    void cleanupTestCase() {
        PictureLoader::setMaxBytes(0);
        pictureloadertesting::setQuickLaneStop({});
    }

    // What a run that was killed left in the queue folder (its waiting pictures, anything else put
    // there) is removed on the first use of the next run, however young. (First of the cases: the
    // loader's first use in this program.)
    void leftoversOfAKilledRunAreRemovedAtStart() {
        const QString queue = FileUtil::imageCacheDir() + QStringLiteral("/pictures/queued");
        QVERIFY(QDir().mkpath(queue + QStringLiteral("/folder")));
        for (int i = 0; i < 3; ++i) {
            QFile left(queue + QStringLiteral("/left%1").arg(i));
            QVERIFY(left.open(QIODevice::WriteOnly));
            left.write(QByteArray(64 * 1024, 'q'));
        }
        QCOMPARE(::mkfifo(QFile::encodeName(queue + QStringLiteral("/pipe")).constData(), 0600), 0);
        const QString id = fresh(QStringLiteral("first"));
        _server.setReply("GET", "/file-service/file/preview/" + id,
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(id).size(), QSize(30, 20));
        QCOMPARE(queuedFiles(), 0);
    }

    // A picture longer than the cap is stopped as it arrives, whether its length is announced or
    // not; nothing of it is kept, and the peer cannot push the rest into memory.
    void pictureAboveTheCapIsRefused_data() {
        QTest::addColumn<bool>("chunked");
        QTest::newRow("announced length") << false;
        QTest::newRow("chunked, counted as it arrives") << true;
    }
    void pictureAboveTheCapIsRefused() {
        QFETCH(bool, chunked);
        const QString id = fresh(QStringLiteral("huge"));
        const QByteArray picture = noisyPng({600, 600}); // about 1.1 MB, a sound picture
        auto produced = std::make_shared<qint64>(0);
        PlatformReply reply = PlatformReply::raw(200, "image/png", picture);
        if (chunked) {
            // Then 64 MB more on offer, made only as the client takes them.
            const QByteArray filler(64 * 1024, '\0');
            reply.inChunks().followedBy([produced, filler]() -> QByteArray {
                if (*produced >= 64LL * 1024 * 1024)
                    return {};
                *produced += filler.size();
                return filler;
            });
        }
        _server.setReply("GET", "/file-service/file/preview/" + id, reply);
        const qint64 before = cacheBytes();
        QVERIFY(load(id).isNull());
        QCOMPARE(_server.requests().size(), 1);
        QVERIFY2(*produced < 16 * 1024 * 1024, qPrintable(QString::number(*produced)));
        QVERIFY(cacheBytes() - before < 64 * 1024);
    }

    // A picture stopped past the cap ends with its reply's abort(), which finishes the reply at once.
    // The view goes on only after abort() has returned: one that runs an event loop right away (a
    // nested wait, which frees the reply left for deletion) must not free the reply under its own
    // abort(). The sanitizers fail the run if it does.
    void viewGoesOnAfterTheAbort() {
        const QString id = fresh(QStringLiteral("huge"));
        _server.setReply("GET", "/file-service/file/preview/" + id,
                         PlatformReply::raw(200, "image/png", noisyPng({600, 600})));
        bool refused = false;
        const auto view = [&]() -> QCoro::Task<bool> {
            refused = (co_await PictureLoader::load(id)).isNull();
            QTest::qWait(0); // as a view that waits on something else at once
            co_return true;
        };
        QVERIFY(testsupport::runTask(view(), 30000).finished);
        QVERIFY(refused);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A picture within the cap is downloaded once; a cached file longer than the cap (the cap was
    // lowered, or an earlier version kept it) is dropped and asked for again.
    void cacheServesAndNeverKeepsAFileAboveTheCap() {
        const QString id = fresh(QStringLiteral("pic"));
        const QByteArray picture = noisyPng({300, 200}); // about 180 KB
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", picture));
        QCOMPARE(load(id).size(), QSize(300, 200));
        QCOMPARE(load(id).size(), QSize(300, 200));
        QCOMPARE(_server.requests().size(), 1);
        PictureLoader::setMaxBytes(64 * 1024);
        QVERIFY(load(id).isNull());
        QCOMPARE(_server.requests().size(), 2);
        PictureLoader::setMaxBytes(256 * 1024);
        QCOMPARE(load(id).size(), QSize(300, 200));
        QCOMPARE(_server.requests().size(), 3);
    }

    // A cache entry is measured before it is read (off the user-interface thread): one above the cap,
    // or one that is no plain file (a pipe would block whoever opened it), is dropped unread and the
    // picture asked for again; it is then cached anew.
    void cacheEntryIsMeasuredBeforeItIsRead_data() {
        QTest::addColumn<QString>("planted");
        QTest::newRow("a 1 GB entry (sparse)") << "large";
        QTest::newRow("a named pipe") << "pipe";
        QTest::newRow("a folder") << "folder";
    }
    void cacheEntryIsMeasuredBeforeItIsRead() {
        QFETCH(QString, planted);
        const QString id = fresh(QStringLiteral("entry"));
        const QByteArray picture = encoded({30, 20}, "PNG");
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", picture));
        QCOMPARE(load(id).size(), QSize(30, 20));
        const QString entry = entryPath(id);
        QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
        QVERIFY(QFile::remove(entry));
        if (planted == QLatin1String("large")) {
            QFile file(entry);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(1LL << 30));
        } else if (planted == QLatin1String("pipe")) {
            QCOMPARE(::mkfifo(QFile::encodeName(entry).constData(), 0600), 0);
        } else {
            QVERIFY(QDir().mkpath(entry + QStringLiteral("/inner")));
        }
        QCOMPARE(load(id).size(), QSize(30, 20));
        QCOMPARE(_server.requests().size(), 2);
        QVERIFY(QFileInfo(entry).isFile());
        QCOMPARE(QFileInfo(entry).size(), picture.size() + kEntryTrailer);
    }

    // An entry an earlier form of the cache kept compressed (64 KB that inflate to 64 MB) is
    // never inflated: the earlier form's files go unread and the picture is asked for anew.
    void entryOfAnEarlierFormIsNeverInflated() {
        const QString id = fresh(QStringLiteral("legacy"));
        const QUrl address = PictureLoader::addressFor(id);
        {
            QNetworkDiskCache legacy;
            legacy.setCacheDirectory(FileUtil::imageCacheDir());
            QNetworkCacheMetaData meta;
            meta.setUrl(address);
            meta.setSaveToDisk(true);
            meta.setRawHeaders({{"Content-Type", "text/plain"}, {"Content-Length", "1000"}}); // kept compressed
            QIODevice *device = legacy.prepare(meta);
            QVERIFY(device);
            const QByteArray zeros(16 * 1024 * 1024, '\0');
            for (int i = 0; i < 4; ++i)
                device->write(zeros);
            legacy.insert(device);
            QVERIFY(legacy.metaData(address).isValid());
        }
        const qint64 onDisk = cacheBytes();
        QVERIFY2(onDisk < 8 * 1024 * 1024, qPrintable(QString::number(onDisk)));
        const QByteArray picture = encoded({30, 20}, "PNG");
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", picture));
        QCOMPARE(load(id).size(), QSize(30, 20));
        QCOMPARE(_server.requests().size(), 1);
        // Only the loader's own entries are left.
        const QStringList left = QDir(FileUtil::imageCacheDir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QCOMPARE(left, QStringList{QStringLiteral("pictures")});
    }

    // The token goes to the platform's own origin only, and never one holding a line break: the
    // picture is then asked for signed out, with no header of the token's making.
    void tokenRules_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("otherOrigin");
        QTest::addColumn<QByteArray>("sent"); // "<absent>": no header
        QTest::newRow("platform") << "secret-token" << false << QByteArray("secret-token");
        QTest::newRow("another origin") << "secret-token" << true << QByteArray("<absent>");
        QTest::newRow("CR LF in the token") << "tok\r\nX-Injected: yes" << false << QByteArray("");
        QTest::newRow("bare LF in the token") << "tok\nX-Injected: yes" << false << QByteArray("");
    }
    void tokenRules() {
        QFETCH(QString, token);
        QFETCH(bool, otherOrigin);
        QFETCH(QByteArray, sent);
        _token = token;
        const QByteArray png = encoded({4, 3}, "PNG");
        _server.setReply("GET", "*", PlatformReply::raw(200, "image/png", png));
        _other.setReply("GET", "*", PlatformReply::raw(200, "image/png", png));
        const QString source = otherOrigin ? _other.origin() + "/api/" + fresh(QStringLiteral("p")) + ".png"
                                           : fresh(QStringLiteral("t"));
        QCOMPARE(PictureLoader::sendsToken(PictureLoader::addressFor(source)), !otherOrigin);
        QCOMPARE(load(source).size(), QSize(4, 3));
        PlatformServer &to = otherOrigin ? _other : _server;
        QCOMPARE(to.requests().size(), 1);
        const RecordedRequest r = to.lastRequest();
        QCOMPARE(r.hasHeader("Authorization") ? r.header("Authorization") : QByteArray("<absent>"), sent);
        QVERIFY(!r.hasHeader("X-Injected"));
    }

    // A reply never waits behind a picture: while the picture worker is held (a slow decode), a call's
    // reply still arrives, and the picture comes once the worker is free.
    void replyArrivesWhilePictureDecodes() {
        const QString id = fresh(QStringLiteral("slow"));
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", largePicture()));
        _server.setReply("GET", "/user-service/one", PlatformReply::envelope(json::object{{"id", 7}}));
        PictureWorkerHeld held;
        const auto picture = std::make_shared<QSize>();
        const auto pictureDone = std::make_shared<bool>(false);
        [](QString id, std::shared_ptr<QSize> size, std::shared_ptr<bool> done) -> QCoro::Task<void> {
            *size = (co_await PictureLoader::load(id)).size();
            *done = true;
        }(id, picture, pictureDone);
        auto reply = testsupport::runTask(apiClient().get(QStringLiteral("/user-service/one")), 10000);
        QVERIFY(reply.finished);
        QVERIFY(reply.value);
        QCOMPARE(reply.value->data.as_object().at("id").as_int64(), 7);
        QVERIFY(!*pictureDone); // the picture was indeed held
        held.release();
        QTRY_VERIFY_WITH_TIMEOUT(*pictureDone, kLoadedWait);
        QCOMPARE(*picture, QSize(2000, 1000));
    }

    // No picture waits behind another of a different kind: while the costly lane is held (a slow
    // decode) with twenty large pictures waiting behind it, a stored avatar and a small picture just
    // downloaded are shown at once. The waiting pictures' bytes wait as files, not in memory. A
    // picture whose header says it is small but which the quick lane stops waits for the costly lane
    // as the large ones do.
    void storedPictureIsShownWhileLargeOnesWait() {
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QString avatar = fresh(QStringLiteral("avatar"));
        const QString small = fresh(QStringLiteral("small"));
        const QString slow = fresh(QStringLiteral("slow"));
        _server.setReply("GET", "/file-service/file/preview/" + slow, PlatformReply::raw(200, "image/png", smallButSlow()));
        for (const QString &id : {avatar, small})
            _server.setReply("GET", "/file-service/file/preview/" + id,
                             PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(avatar).size(), QSize(30, 20)); // stored now
        const QByteArray large = largePicture();
        PictureWorkerHeld held;
        const auto slowShown = std::make_shared<QSize>();
        [](QString id, std::shared_ptr<QSize> shown) -> QCoro::Task<void> {
            *shown = (co_await PictureLoader::load(id)).size();
        }(slow, slowShown);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), smallButSlow().size(), kLoadedWait);
        const auto done = std::make_shared<int>(0);
        askForLargePictures(QStringLiteral("large"), 20, done);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), 20 * large.size() + smallButSlow().size(), kLoadedWait);
        QCOMPARE(queuedFiles(), 0); // unnamed
        const auto stored = testsupport::runTask(PictureLoader::load(avatar), 10000);
        QVERIFY2(stored.finished, "the stored picture waited behind the large ones");
        QCOMPARE(stored.value->size(), QSize(30, 20));
        const auto downloaded = testsupport::runTask(PictureLoader::load(small), 10000);
        QVERIFY2(downloaded.finished, "the small picture waited behind the large ones");
        QCOMPARE(downloaded.value->size(), QSize(30, 20));
        QCOMPARE(*done, 0); // the large ones were indeed held
        QVERIFY(!slowShown->isValid());
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(*done, 20, 60000);
        QCOMPARE(*slowShown, QSize(31, 21));
        QCOMPARE(PictureLoader::queuedBytes(), 0);
        QCOMPARE(queuedFiles(), 0);
    }

    // What waits for the costly lane is bounded: a picture that finds the queue full lets go of its
    // bytes, waits for room and is downloaded again; every picture is shown in the end.
    void aFullQueueIsWaitedFor() {
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray large = largePicture();
        pictureloadertesting::setQueueBound(3 * large.size());
        const auto restore = qScopeGuard([] { pictureloadertesting::setQueueBound(0); });
        PictureWorkerHeld held;
        const auto shown = std::make_shared<int>(0);
        askForLargePictures(QStringLiteral("queued"), 10, shown);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), 3 * large.size(), kLoadedWait);
        QTRY_COMPARE_WITH_TIMEOUT(_server.requests().size(), 10, kLoadedWait);
        QCOMPARE(queuedFiles(), 0); // unnamed
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(*shown, 10, 60000);
        QVERIFY(_server.requests().size() > 10); // the ones that found no room were asked again
        QCOMPARE(PictureLoader::queuedBytes(), 0);
        QCOMPARE(queuedFiles(), 0);
    }

    // A picture whose view has gone before its decode starts is not decoded, and its waiting bytes
    // go; the same picture asked for by a view opened again while it waits (an article reopened) joins
    // that load: one download, one decode. Bytes that landed are stored whichever view asked for
    // them: a view that replaces a closed one (a list row bound again) reads them from the store,
    // whether they waited for the quick lane or, large, for the costly one.
    void closedViewsPicturesAreNotDecoded_data() {
        QTest::addColumn<bool>("large");
        QTest::addColumn<int>("views");
        QTest::addColumn<int>("closed");
        for (const bool large : {true, false}) {
            const char *lane = large ? "costly lane" : "quick lane";
            QTest::addRow("%s, one view, closed", lane) << large << 1 << 1;
            QTest::addRow("%s, opened five times, four closed", lane) << large << 5 << 4;
            QTest::addRow("%s, opened five times, all closed", lane) << large << 5 << 5;
        }
    }
    void closedViewsPicturesAreNotDecoded() {
        QFETCH(bool, large);
        QFETCH(int, views);
        QFETCH(int, closed);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QString id = fresh(QStringLiteral("article"));
        const QByteArray picture = large ? largePicture() : encoded({30, 20}, "PNG");
        const QSize shownSize = large ? QSize(2000, 1000) : QSize(30, 20);
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", picture));
        PictureWorkerHeld held(large ? decodeworker::picturePool() : decodeworker::quickPicturePool());
        std::vector<PictureLoader::Interest> interests;
        const auto shown = std::make_shared<QList<QSize>>();
        for (int i = 0; i < views; ++i) {
            interests.push_back(PictureLoader::newInterest());
            [](QString id, std::weak_ptr<const void> interest,
               std::shared_ptr<QList<QSize>> shown) -> QCoro::Task<void> {
                shown->append((co_await PictureLoader::load(id, {}, interest)).size());
            }(id, interests.back(), shown);
        }
        // The bytes landed: one copy waits, whatever the views.
        if (large)
            QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), picture.size(), kLoadedWait);
        else
            QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::quickLaneWaiting(), 1, kLoadedWait);
        for (int i = 0; i < closed; ++i)
            interests[size_t(i)].reset();
        const int decodesBefore = pictureloadertesting::decodes();
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(shown->size(), views, kLoadedWait);
        const bool anyOpen = closed < views;
        QCOMPARE(pictureloadertesting::decodes() - decodesBefore, anyOpen ? 1 : 0);
        QCOMPARE(shown->count(shownSize), anyOpen ? views : 0);
        QVERIFY(QFileInfo::exists(entryPath(id)));
        QCOMPARE(_server.requests().size(), 1);
        QCOMPARE(PictureLoader::queuedBytes(), 0);
        QCOMPARE(queuedFiles(), 0);
        // Asked for again by a new view: shown from the store.
        const auto again = PictureLoader::newInterest();
        QCOMPARE(testsupport::runTask(PictureLoader::load(id, {}, again), 30000).value->size(), shownSize);
        QCOMPARE(_server.requests().size(), 1);
    }

    // The cache cleared again and again while pictures are downloaded and stored: every clearing
    // empties the folder (it waits for the store's writes), and the store's count holds nothing that
    // is gone.
    void cacheClearedWhileLoading() {
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray small = encoded({30, 20}, "PNG");
        const QByteArray large = largePicture();
        _server.setReply("GET", "*", PlatformReply::raw(200, "image/png", small));
        constexpr int kPictures = 300;
        const auto done = std::make_shared<int>(0);
        for (int i = 0; i < kPictures; ++i) {
            const QString id = fresh(i % 10 == 0 ? QStringLiteral("clearedLarge") : QStringLiteral("cleared"));
            if (i % 10 == 0)
                _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", large));
            [](QString id, std::shared_ptr<int> done) -> QCoro::Task<void> {
                (void)co_await PictureLoader::load(id);
                ++*done;
            }(id, done);
        }
        int clearings = 0;
        while (*done < kPictures) {
            const auto cleared = testsupport::runTask(FileUtil::clearCache(), 30000);
            QVERIFY(cleared.finished);
            QVERIFY2(*cleared.value, qPrintable(QStringLiteral("clearing %1 left files behind").arg(clearings)));
            ++clearings;
        }
        QVERIFY(clearings > 1);
        int files = 0;
        const qint64 onDisk = storeDiskUse(&files);
        QVERIFY2(PictureLoader::storeDiskBytes() >= onDisk && PictureLoader::storeDiskBytes() <= onDisk + 4096 * files,
                 qPrintable(QStringLiteral("counted %1, on disk %2").arg(PictureLoader::storeDiskBytes()).arg(onDisk)));
        QVERIFY(testsupport::runTask(FileUtil::clearCache()).value.value_or(false));
        QCOMPARE(PictureLoader::storeDiskBytes(), 0);
        QCOMPARE(queuedFiles(), 0);
    }

    // Two clients of the same user share the folder: entries another one wrote count against the
    // bound as well, once they appear.
    void twoWritersKeepTheFolderWithinItsBound() {
        constexpr qint64 kBound = 512 * 1024;
        pictureloadertesting::setStoreBounds(kBound, 0);
        const auto restore = qScopeGuard([] { pictureloadertesting::setStoreBounds(0, 0); });
        _server.setReply("GET", "*", PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(fresh(QStringLiteral("mine"))).size(), QSize(30, 20));
        QVERIFY(storeDiskUse() <= kBound);
        // The other client stores 300 pictures of 4 KB (1.2 MB) meanwhile.
        const QString folder = FileUtil::imageCacheDir() + QStringLiteral("/pictures");
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addSecs(-600);
        for (int i = 0; i < 300; ++i) {
            QFile f(folder + QStringLiteral("/other%1").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'o'));
            f.setFileTime(earlier.addSecs(i), QFileDevice::FileModificationTime);
        }
        QVERIFY(storeDiskUse() > kBound);
        QStringList mine;
        for (int i = 0; i < 3; ++i) {
            mine << fresh(QStringLiteral("mine"));
            QCOMPARE(load(mine.last()).size(), QSize(30, 20));
        }
        // Trimmed at a later use once the folder may be listed again (a neighbour that keeps writing
        // gets it listed only now and then): the reader keeps looking at its newest picture.
        QTRY_VERIFY2_WITH_TIMEOUT((load(mine.last()), storeDiskUse() <= kBound),
                                  qPrintable(QStringLiteral("%1 bytes on disk").arg(storeDiskUse())), 30000);
        for (const QString &s : std::as_const(mine))
            QVERIFY2(QFileInfo::exists(entryPath(s)), qPrintable(s)); // the oldest went, not the newest
    }

    // Only a picture that decodes is stored: bytes that are no picture, or one refused for its size,
    // are asked for again; a stored entry that no longer decodes is removed.
    // Bytes of no picture (an error page in its place, however long) are refused at once, never
    // waiting for the costly lane, and asked for again; a picture refused for itself is remembered
    // (see refusedPicturesAreRemembered).
    void onlyPicturesThatDecodeAreStored_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("requests");
        QTest::newRow("no picture") << QByteArray("<html>not found</html>") << 2;
        QTest::newRow("a long page of no picture") << "<html>" + QByteArray(1024 * 1024, ' ') + "</html>" << 2;
        QTest::newRow("100 megapixels") << hostilepictures::hundredMegapixels() << 1;
    }
    void onlyPicturesThatDecodeAreStored() {
        QFETCH(QByteArray, bytes);
        QFETCH(int, requests);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QString id = fresh(QStringLiteral("refused"));
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", bytes));
        {
            PictureWorkerHeld held;
            const auto first = testsupport::runTask(PictureLoader::load(id), 10000);
            QVERIFY2(first.finished, "refused only once the costly lane was free");
            QVERIFY(first.value->isNull());
        }
        QVERIFY(!QFileInfo::exists(entryPath(id)));
        QVERIFY(load(id).isNull());
        QCOMPARE(_server.requests().size(), requests);

        // Stored while it decoded; its entry then turns into these bytes.
        const QString kept = fresh(QStringLiteral("spoilt"));
        _server.setReply("GET", "/file-service/file/preview/" + kept,
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(kept).size(), QSize(30, 20));
        QVERIFY(QFileInfo(entryPath(kept)).isFile());
        {
            QFile entry(entryPath(kept));
            QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QCOMPARE(entry.write(bytes), bytes.size());
        }
        _server.setReply("GET", "/file-service/file/preview/" + kept, PlatformReply::raw(200, "image/png", bytes));
        QVERIFY(load(kept).isNull());
        QVERIFY(!QFileInfo::exists(entryPath(kept)));
    }

    // A store of many small files (an earlier run's) is listed once, on first use, and trimmed to
    // what the disk really holds (each file takes at least a block) and to the number of entries; new
    // pictures then go in without listing the folder again. Clearing the cache empties the count.
    void storeKeepsTheDiskWithinItsBound_data() {
        QTest::addColumn<qint64>("budgetBytes");
        QTest::addColumn<int>("budgetEntries");
        QTest::newRow("bytes, counted by blocks") << qint64(2 * 1024 * 1024) << 0;
        QTest::newRow("entries") << qint64(0) << 300;
    }
    void storeKeepsTheDiskWithinItsBound() {
        QFETCH(qint64, budgetBytes);
        QFETCH(int, budgetEntries);
        pictureloadertesting::setStoreBounds(budgetBytes, budgetEntries);
        const auto restore = qScopeGuard([] { pictureloadertesting::setStoreBounds(0, 0); });
        QVERIFY(QDir(FileUtil::imageCacheDir()).removeRecursively());
        QVERIFY(load(fresh(QStringLiteral("missing"))).isNull()); // the loader finds no store
        const QString folder = FileUtil::imageCacheDir() + QStringLiteral("/pictures");
        QVERIFY(QDir().mkpath(folder));
        // 3000 entries of 100 bytes: 300 KB as bytes, 12 MB as the disk holds them.
        const QDateTime old = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < 3000; ++i) {
            QFile f(folder + QStringLiteral("/old%1").arg(i, 5, 10, QLatin1Char('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'x'));
            f.setFileTime(old.addSecs(i), QFileDevice::FileModificationTime);
        }
        const int listedBefore = pictureloadertesting::storeListings();
        const QByteArray png = encoded({30, 20}, "PNG");
        _server.setReply("GET", "*", PlatformReply::raw(200, "image/png", png));
        QStringList sources;
        for (int i = 0; i < 25; ++i) {
            sources << fresh(QStringLiteral("new"));
            QCOMPARE(load(sources.last()).size(), QSize(30, 20));
        }
        QCOMPARE(pictureloadertesting::storeListings(), listedBefore + 1);
        // The many old entries are removed beside the pictures, not before them.
        int files = 0;
        const qint64 bound = budgetBytes > 0 ? budgetBytes : PictureLoader::kCacheBytes;
        QTRY_VERIFY2_WITH_TIMEOUT(storeDiskUse(&files) <= bound,
                                  qPrintable(QStringLiteral("%1 bytes on disk").arg(storeDiskUse())), 30000);
        QTRY_VERIFY_WITH_TIMEOUT(storeDiskUse(&files) <= PictureLoader::storeDiskBytes(), kLoadedWait);
        if (budgetEntries > 0)
            QVERIFY2(files <= budgetEntries, qPrintable(QString::number(files)));
        QVERIFY(files > 25);                                               // the newest of the old entries stay
        QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/old00000"))); // the oldest went first
        for (const QString &s : std::as_const(sources))
            QVERIFY2(QFileInfo::exists(entryPath(s)), qPrintable(s)); // and the new pictures stay

        // The settings page clears the cache: the count starts again from nothing, unlisted.
        QVERIFY(testsupport::runTask(FileUtil::clearCache()).value.value_or(false));
        QCOMPARE(load(fresh(QStringLiteral("after"))).size(), QSize(30, 20));
        QVERIFY(storeDiskUse() <= PictureLoader::storeDiskBytes());
        QVERIFY(PictureLoader::storeDiskBytes() <= 8 * 1024);
        QCOMPARE(pictureloadertesting::storeListings(), listedBefore + 1);
    }

    // A stored picture waits for no decode: with the costly lane held and the quick lane full of
    // work (400 pictures of 25 ms each, as pictures stopped at its share of the budget would keep
    // it), a stored avatar is read on the store's own lane and decoded ahead of that work.
    void storedPictureWaitsForNoDecode() {
        const QString avatar = fresh(QStringLiteral("avatar"));
        _server.setReply("GET", "/file-service/file/preview/" + avatar,
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(avatar).size(), QSize(30, 20)); // stored now
        PictureWorkerHeld held;
        auto stop = std::make_shared<std::atomic<bool>>(false);
        for (int i = 0; i < 400; ++i)
            decodeworker::quickPicturePool().start([stop] {
                if (!stop->load())
                    QThread::msleep(25);
            });
        const auto stored = testsupport::runTask(PictureLoader::load(avatar), 5000);
        *stop = true;
        QVERIFY2(stored.finished, "the stored picture waited behind the quick lane's work");
        QCOMPARE(stored.value->size(), QSize(30, 20));
        QCOMPARE(_server.requests().size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(decodeworker::quickPicturePool().activeThreadCount(), 0, kLoadedWait);
    }

    // The store's upkeep holds up no read: neither its listing (a folder an earlier run let grow to
    // 200,000 files takes seconds to list) nor the trim that follows it (such a store sheds 190,000
    // files). While either is held, a stored picture is read and shown; then the oldest entries go,
    // the picture read meanwhile stays, and the count holds what the folder holds.
    void storeUpkeepHoldsUpNoRead_data() {
        QTest::addColumn<bool>("trim");
        QTest::addColumn<int>("older");
        QTest::newRow("listing") << false << 0;
        QTest::newRow("trim of 300 older entries") << true << 300;
    }
    void storeUpkeepHoldsUpNoRead() {
        QFETCH(bool, trim);
        QFETCH(int, older);
        pictureloadertesting::setStoreBounds(0, 50);
        const auto bounds = qScopeGuard([] { pictureloadertesting::setStoreBounds(0, 0); });
        const QString avatar = fresh(QStringLiteral("avatar"));
        _server.setReply("GET", "/file-service/file/preview/" + avatar,
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(avatar).size(), QSize(30, 20)); // stored now
        auto entered = std::make_shared<QSemaphore>();
        auto gate = std::make_shared<QSemaphore>();
        const auto hold = [entered, gate] {
            entered->release();
            gate->acquire();
        };
        const auto setHook =
            trim ? &pictureloadertesting::setStoreTrimHook : &pictureloadertesting::setStoreListingHook;
        setHook(hold);
        const auto release = qScopeGuard([gate, setHook] {
            setHook({});
            gate->release(1000);
        });
        // Another client of the same user put a folder of its own in the store's place, with this
        // picture and older entries in it: the folder is listed anew.
        const QString folder = FileUtil::imageCacheDir() + QStringLiteral("/pictures");
        QVERIFY(QDir().mkpath(folder + QStringLiteral(".new")));
        QVERIFY(
            QFile::copy(entryPath(avatar), folder + QStringLiteral(".new/") + QFileInfo(entryPath(avatar)).fileName()));
        const QDateTime earlier = QDateTime::currentDateTimeUtc().addDays(-1);
        for (int i = 0; i < older; ++i) {
            QFile f(folder + QStringLiteral(".new/older%1").arg(i, 4, 10, QLatin1Char('0')));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(100, 'o'));
            f.setFileTime(earlier.addSecs(i), QFileDevice::FileModificationTime);
        }
        QVERIFY(QDir().rename(folder, folder + QStringLiteral(".old")));
        QVERIFY(QDir().rename(folder + QStringLiteral(".new"), folder));
        QVERIFY(QDir(folder + QStringLiteral(".old")).removeRecursively());
        const auto first = testsupport::runTask(PictureLoader::load(avatar), 5000); // has the folder listed
        QVERIFY2(first.finished, "the stored picture waited for the listing");
        QCOMPARE(first.value->size(), QSize(30, 20));
        QVERIFY(entered->tryAcquire(1, 10000)); // the upkeep is indeed held
        const auto again = testsupport::runTask(PictureLoader::load(avatar), 5000);
        QVERIFY2(again.finished, "the stored picture waited for the store's upkeep");
        QCOMPARE(again.value->size(), QSize(30, 20));
        QCOMPARE(_server.requests().size(), 1);
        gate->release(1000);
        int files = 0;
        QTRY_VERIFY_WITH_TIMEOUT((storeDiskUse(&files), files <= 50), kLoadedWait);
        QTRY_VERIFY_WITH_TIMEOUT(storeDiskUse(&files) <= PictureLoader::storeDiskBytes(), kLoadedWait);
        QVERIFY(QFileInfo::exists(entryPath(avatar)));
    }

    // A refused picture is remembered for the run: its address is not downloaded again at any size,
    // and the same bytes under another address are not decoded again. So is a picture of a kind its
    // format allows that the client does not show, refused at its header.
    void refusedPicturesAreRemembered_data() {
        QTest::addColumn<bool>("arithmetic");
        QTest::newRow("past the pixel cap") << false;
        QTest::newRow("an arithmetic-coded JPEG") << true;
    }
    void refusedPicturesAreRemembered() {
        QFETCH(bool, arithmetic);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        // Each case's own refused bytes, so that no earlier case remembers them.
        const QByteArray refused =
            arithmetic ? jpegfixtures::camera({64 + _serial, 48}, jpegfixtures::Chroma::yuv420, false, true)
                       : hostilepictures::png({8000 + _serial, 6000}, QImage::Format_Grayscale8);
        const QString first = fresh(QStringLiteral("refused"));
        const QString second = fresh(QStringLiteral("refused"));
        for (const QString &id : {first, second})
            _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", refused));
        const int decodesBefore = pictureloadertesting::decodes();
        for (const QSize box : {QSize(), QSize(), QSize(100, 100), QSize(40, 30), QSize()}) { // shown five times
            const auto loaded = testsupport::runTask(PictureLoader::loadResult(first, {box}), 10000);
            QVERIFY(loaded.finished);
            QCOMPARE(loaded.value->failure, PictureLoader::Loaded::Failure::refused);
            QCOMPARE(loaded.value->refusal, arithmetic ? picturedecode::Refusal::format : picturedecode::Refusal::size);
        }
        QVERIFY(load(second).isNull());
        QVERIFY(load(second).isNull());
        QCOMPARE(pictureloadertesting::decodes() - decodesBefore, 1);
        QCOMPARE(_server.requests().size(), 2); // each address once
    }

    // Where a waiting picture's bytes cannot be written as a file, they wait in memory (within a
    // bound) and every picture is shown: a full disk (the process may write no byte to a file), or a
    // queue folder that cannot be made (a file in its place).
    void queueFaultsStillShowThePictures_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("full disk") << "disk";
        QTest::newRow("queue folder cannot be written") << "folder";
    }
    void queueFaultsStillShowThePictures() {
        QFETCH(QString, fault);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray large = largePicture();
        const QString queue = FileUtil::imageCacheDir() + QStringLiteral("/pictures/queued");
        QVERIFY(QDir(queue).removeRecursively());
        struct rlimit was {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto restore = qScopeGuard([&] {
            ::setrlimit(RLIMIT_FSIZE, &was);
            QFile::remove(queue);
        });
        if (fault == QLatin1String("disk")) {
            std::signal(SIGXFSZ, SIG_IGN);
            struct rlimit none = was;
            none.rlim_cur = 0;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &none), 0);
        } else {
            QFile inPlace(queue);
            QVERIFY(inPlace.open(QIODevice::WriteOnly));
        }
        PictureWorkerHeld held;
        const auto shown = std::make_shared<int>(0);
        askForLargePictures(QStringLiteral("fault"), 30, shown);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), 30 * large.size(), kLoadedWait);
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(*shown, 30, 60000);
        QCOMPARE(_server.requests().size(), 30);
        QCOMPARE(PictureLoader::queuedBytes(), 0);
    }

    // What happens to the queue folder while pictures wait for the costly lane touches none of
    // them: the cache cleared (from the settings page), or every file there swapped for a pipe, which
    // would hold whoever opened it.
    void waitingPicturesOutliveTheirFolder_data() {
        QTest::addColumn<QString>("meanwhile");
        QTest::newRow("cache cleared") << "clear";
        QTest::newRow("files swapped for pipes") << "pipes";
    }
    void waitingPicturesOutliveTheirFolder() {
        QFETCH(QString, meanwhile);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray large = largePicture();
        PictureWorkerHeld held;
        const auto shown = std::make_shared<int>(0);
        askForLargePictures(QStringLiteral("waiting"), 20, shown);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), 20 * large.size(), kLoadedWait);
        const QString queue = FileUtil::imageCacheDir() + QStringLiteral("/pictures/queued");
        if (meanwhile == QLatin1String("clear")) {
            QVERIFY(testsupport::runTask(FileUtil::clearCache(), 30000).value.value_or(false));
        } else {
            QStringList names = QDir(queue).entryList(QDir::Files | QDir::Hidden);
            names << QStringLiteral("planted");
            for (const QString &name : std::as_const(names)) {
                const QByteArray path = QFile::encodeName(queue + QLatin1Char('/') + name);
                QFile::remove(QFile::decodeName(path));
                QCOMPARE(::mkfifo(path.constData(), 0600), 0);
            }
        }
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(*shown, 20, 60000);
        QCOMPARE(_server.requests().size(), 20);
        QCOMPARE(PictureLoader::queuedBytes(), 0);
        QDir(queue).removeRecursively();
    }

    // One address is downloaded once however many sizes it is asked at while any of them waits:
    // each size is decoded from the one download.
    void oneDownloadForEverySize() {
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QString id = fresh(QStringLiteral("sizes"));
        const QByteArray large = largePicture();
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", large));
        PictureWorkerHeld held;
        const auto shown = std::make_shared<QList<QSize>>();
        const auto ask = [&](int width) {
            [](QString id, int width, std::shared_ptr<QList<QSize>> shown) -> QCoro::Task<void> {
                shown->append((co_await PictureLoader::load(id, {QSize(width, width)})).size());
            }(id, width, shown);
        };
        ask(1000);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), large.size(), kLoadedWait); // downloaded, waiting
        for (int width = 100; width < 1000; width += 100)
            ask(width);
        QTRY_COMPARE_WITH_TIMEOUT(PictureLoader::queuedBytes(), large.size(), kLoadedWait);
        held.release();
        QTRY_COMPARE_WITH_TIMEOUT(shown->size(), 10, 60000);
        for (const QSize size : std::as_const(*shown))
            QVERIFY2(size.width() >= 100 && size.width() == 2 * size.height(), qPrintable(QString::number(size.width())));
        QCOMPARE(_server.requests().size(), 1);
        QCOMPARE(PictureLoader::queuedBytes(), 0);
    }

    // A view shows only the newest picture it asked for: its older requests still waiting are
    // dropped unrun, and so is every request of a view that has gone; a request without a view is
    // always decoded. The view's lane never waits for the costly lane.
    void viewDecodesOnlyItsNewestPicture() {
        const QByteArray picture = encoded({60, 40}, "PNG");
        PictureWorkerHeld costly;
        PictureWorkerHeld viewLane(decodeworker::viewPicturePool());
        QObject view;
        auto closed = std::make_unique<QObject>();
        const auto fromView = std::make_shared<QList<QSize>>(), fromClosed = std::make_shared<QList<QSize>>(),
                   withoutView = std::make_shared<QList<QSize>>();
        const auto ask = [&](const QObject *from, std::shared_ptr<QList<QSize>> into, int width) {
            [](QByteArray bytes, const QObject *from, std::shared_ptr<QList<QSize>> into,
               int width) -> QCoro::Task<void> {
                into->append((co_await PictureLoader::decodeForView(bytes, {QSize(width, width)}, from)).size());
            }(picture, from, into, width);
        };
        for (int width = 10; width <= 50; width += 10)
            ask(&view, fromView, width);
        ask(closed.get(), fromClosed, 30);
        ask(nullptr, withoutView, 20);
        ask(nullptr, withoutView, 30);
        closed.reset();
        viewLane.release();
        QTRY_COMPARE_WITH_TIMEOUT(fromView->size(), 5, kLoadedWait);
        QTRY_COMPARE_WITH_TIMEOUT(withoutView->size(), 2, kLoadedWait);
        QTRY_COMPARE_WITH_TIMEOUT(fromClosed->size(), 1, kLoadedWait);
        QCOMPARE(*fromView, (QList<QSize>{QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(0, 0), QSize(50, 33)}));
        QCOMPARE(*fromClosed, QList<QSize>{QSize(0, 0)});
        QCOMPARE(*withoutView, (QList<QSize>{QSize(20, 13), QSize(30, 20)}));
        // A picked file the same way; the costly lane is still held.
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("picked.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(picture);
        file.close();
        const auto picked = testsupport::runTask(PictureLoader::decodeFileForView(file.fileName(), {}, &view), 10000);
        QVERIFY(picked.finished);
        QCOMPARE(picked.value->size(), QSize(60, 40));
        // The user's own link to a picture is followed (the picture store follows none).
        const QString linked = dir.filePath(QStringLiteral("linked.png"));
        QVERIFY(QFile::link(file.fileName(), linked));
        const auto throughLink = testsupport::runTask(PictureLoader::decodeFileForView(linked, {}, &view), 10000);
        QVERIFY(throughLink.finished);
        QCOMPARE(throughLink.value->size(), QSize(60, 40));
        const QString pipe = dir.filePath(QStringLiteral("pipe.png"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const auto fromPipe = testsupport::runTask(PictureLoader::decodeFileForView(pipe, {}, &view), 10000);
        QVERIFY2(fromPipe.finished, "a pipe picked as a picture held the view's lane");
        QVERIFY(fromPipe.value->isNull());
    }

    // A picture refused for its cost (its counted work past the limit, the same verdict on any
    // machine) is remembered for the run at the target it was refused at: asked for there again, its
    // address is not downloaded again, and the same bytes under another address are not decoded
    // again. Shown smaller it is decoded and stored; its entry stays when the larger showing is
    // refused again, from what is remembered of its bytes.
    void picturesRefusedForTheirCostAreRemembered() {
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray costly = costlyPicture();
        const QString first = fresh(QStringLiteral("costly")), second = fresh(QStringLiteral("costly"));
        for (const QString &id : {first, second})
            _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", costly));
        pictureloadertesting::setCostlyLaneStop([](QByteArrayView bytes, const PictureTarget &target) {
            return bytes == costlyPicture() && target.box.isEmpty();
        });
        const auto restore = qScopeGuard([] { pictureloadertesting::setCostlyLaneStop({}); });
        const int decodesBefore = pictureloadertesting::decodes();
        const auto refused = testsupport::runTask(PictureLoader::loadResult(first), 30000);
        QVERIFY(refused.finished);
        QVERIFY(refused.value->image.isNull());
        QCOMPARE(refused.value->failure, PictureLoader::Loaded::Failure::refused);
        QCOMPARE(refused.value->refusal, picturedecode::Refusal::cost);
        QCOMPARE(pictureloadertesting::decodes() - decodesBefore, 2); // the quick lane's share, then the full one
        QVERIFY(load(first).isNull());
        QVERIFY(load(second).isNull());
        QCOMPARE(pictureloadertesting::decodes() - decodesBefore, 2);
        QCOMPARE(_server.requests().size(), 2); // each address once
        QCOMPARE(testsupport::runTask(PictureLoader::load(first, {QSize(150, 100)}), 30000).value->size(),
                 QSize(150, 100));
        QVERIFY(QFileInfo(entryPath(first)).isFile());
        const int decodesSmaller = pictureloadertesting::decodes();
        QVERIFY(load(first).isNull());
        QCOMPARE(pictureloadertesting::decodes(), decodesSmaller);
        QVERIFY(QFileInfo(entryPath(first)).isFile());
        QCOMPARE(_server.requests().size(), 3);
    }

    // A load that shows nothing says why: the transport's error, the decoder's verdict, or no address.
    void aFailedLoadSaysWhy_data() {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("failure");
        QTest::newRow("not found") << "404" << int(PictureLoader::Loaded::Failure::download);
        QTest::newRow("a page in a picture's place") << "page" << int(PictureLoader::Loaded::Failure::refused);
        QTest::newRow("no source") << "none" << int(PictureLoader::Loaded::Failure::noAddress);
    }
    void aFailedLoadSaysWhy() {
        QFETCH(QString, reply);
        QFETCH(int, failure);
        const QString id = reply == QLatin1String("none") ? QString() : fresh(QStringLiteral("failed"));
        if (reply == QLatin1String("404"))
            _server.setReply("GET", "/file-service/file/preview/" + id,
                             PlatformReply::raw(404, "text/html", "<html/>"));
        else
            _server.setReply("GET", "/file-service/file/preview/" + id,
                             PlatformReply::raw(200, "text/html", "<html>no picture</html>"));
        const auto loaded = testsupport::runTask(PictureLoader::loadResult(id), 30000);
        QVERIFY(loaded.finished);
        QVERIFY(loaded.value->image.isNull());
        QCOMPARE(int(loaded.value->failure), failure);
        if (reply == QLatin1String("404"))
            QVERIFY2(loaded.value->reason.contains(QLatin1String("404")), qPrintable(loaded.value->reason));
        if (reply == QLatin1String("page"))
            QCOMPARE(loaded.value->refusal, picturedecode::Refusal::format);
    }

    // The loader hands the transport no more requests to one origin than it opens connections there:
    // forty pictures asked at once of a slow server all arrive, though most of them wait longer than
    // the connect time-out behind the others, and nothing is printed on the console.
    void manyPicturesOfASlowServerAllArrive() {
        pictureloadertesting::setStallBound(2000); // each waits 600 ms, the last ones 4 s behind the others
        const auto restore = qScopeGuard([] { pictureloadertesting::setStallBound(0); });
        const QString stem = fresh(QStringLiteral("slowServer")) + QLatin1Char('-');
        _server.setReply("GET", "/file-service/file/preview/" + stem + "*",
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")).delayed(600));
        const auto shown = std::make_shared<int>(0);
        const auto failures = std::make_shared<QStringList>();
        for (int i = 0; i < 40; ++i)
            [](QString id, std::shared_ptr<int> shown, std::shared_ptr<QStringList> failures) -> QCoro::Task<void> {
                const PictureLoader::Loaded loaded = co_await PictureLoader::loadResult(id);
                if (loaded.image.isNull())
                    failures->append(loaded.reason);
                else
                    ++*shown;
            }(stem + QString::number(i), shown, failures);
        QTRY_COMPARE_WITH_TIMEOUT(*shown + failures->size(), 40, kLoadedWait);
        QVERIFY2(failures->isEmpty(), qPrintable(failures->join(QLatin1Char('\n'))));
    }

    // A stored entry that is not whole (cut short or damaged on the disk) is removed and the picture
    // downloaded again in the same showing, whether the entry is read on the quick lane or, long, on
    // the costly one; a JPEG cut short, which would decode grey where it lacks its end, too. So is a
    // JPEG with one byte changed and its length kept (a value of its quantisation table, so that it
    // still decodes, other colours): only the hash of its bytes tells it.
    void damagedStoredEntryIsFetchedAgain_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<bool>("oneByte");
        QTest::newRow("small entry") << encoded({30, 20}, "PNG") << false;
        QTest::newRow("long entry") << noisyPng({600, 600}) << false; // about 1.1 MB: read on the costly lane
        QTest::newRow("a JPEG, which decodes cut short") << noisyJpeg({300, 200}) << false;
        QTest::newRow("one byte of a JPEG") << noisyJpeg({300, 200}) << true;
        // About 630 KB: read on the costly lane.
        QTest::newRow("one byte of a long JPEG") << noisyJpeg({1000, 700}) << true;
    }
    void damagedStoredEntryIsFetchedAgain() {
        QFETCH(QByteArray, picture);
        QFETCH(bool, oneByte);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QString id = fresh(QStringLiteral("damaged"));
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", picture));
        const QSize size = load(id).size();
        QVERIFY(!size.isEmpty());
        if (oneByte) {
            QFile entry(entryPath(id));
            QVERIFY(entry.open(QIODevice::ReadWrite));
            QByteArray bytes = entry.readAll();
            QCOMPARE(bytes.size(), picture.size() + kEntryTrailer);
            const qsizetype table = bytes.indexOf("\xff\xdb");
            QVERIFY(table > 0);
            const qsizetype at = table + 5 + 10; // past the segment's length and the table's number
            bytes[at] = char(bytes[at] == 1 ? 2 : bytes[at] - 1);
            QVERIFY(entry.seek(0));
            QCOMPARE(entry.write(bytes), bytes.size());
        } else {
            QFile entry(entryPath(id));
            QVERIFY(entry.open(QIODevice::WriteOnly | QIODevice::Truncate));
            const QByteArray cut = picture.left(picture.size() * 2 / 3); // a PNG cut short is broken
            QCOMPARE(entry.write(cut), cut.size());
        }
        QCOMPARE(load(id).size(), size);
        QCOMPARE(_server.requests().size(), 2);
        QFile entry(entryPath(id));
        QVERIFY(entry.open(QIODevice::ReadOnly));
        QVERIFY(entry.readAll().chopped(kEntryTrailer) == picture); // stored anew
    }

    // One bound for a picture wherever it comes from: what the check of a picked picture accepts (a
    // 25 MB PNG avatar) is shown when it comes back from the platform.
    void whatTheCheckAcceptsIsShown() {
        PictureLoader::setMaxBytes(0); // the client's own bound
        const QByteArray avatar = pickedfiles::incompressiblePng({2600, 2500});
        QVERIFY(avatar.size() > 24 * 1024 * 1024);
        QTemporaryDir dir;
        const QString picked = pickedfiles::write(dir, QStringLiteral("头像.png"), avatar);
        const auto verdict = testsupport::runTask(picturecheck::checkFile(picked, kImageExtensions), 60000);
        QVERIFY(verdict.finished);
        QVERIFY(verdict.value->accepted());
        const QString id = fresh(QStringLiteral("avatar"));
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", avatar));
        const auto shown = testsupport::runTask(PictureLoader::load(id, {QSize(80, 80)}), 60000);
        QVERIFY(shown.finished);
        QCOMPARE(shown.value->size(), QSize(80, 76));
    }

    // Pictures waiting for the costly lane are bounded in number as well as in bytes (each waiting
    // file holds a descriptor): 2,500 small ones past the quick lane's share, at a desktop's limit of
    // 1,024 descriptors, leave the store's reads their descriptors, and a stored picture is shown from
    // its entry, which stays; every picture is shown in the end.
    void manyWaitingPicturesLeaveTheStoreItsDescriptors() {
        const QString avatar = fresh(QStringLiteral("avatar"));
        _server.setReply("GET", "/file-service/file/preview/" + avatar,
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        QCOMPARE(load(avatar).size(), QSize(30, 20)); // stored now
        const QString stem = fresh(QStringLiteral("many")) + QLatin1Char('-');
        _server.setReply("GET", "/file-service/file/preview/" + stem + "*",
                         PlatformReply::raw(200, "image/png", smallButSlow()));
        struct rlimit was {};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &was), 0);
        struct rlimit desktop = was;
        desktop.rlim_cur = std::min<rlim_t>(was.rlim_cur, 1024);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &desktop), 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &was); });
        constexpr int kWaiting = 2500;
        const auto shown = std::make_shared<int>(0);
        {
            PictureWorkerHeld held;
            for (int i = 0; i < kWaiting; ++i)
                [](QString id, std::shared_ptr<int> shown) -> QCoro::Task<void> {
                    if ((co_await PictureLoader::load(id)).size() == QSize(31, 21))
                        ++*shown;
                }(stem + QString::number(i), shown);
            QTRY_VERIFY_WITH_TIMEOUT(_server.requests().size() > kWaiting, 120000); // each asked once
            QCOMPARE(*shown, 0);
            const auto stored = testsupport::runTask(PictureLoader::load(avatar), 30000);
            QVERIFY(stored.finished);
            QCOMPARE(stored.value->size(), QSize(30, 20));
            QVERIFY2(QFileInfo::exists(entryPath(avatar)), "the stored picture's entry was deleted");
            const QList<RecordedRequest> &requests = _server.requests();
            QCOMPARE(std::count_if(requests.begin(), requests.end(),
                                   [&](const RecordedRequest &r) { return r.path.endsWith(avatar); }),
                     1);
        }
        QTRY_COMPARE_WITH_TIMEOUT(*shown, kWaiting, 300000);
        QCOMPARE(PictureLoader::queuedBytes(), 0);
    }

    // On the quick lane the picture asked last (what the user looks at now) goes first: a new picture
    // asked behind 200 downloads waiting there (none of them waiting long) is decoded before any of
    // them.
    void quickLaneTakesTheNewestFirst() {
        const QString stem = fresh(QStringLiteral("queued")) + QLatin1Char('-');
        _server.setReply("GET", "/file-service/file/preview/" + stem + "*",
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        const QString newest = fresh(QStringLiteral("newest"));
        _server.setReply("GET", "/file-service/file/preview/" + newest,
                         PlatformReply::raw(200, "image/png", encoded({1, 1}, "PNG")));
        const auto earlierShown = std::make_shared<int>(0), earlierWhenNewestShown = std::make_shared<int>(-1);
        {
            PictureWorkerHeld quick(decodeworker::quickPicturePool());
            for (int i = 0; i < 200; ++i)
                [](QString id, std::shared_ptr<int> shown) -> QCoro::Task<void> {
                    if (!(co_await PictureLoader::load(id)).isNull())
                        ++*shown;
                }(stem + QString::number(i), earlierShown);
            QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::quickLaneWaiting(), 200, 60000);
            [](QString id, std::shared_ptr<int> earlierShown, std::shared_ptr<int> when) -> QCoro::Task<void> {
                if (!(co_await PictureLoader::load(id)).isNull())
                    *when = *earlierShown;
            }(newest, earlierShown, earlierWhenNewestShown);
            QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::quickLaneWaiting(), 201, kLoadedWait);
            // However long a loaded machine took to ask them, none has waited its longest yet.
            pictureloadertesting::moveQuickLaneClock(-kLoadedWait);
        }
        QTRY_COMPARE_WITH_TIMEOUT(*earlierShown, 200, 60000);
        QCOMPARE(*earlierWhenNewestShown, 0);
    }

    // Newest first, but no view waits long behind the asks that follow it: a picture that has waited
    // its longest on the quick lane goes before the twenty asked after it.
    void quickLaneServesWhatWaitedLongFirst() {
        const QString stem = fresh(QStringLiteral("later")) + QLatin1Char('-');
        const QString first = fresh(QStringLiteral("first"));
        _server.setReply("GET", "/file-service/file/preview/*",
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        const auto order = std::make_shared<QStringList>();
        const auto ask = [order](const QString &id) {
            [](QString id, std::shared_ptr<QStringList> order) -> QCoro::Task<void> {
                (void)co_await PictureLoader::load(id);
                order->append(id);
            }(id, order);
        };
        {
            PictureWorkerHeld quick(decodeworker::quickPicturePool());
            ask(first);
            QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::quickLaneWaiting(), 1, kLoadedWait);
            pictureloadertesting::moveQuickLaneClock(5000); // the first has waited five seconds
            for (int i = 0; i < 20; ++i)
                ask(stem + QString::number(i));
            QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::quickLaneWaiting(), 21, kLoadedWait);
        }
        QTRY_COMPARE_WITH_TIMEOUT(order->size(), 21, kLoadedWait);
        QCOMPARE(order->front(), first);
    }

    // A picture whose view has gone is dropped from the quick lane at once, ahead of the waiting
    // pictures a view still wants, and its bytes with it.
    void quickLaneDropsWhatNoViewWants() {
        const QString stem = fresh(QStringLiteral("gone")) + QLatin1Char('-');
        _server.setReply("GET", "/file-service/file/preview/" + stem + "*",
                         PlatformReply::raw(200, "image/png", encoded({30, 20}, "PNG")));
        const auto wantedShown = std::make_shared<int>(0), goneEnded = std::make_shared<int>(0),
                   goneEndedWhenWantedShown = std::make_shared<int>(-1);
        auto closed = PictureLoader::newInterest(), open = PictureLoader::newInterest();
        {
            PictureWorkerHeld quick(decodeworker::quickPicturePool());
            for (int i = 0; i < 100; ++i)
                [](QString id, std::weak_ptr<const void> interest, std::shared_ptr<int> ended) -> QCoro::Task<void> {
                    (void)co_await PictureLoader::load(id, {}, interest);
                    ++*ended;
                }(stem + QString::number(i), closed, goneEnded);
            [](QString id, std::weak_ptr<const void> interest, std::shared_ptr<int> shown,
               std::shared_ptr<int> goneEnded, std::shared_ptr<int> when) -> QCoro::Task<void> {
                if (!(co_await PictureLoader::load(id, {}, interest)).isNull()) {
                    ++*shown;
                    *when = *goneEnded;
                }
            }(stem + QStringLiteral("open"), open, wantedShown, goneEnded, goneEndedWhenWantedShown);
            QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::quickLaneWaiting(), 101, 60000);
            closed.reset();
        }
        QTRY_COMPARE_WITH_TIMEOUT(*wantedShown, 1, kLoadedWait);
        QCOMPARE(*goneEndedWhenWantedShown, 100);
        QTRY_COMPARE_WITH_TIMEOUT(*goneEnded, 100, kLoadedWait);
    }

    // An origin that accepts connections and never answers holds its six download slots only as
    // long as a download may receive nothing (15 s, where the file client waits a minute), or until
    // the views that asked have closed: then the seventh picture of that origin, which it answers,
    // is shown. One that sends a byte now and then, within that bound, holds them no longer: less
    // than the least a download must receive in that while ends it too. Downloads that wait for a
    // slot leave the queue when their views close, and are never sent. The silent case runs at the
    // client's own bound; the dripping one at a shorter bound, dripping within it; the last lengthens
    // it past the case's waits, so that only the closing views can free the slots.
    void silentOriginHoldsItsSlotsBriefly_data() {
        QTest::addColumn<int>("stallMs"); // 0: the client's own
        QTest::addColumn<int>("dripMs");  // 0: silent
        QTest::addColumn<bool>("closeViews");
        QTest::addColumn<int>("waitMs");
        QTest::newRow("nothing received for the stall bound") << 0 << 0 << false << 20000;
        QTest::newRow("a byte now and then, within the stall bound") << 3000 << 1000 << false << kLoadedWait;
        QTest::newRow("the views closed") << kNeverMs << 0 << true << kLoadedWait;
    }
    void silentOriginHoldsItsSlotsBriefly() {
        QFETCH(int, stallMs);
        QFETCH(int, dripMs);
        QFETCH(bool, closeViews);
        QFETCH(int, waitMs);
        pictureloadertesting::setStallBound(stallMs);
        const auto restore = qScopeGuard([] { pictureloadertesting::setStallBound(0); });
        PlatformServer silent;
        QVERIFY(silent.listen());
        const QByteArray png = encoded({30, 20}, "PNG");
        silent.setReply("GET", "/silent/*",
                        dripMs > 0 ? dripping(dripMs) : PlatformReply::raw(200, "image/png", png).delayed(kNeverMs));
        silent.setReply("GET", "/seventh.png", PlatformReply::raw(200, "image/png", png));
        const QString stem = silent.baseUrl() + QStringLiteral("/silent/") + fresh(QStringLiteral("p"));
        std::vector<PictureLoader::Interest> views;
        const auto failures = std::make_shared<QList<PictureLoader::Loaded::Failure>>();
        const auto ask = [&](const QString &source) {
            views.push_back(PictureLoader::newInterest());
            [](QString source, std::weak_ptr<const void> view,
               std::shared_ptr<QList<PictureLoader::Loaded::Failure>> failures) -> QCoro::Task<void> {
                failures->append((co_await PictureLoader::loadResult(source, {}, view)).failure);
            }(source, views.back(), failures);
        };
        for (int i = 0; i < 6; ++i)
            ask(stem + QStringLiteral("-%1.png").arg(i));
        QVERIFY(silent.waitForRequests(6, kLoadedWait));
        const int waiting = closeViews ? 3 : 0; // behind the six, for a slot
        for (int i = 0; i < waiting; ++i)
            ask(stem + QStringLiteral("-waiting%1.png").arg(i));
        const auto seventh = std::make_shared<QSize>();
        [](QString source, std::shared_ptr<QSize> shown) -> QCoro::Task<void> {
            *shown = (co_await PictureLoader::load(source)).size();
        }(silent.baseUrl() + QStringLiteral("/seventh.png"), seventh);
        if (closeViews)
            views.clear();
        QTRY_COMPARE_WITH_TIMEOUT(*seventh, QSize(30, 20), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(failures->size(), 6 + waiting, kLoadedWait);
        const auto expected =
            closeViews ? PictureLoader::Loaded::Failure::dropped : PictureLoader::Loaded::Failure::download;
        QCOMPARE(failures->count(expected), 6 + waiting);
        const QList<RecordedRequest> sent = silent.requests();
        QCOMPARE(sent.size(), 7); // the waiting ones never went, and nothing was asked again
        QCOMPARE(sent.last().path, QStringLiteral("/seventh.png"));
    }

    // Pictures have connections of their own: six pictures of an origin that sends a byte now and
    // then (here for longer than the case runs, at a bound past it) leave the file client every
    // connection it opens there, and a file of that origin is served at once.
    void aFileStartsBesideDrippingPictures() {
        pictureloadertesting::setStallBound(kNeverMs);
        const auto restore = qScopeGuard([] { pictureloadertesting::setStallBound(0); });
        PlatformServer origin;
        QVERIFY(origin.listen());
        origin.setReply("GET", "/dripping/*", dripping(1000));
        const QByteArray document = "%PDF-1.4 a stored file";
        origin.setReply("GET", "/file-service/file/downLoad/f1", PlatformReply::raw(200, "application/pdf", document));
        std::vector<PictureLoader::Interest> views;
        const auto failures = std::make_shared<QList<PictureLoader::Loaded::Failure>>();
        for (int i = 0; i < 6; ++i) {
            const QString source =
                origin.baseUrl() + QStringLiteral("/dripping/%1.png").arg(fresh(QStringLiteral("p")));
            views.push_back(PictureLoader::newInterest());
            [](QString source, std::weak_ptr<const void> view,
               std::shared_ptr<QList<PictureLoader::Loaded::Failure>> failures) -> QCoro::Task<void> {
                failures->append((co_await PictureLoader::loadResult(source, {}, view)).failure);
            }(source, views.back(), failures);
        }
        QVERIFY(origin.waitForRequests(6, kLoadedWait));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("f1.pdf"));
        // Far within the minute the file client would wait for a connection to free.
        const auto saved = testsupport::runTask(
            fileClient().download(origin.baseUrl() + "/file-service/file/downLoad/f1", target), 20000);
        QVERIFY(saved.finished);
        QVERIFY2(!saved.error, qPrintable(errorText(saved.error)));
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), document);
        views.clear();
        QTRY_COMPARE_WITH_TIMEOUT(failures->size(), 6, kLoadedWait);
        QCOMPARE(failures->count(PictureLoader::Loaded::Failure::dropped), 6);
    }

    // An origin that sends just above the slowest pace (17 KiB in each while where 16 KiB is the least) would
    // hold its six slots for as long as its pictures take (48 MiB at that pace: half a day): each download
    // ends within its whole time, its slot goes to the next, and the origin's seventh picture is shown. (The
    // while and the whole time here are a test's: 3 s and 4 s.)
    void aSlowDownloadEndsWithinItsWholeTime() {
        pictureloadertesting::setStallBound(3000);
        pictureloadertesting::setDownloadBound(4000);
        const auto restore = qScopeGuard([] {
            pictureloadertesting::setStallBound(0);
            pictureloadertesting::setDownloadBound(0);
        });
        PictureLoader::setMaxBytes(8 * 1024 * 1024);
        PlatformServer slow;
        QVERIFY(slow.listen());
        // Twice in each while, so that a late timer on a loaded machine leaves the pace kept.
        slow.setReply("GET", "/slow/*",
                      PlatformReply::raw(200, "image/png", QByteArray(4 * 1024 * 1024, 'd')).dripping(1450, 17 * 1024));
        const QByteArray png = encoded({30, 20}, "PNG");
        slow.setReply("GET", "/seventh.png", PlatformReply::raw(200, "image/png", png));
        const auto failures = std::make_shared<QList<PictureLoader::Loaded>>();
        for (int i = 0; i < 6; ++i) {
            [](QString source, std::shared_ptr<QList<PictureLoader::Loaded>> failures) -> QCoro::Task<void> {
                failures->append(co_await PictureLoader::loadResult(source));
            }(slow.baseUrl() + QStringLiteral("/slow/%1.png").arg(fresh(QStringLiteral("p"))), failures);
        }
        QVERIFY(slow.waitForRequests(6, kLoadedWait));
        const auto seventh = std::make_shared<QSize>();
        [](QString source, std::shared_ptr<QSize> shown) -> QCoro::Task<void> {
            *shown = (co_await PictureLoader::load(source)).size();
        }(slow.baseUrl() + QStringLiteral("/seventh.png"), seventh);
        QTRY_COMPARE_WITH_TIMEOUT(*seventh, QSize(30, 20), kLoadedWait);
        QTRY_COMPARE_WITH_TIMEOUT(failures->size(), 6, kLoadedWait);
        for (const PictureLoader::Loaded &failed : *failures) {
            QCOMPARE(failed.failure, PictureLoader::Loaded::Failure::download);
            QVERIFY2(failed.reason.contains(QStringLiteral("in all")), qPrintable(failed.reason));
        }
    }

    // A picture let go at half its bytes (its view scrolled away) keeps them, and shown again it asks for
    // the rest alone where its origin offers ranges of the same picture: no byte is fetched twice. An origin
    // that offers none sends it again from its start, and so does one whose picture changed meanwhile (its
    // entity tag no longer the one the rest was asked for with): the new picture comes whole and is shown.
    void bytesThatArrivedAreNotFetchedAgain_data() {
        QTest::addColumn<bool>("ranges");
        QTest::addColumn<bool>("changed");
        QTest::newRow("ranges offered") << true << false;
        QTest::newRow("no ranges") << false << false;
        QTest::newRow("ranges offered, the picture changed") << true << true;
    }
    void bytesThatArrivedAreNotFetchedAgain() {
        QFETCH(bool, ranges);
        QFETCH(bool, changed);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray picture = noisyPng({200, 150}), newer = noisyPng({120, 90});
        const qint64 size = picture.size(), half = size / 2;
        PlatformServer origin;
        QVERIFY(origin.listen());
        auto asked = std::make_shared<int>(0);
        origin.setHandler("GET", "/picture.png", [=](const RecordedRequest &request) {
            const bool first = (*asked)++ == 0;
            const QByteArray tag = changed && !first ? "\"v2\"" : "\"v1\"";
            const auto offered = [ranges, tag](PlatformReply reply) {
                return ranges ? reply.withHeader("Accept-Ranges", "bytes").withHeader("ETag", tag) : reply;
            };
            const QByteArray range = request.header("Range");
            if (ranges && range.startsWith("bytes=") && range.endsWith('-') && request.header("If-Range") == tag) {
                const qint64 from = range.mid(6).chopped(1).toLongLong();
                return offered(PlatformReply::raw(206, "image/png", picture.mid(from)))
                    .withHeader("Content-Range", "bytes " + QByteArray::number(from) + '-' +
                                                     QByteArray::number(size - 1) + '/' + QByteArray::number(size));
            }
            // The first answer sends half the picture, and the rest only after longer than the case runs.
            if (first)
                return offered(PlatformReply::raw(200, "image/png", picture).dripping(kNeverMs, half));
            return offered(PlatformReply::raw(200, "image/png", changed ? newer : picture));
        });
        const QString source = origin.baseUrl() + QStringLiteral("/picture.png");
        const QUrl address = PictureLoader::addressFor(source);
        auto view = std::make_shared<PictureLoader::Interest>(PictureLoader::newInterest());
        const auto letGo = std::make_shared<std::optional<PictureLoader::Loaded>>();
        [](QString source, std::weak_ptr<const void> view,
           std::shared_ptr<std::optional<PictureLoader::Loaded>> out) -> QCoro::Task<void> {
            *out = co_await PictureLoader::loadResult(source, {}, view);
        }(source, *view, letGo);
        QTRY_COMPARE_WITH_TIMEOUT(pictureloadertesting::arrivedBytes(address), half, kLoadedWait);
        view.reset(); // scrolled away
        QTRY_VERIFY_WITH_TIMEOUT(letGo->has_value(), kLoadedWait);
        QCOMPARE((*letGo)->failure, PictureLoader::Loaded::Failure::dropped);
        QCOMPARE(pictureloadertesting::keptBytes(address), ranges ? half : 0);

        const auto shown = testsupport::runTask(PictureLoader::loadResult(source), 30000);
        QVERIFY(shown.finished);
        QCOMPARE(shown.value->image.size(), changed ? QSize(120, 90) : QSize(200, 150));
        const QList<RecordedRequest> sent = origin.requests();
        QCOMPARE(sent.size(), 2);
        QCOMPARE(sent.last().header("Range"), ranges ? "bytes=" + QByteArray::number(half) + '-' : QByteArray());
        QCOMPARE(origin.bodyBytesSent(), changed ? half + newer.size() : ranges ? size : half + size);
        QCOMPARE(pictureloadertesting::keptBytes(address), 0);
    }

    // A view replaced by a new one of the same address while the picture's bytes land (an article
    // laid out anew when its row is clicked again: the old body's pictures let go, and the new body
    // asks for them once it is laid out) takes the download over: the picture is requested once and
    // shown, at the same size or another.
    void replacedViewTakesTheDownloadOver_data() {
        QTest::addColumn<QSize>("box");
        QTest::newRow("the same size") << QSize();
        QTest::newRow("another size") << QSize(15, 10);
    }
    void replacedViewTakesTheDownloadOver() {
        QFETCH(QSize, box);
        const QString id = fresh(QStringLiteral("replaced"));
        const QByteArray png = encoded({30, 20}, "PNG");
        _server.setReply("GET", "/file-service/file/preview/" + id,
                         PlatformReply::raw(200, "image/png", png).dripping(200, png.size() / 4 + 1));
        auto old = std::make_shared<PictureLoader::Interest>(PictureLoader::newInterest());
        [](QString id, std::weak_ptr<const void> view) -> QCoro::Task<void> {
            (void)co_await PictureLoader::load(id, {}, view);
        }(id, *old);
        QVERIFY(_server.waitForRequests(1, kLoadedWait)); // its first bytes on their way
        const auto view = std::make_shared<PictureLoader::Interest>();
        const auto shown = std::make_shared<QImage>();
        old.reset();
        QTimer::singleShot(10, [id, box, view, shown] {
            *view = PictureLoader::newInterest();
            [](QString id, QSize box, std::weak_ptr<const void> view,
               std::shared_ptr<QImage> shown) -> QCoro::Task<void> {
                *shown = co_await PictureLoader::load(id, {box}, view);
            }(id, box, *view, shown);
        });
        QTRY_VERIFY_WITH_TIMEOUT(!shown->isNull(), kLoadedWait);
        QCOMPARE(shown->width(), box.isValid() ? box.width() : 30);
        QCOMPARE(_server.requests().size(), 1);
    }

    // The decode's last-resort guard costs seconds of a core each time it is reached: a picture it
    // stopped is remembered for the run at that size and the larger ones, by its address (not downloaded
    // again) and by its bytes (the same bytes at another address are downloaded, and not decoded again).
    // Shown smaller, where the guard would not stop it, it is decoded and shown.
    void guardStopIsPaidOnceAtEachSize() {
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray guarded = ownSlowPicture({1200 + _serial, 900});
        // The guard stops the picture at 100 x 100 and above, as a busy machine would at the larger sizes.
        pictureloadertesting::setGuardStop([guarded](QByteArrayView bytes, const PictureTarget &target) {
            return bytes == guarded && (target.box.isEmpty() || target.box.width() >= 100);
        });
        const auto restore = qScopeGuard([] { pictureloadertesting::setGuardStop({}); });
        const QString first = fresh(QStringLiteral("guarded")), second = fresh(QStringLiteral("guarded"));
        for (const QString &id : {first, second})
            _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", guarded));
        const int decodesBefore = pictureloadertesting::decodes();
        const auto loadAt = [](const QString &id, QSize box) {
            return testsupport::runTask(PictureLoader::loadResult(id, {box}), 30000);
        };
        const auto stopped = loadAt(first, {100, 100});
        QVERIFY(stopped.finished);
        QCOMPARE(stopped.value->failure, PictureLoader::Loaded::Failure::refused);
        QCOMPARE(stopped.value->refusal, picturedecode::Refusal::clock);
        QCOMPARE(pictureloadertesting::decodes() - decodesBefore, 2); // the quick lane's share, then the full one
        for (const QSize box : {QSize(100, 100), QSize(300, 200), QSize()}) {
            const auto again = loadAt(first, box);
            QVERIFY(again.finished);
            QCOMPARE(again.value->refusal, picturedecode::Refusal::clock);
        }
        const auto elsewhere = loadAt(second, {});
        QVERIFY(elsewhere.finished);
        QCOMPARE(elsewhere.value->refusal, picturedecode::Refusal::clock);
        QCOMPARE(pictureloadertesting::decodes() - decodesBefore, 2);
        QCOMPARE(_server.requests().size(), 2); // each address once
        const auto smaller = loadAt(first, {60, 60});
        QVERIFY(smaller.finished);
        QCOMPARE(smaller.value->failure, PictureLoader::Loaded::Failure::none);
        QCOMPARE(smaller.value->image.width(), 60);
    }

    // An origin that answers with an error page behind a picture's first bytes (a proxy's page after the
    // picture began, a page served as the picture's type), then with the picture: the broken answer is no
    // verdict on the address, and the picture is shown at the next showing.
    void anErrorPageBehindAPicturesFirstBytesIsForgotten_data() {
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QByteArray>("prefix");
        const QByteArray png = encoded({30, 20}, "PNG"), jpeg = encoded({30, 20}, "JPEG");
        const QByteArray gif = giffixtures::gif({30, 20}, {qRgb(0x62, 0xB9, 0xF6), qRgb(0, 0, 0)},
                                                {giffixtures::plain({0, 0, 30, 20}, 0)});
        QTest::newRow("the PNG signature") << png << png.left(8);
        QTest::newRow("a PNG's header") << png << png.left(33);
        QTest::newRow("a JPEG's first bytes") << jpeg << jpeg.left(20);
        QTest::newRow("GIF89a") << gif << QByteArray("GIF89a");
    }
    void anErrorPageBehindAPicturesFirstBytesIsForgotten() {
        QFETCH(QByteArray, picture);
        QFETCH(QByteArray, prefix);
        const QString id = fresh(QStringLiteral("errorPage"));
        const QByteArray page = prefix + "<html><body><h1>502 Bad Gateway</h1></body></html>";
        auto answered = std::make_shared<int>(0);
        _server.setHandler("GET", "/file-service/file/preview/" + id, [=](const RecordedRequest &) {
            return PlatformReply::raw(200, "image/png", (*answered)++ == 0 ? page : picture);
        });
        const auto broken = testsupport::runTask(PictureLoader::loadResult(id), 30000);
        QVERIFY(broken.finished);
        QCOMPARE(broken.value->failure, PictureLoader::Loaded::Failure::refused);
        const auto shown = testsupport::runTask(PictureLoader::loadResult(id), 30000);
        QVERIFY(shown.finished);
        QCOMPARE(shown.value->failure, PictureLoader::Loaded::Failure::none);
        QCOMPARE(shown.value->image.size(), QSize(30, 20));
    }

    // A picture that passed the quick lane's share is decoded once on its next showing, on the
    // costly lane, whether it is read from the store or downloaded again.
    void costlyPictureGoesToTheCostlyLaneAtOnce_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("from the store") << true;
        QTest::newRow("downloaded again") << false;
    }
    void costlyPictureGoesToTheCostlyLaneAtOnce() {
        QFETCH(bool, stored);
        PictureLoader::setMaxBytes(4 * 1024 * 1024);
        const QByteArray picture = ownSlowPicture({1600 + _serial, 1000});
        const QString id = fresh(QStringLiteral("costlyLane"));
        _server.setReply("GET", "/file-service/file/preview/" + id, PlatformReply::raw(200, "image/png", picture));
        const int first = pictureloadertesting::decodes();
        QVERIFY(!load(id).isNull());
        QCOMPARE(pictureloadertesting::decodes() - first, 2); // the quick lane's share, then the full one
        QVERIFY(QFileInfo::exists(entryPath(id)));
        if (!stored)
            QVERIFY(QFile::remove(entryPath(id)));
        const int second = pictureloadertesting::decodes();
        QVERIFY(!load(id).isNull());
        QCOMPARE(pictureloadertesting::decodes() - second, 1);
        QCOMPARE(_server.requests().size(), stored ? 1 : 2);
    }

    // A picture without a source asks for nothing (a view then shows its default picture).
    void emptySourceAsksForNothing() {
        _server.setReply("GET", "*", PlatformReply::raw(200, "image/png", encoded({4, 3}, "PNG")));
        QVERIFY(!PictureLoader::addressFor(QString()).isValid());
        QVERIFY(load(QString()).isNull());
        QVERIFY(_server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPictureLoader)
#include "tst_picture_loader.moc"
