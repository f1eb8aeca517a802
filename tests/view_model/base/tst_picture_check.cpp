// A picked picture is looked at before it is sent: what the client would not show is refused with
// the reason and what the slot takes; documents the slot takes go as they are.
#include "support/picked_files.h"
#include "support/task_runner.h"
#include "../model_test_support.h"
#include "util/k_file_picker.h"
#include "view_model/base/picture_check.h"

#include <QTemporaryDir>
#include <QtTest>

using picturedecode::Refusal;
using pickedfiles::Refused;

namespace {
const QString kPhotos = QStringLiteral("JPG、PNG格式的图片");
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
        QTest::newRow("PDF where attachments are taken, unread")
            << write(_dir, "合同.pdf", "%PDF-1.4 whatever follows") << attachments << Refusal::none;
        QTest::newRow("PDF where photos are taken") << write(_dir, "合同2.pdf", "%PDF-1.4") << photos << Refusal::format;
        QTest::newRow("file gone") << _dir.filePath("不存在.jpg") << photos << Refusal::damage;
    }
    void verdict() {
        QFETCH(QString, path);
        QFETCH(QStringList, extensions);
        QFETCH(Refusal, why);
        QVERIFY(!path.isEmpty());
        const picturecheck::Verdict v = testsupport::await(picturecheck::checkFile(path, extensions), 30000);
        QCOMPARE(v.why, why);
        QCOMPARE(v.accepted(), why == Refusal::none);
        QCOMPARE(v.message, picturecheck::refusalMessage(why, extensions));
    }

    // One message per refusal, each saying why and what is accepted.
    void messages_data() {
        QTest::addColumn<Refusal>("why");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QString>("message");
        QTest::newRow("format, photos") << Refusal::format << kImageExtensions
                                        << QStringLiteral("不支持该文件的格式（支持%1）").arg(kPhotos);
        QTest::newRow("size, attachments") << Refusal::size << kFileExtensions
                                           << QStringLiteral("图片过大，超过4000万像素或48MB（支持JPG、PNG格式的图片或PDF文件）");
        QTest::newRow("damage, what the client shows")
            << Refusal::damage << picturecheck::kShownPictureExtensions
            << QStringLiteral("图片已损坏，无法读取（支持JPG、PNG、GIF格式的图片）");
        QTest::newRow("cost, photos") << Refusal::cost << kImageExtensions
                                      << QStringLiteral("图片过于复杂，无法读取（支持%1）").arg(kPhotos);
        QTest::newRow("none") << Refusal::none << kImageExtensions << QString();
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
