// Reading a file that might be anything: what a picked path turns out to be, and a file read into one
// buffer of its own size.
#include "util/regular_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <unistd.h>

using regularfile::Picked;

Q_DECLARE_METATYPE(regularfile::Picked::Status)

namespace {
QString write(const QTemporaryDir &dir, const QString &name, qint64 bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    QByteArray data(qsizetype(bytes), '\0');
    for (qsizetype i = 0; i < data.size(); ++i)
        data[i] = char(i * 7 + i / 251);
    file.write(data);
    return path;
}

// A chain of `links` links named `name`0, `name`1, ... in `dir`, the last one leading to `target`;
// the path of the first.
QString chain(const QTemporaryDir &dir, const QString &name, int links, const QString &target) {
    QString next = target;
    for (int i = links - 1; i >= 0; --i) {
        const QString link = dir.filePath(name + QString::number(i));
        if (!QFile::link(next, link))
            return {};
        next = link;
    }
    return next;
}
} // namespace

class TestRegularFile : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

private slots:
    // What a picked path is told as. A link that loops, or a chain of more links than the system
    // follows, is neither a missing file nor a file: it is told as what it is.
    void readPicked_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Picked::Status>("status");
        const QString photo = write(_dir, QStringLiteral("照片.jpg"), 1000);
        QTest::newRow("a file") << photo << Picked::read;
        QTest::newRow("nothing there") << _dir.filePath(QStringLiteral("没有.jpg")) << Picked::missing;
        QTest::newRow("a link to nothing")
            << chain(_dir, QStringLiteral("断开"), 1, _dir.filePath(QStringLiteral("无"))) << Picked::missing;
        QTest::newRow("a folder") << _dir.path() << Picked::notAFile;
        QTest::newRow("longer than the limit") << write(_dir, QStringLiteral("大图.jpg"), 5000) << Picked::tooLong;
        // a → b → a
        const QString a = _dir.filePath(QStringLiteral("环a.jpg")), b = _dir.filePath(QStringLiteral("环b.jpg"));
        QTest::newRow("a link loop") << (QFile::link(b, a) && QFile::link(a, b) ? a : QString()) << Picked::linkLoop;
        QTest::newRow("a link to itself")
            << chain(_dir, QStringLiteral("自身"), 1, _dir.filePath(QStringLiteral("自身0"))) << Picked::linkLoop;
        // Linux follows 40 links in one path, and no more.
        QTest::newRow("a chain of 40 links to a photo")
            << chain(_dir, QStringLiteral("链40_"), 40, photo) << Picked::read;
        QTest::newRow("a chain of 41 links to a photo")
            << chain(_dir, QStringLiteral("链41_"), 41, photo) << Picked::linkLoop;
    }
    void readPicked() {
        QFETCH(QString, path);
        QFETCH(Picked::Status, status);
        QVERIFY(!path.isEmpty());
        const Picked picked = regularfile::readPicked(path, 4096);
        QCOMPARE(picked.status, status);
        if (status == Picked::read)
            QCOMPARE(picked.bytes.size(), 1000);
    }

    // A file is read into one buffer of its own size, from where the descriptor stands, to the limit:
    // no more memory is held than the bytes read.
    void readUpToHoldsTheFileOnce_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("limit");
        QTest::newRow("empty") << qint64(0) << qint64(0) << qint64(1 << 20);
        QTest::newRow("one byte") << qint64(1) << qint64(0) << qint64(1 << 20);
        QTest::newRow("64 KiB and one") << qint64(65537) << qint64(0) << qint64(1 << 20);
        QTest::newRow("3 MiB and 5") << qint64(3 * 1024 * 1024 + 5) << qint64(0) << qint64(48 << 20);
        QTest::newRow("3 MiB from the middle") << qint64(3 * 1024 * 1024) << qint64(1234567) << qint64(48 << 20);
        QTest::newRow("past the limit") << qint64(3 * 1024 * 1024) << qint64(0) << qint64(2 * 1024 * 1024 + 3);
    }
    void readUpToHoldsTheFileOnce() {
        QFETCH(qint64, bytes);
        QFETCH(qint64, from);
        QFETCH(qint64, limit);
        const QString path = write(_dir, QStringLiteral("read_%1_%2").arg(bytes).arg(from), bytes);
        QFile whole(path);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        const QByteArray expected = whole.readAll().mid(from, limit);
        struct stat st {};
        const int fd = regularfile::open(path, regularfile::Links::refuse, &st);
        QVERIFY(fd >= 0);
        const auto closeIt = qScopeGuard([fd] { ::close(fd); });
        QCOMPARE(::lseek(fd, off_t(from), SEEK_SET), off_t(from));
        const std::optional<QByteArray> read = regularfile::readUpTo(fd, limit);
        QVERIFY(read);
        QCOMPARE(read->size(), expected.size());
        QVERIFY(*read == expected);
        QVERIFY2(read->capacity() <= read->size() + 64,
                 qPrintable(QStringLiteral("%1 bytes held for %2 read").arg(read->capacity()).arg(read->size())));
    }
};

QTEST_GUILESS_MAIN(TestRegularFile)
#include "tst_regular_file.moc"
