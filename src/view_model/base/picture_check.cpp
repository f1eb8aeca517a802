/*
 * Decides whether a picked file may be sent for a slot, and words the refusal when it may not.
 * checkFileNow does the judging in steps: document name, reading, first bytes, length, then a full
 * decode; the first step that settles the matter fixes the verdict. checkFile runs that on a
 * worker pool, and keepAccepted awaits it file by file, toasting each refusal. Extension lists may
 * be written with or without a dot and in either case, because they are compared through one
 * normalised form.
 */
#include "view_model/base/picture_check.h"

#include "net/api/decode_worker.h"
#include "util/regular_file.h"
#include "view_model/base/my_toast.h"

#include <QFileInfo>

namespace {

using picturedecode::Refusal;

using picturedecode::Format;

// Drops one leading dot and lower-cases the rest, so ".JPG" and "jpg" both become "jpg".
QString bare(const QString &extension) {
    return (extension.startsWith(QLatin1Char('.')) ? extension.mid(1) : extension).toLower();
}

// Only the list entries are normalised; the caller must pass suffix without a dot and in lower
// case.
bool takes(const QStringList &extensions, const QString &suffix) {
    for (const QString &e : extensions)
        if (bare(e) == suffix)
            return true;
    return false;
}

bool takesFormat(const QStringList &extensions, Format format) {
    switch (format) {
    // Either spelling in the list opens the slot to JPEG, whichever one the file itself is named
    // with.
    case Format::jpeg: return takes(extensions, QStringLiteral("jpg")) || takes(extensions, QStringLiteral("jpeg"));
    case Format::png: return takes(extensions, QStringLiteral("png"));
    case Format::gif: return takes(extensions, QStringLiteral("gif"));
    case Format::other: return false;
    }
    return false;
}

bool isDocumentSuffix(const QString &suffix) {
    return suffix == QLatin1String("pdf") || suffix == QLatin1String("doc") || suffix == QLatin1String("docx");
}

// Small enough to be quick (a JPEG decodes at an eighth of its size), yet the whole picture's data is read.
const PictureTarget kCheckTarget{QSize(64, 64), Qt::KeepAspectRatio};

picturecheck::Verdict refuse(Refusal why, const QStringList &extensions) {
    return {why, picturecheck::Unread::none, picturecheck::refusalMessage(why, extensions)};
}

} // namespace

