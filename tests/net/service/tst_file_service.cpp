// The file service: uploads with progress, several files at once, text recognition, previews as
// bytes, downloads into a local file, deletion, and the preview address and header.
#include "manager/storage_manager.h"
#include "net/service/file_service.h"
#include "service_call_table.h"
#include "support/test_env.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Lets a PlatformReply be a column of test data, stored by addColumn and read back by QFETCH. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(PlatformReply)

using namespace servicetest;

namespace {
// Missing bytes print as "null", which keeps them apart from an empty file, printed as an empty
// text.
QString bytesText(const std::optional<QByteArray> &b) { return b ? QString::fromUtf8(*b) : QStringLiteral("null"); }

// The preview rows pin down when a reply is content and when it is a failure. An envelope with
// code 500 is a failure, but a JSON file whose code is the text x comes back as its own bytes, and
// so does an envelope with code 200. Changing the envelope detection in previewFile() must keep
// all three.
const std::vector<Row> &table() {
    // The lambda is called on the spot, so the helpers and shared replies below stay local to the
    // table and are made once.
    static const std::vector<Row> cases = [] {
        // Returns a callable for the row to run later, so the id is captured by value. An id is
        // one path segment: slashes in ../../user-service/x are sent as %2F and cannot climb to
        // another service. A bare .. has no slash to escape and is rejected as InvalidId before
        // anything is sent, as is a missing id.
        auto preview = [](std::optional<QString> id) {
            return [id] { return show(fileService().previewFile(id), bytesText); };
        };
        // Deleting reports no failure to its caller: a refusal, a dropped connection and a missing
        // id all end as "done". The rows differ in the request alone, since the missing id must
        // send nothing.
        auto del = [](std::optional<QString> id) { return [id] { return finished(fileService().deleteFile(id)); }; };
        const PlatformReply pdf = PlatformReply::raw(200, "application/pdf", "%PDF-1.7 body");
        // This local reply hides the refused() helper of servicetest within the lambda. It is an
        // envelope with code 500 and no data, and its message must come through in the NotSuccess
        // text.
        const PlatformReply refused = PlatformReply::envelope(nullptr, 500, QStringLiteral("文件不存在"));
        // Word rendering passes its id in the path, while the case document call posts both ids in
        // a body. There a missing case id is sent as null and does not stop the request, unlike a
        // missing id in a path.
        return std::vector<Row>{
            {"preview", preview(QStringLiteral("f1")), pdf, "%PDF-1.7 body",
             Wire{"GET", "/file-service/file/preview/f1", std::nullopt, {}}},
            {"preview refused by an envelope", preview(QStringLiteral("f1")), refused, "NotSuccess: 文件不存在",
             Wire{"GET", "/file-service/file/preview/f1", std::nullopt, {}}},
            {"preview of a stored JSON file", preview(QStringLiteral("f1")),
             PlatformReply::raw(200, "application/json", j("{'code':'x','a':1}")), "{\"code\":\"x\",\"a\":1}",
             Wire{"GET", "/file-service/file/preview/f1", std::nullopt, {}}},
            {"preview of a successful envelope keeps its bytes", preview(QStringLiteral("f1")),
             PlatformReply::envelope(jv("'x'")), "{\"code\":200,\"msg\":null,\"data\":\"x\"}",
             Wire{"GET", "/file-service/file/preview/f1", std::nullopt, {}}},
            {"preview HTTP error", preview(QStringLiteral("f1")), PlatformReply::raw(404, "text/plain", "no"),
             "RequestError: badResponse", Wire{"GET", "/file-service/file/preview/f1", std::nullopt, {}}},
            {"preview id stays one segment", preview(QStringLiteral("../../user-service/x")), pdf, "%PDF-1.7 body",
             Wire{"GET", "/file-service/file/preview/..%2F..%2Fuser-service%2Fx", std::nullopt, {}}},
            {"preview id that is a dot-dot", preview(QStringLiteral("..")), {}, "InvalidId", nothingSent()},
            {"preview without id sends nothing", preview(std::nullopt), {}, "InvalidId", nothingSent()},
            {"Word rendering", [] { return show(fileService().word2PdfPreview(QStringLiteral("w1")), bytesText); }, pdf,
             "%PDF-1.7 body", Wire{"GET", "/file-service/fileConverter/word2PdfPreview/w1", std::nullopt, {}}},
            {"case document rendering",
             [] { return show(fileService().previewCaseDoc(QStringLiteral("c1"), QStringLiteral("f1")), bytesText); },
             pdf, "%PDF-1.7 body",
             Wire{"POST", "/file-service/word/preview", std::nullopt, j("{'fileId':'f1','caseId':'c1'}")}},
            {"case document rendering refused",
             [] { return show(fileService().previewCaseDoc(std::nullopt, QStringLiteral("f1")), bytesText); }, refused,
             "NotSuccess: 文件不存在",
             Wire{"POST", "/file-service/word/preview", std::nullopt, j("{'fileId':'f1','caseId':null}")}},
            {"delete", del(QStringLiteral("f1")), data("true"), "done",
             Wire{"GET", "/file-service/file/delete/f1", std::nullopt, {}}},
            {"delete refused still completes", del(QStringLiteral("f1")), refused, "done",
             Wire{"GET", "/file-service/file/delete/f1", std::nullopt, {}}},
            {"delete on a dropped connection still completes", del(QStringLiteral("f1")), PlatformReply::dropped(),
             "done", Wire{"GET", "/file-service/file/delete/f1", std::nullopt, {}}},
            {"delete without id sends nothing", del(std::nullopt), {}, "done", nothingSent()},
        };
    }();
    return cases;
}
} // namespace

