#include "util/regular_file.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace regularfile {

#if defined(Q_OS_UNIX)
int open(const QString &path, Links links, struct stat *st) {
    const QByteArray name = QFile::encodeName(path);
    if (links == Links::follow) {
        // Looked at before it is opened: opening some devices does something of its own.
        if (::stat(name.constData(), st) != 0)
            return -1;
        if (!S_ISREG(st->st_mode)) {
            errno = EINVAL;
            return -1;
        }
    }
    // O_NONBLOCK: a pipe put in the file's place meanwhile opens at once, and is refused below.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | (links == Links::refuse ? O_NOFOLLOW : 0);
    const int fd = ::open(name.constData(), flags);
    if (fd < 0)
        return -1;
    if (::fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

std::optional<QByteArray> readUpTo(int fd, qint64 limit) {
    // The buffer takes what is left of the file at once: a picture of many MB is not grown piece by
    // piece, each growth copying what came before. One that grows meanwhile is read on, to the limit.
    struct stat st {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    const qint64 left = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && at >= 0 ? qint64(st.st_size) - at : 0;
    QByteArray out;
    out.reserve(qsizetype(std::clamp<qint64>(left, 0, limit)));
    char chunk[64 * 1024];
    while (out.size() < limit) {
        const ssize_t got = ::read(fd, chunk, size_t(std::min<qint64>(sizeof chunk, limit - out.size())));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        out.append(chunk, got);
    }
    return out;
}

namespace {
Picked::Status whyNotOpened(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG: return Picked::missing;
    case ELOOP: return Picked::linkLoop;
    case EINVAL:
    case ENXIO: return Picked::notAFile; // ENXIO: a socket, or a device with nothing behind it
    case EACCES:
    case EPERM: return Picked::denied;
    default: return Picked::failed;
    }
}
} // namespace

Picked readPicked(const QString &path, qint64 limit) {
    struct stat st {};
    const int fd = open(path, Links::follow, &st);
    if (fd < 0)
        return {whyNotOpened(errno), {}};
    Picked out;
    if (st.st_size > limit) {
        const std::optional<QByteArray> head = readUpTo(fd, kHead);
        out = {head ? Picked::tooLong : Picked::failed, head.value_or(QByteArray())};
    } else if (std::optional<QByteArray> bytes = readUpTo(fd, limit + 1); !bytes) {
        out = {Picked::failed, {}};
    } else if (bytes->size() > limit) { // it grew since it was measured
        out = {Picked::tooLong, bytes->left(kHead)};
    } else {
        out = {Picked::read, std::move(*bytes)};
    }
    ::close(fd);
    return out;
}
#else
Picked readPicked(const QString &path, qint64 limit) {
    const QFileInfo info(path);
    if (!info.exists())
        return {Picked::missing, {}};
    if (!info.isFile())
        return {Picked::notAFile, {}};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {file.error() == QFileDevice::PermissionsError ? Picked::denied : Picked::failed, {}};
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        return {Picked::tooLong, bytes.left(kHead)};
    return {Picked::read, std::move(bytes)};
}
#endif

} // namespace regularfile