namespace picturecheck {

QString acceptedText(const QStringList &extensions) {
    QStringList pictures;
    QStringList documents;
    for (const QString &e : extensions) {
        QString name = bare(e);
        // Both spellings fold into one name, so {".jpg", ".jpeg", ".png"} gives "JPG、PNG格式的图片"
        // with no repeated entry.
        if (name == QLatin1String("jpeg"))
            name = QStringLiteral("jpg");
        name = name.toUpper();
        // Tested on bare(e) again because name is upper case by now, while isDocumentSuffix
        // compares with lower-case names.
        QStringList &list = isDocumentSuffix(bare(e)) ? documents : pictures;
        if (!list.contains(name))
            list << name;
    }
    QString text;
    if (!pictures.isEmpty())
        text = pictures.join(QStringLiteral("、")) + QStringLiteral("格式的图片");
    if (!documents.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral("或")) + documents.join(QStringLiteral("、")) +
                QStringLiteral("文件");
    return text;
}

QString refusalMessage(Refusal why, const QStringList &extensions) {
    const QString accepted = QStringLiteral("（支持%1）").arg(acceptedText(extensions));
    switch (why) {
    case Refusal::none: return {};
    // The format, or a coding of it no camera or browser writes (an arithmetic-coded JPEG).
    case Refusal::format: return QStringLiteral("不支持该文件的格式或编码方式") + accepted;
    case Refusal::size: return QStringLiteral("图片过大，超过4000万像素或48MB") + accepted;
    case Refusal::damage: return QStringLiteral("图片已损坏，无法读取") + accepted;
    case Refusal::cost: return QStringLiteral("图片过于复杂，无法读取") + accepted;
    // This refusal is about the computer and not the file, so the accepted formats are left out
    // and the user is asked to retry.
    case Refusal::clock: return QStringLiteral("电脑繁忙，图片读取超时，请稍后重试");
    }
    return {};
}

QString unreadMessage(Unread why, const QStringList &extensions) {
    const QString accepted = QStringLiteral("（支持%1）").arg(acceptedText(extensions));
    switch (why) {
    case Unread::none: return {};
    case Unread::missing: return QStringLiteral("文件不存在，可能已被移动或删除，请重新选择");
    case Unread::linkLoop: return QStringLiteral("所选文件的链接循环或层数过多，无法读取，请重新选择");
    case Unread::notAFile: return QStringLiteral("所选项目不是普通文件，无法读取") + accepted;
    case Unread::denied: return QStringLiteral("没有读取该文件的权限，请重新选择");
    case Unread::failed: return QStringLiteral("文件读取失败，请重新选择");
    }
    return {};
}

Verdict checkFileNow(const QString &path, const QStringList &extensions) {
    const QString suffix = QFileInfo(path).suffix().toLower();
    // A document is settled by its name alone, before the file is opened. One the slot does not
    // list goes on to the picture tests below.
    if (isDocumentSuffix(suffix) && takes(extensions, suffix))
        return {}; // a document the slot takes goes as it is
    const regularfile::Picked picked = regularfile::readPicked(path, picturedecode::kMaxBytes);
    const auto unread = [&extensions](Unread why) {
        return Verdict{Refusal::none, why, unreadMessage(why, extensions)};
    };
    switch (picked.status) {
    // A file over the limit is not refused yet: its first bytes are looked at first, so an
    // oversized file of a wrong type is told about its format, not its size.
    case regularfile::Picked::read:
    case regularfile::Picked::tooLong: break;
    case regularfile::Picked::missing: return unread(Unread::missing);
    case regularfile::Picked::linkLoop: return unread(Unread::linkLoop);
    case regularfile::Picked::notAFile: return unread(Unread::notAFile);
    case regularfile::Picked::denied: return unread(Unread::denied);
    case regularfile::Picked::failed: return unread(Unread::failed);
    }
    const QByteArray &bytes = picked.bytes;
    // The content decides: a PNG named photo.jpg is refused by a slot listing only ".jpg", and
    // goes on where ".png" is listed too.
    if (!takesFormat(extensions, picturedecode::formatOf(bytes.left(8))))
        return refuse(Refusal::format, extensions);
    if (picked.status == regularfile::Picked::tooLong)
        return refuse(Refusal::size, extensions);
    const picturedecode::Result decoded =
        picturedecode::decodeWithin(bytes, kCheckTarget, picturedecode::Budget::full());
    // A cut file is shown with what it lacks grey, but is not sent: the platform would keep it cut.
    if (decoded.status == picturedecode::Status::decoded)
        return decoded.cut ? refuse(Refusal::damage, extensions) : Verdict{};
    // A failed decode that gives no reason counts as damage; passing Refusal::none on would make
    // accepted() true.
    return refuse(decoded.why == Refusal::none ? Refusal::damage : decoded.why, extensions);
}

QCoro::Task<Verdict> checkFile(QString path, QStringList extensions) {
    // The lambda owns both values, since it runs on another thread and cannot rely on this
    // function's parameters still being there.
    return decodeworker::runIn(decodeworker::viewPicturePool(),
                               [path = std::move(path), extensions = std::move(extensions)] {
                                   return checkFileNow(path, extensions);
                               });
}

QCoro::Task<QList<KFile>> keepAccepted(QList<KFile> files, QStringList extensions) {
    QList<KFile> kept;
    for (KFile &file : files) {
        // Awaited one at a time, which keeps the picked order. The path is copied into the call,
        // so the file can still be moved into kept afterwards.
        const Verdict verdict = co_await checkFile(file.path, extensions);
        if (verdict.accepted())
            kept << std::move(file);
        else
            MyToast::showInfo(verdict.message);
    }
    co_return kept;
}

} // namespace picturecheck
