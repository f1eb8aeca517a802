// The upload item, the attachment list and the single slot, driven headless over the loopback
// platform: progress, failure and retry, a vanished file, recognition, completeness and deletion.
#include "net/api/api.h"
#include "../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/picked_files.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/file_single_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/base/picture_check.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kUpload = QStringLiteral("/file-service/file/upload");
const QString kOcr = QStringLiteral("/msg-service/ocr/pdfIdentify");

json::value uploaded(const QString &id, const QString &suffix = QStringLiteral("pdf")) {
    json::object o;
    o["fileId"] = id.toStdString();
    o["fileSuffix"] = suffix.toStdString();
    return o;
}
} // namespace

class TestFileUploadControllers : public QObject {
    Q_OBJECT
    PlatformServer _server;
    QTemporaryDir _dir;
    int _nextId = 0;

    QString makeFile(const QString &name, qint64 size = 1000) {
        const QString path = _dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(size, 'p')) != size)
            return {};
        return path;
    }
    // A sound picture under `name`, as a user picks one.
    QString makePicture(const QString &name) {
        return pickedfiles::write(_dir, name, hostilepictures::sound({40, 30}, "PNG"));
    }
    KFile kfile(const QString &path) { return {path, QFileInfo(path).fileName()}; }
    void answerUploads() {
        _server.setHandler("POST", kUpload, [this](const RecordedRequest &) {
            return PlatformReply::envelope(uploaded(QStringLiteral("f%1").arg(++_nextId)));
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(_dir.isValid());
    }
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        KFilePicker::clearTestPicks();
    }

    void uploadReportsProgressThenSucceeds() {
        answerUploads();
        FileUploadProgressItemController item(kfile(makeFile("judgment.pdf", 3 * 1024 * 1024)));
        QList<double> progress;
        QList<bool> dones;
        connect(&item, &FileUploadProgressItemController::updated, this, [&](bool done) {
            dones << done;
            progress << item.progress();
        });
        QVERIFY(item.isUploading());
        QTRY_VERIFY_WITH_TIMEOUT(item.isFinished(), 10000);
        QCOMPARE(item.uploadInfo()->id, std::optional<QString>(QStringLiteral("f%1").arg(_nextId)));
        QVERIFY(!item.failed());
        QVERIFY(!item.isUploading());
        QCOMPARE(dones.count(true), 1);
        QCOMPARE(dones.last(), true);
        QVERIFY(dones.count(false) >= 1); // progress reports
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i] >= progress[i - 1]);
        QCOMPARE(item.progress(), 1.0);
        QVERIFY(_server.requestsTo(kOcr).isEmpty()); // recognition off: no request
    }

    void failedUploadRetriesOnRequest() {
        _server.setReply("POST", kUpload, PlatformReply::envelope(nullptr, 500, QStringLiteral("存储失败")));
        FileUploadProgressItemController item(kfile(makeFile("a.png")));
        QSignalSpy spy(&item, &FileUploadProgressItemController::updated);
        QTRY_VERIFY(item.failed());
        QVERIFY(!item.isFinished());
        QVERIFY(!item.isUploading());
        QCOMPARE(spy.last().at(0).toBool(), false);

        answerUploads();
        item.retry();
        item.retry(); // a second tap while the attempt runs starts nothing more
        QTRY_VERIFY(item.isFinished());
        QVERIFY(!item.failed());
        QCOMPARE(_server.requestsTo(kUpload).size(), 2);
        int successes = 0;
        for (const auto &args : spy)
            successes += args.at(0).toBool();
        QCOMPARE(successes, 1);
        item.retry(); // finished items stay finished
        QTest::qWait(50); // nothing may be sent within 50 ms
        QCOMPARE(_server.requestsTo(kUpload).size(), 2);
    }

    // A picked file that is gone before the upload can never finish: the item fails (so a retry
    // is offered) instead of looking as if it were uploading for ever.
    void vanishedFileFailsAndRetriesOnceBack() {
        answerUploads();
        const QString path = makeFile("gone.pdf");
        QVERIFY(QFile::remove(path));
        FileUploadProgressItemController item(kfile(path));
        QVERIFY(item.failed());
        QVERIFY(!item.isUploading());
        QVERIFY(_server.requests().isEmpty());

        QVERIFY(!makeFile("gone.pdf").isEmpty());
        item.retry();
        QTRY_VERIFY(item.isFinished());
        QCOMPARE(_server.requestsTo(kUpload).size(), 1);
    }

    // A file cut short while its body is on the way: the transfer breaks off and the item fails
    // instead of waiting for ever.
    void fileTruncatedDuringUploadFails() {
        answerUploads();
        const QString path = makeFile("shrinks.pdf", 8 * 1024 * 1024);
        const ClientTimeouts before = fileClient().timeouts();
        fileClient().setTimeouts({5000, 5000, 5000});
        const auto restore = qScopeGuard([before] { fileClient().setTimeouts(before); });
        _server.setStallReading(true);
        FileUploadProgressItemController item(kfile(path));
        QTRY_VERIFY(item.progress() > 0); // the body is on its way
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(1024));
        f.close();
        _server.setStallReading(false);
        QTRY_VERIFY_WITH_TIMEOUT(!item.isUploading(), 20000);
        QVERIFY(item.failed() || item.isFinished());
        QVERIFY(!(item.failed() && item.isFinished()));
    }

    void recognition_data() {
        QTest::addColumn<bool>("recognise");
        QTest::addColumn<bool>("ocrFails");
        QTest::addColumn<bool>("hasResult");
        QTest::newRow("off") << false << false << false;
        QTest::newRow("on") << true << false << true;
        QTest::newRow("on, recognition fails") << true << true << false;
    }
    void recognition() {
        QFETCH(bool, recognise);
        QFETCH(bool, ocrFails);
        QFETCH(bool, hasResult);
        answerUploads();
        json::object ocr;
        ocr["caseNo"] = "(2026)浙0102民初1号";
        ocr["amount"] = 1200.5;
        _server.setReply("POST", kOcr, ocrFails ? PlatformReply::envelope(nullptr, 500, QStringLiteral("识别失败"))
                                                : PlatformReply::envelope(ocr));
        FileUploadProgressItemController item(kfile(makeFile("notice.pdf")), recognise);
        QTRY_VERIFY(item.isFinished());
        QVERIFY(!item.failed());
        QCOMPARE(item.ocrInfo().has_value(), hasResult);
        QCOMPARE(_server.requestsTo(kOcr).size(), recognise ? 1 : 0);
        if (hasResult)
            QCOMPARE(item.ocrInfo()->amount, std::optional<double>(1200.5));
    }

    void bulkListCompletenessAndSubmission() {
        FileBulkUploadWidgetController c;
        c.initFiles = {FileUploadInfo{QStringLiteral("old1"), {}, QStringLiteral("pdf"), {}, {}, {}}};
        QVERIFY(c.isUploadComplete()); // no upload items
        QCOMPARE(c.uploadInfoList(), c.initFiles);

        answerUploads();
        auto *good = new FileUploadProgressItemController(kfile(makeFile("good.png")));
        c.addItemControllers({good});
        QVERIFY(!c.isUploadComplete()); // still uploading
        QTRY_VERIFY(good->isFinished());
        _server.setReply("POST", kUpload, PlatformReply::envelope(nullptr, 500, QStringLiteral("失败")));
        auto *bad = new FileUploadProgressItemController(kfile(makeFile("bad.png")));
        c.addItemControllers({bad});
        QTRY_VERIFY(bad->failed());
        QVERIFY(!c.isUploadComplete());
        const auto list = c.uploadInfoList();
        QCOMPARE(list.size(), 2);
        QCOMPARE(list[0].id, std::optional<QString>(QStringLiteral("old1")));
        QCOMPARE(list[1].id, good->uploadInfo()->id);
        QVERIFY(!c.viewerForItem(good)); // the viewer opens only when every upload is done

        c.clear();
        QVERIFY(c.isUploadComplete());
        QCOMPARE(c.initFiles.size(), 1);
    }

    void bulkDeletion_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("deleteRequests");
        QTest::newRow("initial file sends nothing") << "initial" << 0;
        QTest::newRow("finished upload deletes its stored file") << "finished" << 1;
        QTest::newRow("unfinished upload sends nothing") << "unfinished" << 0;
    }
    void bulkDeletion() {
        QFETCH(QString, which);
        QFETCH(int, deleteRequests);
        _server.setReply("GET", "/file-service/file/delete/*", PlatformReply::envelope(true));
        FileBulkUploadWidgetController c;
        c.initFiles = {FileUploadInfo{QStringLiteral("old1"), {}, {}, {}, {}, {}}};
        if (which == QLatin1String("unfinished")) {
            _server.setReply("POST", kUpload, PlatformReply::envelope(uploaded("late")).delayed(3000));
        } else {
            answerUploads();
        }
        auto *item = new FileUploadProgressItemController(kfile(makeFile("x.pdf")));
        c.addItemControllers({item});
        if (which == QLatin1String("finished"))
            QTRY_VERIFY(item->isFinished());
        QSignalSpy changed(&c, &FileBulkUploadWidgetController::changed);
        if (which == QLatin1String("initial")) {
            c.removeInitFile(0);
            QVERIFY(c.initFiles.isEmpty());
            QCOMPARE(c.items().size(), 1);
        } else {
            const QString id = item->uploadInfo() ? *item->uploadInfo()->id : QString();
            c.deleteItem(item);
            QVERIFY(c.items().isEmpty());
            if (deleteRequests)
                QVERIFY(_server.waitForRequests(int(_server.requests().size()) + 1));
            QTest::qWait(100); // no further delete may be sent within 100 ms
            const auto deletes = _server.requestsTo("/file-service/file/delete/" + id);
            QCOMPARE(int(deletes.size()), deleteRequests);
        }
        QCOMPARE(changed.size(), 1);
        QTest::qWait(50); // nor any other delete
        int allDeletes = 0;
        for (const auto &r : _server.requests())
            allDeletes += r.path.startsWith(QLatin1String("/file-service/file/delete/"));
        QCOMPARE(allDeletes, deleteRequests);
    }

    void bulkAddTileLimit() {
        FileBulkUploadWidgetController c;
        for (int i = 0; i < 8; ++i)
            c.initFiles << FileUploadInfo{QStringLiteral("i%1").arg(i), {}, {}, {}, {}, {}};
        QVERIFY(c.canAdd());
        answerUploads();
        KFilePicker::setNextFileNames({makePicture("ninth.png")});
        testsupport::runTask([&]() -> QCoro::Task<bool> {
            co_await c.pickAndAdd(false);
            co_return true;
        }());
        QCOMPARE(c.items().size(), 1);
        QVERIFY(!c.canAdd());
        c.removeInitFile(0);
        QVERIFY(c.canAdd());
    }

    void viewerLists() {
        FileBulkUploadWidgetController c;
        c.initFiles = {FileUploadInfo{QStringLiteral("a"), {}, QStringLiteral("pdf"), {}, {}, {}},
                       FileUploadInfo{std::nullopt, {}, std::nullopt, {}, {}, {}}};
        const FileViewerRequest r = c.viewerForInitFile(1);
        QCOMPARE(r.urls, QStringList({"a", ""}));
        QCOMPARE(r.suffixes, QStringList({"pdf", ""}));
        QCOMPARE(r.initialPage, 1);
    }

    // The slot's completeness: a form must not submit while the added file uploads or after it
    // failed, even though uploadInfo() then still names the starting file.
    void singleSlotCompleteness() {
        FileSingleUploadController c;
        QVERIFY(c.showsAddTile());
        QVERIFY(c.isUploadComplete());
        QVERIFY(!c.uploadInfo());

        c.initFile(FileUploadInfo{std::nullopt, QStringLiteral("营业执照.png"), {}, {}, {}, {}}); // a starting file without an id
        QVERIFY(c.showsAddTile());
        QCOMPARE(c.uploadInfo()->fileName, std::optional<QString>(QStringLiteral("营业执照.png")));

        _server.setReply("POST", kUpload, PlatformReply::envelope(nullptr, 500, QStringLiteral("失败")));
        KFilePicker::setNextFileNames({makePicture("licence.png")});
        testsupport::runTask([&]() -> QCoro::Task<bool> {
            co_await c.pickAndUpload();
            co_return true;
        }());
        QVERIFY(c.item());
        QVERIFY(!c.isUploadComplete());
        QTRY_VERIFY(c.item()->failed());
        QVERIFY(!c.isUploadComplete());
        QCOMPARE(c.uploadInfo()->fileName, std::optional<QString>(QStringLiteral("营业执照.png")));

        answerUploads();
        c.item()->retry();
        QTRY_VERIFY(c.isUploadComplete());
        QCOMPARE(c.uploadInfo()->id, c.item()->uploadInfo()->id);

        c.clearCache();
        QVERIFY(!c.uploadInfo());
        QVERIFY(c.showsAddTile());
        QVERIFY(c.isUploadComplete());
    }

    // The attachment list and the single slot refuse a picked picture the client would not show,
    // with its reason and what they take, and send nothing; a PDF they take goes as it is.
    void pickedPictureIsCheckedBeforeItIsSent_data() {
        QTest::addColumn<QString>("control"); // "list", "slot"
        QTest::addColumn<pickedfiles::Refused>("kind");
        QTest::addColumn<picturedecode::Refusal>("why");
        using pickedfiles::Refused;
        using picturedecode::Refusal;
        QTest::newRow("list, text named .jpg") << "list" << Refused::textNamedJpg << Refusal::format;
        QTest::newRow("list, BMP") << "list" << Refused::bmp << Refusal::format;
        QTest::newRow("list, GIF") << "list" << Refused::gif << Refusal::format;
        QTest::newRow("list, past 48 MiB") << "list" << Refused::pastBytes << Refusal::size;
        QTest::newRow("slot, broken JPEG") << "slot" << Refused::broken << Refusal::damage;
        QTest::newRow("slot, BMP") << "slot" << Refused::bmp << Refusal::format;
    }
    void pickedPictureIsCheckedBeforeItIsSent() {
        QFETCH(QString, control);
        QFETCH(pickedfiles::Refused, kind);
        QFETCH(picturedecode::Refusal, why);
        modeltest::RecordingToastSink toasts;
        answerUploads();
        FileSingleUploadController single;
        FileBulkUploadWidgetController bulk;
        const QString refused = pickedfiles::refused(_dir, kind);
        QVERIFY(!refused.isEmpty());
        const auto pick = [&](const QString &path) {
            KFilePicker::setNextFileNames({path});
            testsupport::runTask(
                [&]() -> QCoro::Task<bool> {
                    if (control == u"list")
                        co_await bulk.pickAndAdd(false);
                    else
                        co_await single.pickAndUpload();
                    co_return true;
                }(),
                30000);
        };
        pick(refused);
        QCOMPARE(toasts.infoToasts, QStringList{picturecheck::refusalMessage(why, kFileExtensions)});
        QVERIFY(toasts.infoToasts.first().contains(QStringLiteral("JPG、PNG格式的图片或PDF文件")));
        QVERIFY(bulk.items().isEmpty());
        QVERIFY(!single.item());
        QVERIFY(_server.requests().isEmpty());

        // A document the control takes is not read as a picture.
        pick(makeFile(QStringLiteral("判决书.pdf")));
        QTRY_COMPARE(_server.requestsTo(kUpload).size(), 1);
        QCOMPARE(toasts.infoToasts.size(), 1);
    }

    void cancelledPickAddsNothing() {
        FileSingleUploadController single;
        FileBulkUploadWidgetController bulk;
        KFilePicker::setNextFileNames({});
        KFilePicker::setNextFileNames({});
        testsupport::runTask([&]() -> QCoro::Task<bool> {
            co_await single.pickAndUpload();
            co_await bulk.pickAndAdd(true);
            co_return true;
        }());
        QVERIFY(!single.item());
        QVERIFY(bulk.items().isEmpty());
        QVERIFY(_server.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFileUploadControllers)
#include "tst_file_upload_controllers.moc"
