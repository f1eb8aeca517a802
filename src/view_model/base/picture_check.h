#pragma once
// A picture picked from this computer is looked at before it is sent: only what the client itself
// would show goes to the platform (a text file named .jpg, a BMP, a photo past the decoder's bounds or
// a broken one would be stored, and then shown as the default picture everywhere). The file is read
// and decoded off the user-interface thread, on the lane of the picture a user picked, at a small size
// (a JPEG decodes at an eighth of its size); the decode runs through all of the picture's data, so a
// cut or broken file is told as well.
//
// What a slot takes is named by its picker's extensions (k_file_picker.h): ".jpg"/".jpeg" take JPEG,
// ".png" PNG, ".gif" GIF, told by the file's first bytes, never by its name; "pdf", "doc" and "docx"
// take a document of that name, which is sent as it is.
//
// Only a regular file is read, through the user's own links, and nothing waits for it: a pipe, a
// socket or a device picked under a picture's name is refused at once, and the lane goes on.
//
// One message per refusal, used by every caller, says why and what is accepted.
#include "util/k_file_picker.h"
#include "util/picture_decode.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

namespace picturecheck {

// What the client shows as a picture: a stored file's preview names these.
inline const QStringList kShownPictureExtensions = {QStringLiteral(".jpg"), QStringLiteral(".png"),
                                                    QStringLiteral(".gif")};

// "JPG、PNG格式的图片", "JPG、PNG格式的图片或PDF文件", ...: what `extensions` take.
QString acceptedText(const QStringList &extensions);

// Why a picture was refused and what is accepted; empty for Refusal::none.
QString refusalMessage(picturedecode::Refusal why, const QStringList &extensions);

// Why a picked file was not read at all, before anything of its picture was looked at.
enum class Unread {
    none,
    missing,  // gone since it was picked (moved, deleted, a link to nothing)
    linkLoop, // a link that leads back to itself, or a chain of more links than the system follows
    notAFile, // a folder, a pipe, a socket or a device
    denied,   // the user may not read it
    failed,   // the disk would not give it
};

// What to tell the user about a file not read; empty for Unread::none.
QString unreadMessage(Unread why, const QStringList &extensions);

struct Verdict {
    picturedecode::Refusal why = picturedecode::Refusal::none; // the picture's own refusal
    Unread unread = Unread::none;                              // the file was not read
    QString message; // refusalMessage of why, or unreadMessage of unread; empty when accepted
    bool accepted() const { return why == picturedecode::Refusal::none && unread == Unread::none; }
};

// The verdict on the file at `path` for a slot taking `extensions`, worked out on the calling thread.
Verdict checkFileNow(const QString &path, const QStringList &extensions);
// The same on the picked picture's lane; the calling thread waits for nothing.
QCoro::Task<Verdict> checkFile(QString path, QStringList extensions);

// The picked files that the slot takes, in order. Each refused file is left out and its message shown
// as an information toast, so a refusal never passes unseen.
QCoro::Task<QList<KFile>> keepAccepted(QList<KFile> files, QStringList extensions);

} // namespace picturecheck
