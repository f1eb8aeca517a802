#pragma once
// Reading a file that might be anything: only a regular file is read, and opening one never waits. A
// pipe, a socket or a device put where a picture is expected (named photo.jpg, or a link to one) would
// otherwise hold the thread that opened it for good: a pipe opened the ordinary way waits for a writer
// that never comes.
//
// A file the user picked is read through its links (the user's own link to a photo is the photo); a
// file of the client's own (its picture store) never follows one.
#include <QByteArray>
#include <QString>
#include <optional>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace regularfile {

#if defined(Q_OS_UNIX)
enum class Links { follow, refuse };

// The file at `path` opened for reading when it is a regular file, never waiting for a writer; *st
// describes what was opened. -1 otherwise, the reason in errno (ENOENT: nothing there; ELOOP: a link
// that is not followed; EINVAL: no regular file; EMFILE, ENFILE: the process or the system has no
// descriptor to spare, nothing about the file).
int open(const QString &path, Links links, struct stat *st);

// At most `limit` bytes of an open file, read from where it stands to its end; nullopt on an error.
std::optional<QByteArray> readUpTo(int fd, qint64 limit);
#endif

// What came of reading a file the user picked.
struct Picked {
    enum Status {
        read,     // bytes: the whole file
        missing,  // nothing there (or a link to nothing)
        linkLoop, // a link that leads back to itself, or a chain of more links than the system follows
        notAFile, // a folder, a pipe, a socket or a device
        denied,   // the user may not read it
        failed,   // it could not be read (a disk error, no descriptor to spare)
        tooLong,  // longer than the limit: bytes holds its first kHead bytes
    } status = missing;
    QByteArray bytes;
};
inline constexpr qint64 kHead = 16;

// The file the user picked at `path`, when it is a regular file of at most `limit` bytes.
Picked readPicked(const QString &path, qint64 limit);

} // namespace regularfile
