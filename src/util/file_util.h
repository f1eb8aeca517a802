#pragma once
// File operations of the settings page and the file viewer: the size of the application's own cache
// and its clearing, a byte count as a short text, and the suffix of a file name.
//
// The cache directory is the application's own cache location (never the shared temporary
// directory), created by the application with owner-only rights. Measuring and clearing walk it
// without following symbolic links, so nothing outside it is ever counted or deleted.
#include <QCoroTask>
#include <QReadWriteLock>
#include <QString>
#include <optional>

class FileUtil {
public:
    // The application's cache directory, created (0700) when missing.
    static QString cacheDir();
    // Where network pictures are cached, inside cacheDir().
    static QString imageCacheDir();

    // The size text of everything in the cache directory; measured on a worker thread. Throws
    // std::runtime_error when an entry cannot be measured (the caller keeps its old text).
    static QCoro::Task<QString> loadCacheFormatSize();
    // Deletes everything inside the cache directory (the directory itself stays). False when an entry
    // could not be deleted: the rest is still deleted, and the caller tells the user.
    static QCoro::Task<bool> clearCache();
    // Whoever writes into the cache directory (the picture store) holds this for reading while it
    // writes; clearing holds it alone, so a clearing never meets a file being written, and a writer
    // never writes into a folder being emptied.
    static QReadWriteLock &cacheWriteLock();
    // How often the cache has been cleared in this run: an index of the cache's files that saw
    // another number counts files that are gone.
    static quint64 cacheClearings();

    // "1.50K": two decimals and one of B, K, M, G (steps of 1024; exactly 1024 stays in the lower
    // unit; G is the largest). No value gives "0.00B".
    static QString renderSize(std::optional<double> value);
    // What follows the last "." of a name, case kept; "pdf" when there is no point or only a leading
    // one.
    static QString fileExtension(const QString &name);
    // The suffix in the form the file controls compare: lower case, no point.
    static QString normalizedSuffix(const QString &suffix);

    // The bytes under an entry, not following symbolic links (a link counts 0). Throws
    // std::runtime_error on an entry that vanished or a directory that cannot be read.
    static qint64 totalSizeOfFilesInDir(const QString &path);
    // Deletes an entry with everything below it; a symbolic link is removed, never followed. An entry
    // that cannot be deleted stays and the walk goes on; false when anything stayed.
    static bool delDir(const QString &path);
};
