// A picked picture is looked at before it is sent: what the client would not show is refused with
// the reason and what the slot takes; documents the slot takes go as they are.
#include "../model_test_support.h"
#include "support/jpeg_fixtures.h"
#include "support/picked_files.h"
#include "support/task_runner.h"
#include "util/k_file_picker.h"
#include "view_model/base/picture_check.h"

#include "net/service/picture_loader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using pickedfiles::Refused;
using picturecheck::Unread;
using picturedecode::Refusal;

Q_DECLARE_METATYPE(picturecheck::Unread)

namespace {
const QString kPhotos = QStringLiteral("JPG、PNG格式的图片");

// A link at `name` in `dir` to `target`; the link's path.
QString link(const QTemporaryDir &dir, const QString &name, const QString &target) {
    const QString path = dir.filePath(name);
    return QFile::link(target, path) ? path : QString();
}

// Links at `a` and `b` in `dir` that lead to each other; the path of `a`.
QString linkLoop(const QTemporaryDir &dir, const QString &a, const QString &b) {
    return link(dir, b, dir.filePath(a)).isEmpty() ? QString() : link(dir, a, dir.filePath(b));
}

// A pipe at `name` in `dir`: opened for reading the ordinary way it waits for a writer for good.
QString pipe(const QTemporaryDir &dir, const QString &name) {
    const QString path = dir.filePath(name);
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0 ? path : QString();
}

// A listening socket's file at `name` in `dir`.
QString socketFile(const QTemporaryDir &dir, const QString &name) {
    const QString path = dir.filePath(name);
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(encoded.size()) >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return {};
    ::listen(fd, 1);
    return path; // the socket stays open for the run
}
} // namespace

class TestPictureCheck : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

