// The cache size text and clearing of the application's own cache directory, and file-name suffixes.
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/file_util.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

namespace {
// Creates the parent folders first, because opening a file for writing does not create them. The
// result is true only if the file opens and all size bytes are accepted, so callers wrap it in
// QVERIFY to stop a case whose setup failed.
bool writeBytes(const QString &path, qint64 size) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray(size, 'x')) == size;
}
} // namespace

// Qt Test runs each private slot as a case, calling init() before every one, and feeds the rows of
// a _data slot to the slot of the same name. The cache cases build files under _cache, run the
// tasks from FileUtil through testsupport::runTask and then look at the disk and the rendered
// size. All of them share that one real directory, so a case that locks a folder or swaps the
// directory must undo it before it ends.
class TestFileUtil : public QObject {
    Q_OBJECT
    QString _cache;

private slots:
    void initTestCase() {
        // Must come before the first cacheDir() call, since init() recursively deletes whatever
        // path that call returns.
        testenv::isolateSettings();
        _cache = FileUtil::cacheDir();
    }
    void init() {
        // A fresh, empty cache directory for every case.
        QDir(_cache).removeRecursively();
        // Asking again is what brings the directory back after the removal; the cases expect it to
        // exist without creating it themselves.
        _cache = FileUtil::cacheDir();
    }

    void renderSize_data() {
        QTest::addColumn<double>("bytes");
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("text");
        // With given false the number is ignored and renderSize() receives std::nullopt, which
        // must read the same as a real zero.
        QTest::newRow("nothing") << 0.0 << false << "0.00B";
        QTest::newRow("zero") << 0.0 << true << "0.00B";
        // A unit is left only when the value is above 1024, not at it: 1024 stays in bytes, while
        // 1025 / 1024 = 1.001 shows as 1.00K.
        QTest::newRow("exactly 1024 stays in bytes") << 1024.0 << true << "1024.00B";
        QTest::newRow("one byte more") << 1025.0 << true << "1.00K";
        QTest::newRow("one and a half K") << 1536.0 << true << "1.50K";
        // The same limit one unit up: 1048576 / 1024 is exactly 1024, so the text stays in K.
        QTest::newRow("1024 K") << 1024.0 * 1024 << true << "1024.00K";
        QTest::newRow("megabytes") << 5.25 * 1024 * 1024 << true << "5.25M";
        QTest::newRow("G is the largest unit") << 2048.0 * 1024 * 1024 * 1024 << true << "2048.00G";
    }
    void renderSize() {
        QFETCH(double, bytes);
        QFETCH(bool, given);
        QFETCH(QString, text);
        QCOMPARE(FileUtil::renderSize(given ? std::optional<double>(bytes) : std::nullopt), text);
    }

