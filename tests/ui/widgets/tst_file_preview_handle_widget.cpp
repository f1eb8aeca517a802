// The preview with download and print: the save dialog's proposal, downloads to the chosen path (a
// failed one leaves the old file whole), cancelling, and printing the fetched bytes to a PDF file
// through the print hook.
#include "file_fixtures.h"
#include "net/api/decode_worker.h"
#include "support/hostile_pictures.h"
#include "support/picked_files.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_handle_widget.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "view_model/base/picture_check.h"

#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPrinter>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QFileDialog>
#include <QStandardPaths>
#include <QDir>
#include <QFileInfo>
#include <QtTest>

// Lets a reply be a column of a data table, since addColumn and QFETCH carry their values in a
// QVariant. The macro has to stand at global scope, ahead of its use in the class.
Q_DECLARE_METATYPE(PlatformReply)

class TestFilePreviewHandleWidget : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Shared by the cases for saved and printed files, so each uses a file name of its own; the
    // folder goes with the test object.
    QTemporaryDir _dir;
    // Built once for the run with two pages; the checks for a page count of 2 rest on that.
    QByteArray _pdf;
    // New for each case and each data row: init() makes it and cleanup() deletes it, so a widget
    // found in it must not be kept beyond the case.
    MyApp *_app = nullptr;

    // Returns as soon as the page is on the stack, while its file may still be loading; callers
    // wait for the state before they look at buttons or contents.
    FilePreviewHandleWidget *open(FilePreviewHandleOptions o) {
        auto *w = new FilePreviewHandleWidget(std::move(o));
        _app->rootStack()->push(w, RouteTransition::none);
        return w;
    }
    // Reads the toasts visible at this moment. It finds one that came a while ago only because
    // initTestCase() gives toasts a long duration.
    QStringList toastTexts() const {
        QStringList texts;
        for (Toast *t : _app->toasts()->visibleToasts())
            texts << t->text();
        return texts;
    }
    // Prints through the hook into a PDF file and reads it back.
    std::unique_ptr<QPdfDocument> printed(FilePreviewHandleWidget *w, const QString &name) {
        const QString out = _dir.filePath(name);
        // Takes the place of the print dialog: returning true means accepted, and the output is
        // turned to a PDF file. The path is captured by value, so the hook does not lean on this
        // function's variables.
        FileDialogs::setPrintDialogHook([out](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return true;
        });
        // Connected before print(), because a print may finish inside that call and its signal
        // would then be missed.
        QSignalSpy done(w, &FilePreviewHandleWidget::printFinished);
        w->print();
        // The hook is asked while print() runs, so it can go now even if a picture is still being
        // decoded; the printer already has its settings.
        FileDialogs::setPrintDialogHook({});
        // Waits only if nothing has come yet: wait() looks for a new signal, so after a print
        // already finished it would sit out the whole 30 seconds.
        if (done.isEmpty())
            done.wait(30000); // a picture is decoded for the page first, off this thread
        // Null stands for a print that gave no signal, gave more than one, or reported failure;
        // aPrintingErrorShowsItsToast() relies on the last.
        if (done.size() != 1 || !done.first().at(0).toBool())
            return nullptr;
        auto doc = std::make_unique<QPdfDocument>();
        doc->load(out);
        return doc;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // Without animations a pushed page is in its place at once, and the cases need not wait
        // for a transition.
        PageStack::setAnimationsEnabled(false);
        // Long enough that a toast is still there when a case reads it, and that a toast wrongly
        // shown is still seen by the checks for none.
        ToastLayer::setDurations(60000, 60000);
        QVERIFY(_dir.isValid());
        _pdf = filefixtures::makePdf(2, QStringLiteral("委托代理合同"));
    }
    void init() {
        // Replies set by one case or row, such as a failing download of "contract-pdf", must not
        // reach the next, so the routes are laid out afresh each time.
        _server.clearRoutes();
        _server.clearRequests();
        _server.setReply("GET", "/file-service/file/preview/contract-pdf", PlatformReply::raw(200, "application/pdf", _pdf));
        // A Word file is previewed through the conversion route, which answers with a PDF; the
        // same two pages serve both kinds.
        _server.setReply("GET", "/file-service/fileConverter/word2PdfPreview/contract-word",
                         PlatformReply::raw(200, "application/pdf", _pdf));
        _server.setReply("GET", "/file-service/file/preview/photo",
                         PlatformReply::raw(200, "image/png", filefixtures::makePng(300, 600)));
        // The download answers with other bytes than the preview, so a saved file tells which of
        // the two was written.
        _server.setReply("GET", "/file-service/file/downLoad/contract-word",
                         PlatformReply::raw(200, "application/octet-stream", "WORD-BYTES"));
        _app = new MyApp;
        _app->resize(900, 700);
        // An empty page at the bottom of the stack: the preview lies on it, and the dialogs have a
        // widget to be opened from.
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        // A failed check returns from its case early, and cancellingThePrintDialogShowsNothing()
        // leaves its hook set; clearing it here keeps it from the next case.
        FileDialogs::setPrintDialogHook({});
        delete _app;
        _app = nullptr;
    }

    void buttonsAndStates_data() {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<bool>("downloadOnly");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("buttons");
        QTest::newRow("download only") << "contract-pdf" << true << "" << QStringList{"下载文件"};
        QTest::newRow("download and print") << "contract-pdf" << false << "" << QStringList{"下载", "打印"};
        // No route is set for this id, so the request fails; the message then stands alone,
        // without buttons.
        QTest::newRow("fetch fails") << "nothing-here" << false << "请求出错" << QStringList{};
        QTest::newRow("no file") << "" << false << "文件不存在" << QStringList{};
    }
    void buttonsAndStates() {
        QFETCH(QString, fileId);
        QFETCH(bool, downloadOnly);
        QFETCH(QString, text);
        QFETCH(QStringList, buttons);
        FilePreviewHandleOptions o;
        // An empty id in the table means the option is left unset, which is not the same as asking
        // the server for an empty id.
        if (!fileId.isEmpty())
            o.previewFileId = fileId;
        o.previewSuffix = QStringLiteral("pdf");
        o.downloadOnly = downloadOnly;
        auto *w = open(o);
        // Waits for the end of loading and not for one state, since the rows end in different
        // ones: shown, failed or without a file.
        QTRY_VERIFY(w->state() != FilePreviewHandleWidget::State::loading);
        QStringList shown;
        for (MyButton *b : w->findChildren<MyButton *>())
            if (b->isVisible())
                shown << b->accessibleName();
        // Both lists are sorted, so the order in which findChildren() meets the buttons does not
        // matter.
        shown.sort();
        buttons.sort();
        QCOMPARE(shown, buttons);
        if (!text.isEmpty()) {
            bool found = false;
            for (QLabel *l : w->findChildren<QLabel *>())
                found |= l->isVisible() && l->text() == text;
            QVERIFY(found);
        } else {
            // A row without a message expects the document itself, with the two pages of the PDF
            // made in initTestCase().
            QCOMPARE(w->pdfView()->document()->pageCount(), 2);
        }
    }

    // A template: the PDF form previewed, the Word form saved under the title with "docx".
    void downloadSavesTheDownloadFileUnderTheProposedName() {
        // The download and the preview have separate ids here. The title carries folders on
        // purpose: of "../委托/代理合同" only "代理合同" may remain in the proposal, and ".docx" is added
        // because "WORD-BYTES" does not tell its kind.
        openFileReviewHandleDialog(_app->rootStack()->top()->widget(), QStringLiteral("contract-word"),
                                   QStringLiteral("contract-pdf"), QStringLiteral("../委托/代理合同"));
        auto *w = _app->findChild<FilePreviewHandleWidget *>();
        QVERIFY(w);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        QCOMPARE(w->printButton(), nullptr);
        const QString target = _dir.filePath(QStringLiteral("saved.docx"));
        // Answers the save dialog in advance, so it has to be set before the click; no dialog has
        // to be worked by hand.
        FileDialogs::setNextSavePath(target);
        QSignalSpy done(w, &FilePreviewHandleWidget::downloadFinished);
        QTest::mouseClick(w->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(done.first().at(0).toBool());
        // A server-sent or typed name never carries a folder into the proposal.
        QCOMPARE(FileDialogs::lastProposedSaveName(), QStringLiteral("代理合同.docx"));
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("WORD-BYTES"));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("下载成功")));
        // The loading overlay is counted by its holders; one left over after the download would
        // keep it up.
        QCOMPARE(_app->loading()->holders(), 0);
    }

    // A template is saved under the suffix of what it holds: a PDF as ".pdf", a Word file as ".docx"
    // or ".doc", and ".docx" when its bytes say nothing. Cancelling the dialog keeps nothing.
    void templateIsNamedByWhatItHolds_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("proposal");
        QTest::addColumn<bool>("save");
        QTest::newRow("a PDF") << QByteArray("%PDF-1.4\n%rest") << "规则模板.pdf" << true;
        QTest::newRow("a Word file") << QByteArray("PK\x03\x04" "word/document.xml") << "规则模板.docx" << true;
        QTest::newRow("an old Word file") << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" "rest") << "规则模板.doc" << true;
        QTest::newRow("unknown bytes") << QByteArray("WORD-BYTES") << "规则模板.docx" << true;
        QTest::newRow("a PDF, dialog cancelled") << QByteArray("%PDF-1.4\n%rest") << "规则模板.pdf" << false;
    }
    void templateIsNamedByWhatItHolds() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, proposal);
        QFETCH(bool, save);
        // The type sent is the same general one for each row, so the proposed suffix can come only
        // from the bytes.
        _server.setReply("GET", "/file-service/file/downLoad/rule-template", PlatformReply::raw(200, "application/octet-stream", bytes));
        openFileReviewHandleDialog(_app->rootStack()->top()->widget(), QStringLiteral("rule-template"),
                                   QStringLiteral("contract-pdf"), QStringLiteral("规则模板"));
        auto *w = _app->findChild<FilePreviewHandleWidget *>();
        QVERIFY(w);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        const QString target = _dir.filePath(QStringLiteral("template-%1").arg(QTest::currentDataTag()));
        // A file left from an earlier run of the row would make the check that cancelling writes
        // nothing fail.
        QFile::remove(target);
        FileDialogs::setNextSavePath(save ? std::optional<QString>(target) : std::nullopt);
        QSignalSpy done(w, &FilePreviewHandleWidget::downloadFinished);
        QTest::mouseClick(w->downloadButton(), Qt::LeftButton);
        // The bytes are fetched before the dialog is answered, because the proposed suffix depends
        // on them. So the cancelled row makes one request too, unlike a cancelled download whose
        // suffix is known.
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/file-service/file/downLoad/rule-template")).size(), 1);
        QTRY_COMPARE(FileDialogs::lastProposedSaveName(), proposal);
        if (save) {
            QTRY_COMPARE(done.size(), 1);
            QVERIFY(done.first().at(0).toBool());
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
            QTRY_VERIFY(toastTexts().contains(QStringLiteral("下载成功")));
        } else {
            // Cancelling gives no signal to wait for. The released overlay marks the end, and the
            // short wait after it leaves room for a signal or toast that should not come.
            QTRY_COMPARE(_app->loading()->holders(), 0);
            QTest::qWait(50);
            QCOMPARE(done.size(), 0);
            QVERIFY(!QFile::exists(target));
            QVERIFY(toastTexts().isEmpty());
        }
        QCOMPARE(_app->loading()->holders(), 0);
    }

    void failedDownloadLeavesTheOldFileWhole_data() {
        QTest::addColumn<PlatformReply>("reply");
        QTest::newRow("server error") << PlatformReply::raw(500, "text/plain", "boom");
        QTest::newRow("connection cut mid-body")
            << PlatformReply::raw(200, "application/octet-stream", QByteArray(200000, 'n')).withHeader("X", "1");
    }
    void failedDownloadLeavesTheOldFileWhole() {
        QFETCH(PlatformReply, reply);
        PlatformReply r = reply;
        // The row with status 200 is the one cut short: of its 200000 bytes the connection drops
        // after 1000. The status looks like success, so only the incomplete body can show the
        // failure.
        if (r.status == 200) {
            r.drop = PlatformReply::Drop::midBody;
            r.dropAfterBytes = 1000;
        }
        _server.setReply("GET", "/file-service/file/downLoad/contract-pdf", r);
        const QString target = _dir.filePath(QStringLiteral("existing.pdf"));
        // Something to lose: a download that emptied or overwrote the target before it was
        // complete would be found out by the comparison at the end.
        QVERIFY(filefixtures::writeFile(target, "OLD CONTENT"));
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("contract-pdf");
        o.previewSuffix = QStringLiteral("pdf");
        auto *w = open(o);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        FileDialogs::setNextSavePath(target);
        QSignalSpy done(w, &FilePreviewHandleWidget::downloadFinished);
        QTest::mouseClick(w->downloadButton(), Qt::LeftButton);
        // More time than the usual five seconds of QTRY_COMPARE, as a broken connection may take
        // longer to be reported.
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 15000);
        QVERIFY(!done.first().at(0).toBool());
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("OLD CONTENT"));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("下载失败")));
        QCOMPARE(_app->loading()->holders(), 0);
    }

    // The save dialog starts in the user's download folder, not in the folder the client was started
    // from, with the proposed name; cancelling it saves nothing.
    void saveDialogStartsInTheDownloadFolder() {
        const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
        // Expects the home folder where the system names a download folder that does not exist.
        const QString expected = QFileInfo(downloads).isDir() ? downloads : QDir::homePath();
        // If the test ran from the expected folder, the check below could not tell the two apart.
        QVERIFY(QDir(expected) != QDir::current());
        // The outer optional is filled when the dialog closes; the inner one holds the path, or
        // nothing if it was cancelled. One level could not tell "still open" from "cancelled".
        std::optional<std::optional<QString>> chosen;
        // The pointer is passed as a parameter and not captured: the lambda object is gone after
        // this statement while the coroutine still waits for the dialog, but parameters are copied
        // into the coroutine's frame. The call returns at the first wait, so the test can go on to
        // work the dialog.
        [](std::optional<std::optional<QString>> *out) -> QCoro::Task<void> {
            *out = co_await FileDialogs::getSavePath(nullptr, QStringLiteral("判决书.pdf"));
        }(&chosen);
        QFileDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())));
        QCOMPARE(QDir(dialog->directory()), QDir(expected));
        QCOMPARE(dialog->selectedFiles().value(0), QDir(expected).filePath(QStringLiteral("判决书.pdf")));
        dialog->reject();
        QTRY_VERIFY(chosen.has_value());
        QCOMPARE(*chosen, std::nullopt);
    }

    void cancellingTheSaveDialogShowsNothing() {
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("contract-pdf");
        o.previewSuffix = QStringLiteral("pdf");
        o.fileName = QStringLiteral("合同");
        auto *w = open(o);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        // Forgets the preview's own request; a request found at the end can then only have come
        // after the click.
        _server.clearRequests();
        FileDialogs::setNextSavePath(std::nullopt);
        QSignalSpy done(w, &FilePreviewHandleWidget::downloadFinished);
        QTest::mouseClick(w->downloadButton(), Qt::LeftButton);
        QTest::qWait(100); // no download may start within 100 ms
        QCOMPARE(FileDialogs::lastProposedSaveName(), QStringLiteral("合同.pdf"));
        QCOMPARE(done.size(), 0);
        QVERIFY(toastTexts().isEmpty());
        QCOMPARE(_app->loading()->holders(), 0);
        // With the suffix given by the preview, the name needs no bytes, so nothing is fetched
        // before a path is chosen.
        QVERIFY(_server.requests().isEmpty());
    }

    // Printing renders the bytes already fetched: one printed page per PDF page, no new request.
    void printsTheFetchedPdf_data() {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("pdf") << "contract-pdf" << "pdf";
        QTest::newRow("Word through its PDF conversion") << "contract-word" << "docx";
    }
    void printsTheFetchedPdf() {
        QFETCH(QString, fileId);
        QFETCH(QString, suffix);
        FilePreviewHandleOptions o;
        o.previewFileId = fileId;
        o.previewSuffix = suffix;
        auto *w = open(o);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        // From here on the server should hear nothing, as the print has to use the bytes the
        // preview holds.
        _server.clearRequests();
        auto doc = printed(w, suffix + QStringLiteral("-printed.pdf"));
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 2);
        // Index 1 is the second page, drawn at one pixel per point of A4. More than 0.2 % of ink
        // means it is not blank, which the page count alone would not show.
        QVERIFY(filefixtures::inkShare(doc->render(1, QSize(595, 842))) > 0.002);
        QVERIFY(_server.requests().isEmpty());
    }

    void printsAPictureOnOneA4Page() {
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("photo");
        o.previewSuffix = QStringLiteral("png");
        auto *w = open(o);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        auto doc = printed(w, QStringLiteral("photo-printed.pdf"));
        QVERIFY(doc);
        QCOMPARE(doc->pageCount(), 1);
        const QSizeF page = doc->pagePointSize(0);
        // A4 in points: 210 mm ÷ 25.4 × 72 = 595.3 wide and 297 mm ÷ 25.4 × 72 = 841.9 high, with
        // 2 points allowed for rounding.
        QVERIFY(qAbs(page.width() - 595.3) < 2 && qAbs(page.height() - 841.9) < 2);
        // The picture (blue) lies inside the 2 cm margins, centred.
        QImage img(595, 842, QImage::Format_ARGB32);
        // The rendered page may be transparent where nothing is printed; laid over white, its
        // empty parts read as paper.
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.drawImage(0, 0, doc->render(0, QSize(595, 842)));
        }
        const int margin = 57; // 2 cm in points
        // Half-way down the top margin, at (297, 28): still paper if the margin is kept.
        const QColor inMargin(img.pixel(img.width() / 2, margin / 2));
        QVERIFY2(inMargin.red() > 240 && inMargin.blue() > 240, qPrintable(inMargin.name()));
        const QColor centre(img.pixel(img.width() / 2, img.height() / 2));
        QVERIFY2(centre.blue() > 200 && centre.red() < 150, qPrintable(centre.name()));
        // Height-bound (the picture is twice as high as wide): it reaches the top margin's edge.
        const QColor nearTop(img.pixel(img.width() / 2, margin + 4));
        QVERIFY2(nearTop.red() < 150, qPrintable(nearTop.name()));
    }

    // The previewed picture, and the one printed, are decoded off the user-interface thread: while
    // the view's picture worker is held (a large photo decoding) the preview is shown with its
    // buttons and the window goes on; the picture follows once the worker is free.
    void pictureDecodesOffTheUserInterfaceThread() {
        _server.setReply("GET", "/file-service/file/preview/large-photo",
                         PlatformReply::raw(200, "image/jpeg", hostilepictures::jpeg({4000, 3000}, true, false)));
        // "started" tells that the task below has the worker, "gate" keeps it there until the test
        // lets go.
        QSemaphore started, gate;
        decodeworker::viewPicturePool().start([&] {
            started.release();
            gate.acquire();
        });
        // Without this wait the preview could queue its picture first, and the checks made while
        // the worker is held would prove nothing.
        started.acquire();
        // A failed check leaves the case early; the guard then frees the worker, which would
        // otherwise stay blocked for the cases that follow.
        auto release = qScopeGuard([&] { gate.release(); });
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("large-photo");
        o.previewSuffix = QStringLiteral("jpg");
        auto *w = open(o);
        QSignalSpy shown(w, &FilePreviewHandleWidget::pictureShown);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        QVERIFY(w->printButton() && w->downloadButton());
        bool turned = false;
        // A zero timer fires only when the event loop turns, so it shows that this thread is not
        // held up by the decoding.
        QTimer::singleShot(0, [&turned] { turned = true; });
        QTRY_VERIFY(turned);
        QVERIFY(!w->pictureView()); // still waiting for the worker
        QVERIFY(shown.isEmpty());
        // Dismissed first, so that the gate gets one release for its one acquire and no spare one
        // is left when the second task waits on it.
        release.dismiss();
        gate.release();
        QVERIFY(shown.wait(30000) || shown.size() == 1);
        QCOMPARE(shown.first().at(0).toBool(), true);
        QVERIFY(w->pictureView());
        QCOMPARE(w->pictureView()->accessibleName(), QStringLiteral("图片"));

        // The print decodes the picture at the page's resolution on the same worker: while it is held
        // the press of 打印 returns, the window goes on and nothing is printed yet.
        decodeworker::viewPicturePool().start([&] {
            started.release();
            gate.acquire();
        });
        // The same hold again, now for the print: the worker must be taken before the button is
        // pressed.
        started.acquire();
        auto releasePrint = qScopeGuard([&] { gate.release(); });
        const QString out = _dir.filePath(QStringLiteral("large-photo-printed.pdf"));
        FileDialogs::setPrintDialogHook([out](QPrinter *printer) {
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return true;
        });
        QSignalSpy printed(w, &FilePreviewHandleWidget::printFinished);
        QTest::mouseClick(w->printButton(), Qt::LeftButton);
        // The hook has already been used during the press, so clearing it does not disturb the
        // print still waiting; the file is written to its path all the same.
        FileDialogs::setPrintDialogHook({});
        bool turnedWhilePrinting = false;
        QTimer::singleShot(0, [&turnedWhilePrinting] { turnedWhilePrinting = true; });
        QTRY_VERIFY(turnedWhilePrinting);
        QVERIFY(printed.isEmpty()); // still waiting for the worker
        releasePrint.dismiss();
        gate.release();
        QVERIFY(printed.wait(30000) || printed.size() == 1);
        QCOMPARE(printed.first().at(0).toBool(), true);
        QPdfDocument doc;
        doc.load(out);
        // The signal comes after the file is complete, so it can be read at once: one picture, one
        // page.
        QCOMPARE(doc.pageCount(), 1);
    }

    // A stored picture the preview does not show says why, and what it shows.
    void pictureNotShownSaysWhy_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<picturedecode::Refusal>("why");
        // Sound pictures are refused too if their format is not one the preview shows. The reply
        // calls each row a JPEG, so the reason has to come from the bytes.
        QTest::newRow("BMP") << hostilepictures::sound({64, 48}, "BMP") << picturedecode::Refusal::format;
        QTest::newRow("text") << QByteArray("这不是图片") << picturedecode::Refusal::format;
        QTest::newRow("past 40 megapixels") << hostilepictures::hundredMegapixels() << picturedecode::Refusal::size;
        QTest::newRow("broken JPEG") << pickedfiles::brokenJpeg() << picturedecode::Refusal::damage;
    }
    void pictureNotShownSaysWhy() {
        QFETCH(QByteArray, bytes);
        QFETCH(picturedecode::Refusal, why);
        _server.setReply("GET", "/file-service/file/preview/refused", PlatformReply::raw(200, "image/jpeg", bytes));
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("refused");
        o.previewSuffix = QStringLiteral("jpg");
        auto *w = open(o);
        QSignalSpy shown(w, &FilePreviewHandleWidget::pictureShown);
        // wait() counts only signals arriving after it starts; the second test accepts one that
        // came before.
        QVERIFY(shown.wait(30000) || shown.size() == 1);
        QCOMPARE(shown.first().at(0).toBool(), false);
        // The expected text comes from the same function and list of suffixes that the message is
        // built on; the next check makes sure it really names the formats shown.
        const QString message = picturecheck::refusalMessage(why, picturecheck::kShownPictureExtensions);
        QVERIFY(message.contains(QStringLiteral("JPG、PNG、GIF")));
        // For a refused picture, pictureView() is a label with the reason in place of the picture,
        // and the accessible name repeats it for screen readers.
        auto *label = qobject_cast<QLabel *>(w->pictureView());
        QVERIFY(label);
        QCOMPARE(label->text(), message);
        QCOMPARE(label->accessibleName(), message);
    }

    void printsTextWithAChineseFont() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString out = _dir.filePath(QStringLiteral("text-printed.pdf"));
        printer.setOutputFileName(out);
        // Called without a widget or a dialog. The suffix is given in capitals, so its case must
        // not matter.
        QVERIFY(FilePreviewHandleWidget::printBytes(&printer, QStringLiteral("案件备注：被告已还款。").toUtf8(), "TXT"));
        QPdfDocument doc;
        doc.load(out);
        QCOMPARE(doc.pageCount(), 1);
        // Reading the words back from the PDF shows that the Chinese characters were kept as text
        // and not lost to a missing font.
        QVERIFY(doc.getAllText(0).text().contains(QStringLiteral("被告已还款")));
    }

    void bytesThatAreNoDocumentFailToPrint() {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(_dir.filePath(QStringLiteral("never.pdf")));
        // The suffix decides how the bytes are read, so both the document and the picture path are
        // tried; each has to report failure by returning false.
        QVERIFY(!FilePreviewHandleWidget::printBytes(&printer, "not a pdf", "pdf"));
        QVERIFY(!FilePreviewHandleWidget::printBytes(&printer, "not a picture", "png"));
    }

    void aPrintingErrorShowsItsToast() {
        _server.setReply("GET", "/file-service/file/preview/broken", PlatformReply::raw(200, "application/pdf", "not a pdf"));
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("broken");
        o.previewSuffix = QStringLiteral("pdf");
        auto *w = open(o);
        // The state speaks of the fetch, which succeeded; that the bytes are no PDF shows only in
        // the viewer. Printing therefore stays possible, and it is the print that fails.
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        QVERIFY(w->pdfView()->failed()); // "加载失败" in place of the viewer
        QVERIFY(!printed(w, QStringLiteral("broken-printed.pdf")));
        QTRY_VERIFY(toastTexts().contains(QStringLiteral("打印出错")));
    }

    void cancellingThePrintDialogShowsNothing() {
        FilePreviewHandleOptions o;
        o.previewFileId = QStringLiteral("contract-pdf");
        o.previewSuffix = QStringLiteral("pdf");
        auto *w = open(o);
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        // False stands for a cancelled dialog. That is no failure, so neither printFinished nor
        // the toast for a printing error may follow.
        FileDialogs::setPrintDialogHook([](QPrinter *) { return false; });
        QSignalSpy done(w, &FilePreviewHandleWidget::printFinished);
        QTest::mouseClick(w->printButton(), Qt::LeftButton);
        QCOMPARE(done.size(), 0);
        QVERIFY(toastTexts().isEmpty());
    }

    // The template preview in its side window at the largest and the smallest window: the page is
    // drawn and the button lies inside the window (a picture of each is left in the temporary folder).
    void sideWindowAtBothWindowSizes_data() { filefixtures::addWindowSizeRows(); }
    void sideWindowAtBothWindowSizes() {
        QFETCH(QSize, size);
        _app->resize(size);
        openFileReviewHandleDialog(_app->rootStack()->top()->widget(), QStringLiteral("contract-word"),
                                   QStringLiteral("contract-pdf"), QStringLiteral("委托代理合同"));
        auto *w = _app->findChild<FilePreviewHandleWidget *>();
        QTRY_COMPARE(w->state(), FilePreviewHandleWidget::State::shown);
        // Positions are read only once the window has its new size and layout; earlier ones could
        // still belong to the size set in init().
        QVERIFY(testsupport::laidOutAt(_app, size));
        // The button's place is turned into window coordinates, so it can be compared with the
        // window's own rectangle.
        const QRect button(w->downloadButton()->mapTo(_app, QPoint()), w->downloadButton()->size());
        QVERIFY(_app->rect().contains(button));
        const QImage shot = _app->grab().toImage();
        shot.save(QDir::temp().filePath(QStringLiteral("files_preview_%1x%2.png").arg(size.width()).arg(size.height())));
        const QRect view(w->pdfView()->mapTo(_app, QPoint()), w->pdfView()->size());
        // Only the viewer's part of the picture is measured, so the title and the button cannot
        // pass for a drawn page.
        QVERIFY(filefixtures::inkShare(shot.copy(view)) > 0.002);
    }

    void previewSideWindowTitles_data() {
        // Tells a title that was not given from an empty one: the first gets the default "文件预览",
        // the second stays empty. The string column alone could not hold that difference.
        QTest::addColumn<bool>("given");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no title") << false << "" << "文件预览";
        QTest::newRow("empty title stays empty") << true << "" << "";
        QTest::newRow("title") << true << "判决书" << "判决书";
    }
    void previewSideWindowTitles() {
        QFETCH(bool, given);
        QFETCH(QString, title);
        QFETCH(QString, shown);
        openFileReviewDialog(_app->rootStack()->top()->widget(), QStringLiteral("contract-pdf"),
                             given ? std::optional<QString>(title) : std::nullopt, QStringLiteral("pdf"));
        auto *side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget());
        QVERIFY(side);
        QVERIFY(side->titleLabel());
        QCOMPARE(side->titleLabel()->text(), shown);
        QCOMPARE(side->widthFlex(), 2.2);
        auto *preview = side->findChild<FilePreviewWidget *>();
        QVERIFY(preview);
        // The side window is there before its file; this waits until the preview inside it has
        // really loaded.
        QTRY_COMPARE(preview->state(), FilePreviewWidget::State::shown);
    }
};

QTEST_MAIN(TestFilePreviewHandleWidget)
#include "tst_file_preview_handle_widget.moc"