private slots:
    // What each slot takes and why a file is refused, told by the bytes, never by the name.
    void verdict_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<Refusal>("why");
        const QStringList photos = kImageExtensions, attachments = kFileExtensions;
        const QStringList shown = picturecheck::kShownPictureExtensions;
        using pickedfiles::write;
        QTest::newRow("JPEG photo") << write(_dir, "照片.jpg", pickedfiles::jpeg()) << photos << Refusal::none;
        QTest::newRow("PNG under a JPEG name")
            << write(_dir, "截图.jpg", hostilepictures::sound({40, 30}, "PNG")) << photos << Refusal::none;
        QTest::newRow("text named .jpg") << pickedfiles::refused(_dir, Refused::textNamedJpg) << photos << Refusal::format;
        QTest::newRow("BMP") << pickedfiles::refused(_dir, Refused::bmp) << attachments << Refusal::format;
        QTest::newRow("GIF where photos are taken") << pickedfiles::refused(_dir, Refused::gif) << photos
                                                    << Refusal::format;
        QTest::newRow("GIF where the client shows it") << pickedfiles::refused(_dir, Refused::gif) << shown
                                                       << Refusal::none;
        QTest::newRow("past 40 megapixels") << pickedfiles::refused(_dir, Refused::pastPixels) << photos
                                            << Refusal::size;
        QTest::newRow("past 48 MiB") << pickedfiles::refused(_dir, Refused::pastBytes) << photos << Refusal::size;
        QTest::newRow("broken JPEG") << pickedfiles::refused(_dir, Refused::broken) << attachments << Refusal::damage;
        // A JPEG of a coding no camera, phone or browser writes: refused for its format, whatever its name.
        QTest::newRow("arithmetic-coded JPEG")
            << write(_dir, "算术编码.jpg", jpegfixtures::camera({320, 240}, jpegfixtures::Chroma::yuv420, false, true))
            << photos << Refusal::format;
        // A cut file is shown with what it lacks grey, but is not sent whole: told as damage.
        using namespace jpegfixtures;
        const QByteArray baseline =
            jpegfixtures::write({{640, 480}, Chroma::yuv420, false, false, 90, 0, 0, {}, 0, true});
        const QByteArray progressive =
            jpegfixtures::write({{640, 480}, Chroma::yuv420, true, false, 90, 0, 0, {}, 0, true});
        QTest::newRow("baseline JPEG cut at a tenth")
            << write(_dir, "截断1.jpg", baseline.left(baseline.size() / 10)) << photos << Refusal::damage;
        QTest::newRow("progressive JPEG cut at a tenth")
            << write(_dir, "截断2.jpg", progressive.left(progressive.size() / 10)) << photos << Refusal::damage;
        QTest::newRow("progressive JPEG cut at half")
            << write(_dir, "截断3.jpg", progressive.left(progressive.size() / 2)) << photos << Refusal::damage;
        QTest::newRow("PDF where attachments are taken, unread")
            << write(_dir, "合同.pdf", "%PDF-1.4 whatever follows") << attachments << Refusal::none;
        QTest::newRow("PDF where photos are taken") << write(_dir, "合同2.pdf", "%PDF-1.4") << photos << Refusal::format;
        QTest::newRow("file gone") << _dir.filePath("不存在.jpg") << photos << Refusal::none;
        // The user's own link to a photo is the photo.
        QTest::newRow("link to a photo") << link(_dir, "快捷方式.jpg", write(_dir, "原图.jpg", pickedfiles::jpeg()))
                                         << photos << Refusal::none;
        QTest::newRow("link to nothing") << link(_dir, "断开.jpg", _dir.filePath("没有.jpg")) << photos
                                         << Refusal::none;
        QTest::newRow("folder named .jpg")
            << (QDir(_dir.path()).mkdir("相册.jpg") ? _dir.filePath("相册.jpg") : QString()) << photos << Refusal::none;
        QTest::newRow("socket named .jpg") << socketFile(_dir, "s.jpg") << photos << Refusal::none;
        QTest::newRow("device named .jpg") << link(_dir, "设备.jpg", "/dev/zero") << photos << Refusal::none;
        QTest::newRow("link loop named .jpg") << linkLoop(_dir, "环1.jpg", "环2.jpg") << photos << Refusal::none;
    }
    // What each row gives when the file was not read at all (the rows above: none).
    static Unread unreadOf(const QByteArray &row) {
        if (row == "file gone" || row == "link to nothing")
            return Unread::missing;
        if (row == "folder named .jpg" || row == "socket named .jpg" || row == "device named .jpg")
            return Unread::notAFile;
        if (row == "link loop named .jpg")
            return Unread::linkLoop;
        return Unread::none;
    }
    void verdict() {
        QFETCH(QString, path);
        QFETCH(QStringList, extensions);
        QFETCH(Refusal, why);
        QVERIFY(!path.isEmpty());
        const Unread unread = unreadOf(QTest::currentDataTag());
        const picturecheck::Verdict v = testsupport::await(picturecheck::checkFile(path, extensions), 30000);
        QCOMPARE(v.why, why);
        QCOMPARE(v.unread, unread);
        QCOMPARE(v.accepted(), why == Refusal::none && unread == Unread::none);
        QCOMPARE(v.message, unread == Unread::none ? picturecheck::refusalMessage(why, extensions)
                                                   : picturecheck::unreadMessage(unread, extensions));
    }

    // A pipe picked as a picture (or a link to one) is refused at once, and the lane of the picked
    // pictures goes on: a preview asked next is shown.
    void pickedPipeHoldsNothing_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("pipe named photo.jpg") << pipe(_dir, "photo.jpg");
        QTest::newRow("link to a pipe") << link(_dir, "头像.jpg", pipe(_dir, "pipe"));
    }
    void pickedPipeHoldsNothing() {
        QFETCH(QString, path);
        QVERIFY(!path.isEmpty());
        // Should the check wait on the pipe, a writer ends the wait, so that the lane is not held
        // for the cases after this one.
        const auto unblock = qScopeGuard([path] {
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
        const auto checked = testsupport::runTask(picturecheck::checkFile(path, kImageExtensions), 5000);
        QVERIFY2(checked.finished, "the check waited on the pipe");
        QCOMPARE(checked.value->unread, Unread::notAFile);
        QCOMPARE(checked.value->message, picturecheck::unreadMessage(Unread::notAFile, kImageExtensions));
        const auto preview =
            testsupport::runTask(PictureLoader::decodeForView(hostilepictures::sound({40, 30}, "PNG"), {}), 5000);
        QVERIFY2(preview.finished, "the lane of picked pictures is held");
        QCOMPARE(preview.value->size(), QSize(40, 30));
    }

    // One message per refusal, each saying why and what is accepted.
    void messages_data() {
        QTest::addColumn<Refusal>("why");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("message");
        QTest::newRow("format, photos") << Refusal::format << kImageExtensions
                                        << QStringLiteral("不支持该文件的格式或编码方式（支持%1）").arg(kPhotos);
        QTest::newRow("size, attachments") << Refusal::size << kFileExtensions
                                           << QStringLiteral("图片过大，超过4000万像素或48MB（支持JPG、PNG格式的图片或PDF文件）");
        QTest::newRow("damage, what the client shows")
            << Refusal::damage << picturecheck::kShownPictureExtensions
            << QStringLiteral("图片已损坏，无法读取（支持JPG、PNG、GIF格式的图片）");
        QTest::newRow("cost, photos") << Refusal::cost << kImageExtensions
                                      << QStringLiteral("图片过于复杂，无法读取（支持%1）").arg(kPhotos);
        QTest::newRow("clock, photos") << Refusal::clock << kImageExtensions
                                       << QStringLiteral("电脑繁忙，图片读取超时，请稍后重试");
        QTest::newRow("none") << Refusal::none << kImageExtensions << QString();
    }
    void unreadMessages_data() {
        QTest::addColumn<Unread>("why");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << Unread::missing << QStringLiteral("文件不存在，可能已被移动或删除，请重新选择");
        QTest::newRow("link loop") << Unread::linkLoop
                                   << QStringLiteral("所选文件的链接循环或层数过多，无法读取，请重新选择");
        QTest::newRow("not a file") << Unread::notAFile
                                    << QStringLiteral("所选项目不是普通文件，无法读取（支持%1）").arg(kPhotos);
        QTest::newRow("denied") << Unread::denied << QStringLiteral("没有读取该文件的权限，请重新选择");
        QTest::newRow("failed") << Unread::failed << QStringLiteral("文件读取失败，请重新选择");
        QTest::newRow("none") << Unread::none << QString();
    }
    void unreadMessages() {
        QFETCH(Unread, why);
        QFETCH(QString, message);
        QCOMPARE(picturecheck::unreadMessage(why, kImageExtensions), message);
    }
    void messages() {
        QFETCH(Refusal, why);
        QFETCH(QStringList, extensions);
        QFETCH(QString, message);
        QCOMPARE(picturecheck::refusalMessage(why, extensions), message);
    }

    // The picks a slot keeps, in order; each refused one shows its reason once.
    void keepAcceptedShowsEachRefusal() {
        modeltest::RecordingToastSink toasts;
        const QString photo = pickedfiles::write(_dir, "a.jpg", pickedfiles::jpeg());
        const QString text = pickedfiles::refused(_dir, Refused::textNamedJpg);
        const QString gif = pickedfiles::refused(_dir, Refused::gif);
        const QList<KFile> kept = testsupport::await(
            picturecheck::keepAccepted({{text, "笔记.jpg"}, {photo, "a.jpg"}, {gif, "动图.gif"}}, kImageExtensions));
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().path, photo);
        const QString format = picturecheck::refusalMessage(Refusal::format, kImageExtensions);
        QCOMPARE(toasts.infoToasts, (QStringList{format, format}));
    }
};

QTEST_GUILESS_MAIN(TestPictureCheck)
#include "tst_picture_check.moc"