// The tests share one fake server and one temporary directory. Routes and recorded requests stay
// from one test to the next, so a test that sets a reply or counts requests clears them first.
class TestFileService : public QObject {
    Q_OBJECT
    QTemporaryDir _dir;

    // Writes a file into the temporary directory and returns its path, or an empty text if opening
    // or writing failed. An existing file of that name is truncated, so tests can reuse names such
    // as one.txt. The QFile closes when the function returns, so the content is on disk before an
    // upload reads it.
    QString makeFile(const QString &name, const QByteArray &content) {
        const QString path = _dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            return {};
        return path;
    }

private slots:
    void initTestCase() {
        _platform = std::make_unique<Platform>();
        // A failure here stops the whole class: Qt Test runs no test function after a failed
        // initTestCase(), so later tests can rely on the directory.
        QVERIFY(_dir.isValid());
    }

    void calls_data() { addRows(table()); }
    void calls() {
        // An index into table(), which returns the same static rows on each call, so the number
        // stays valid between the data slot and this one.
        QFETCH(int, row);
        _platform->run(table()[size_t(row)]);
    }

    void uploadSendsOneFilePartAndReportsProgress() {
        // 300 * 1024 is 307200 bytes, the size of the file alone. The progress total checked at
        // the end is larger.
        const QByteArray content(300 * 1024, 'a');
        // The name holds Chinese characters and a space, and both must reach the server unchanged
        // as UTF-8 in the part's file name.
        const QString path = makeFile(QStringLiteral("证书 1.pdf"), content);
        QVERIFY(!path.isEmpty());
        // Without these two calls a route from an earlier test could answer, and its requests
        // would be counted in the check for exactly one request below.
        _platform->server.clearRoutes();
        _platform->server.clearRequests();
        _platform->server.setReply("POST", "/file-service/file/upload",
                                   PlatformReply::envelope(jv("{'id':'f9','fileName':'证书 1.pdf'}")));
        // Filled through a reference by the progress callback, so it has to outlive the upload.
        // runTask() returns the outcome before the list is read.
        QList<QPair<qint64, qint64>> progress;
        const auto outcome = testsupport::runTask(
            fileService().upload(path, [&](qint64 sent, qint64 total) { progress.append({sent, total}); }));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->id, QStringLiteral("f9"));

