/*
 * Checks the device id, name, model and version details that PlatformUtils reports on Linux, with
 * a temporary directory standing in for the system root. Tests write files such as etc/machine-id
 * below it, then call the asynchronous getters through QCoro::waitFor, which returns once the
 * coroutine has finished. The device id also passes through StorageManager, whose state is static
 * and shared between tests, so a test that needs the id kept must open the store itself.
 */
#include <QtTest>
#include <QCoroTask>
#include "manager/storage_manager.h"
#include "manager/device_utils.h"
#include "manager/sp_helper.h"
#include "util/random_util.h"
#include "config/build_settings.h"
#include "support/test_env.h"

namespace {
const QRegularExpression kRandomPart(QStringLiteral("^[0-9A-Za-z]{20}$"));

// Missing parent directories are created first, because QFile::open does not create them and the
// fresh root has no etc.
void writeFile(const QString &path, const QByteArray &bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}
} // namespace

class TestDeviceUtils : public QObject {
    Q_OBJECT
    QTemporaryDir _root;

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        StorageManager::setKeychainService(testenv::uniqueKeychainService());
        QVERIFY(_root.isValid());
        PlatformUtils::setSystemRootForTesting(_root.path());
    }

    // QtTest runs this before each data row too, so a row such as "no file" does not find the
    // machine-id or the stored id of the row before.
    void init() {
        StorageManager::resetForTesting();
        QFile::remove(StorageManager::storePath());
        QFile::remove(_root.filePath("etc/machine-id"));
    }

    void randomBit() {
        QSet<QString> seen;
        QSet<QChar> chars;
        for (int i = 0; i < 200; ++i) {
            const QString text = RandomUtil::randomBit();
            QVERIFY2(kRandomPart.match(text).hasMatch(), qPrintable(text));
            seen.insert(text);
            for (QChar c : text)
                chars.insert(c);
        }
        QCOMPARE(seen.size(), 200);
        // Without one letter case there could be at most 36 distinct characters, and without
        // digits at most 52, so more than 55 needs all three kinds. With 4000 characters drawn, a
        // miss by chance is negligible.
        QVERIFY(chars.size() > 55); // digits, lower and upper case letters all occur
    }

    // The machine id leaves the machine only as an application-specific hash.
    void deviceIdFromMachineId_data() {
        QTest::addColumn<QByteArray>("machineId"); // file content; "<none>" for no file
        QTest::addColumn<bool>("random");
        QTest::newRow("machine id") << QByteArray("3d1214b0c9f54ae1a8a4c3b1f0e2d7a6\n") << false;
        QTest::newRow("8 characters") << QByteArray("abcdefgh") << false;
        // The file has eight bytes but only seven characters once the newline is trimmed. The
        // minimum of 8 applies to the trimmed text, so this row expects a random id.
        QTest::newRow("7 characters") << QByteArray("abcdefg\n") << true;
        QTest::newRow("empty file") << QByteArray("") << true;
        QTest::newRow("no file") << QByteArray("<none>") << true;
    }
    void deviceIdFromMachineId() {
        QFETCH(QByteArray, machineId);
        QFETCH(bool, random);
        if (machineId != "<none>")
            writeFile(_root.filePath("etc/machine-id"), machineId);
        QVERIFY(QCoro::waitFor(StorageManager::init()));

        const QString id = QCoro::waitFor(PlatformUtils::getDeviceId());
        QVERIFY(id.startsWith("linux-"));
        const QString identifier = id.mid(6);
        if (random) {
            QVERIFY2(kRandomPart.match(identifier).hasMatch(), qPrintable(id));
        } else {
            QVERIFY2(QRegularExpression("^[0-9a-f]{64}$").match(identifier).hasMatch(), qPrintable(id));
            // The newline is trimmed off first; with it the search could never match and the check
            // would prove nothing.
            QVERIFY(!id.contains(QString::fromLatin1(machineId.trimmed())));
            QCOMPARE(QCoro::waitFor(PlatformUtils::getUniqueId()), std::optional<QString>(identifier));
        }
        QCOMPARE(SpHelper::getUserToken(), QString()); // unrelated state untouched
        QCOMPARE(StorageManager::getString("kDeviceId"), id);
        // In the random rows only the stored value can make this second call agree with the first.
        QCOMPARE(QCoro::waitFor(PlatformUtils::getDeviceId()), id);

        // Forgotten and formed again: the same for a real machine id, a new random one otherwise.
        QVERIFY(QCoro::waitFor(StorageManager::remove("kDeviceId")));
        const QString again = QCoro::waitFor(PlatformUtils::getDeviceId());
        // One comparison serves both kinds of row: the hash of an unchanged file comes out the
        // same, so equality is expected exactly when random is false.
        QCOMPARE(again == id, !random);
    }

    void storedIdWinsAndUnopenedStoreFormsAnew() {
        writeFile(_root.filePath("etc/machine-id"), "3d1214b0c9f54ae1a8a4c3b1f0e2d7a6");
        // Nothing stored and the store not open: every call forms the id anew.
        QVERIFY(!StorageManager::isOpen());
        const QString a = QCoro::waitFor(PlatformUtils::getDeviceId());
        QCOMPARE(QCoro::waitFor(PlatformUtils::getDeviceId()), a);
        // With the file present the two calls above agree because its hash is stable. Without it
        // each call draws a new random part, and the differing results show that nothing was kept
        // in between.
        QFile::remove(_root.filePath("etc/machine-id"));
        QVERIFY(QCoro::waitFor(PlatformUtils::getDeviceId()) != QCoro::waitFor(PlatformUtils::getDeviceId()));

        // A stored id stays even when the machine has changed since.
        QVERIFY(QCoro::waitFor(StorageManager::init()));
        QVERIFY(QCoro::waitFor(StorageManager::putString("kDeviceId", "windows-OLD-COMPUTER")));
        writeFile(_root.filePath("etc/machine-id"), "ffffffffffffffffffffffffffffffff");
        QCOMPARE(QCoro::waitFor(PlatformUtils::getDeviceId()), QStringLiteral("windows-OLD-COMPUTER"));
    }

    void deviceNameAndModel_data() {
        QTest::addColumn<QByteArray>("osRelease"); // "<none>": no file
        QTest::addColumn<QByteArray>("lsbRelease");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("model");
        QTest::newRow("os-release quoted") << QByteArray("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n")
                                           << QByteArray("<none>") << "Debian GNU/Linux 12 (bookworm)" << "Debian GNU/Linux";
        // The file itself contains \"hi\" with backslashes, which must be unescaped. X_NAME comes
        // last, so a parser that matched only the end of a key could return "no" as the model.
        QTest::newRow("unquoted, comments, escapes") << QByteArray("# c\nNAME=Fedora\nPRETTY_NAME=\"Say \\\"hi\\\"\"\nX_NAME=no\n")
                                                      << QByteArray("<none>") << "Say \"hi\"" << "Fedora";
        // Here os-release exists but lacks both keys. The name then comes from
        // DISTRIB_DESCRIPTION, while the model does not use that text and ends at "Linux".
        QTest::newRow("lsb-release fallback") << QByteArray("ID=x\n") << QByteArray("DISTRIB_DESCRIPTION=\"Ubuntu 22.04 LTS\"\n")
                                              << "Ubuntu 22.04 LTS" << "Linux";
        QTest::newRow("nothing") << QByteArray("<none>") << QByteArray("<none>") << "Linux" << "Linux";
    }
    void deviceNameAndModel() {
        QFETCH(QByteArray, osRelease);
        QFETCH(QByteArray, lsbRelease);
        QFETCH(QString, name);
        QFETCH(QString, model);
        QFile::remove(_root.filePath("etc/os-release"));
        QFile::remove(_root.filePath("etc/lsb-release"));
        if (osRelease != "<none>")
            writeFile(_root.filePath("etc/os-release"), osRelease);
        if (lsbRelease != "<none>")
            writeFile(_root.filePath("etc/lsb-release"), lsbRelease);
        QCOMPARE(QCoro::waitFor(PlatformUtils::getDeviceName()), name);
        QCOMPARE(QCoro::waitFor(PlatformUtils::getDeviceMode()), model);
    }

    void applicationInformation() {
        QCOMPARE(PlatformUtils::getDevicePlatform(), QStringLiteral("linux"));
        QCOMPARE(QCoro::waitFor(PlatformUtils::getAppVersion()), QStringLiteral(APP_VERSION_NAME));
        QCOMPARE(PlatformUtils::appVersion(), QStringLiteral(APP_VERSION_NAME));
        QCOMPARE(QCoro::waitFor(PlatformUtils::getAppBuildVersion()), QStringLiteral(APP_VERSION_CODE));
        QVERIFY(!QCoro::waitFor(PlatformUtils::getAppBundleId()).isEmpty());

        // This machine's own id never appears in what is sent.
        QFile real("/etc/machine-id");
        if (real.open(QIODevice::ReadOnly)) {
            const QByteArray raw = real.readAll().trimmed();
            // With an empty root the id is formed from the real /etc/machine-id. The root is put
            // back before the checks, because a failing QVERIFY returns at once and would leave
            // the real system in use.
            PlatformUtils::setSystemRootForTesting(QString());
            const auto unique = QCoro::waitFor(PlatformUtils::getUniqueId());
            PlatformUtils::setSystemRootForTesting(_root.path());
            if (raw.size() >= 8) {
                QVERIFY(unique);
                QVERIFY(!unique->contains(QString::fromLatin1(raw), Qt::CaseInsensitive));
                QCOMPARE(unique, PlatformUtils::appSpecificMachineId(raw));
            }
        }
    }
};

QTEST_GUILESS_MAIN(TestDeviceUtils)
#include "tst_device_utils.moc"
