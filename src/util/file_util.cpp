#include "util/file_util.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>
#include <atomic>
#include <stdexcept>

namespace {
std::atomic<quint64> g_clearings{0};

constexpr auto kEntries = QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

// The cache directory only when it is a real directory: a link put in its place is never walked.
std::optional<QString> walkableCacheDir() {
    const QString dir = FileUtil::cacheDir();
    const QFileInfo info(dir);
    if (info.isSymLink() || !info.isDir())
        return std::nullopt;
    return dir;
}
} // namespace

QString FileUtil::cacheDir() {
    QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    if (dir.isEmpty())
        dir = QDir::homePath() + QStringLiteral("/.cache/orvalin");
    if (!QFileInfo::exists(dir) && QDir().mkpath(dir))
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return dir;
}

QString FileUtil::imageCacheDir() { return cacheDir() + QStringLiteral("/images"); }

qint64 FileUtil::totalSizeOfFilesInDir(const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return 0;
    if (!info.exists())
        throw std::runtime_error("entry vanished while measuring");
    if (info.isFile())
        return info.size();
    if (!info.isDir())
        return 0;
    QDir dir(path);
    if (!dir.isReadable())
        throw std::runtime_error("directory cannot be read");
    qint64 total = 0;
    for (const QFileInfo &entry : dir.entryInfoList(kEntries))
        total += totalSizeOfFilesInDir(entry.filePath());
    return total;
}

bool FileUtil::delDir(const QString &path) {
    const QFileInfo info(path);
    if (info.isSymLink())
        return QFile::remove(path); // the link itself, never what it points to
    if (info.isDir()) {
        QDir dir(path);
        bool all = true;
        for (const QFileInfo &entry : dir.entryInfoList(kEntries))
            all = delDir(entry.filePath()) && all;
        return QDir().rmdir(path) && all; // only succeeds once empty; a file in use keeps it
    }
    if (info.exists())
        return QFile::remove(path);
    return true; // already gone
}

QCoro::Task<QString> FileUtil::loadCacheFormatSize() {
    const std::optional<QString> dir = walkableCacheDir();
    if (!dir)
        co_return renderSize(0);
    // A large cache takes a while; the walk stays off the user-interface thread.
    // Exceptions do not cross the worker's future as themselves: carry the failure as a value.
    const std::optional<qint64> total = co_await QtConcurrent::run([d = *dir]() -> std::optional<qint64> {
        try {
            return totalSizeOfFilesInDir(d);
        } catch (const std::exception &) {
            return std::nullopt;
        }
    });
    if (!total)
        throw std::runtime_error("the cache could not be measured");
    co_return renderSize(double(*total));
}

QCoro::Task<bool> FileUtil::clearCache() {
    const std::optional<QString> dir = walkableCacheDir();
    if (!dir)
        co_return true;
    const bool all = co_await QtConcurrent::run([d = *dir] {
        // The writers wait (on their workers) until the folder is empty.
        const QWriteLocker writers(&cacheWriteLock());
        bool ok = true;
        for (const QFileInfo &entry : QDir(d).entryInfoList(kEntries))
            ok = delDir(entry.filePath()) && ok;
        ++g_clearings;
        return ok;
    });
    co_return all;
}

QReadWriteLock &FileUtil::cacheWriteLock() {
    static QReadWriteLock lock;
    return lock;
}

quint64 FileUtil::cacheClearings() { return g_clearings.load(); }

QString FileUtil::renderSize(std::optional<double> value) {
    static const char units[] = {'B', 'K', 'M', 'G'};
    double v = value.value_or(0);
    int unit = 0;
    while (v > 1024 && unit < 3) {
        v /= 1024;
        ++unit;
    }
    return QString::number(v, 'f', 2) + QLatin1Char(units[unit]);
}

QString FileUtil::fileExtension(const QString &name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    if (name.isEmpty() || dot <= 0)
        return QStringLiteral("pdf");
    return name.mid(dot + 1);
}

QString FileUtil::normalizedSuffix(const QString &suffix) {
    QString s = suffix.trimmed().toLower();
    if (s.startsWith(u'.'))
        s.remove(0, 1);
    return s;
}