        QCOMPARE(_platform->server.requests().size(), 1);
        // Copied out of the request list, because the parts and the body size are both read from
        // it further down.
        const RecordedRequest r = _platform->server.requests().first();
        const auto parts = r.multipartParts();
        QCOMPARE(parts.size(), 1);
        // A single upload names its part "file", while multiUpload() uses "files". The server
        // tells them apart by this name, so the two must not be unified.
        QCOMPARE(parts[0].name, QByteArray("file"));
        QCOMPARE(parts[0].fileName, std::optional<QByteArray>(QStringLiteral("证书 1.pdf").toUtf8()));
        QCOMPARE(parts[0].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts[0].data, content);

        // Must come before the calls of last() below, which need a non-empty list. It also catches
        // an upload that never reports.
        QVERIFY(!progress.isEmpty());
        // Sent bytes may repeat between two reports but must not go back, so a progress bar never
        // jumps backwards.
        for (int i = 1; i < progress.size(); ++i)
            QVERIFY(progress[i].first >= progress[i - 1].first);
        // The last report must be the finished state, with sent equal to total.
        QCOMPARE(progress.last().first, progress.last().second);
        QCOMPARE(progress.last().second, qint64(r.body.size())); // the whole body, not the file alone
    }

    // The first row gives a good reply to a missing file on purpose: if the upload were sent
    // anyway, it would succeed and the expected LocalFileError would be absent. Null data in a
    // successful envelope is a TypeError, because the caller needs the stored file's record.
    void uploadFailures_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<QString>("result");
        QTest::newRow("missing file sends nothing")
            << false << PlatformReply::envelope(jv("{'id':'f'}")) << "LocalFileError";
        QTest::newRow("envelope error") << true << PlatformReply::envelope(nullptr, 500, QStringLiteral("太大"))
                                        << "NotSuccess: 太大";
        QTest::newRow("null data") << true << PlatformReply::envelope(nullptr) << "TypeError";
    }
    void uploadFailures() {
        QFETCH(bool, fileExists);
        QFETCH(PlatformReply, reply);
        QFETCH(QString, result);
        // No test creates none.txt, so this path is reliably missing.
        const QString path = fileExists ? makeFile(QStringLiteral("a.txt"), "abc") : _dir.filePath(QStringLiteral("none.txt"));
        _platform->server.clearRoutes();
        _platform->server.clearRequests();
        _platform->server.setReply("POST", "/file-service/file/upload", reply);
        // Called without a progress callback, which is optional.
        const auto outcome = testsupport::runTask(fileService().upload(path));
        QVERIFY(outcome.finished);
        QVERIFY(outcome.error);
        QCOMPARE(failureText(outcome.error), result);
        // A missing file is found before any request goes out. The other failures come from the
        // reply, so they leave exactly one request and no repeated upload.
        QCOMPARE(_platform->server.requests().size(), fileExists ? 1 : 0);
    }

    // The reply lists id 2 before id 1, and the result must keep that order, not sort it. Data
    // that is not a list gives an empty result without an error, unlike the single upload, where
    // unusable data fails.
    void multiUploadSendsOnePartPerFileInOrder_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<QString>("ids");
        QTest::newRow("list") << PlatformReply::envelope(jv("[{'id':'2'},{'id':'1'}]")) << "2,1";
        QTest::newRow("data not a list") << PlatformReply::envelope(jv("{'id':'1'}")) << "";
    }
    void multiUploadSendsOnePartPerFileInOrder() {
        QFETCH(PlatformReply, reply);
        QFETCH(QString, ids);
        const QString one = makeFile(QStringLiteral("one.txt"), "1");
        const QString two = makeFile(QStringLiteral("two.txt"), "22");
        _platform->server.clearRoutes();
        _platform->server.clearRequests();
        _platform->server.setReply("POST", "/file-service/file/multiUpload", reply);
        const auto outcome = testsupport::runTask(fileService().multiUpload({one, two}));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.error);
        QStringList got;
        // An info without an id would add "-", so a lost id changes the joined text and doesn't
        // vanish from it.
        for (const auto &info : *outcome.value)
            got << info.id.value_or("-");
        QCOMPARE(got.join(','), ids);
        const auto parts = _platform->server.lastRequest().multipartParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts[0].name, QByteArray("files"));
        QCOMPARE(parts[1].name, QByteArray("files"));
        // The name of the first part and the content of the second together fix the order: one.txt
        // comes first, and 22 is the content of two.txt.
        QCOMPARE(parts[0].fileName, std::optional<QByteArray>("one.txt"));
        QCOMPARE(parts[1].data, QByteArray("22"));
    }

    // One missing file stops the whole upload. The file that does exist is not sent on its own, so
    // the caller never has to sort out a partly stored set.
    void multiUploadWithOneMissingFileSendsNothing() {
        _platform->server.clearRequests();
        const QString one = makeFile(QStringLiteral("one.txt"), "1");
        const auto outcome = testsupport::runTask(fileService().multiUpload({one, _dir.filePath(QStringLiteral("gone"))}));
        QVERIFY(outcome.finished);
        QCOMPARE(failureText(outcome.error), QStringLiteral("LocalFileError"));
        QCOMPARE(_platform->server.requests().size(), 0);
    }

    // Recognition posts the file to msg-service and not to file-service, in a single part named
    // "file".
    void recognitionReadsTheDocument() {
        const QString path = makeFile(QStringLiteral("judgment.pdf"), "%PDF");
        _platform->server.clearRoutes();
        _platform->server.clearRequests();
        _platform->server.setReply(
            "POST", "/msg-service/ocr/pdfIdentify",
            PlatformReply::envelope(jv("{'caseNo':'(2026)浙01民初1号','amount':'1200.5','arriveTime':'2026-01-02'}")));
        const auto outcome = testsupport::runTask(fileService().ocrFile(path));
        QVERIFY(outcome.finished);
        QVERIFY(!outcome.error);
        QCOMPARE(outcome.value->caseNo, std::optional<QString>(QStringLiteral("(2026)浙01民初1号")));
        // The reply holds the amount as the text '1200.5', and the client must turn it into the
        // number 1200.5.
        QCOMPARE(outcome.value->amount, std::optional<double>(1200.5));
        const auto parts = _platform->server.lastRequest().multipartParts();
        QCOMPARE(parts.size(), 1);
        QCOMPARE(parts[0].name, QByteArray("file"));
    }

    // A finished download replaces the target; a broken one leaves no partial file and keeps what
    // was there before.
    void download_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::addColumn<bool>("earlierFile");
        // In the failing row with an earlier file this is "earlier", the old content. In the other
        // failing rows it is empty.
        QTest::addColumn<QByteArray>("expected"); // the target's content afterwards; empty: no file
        QTest::addColumn<bool>("fails");
        const QByteArray body(200 * 1024, 'z');
        // The same 204800-byte reply as in the complete rows, except that the connection drops
        // partway through the body. Status 200 has already arrived by then, so the status alone
        // must not count as success.
        PlatformReply broken = PlatformReply::raw(200, "application/octet-stream", body);
        broken.drop = PlatformReply::Drop::midBody;
        QTest::newRow("complete") << PlatformReply::raw(200, "application/octet-stream", body) << false << body << false;
        QTest::newRow("complete over an earlier file")
            << PlatformReply::raw(200, "application/octet-stream", body) << true << body << false;
        QTest::newRow("broken midway") << broken << false << QByteArray() << true;
        QTest::newRow("broken midway keeps the earlier file") << broken << true << QByteArray("earlier") << true;
        QTest::newRow("server refuses") << PlatformReply::raw(500, "text/plain", "err") << false << QByteArray() << true;
    }
    void download() {
        QFETCH(PlatformReply, reply);
        QFETCH(bool, earlierFile);
        QFETCH(QByteArray, expected);
        QFETCH(bool, fails);
        // Nothing creates sub/dir before the first row, so downloadFile() has to make the missing
        // directories itself.
        const QString target = _dir.filePath(QStringLiteral("sub/dir/out.bin"));
        // The rows share one target, so a file left by the previous row has to go, or the check
        // for no file would fail. Removing a file that isn't there does no harm.
        QFile::remove(target);
        // Puts the old content in place. The inner QFile closes at the end of this block, so the
        // text is written out before the download starts. mkpath() also succeeds when the
        // directory already exists.
        if (earlierFile) {
            QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
            QFile f(target);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("earlier");
        }
        _platform->server.clearRoutes();
        _platform->server.clearRequests();
        // The route is given with a plain space in the id. The raw path checked below shows how it
        // must travel, as f%201 and with the /api prefix that routes leave out.
        _platform->server.setReply("GET", "/file-service/file/downLoad/f 1", reply);
        const auto outcome = testsupport::runTask(fileService().downloadFile(QStringLiteral("f 1"), target));
        QVERIFY(outcome.finished);
        QCOMPARE(bool(outcome.error), fails);
        // The value exists only after success, so a failing row must not read it.
        if (!fails)
            QCOMPARE(outcome.value->statusCode, 200);
        QCOMPARE(_platform->server.lastRequest().rawPath, QByteArray("/api/file-service/file/downLoad/f%201"));
        // Empty stands for no file at all and not for an empty file, so a partial or zero-length
        // target fails here too.
        if (expected.isEmpty()) {
            QVERIFY(!QFile::exists(target));
        } else {
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), expected);
        }
        // Nothing else is left beside the target.
        QCOMPARE(QDir(QFileInfo(target).absolutePath()).entryList(QDir::Files | QDir::Hidden).size(), expected.isEmpty() ? 0 : 1);
    }

    void previewAddressAndHeaderNeedNoRequest() {
        _platform->server.clearRequests();
        QCOMPARE(fileService().previewFileUrl(QStringLiteral("f1")),
                 _platform->server.baseUrl() + "/file-service/file/preview/f1");
        // A slash in an id is escaped in the address just as in a sent request, so a/b stays one
        // segment.
        QCOMPARE(fileService().previewFileUrl(QStringLiteral("a/b")),
                 _platform->server.baseUrl() + "/file-service/file/preview/a%2Fb");
        const auto header = fileService().previewFileHeader();
        // Exactly one header is expected. Only its name is compared, not its value.
        QCOMPARE(header.keys(), QStringList{QStringLiteral("Authorization")});
        QCOMPARE(_platform->server.requests().size(), 0);
    }

    // Two previews in flight at once each complete with their own bytes.
    void overlappingPreviewsKeepTheirBytes() {
        // Captures a pointer, which stays valid because the callers pass string literals.
        const auto preview = [](const char *id) {
            return [id] { return show(fileService().previewFile(QString::fromLatin1(id)), bytesText); };
        };
        // The route's wildcard takes both previews, and the path ending in /slow decides which one
        // gets the bytes "slow". If the two calls shared a buffer or a reply slot, the texts would
        // be exchanged or mixed.
        _platform->checkOverlapping({"GET", "/file-service/file/preview/*", testsupport::pathEndsWith("/slow"),
                                     PlatformReply::raw(200, "application/octet-stream", "slow"),
                                     PlatformReply::raw(200, "application/octet-stream", "fast")},
                                    preview("slow"), preview("fast"), "slow", "fast");
    }

private:
    // Created in initTestCase() and shared by the slots, then destroyed with the test object.
    std::unique_ptr<Platform> _platform;
};

QTEST_GUILESS_MAIN(TestFileService)
#include "tst_file_service.moc"