    void fileExtension_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("pdf") << "a.pdf" << "pdf";
        QTest::newRow("case kept") << "scan.JPG" << "JPG";
        QTest::newRow("last point") << "archive.tar.gz" << "gz";
        QTest::newRow("no point") << "readme" << "pdf";
        // A point at the very start does not begin a suffix, so the name falls back to pdf like
        // one without a point.
        QTest::newRow("only a leading point") << ".hidden" << "pdf";
        // Here a point is found with nothing after it, which gives an empty suffix and not the pdf
        // fallback.
        QTest::newRow("ends in a point") << "name." << "";
        QTest::newRow("empty") << "" << "pdf";
    }
    void fileExtension() {
        QFETCH(QString, name);
        QFETCH(QString, suffix);
        QCOMPARE(FileUtil::fileExtension(name), suffix);
    }

    void normalizedSuffix_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("normal");
        QTest::newRow("capitals") << "PDF" << "pdf";
        QTest::newRow("leading point") << ".Docx" << "docx";
        QTest::newRow("plain") << "png" << "png";
    }
    void normalizedSuffix() {
        QFETCH(QString, given);
        QFETCH(QString, normal);
        QCOMPARE(FileUtil::normalizedSuffix(given), normal);
    }

    void cacheDirectoryIsTheApplicationsOwn() {
        QVERIFY(!_cache.startsWith(QDir::tempPath() + QLatin1Char('/')) || _cache.contains(QLatin1String("qttest")));
        const QFileInfo info(_cache);
        QVERIFY(info.isDir());
        // The mask keeps just these three bits, so the comparison with an empty set fails if any
        // one of them is granted.
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        QVERIFY(FileUtil::imageCacheDir().startsWith(_cache + QLatin1Char('/')));
    }

    void measuresAndClearsTheCache() {
        QVERIFY(writeBytes(_cache + "/a.bin", 1000));
        // Nested two folders deep so that the total needs a recursive walk: 1000 + 1048 = 2048
        // bytes, or 2.00K.
        QVERIFY(writeBytes(_cache + "/images/data8/b.bin", 1048));
        const auto size = testsupport::runTask(FileUtil::loadCacheFormatSize());
        // QVERIFY returns from the case on failure, so the value below is not dereferenced when
        // the task failed.
        QVERIFY(size.finished && !size.error);
        QCOMPARE(*size.value, QStringLiteral("2.00K"));

        const auto cleared = testsupport::runTask(FileUtil::clearCache());
        QVERIFY(cleared.finished && *cleared.value);
        QVERIFY(QFileInfo(_cache).isDir()); // the directory itself stays
        // Hidden is needed in the filter, or a leftover dot file would go unnoticed.
        QVERIFY(QDir(_cache).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty());
        QCOMPARE(*testsupport::runTask(FileUtil::loadCacheFormatSize()).value, QStringLiteral("0.00B"));
    }

    void clearingAnEmptyCacheLeavesIt() {
        QVERIFY(*testsupport::runTask(FileUtil::clearCache()).value);
        QVERIFY(QFileInfo(_cache).isDir());
        QCOMPARE(*testsupport::runTask(FileUtil::loadCacheFormatSize()).value, QStringLiteral("0.00B"));
    }

    // A link inside the cache that points outside it is neither measured through nor followed
    // when clearing: only the link goes.
    void symbolicLinksOutOfTheCacheAreNeverFollowed() {
        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QVERIFY(writeBytes(outside.filePath("keep/precious.bin"), 5000));
        QVERIFY(writeBytes(outside.filePath("single.bin"), 7000));
        QVERIFY(writeBytes(_cache + "/own.bin", 100));
        QVERIFY(QFile::link(outside.filePath("keep"), _cache + "/link-to-dir"));
        QVERIFY(QFile::link(outside.filePath("single.bin"), _cache + "/link-to-file"));

        // Only own.bin counts; the 5000 and 7000 bytes behind the links would push the text into
        // K.
        QCOMPARE(*testsupport::runTask(FileUtil::loadCacheFormatSize()).value, QStringLiteral("100.00B"));
        QVERIFY(*testsupport::runTask(FileUtil::clearCache()).value);

        QVERIFY(QFileInfo::exists(outside.filePath("keep/precious.bin")));
        QCOMPARE(QFileInfo(outside.filePath("keep/precious.bin")).size(), 5000);
        QVERIFY(QFileInfo::exists(outside.filePath("single.bin")));
        // isSymLink() examines the link itself, whereas exists() would answer for its target.
        QVERIFY(!QFileInfo(_cache + "/link-to-dir").isSymLink());
        QVERIFY(!QFileInfo(_cache + "/link-to-file").isSymLink());
        QVERIFY(!QFileInfo::exists(_cache + "/own.bin"));
    }

    // The cache directory itself replaced by a link: nothing behind it is counted or deleted.
    void aCacheDirectoryReplacedByALinkIsNotWalked() {
        QTemporaryDir outside;
        QVERIFY(writeBytes(outside.filePath("victim.bin"), 300));
        QVERIFY(QDir(_cache).removeRecursively());
        QVERIFY(QFile::link(outside.path(), _cache));
        QCOMPARE(*testsupport::runTask(FileUtil::loadCacheFormatSize()).value, QStringLiteral("0.00B"));
        QVERIFY(*testsupport::runTask(FileUtil::clearCache()).value);
        QVERIFY(QFileInfo::exists(outside.filePath("victim.bin")));
        // Removes the link and not the folder behind it, so the next init() does not start its
        // recursive removal through a link.
        QFile::remove(_cache);
    }

    void aFileThatCannotBeDeletedStaysAndIsCounted() {
        if (::geteuid() == 0)
            QSKIP("the superuser deletes from a read-only folder");
        QVERIFY(writeBytes(_cache + "/locked/in-use.bin", 2000));
        QVERIFY(writeBytes(_cache + "/loose.bin", 10));
        // Deleting an entry needs write permission on its folder. Read and execute remain, so
        // in-use.bin can still be found and measured: 2000 / 1024 = 1.95K.
        QFile::setPermissions(_cache + "/locked", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!*testsupport::runTask(FileUtil::clearCache()).value); // said, not hidden
        QVERIFY(!QFileInfo::exists(_cache + "/loose.bin"));            // the rest still goes
        QVERIFY(QFileInfo::exists(_cache + "/locked/in-use.bin"));
        QCOMPARE(*testsupport::runTask(FileUtil::loadCacheFormatSize()).value, QStringLiteral("1.95K"));
        // Gives write permission back so that the next init() can empty the folder.
        QFile::setPermissions(_cache + "/locked", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    void anUnreadableDirectoryFailsTheMeasurement() {
        if (::geteuid() == 0)
            QSKIP("the superuser reads every folder");
        QVERIFY(writeBytes(_cache + "/closed/x.bin", 10));
        // Without read permission the folder cannot be listed, and the task must report an error
        // instead of a total that leaves it out.
        QFile::setPermissions(_cache + "/closed", QFileDevice::WriteOwner);
        const auto size = testsupport::runTask(FileUtil::loadCacheFormatSize());
        QVERIFY(size.finished);
        QVERIFY(size.error);
        QFile::setPermissions(_cache + "/closed", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// Runs the cases with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestFileUtil)
#include "tst_file_util.moc"
