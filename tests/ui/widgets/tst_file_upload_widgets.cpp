// The attachment list and the single slot on screen, over the loopback platform: files picked
// through the seam, uploads with progress, a failed upload retried by clicking its veil, a vanished
// file, deleting tiles, opening the viewer, and the slot's completeness.
#include "file_fixtures.h"
#include "support/hostile_pictures.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/pages/big_image_page.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_single_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/file_upload_progress_widget.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/base/file_single_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/base/picture_check.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// Used both to set the upload's answer and to count its requests, so the two cannot drift apart;
// the list and the single slot upload to the same address.
const QString kUpload = QStringLiteral("/file-service/file/upload");
}

// Each test gets a fresh window and page from init, puts its widgets into the page's layout,
// queues file picks and clicks the tiles as a user would, then checks the widget, its controller
// and the requests received. The controllers are locals of the tests and are gone before cleanup
// deletes the window with the widgets, so a widget's destructor cannot count on its controller.
class TestFileUploadWidgets : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the files to be picked; the folder is removed together with the test object.
    QTemporaryDir _dir;
    // Valid from init to cleanup only.
    MyApp *_app = nullptr;
    QWidget *_page = nullptr;
    // Runs on through all tests, so no two stored files of a run share an id.
    int _nextId = 0;

    // Gives back the path, or an empty string if the file could not be written.
    QString makeFile(const QString &name, const QByteArray &bytes) {
        const QString path = _dir.filePath(name);
        return filefixtures::writeFile(path, bytes) ? path : QString();
    }
    // Makes uploads succeed, with a new id each time and the suffix taken from the name sent:
    // "判决书.PDF" gives "pdf". The last answer set for the address wins, so a test can fail an
    // upload first and call this before the retry. The delay keeps an upload running long enough
    // for a test to look at it.
    void answerUploads(int delayMs = 0) {
        _server.setHandler("POST", kUpload, [this, delayMs](const RecordedRequest &r) {
            json::object o;
            o["fileId"] = QStringLiteral("f%1").arg(++_nextId).toStdString();
            const auto parts = r.multipartParts();
            const QString name = parts.isEmpty() ? QString() : QString::fromUtf8(parts[0].fileName.value_or(""));
            o["fileSuffix"] = name.section(u'.', -1).toLower().toStdString();
            return PlatformReply::envelope(o).delayed(delayMs);
        });
    }
    // Waits until the widget is visible, then clicks its centre. A failed QVERIFY returns only
    // from the function it stands in, so the calling test is marked as failed but still runs on
    // after this helper.
    void click(QWidget *w) {
        QVERIFY(w);
        QTRY_VERIFY(w->isVisible());
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        ToastLayer::setDurations(60000, 60000); // a toast stays until a loaded machine's check has read it
        QVERIFY(_dir.isValid());
        _server.setReply("GET", "/file-service/file/preview/*",
                         PlatformReply::raw(200, "image/png", filefixtures::makePng()));
    }
    // Requests are cleared but routes are not: the upload answer of an earlier test stays in
    // place, so a test that uploads sets its own.
    void init() {
        _server.setReply("GET", "/file-service/file/preview/*",
                         PlatformReply::raw(200, "image/png", filefixtures::makePng()));
        _server.clearRequests();
        // The queued picks are shared by the whole process; one left over from a failed test would
        // otherwise be handed to the next.
        KFilePicker::clearTestPicks();
        _app = new MyApp;
        _app->resize(900, 600);
        _page = new QWidget;
        // The layout installs itself on the page, which is how the tests reach it through
        // _page->layout().
        new QVBoxLayout(_page);
        _app->rootStack()->push(_page, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    // Deleting the window also removes what a test has put on the page.
    void cleanup() {
        delete _app;
        _app = nullptr;
    }

    void pickTwoFilesAndUploadWithProgress() {
        // 300 ms leave time to see both uploads unfinished before the first answer arrives.
        answerUploads(300);
        FileBulkUploadWidgetController c;
        auto *list = new FileBulkUploadWidget(new QLabel(QStringLiteral("判决书")), &c);
        _page->layout()->addWidget(list);
        QTRY_VERIFY(list->addTile() && list->addTile()->isVisible());

        const QString pdf = makeFile("判决书.PDF", filefixtures::makePdf(2));
        const QString png = makeFile("凭证.png", filefixtures::makePng(400, 300));
        // The pick is queued before the click, because the click asks the picker at once and takes
        // this file instead of opening a dialog.
        KFilePicker::setNextFileNames({pdf});
        click(list->addTile());
        // Waiting for the first item before queueing the second pick fixes the order: the PDF is
        // item 0 and the picture item 1.
        QTRY_COMPARE(c.items().size(), 1);
        KFilePicker::setNextFileNames({png});
        click(list->addTile());
        QTRY_COMPARE(c.items().size(), 2);
        QCOMPARE(list->uploadTiles().size(), 2);
        QVERIFY(!c.isUploadComplete()); // the server answers after 300 ms

        // Both tiles are shown while uploading; their face names the upload's state.
        QTRY_VERIFY(list->uploadTiles().at(0)->face()->accessibleName().contains(QStringLiteral("判决书.PDF")));
        // Has a longer limit than the other waits, since two delayed uploads must finish even on a
        // slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(c.isUploadComplete(), 10000);
        QCOMPARE(c.uploadInfoList().size(), 2);
        QCOMPARE(_server.requestsTo(kUpload).size(), 2);
        const auto parts = _server.requestsTo(kUpload).at(0).multipartParts();
        // The name must arrive as it was picked, with its Chinese characters in UTF-8 and its
        // capital suffix.
        QCOMPARE(parts.at(0).fileName, std::optional<QByteArray>(QStringLiteral("判决书.PDF").toUtf8()));
        for (auto *tile : list->uploadTiles()) {
            QCOMPARE(tile->controller()->progress(), 1.0);
            // "上传" (upload) is part of what a tile's name says about its upload, so a finished
            // tile must no longer contain it.
            QVERIFY(!tile->face()->accessibleName().contains(QStringLiteral("上传")));
        }

        // Every upload finished: a tap opens the viewer on the uploads, at the tapped one.
        click(list->uploadTiles().at(1)->face());
        QTRY_COMPARE(_app->rootStack()->depth(), 2);
        auto *viewer = qobject_cast<BigImagePage *>(_app->rootStack()->top()->widget());
        QVERIFY(viewer);
        QCOMPARE(viewer->pageCount(), 2);
        // The second tile was tapped, so the viewer has to start at index 1 of its two pages.
        QCOMPARE(viewer->currentPage(), 1);
    }

    void failedUploadShowsVeilAndRetriesOnClick() {
        // The platform's refusal comes as an envelope with code 500 and a message, and stays in
        // force until answerUploads replaces it.
        _server.setReply("POST", kUpload, PlatformReply::envelope(nullptr, 500, QStringLiteral("存储失败")));
        FileBulkUploadWidgetController c;
        auto *list = new FileBulkUploadWidget(new QLabel(QStringLiteral("附件")), &c);
        _page->layout()->addWidget(list);
        KFilePicker::setNextFileNames({makeFile("a.png", filefixtures::makePng())});
        click(list->addTile());
        QTRY_COMPARE(list->uploadTiles().size(), 1);
        auto *tile = list->uploadTiles().first();
        QTRY_VERIFY(tile->controller()->failed());
        // The accessible name carries the state in words ("upload failed"), so the veil can be
        // checked without looking at pixels.
        QTRY_VERIFY(tile->face()->accessibleName().contains(QStringLiteral("上传失败")));
        QVERIFY(!c.isUploadComplete());

        // While an upload has failed, a tap does not open the viewer.
        answerUploads();
        click(tile->face()); // the veil: retry
        QTRY_VERIFY(c.isUploadComplete());
        // Two requests: the refused upload and its retry. The retry goes through the same tile and
        // adds no second one.
        QCOMPARE(_server.requestsTo(kUpload).size(), 2);
        QCOMPARE(_app->rootStack()->depth(), 1);
    }

    // A picked picture the client would not show adds no tile, shows why and what is taken, and
    // sends nothing, in the attachment list and the single slot alike.
    void refusedPictureAddsNoTile() {
        // An upload would succeed if it were sent, so the empty request list at the end proves
        // that the picture was turned away before sending.
        answerUploads();
        FileBulkUploadWidgetController bulk;
        FileSingleUploadController single;
        auto *list = new FileBulkUploadWidget(new QLabel(QStringLiteral("附件")), &bulk);
        auto *slot = new FileSingleUploadWidget(new QLabel(QStringLiteral("营业执照")), &single);
        _page->layout()->addWidget(list);
        _page->layout()->addWidget(slot);
        // BMP bytes under a .jpg name: the refusal has to come from the content, as the suffix
        // alone would pass.
        const QString bmp = makeFile("扫描件.jpg", hostilepictures::sound({64, 48}, "BMP"));
        // The expected text comes from the function that builds the message, so a change of
        // wording does not break this test.
        const QString why = picturecheck::refusalMessage(picturedecode::Refusal::format, kFileExtensions);
        KFilePicker::setNextFileNames({bmp});
        click(list->addTile());
        KFilePicker::setNextFileNames({bmp});
        click(slot->addTile());
        // Zero pending picks means that both widgets have taken their file; without this check,
        // empty lists could simply mean that nothing was picked yet.
        QTRY_COMPARE(KFilePicker::pendingTestPicks(), 0);
        // Reads the toasts anew on each call, as QTRY_COMPARE evaluates it repeatedly until both
        // have appeared.
        const auto toastTexts = [this] {
            QStringList texts;
            for (Toast *t : _app->toasts()->visibleToasts())
                texts << t->text();
            return texts;
        };
        // The same text is expected twice, once from each widget: equal toasts are not merged into
        // one.
        QTRY_COMPARE(toastTexts(), (QStringList{why, why}));
        QVERIFY(list->uploadTiles().isEmpty());
        QVERIFY(!single.item());
        QVERIFY(_server.requests().isEmpty());
    }

    void vanishedFileShowsTheFailedVeil() {
        answerUploads();
        FileBulkUploadWidgetController c;
        auto *list = new FileBulkUploadWidget(nullptr, &c);
        _page->layout()->addWidget(list);
        const QString path = makeFile("vanishing.pdf", filefixtures::makePdf(1));
        // The file is removed before it is picked, so the path is well formed but there is nothing
        // to read.
        QVERIFY(QFile::remove(path));
        KFilePicker::setNextFileNames({path});
        click(list->addTile());
        QTRY_COMPARE(list->uploadTiles().size(), 1);
        // Checked without waiting: the item has to be marked as failed by the time its tile
        // exists.
        QVERIFY(list->uploadTiles().first()->controller()->failed());
        QVERIFY(list->uploadTiles().first()->face()->accessibleName().contains(QStringLiteral("上传失败")));
        QVERIFY(!c.isUploadComplete());

        // Deleting the failed tile makes the list complete again; nothing was stored, nothing deleted.
        click(list->uploadTiles().first()->deleteButton());
        QTRY_VERIFY(list->uploadTiles().isEmpty());
        QVERIFY(c.isUploadComplete());
        // That nothing is sent cannot be waited for as an event, so the loop runs for a fixed time
        // in which a late request could still arrive.
        QTest::qWait(50); // nothing may be sent within 50 ms
        QVERIFY(_server.requests().isEmpty());
    }

    void ninthTileHidesTheAddTile() {
        answerUploads();
        FileBulkUploadWidgetController c;
        // The starting files are set before the widget is built. Eight of them leave room for
        // exactly one more, since nine tiles are the limit.
        for (int i = 0; i < 8; ++i)
            c.initFiles << FileUploadInfo{QStringLiteral("init%1").arg(i), QStringLiteral("图%1.png").arg(i),
                                          QStringLiteral("png"), {}, {}, {}};
        auto *list = new FileBulkUploadWidget(new QLabel(QStringLiteral("附件")), &c);
        _page->layout()->addWidget(list);
        QCOMPARE(list->tiles().size(), 8);
        QVERIFY(list->addTile());
        KFilePicker::setNextFileNames({makeFile("ninth.png", filefixtures::makePng())});
        click(list->addTile());
        QTRY_COMPARE(list->tiles().size(), 9);
        // A full list has no add tile at all: addTile() returns null, so callers must test it
        // before use.
        QVERIFY(!list->addTile());

        // Deleting an initial file sends nothing and brings the add tile back.
        _server.clearRequests();
        auto *first = list->tiles().first();
        // Takes the first tool button inside the tile; the name checked below ("delete") confirms
        // that it is the right one.
        auto *del = first->findChild<QToolButton *>();
        QVERIFY(del);
        QCOMPARE(del->accessibleName(), QStringLiteral("删除"));
        click(del);
        QTRY_VERIFY(list->addTile());
        // Deleting changes the controller's own list, from 8 entries to 7, not just the tiles on
        // screen.
        QCOMPARE(c.initFiles.size(), 7);
        QTest::qWait(50); // no delete may be sent within 50 ms
        // Previews of the tiles may still be fetched here, so the test looks for a delete call and
        // not for an empty list.
        for (const auto &r : _server.requests())
            QVERIFY(!r.path.contains(QLatin1String("delete")));
    }

    // These files were stored before, so nothing has to be uploaded before a tap opens the viewer.
    // The null label shows that the list also works without a title.
    void tappingAnInitialFileOpensTheViewerOnThem() {
        FileBulkUploadWidgetController c;
        c.initFiles = {FileUploadInfo{QStringLiteral("a"), {}, QStringLiteral("png"), {}, {}, {}},
                       FileUploadInfo{QStringLiteral("b"), {}, QStringLiteral("png"), {}, {}, {}}};
        auto *list = new FileBulkUploadWidget(nullptr, &c);
        _page->layout()->addWidget(list);
        auto *face = list->tiles().at(1)->findChild<TileButton *>();
        click(face);
        QTRY_COMPARE(_app->rootStack()->depth(), 2);
        auto *viewer = qobject_cast<BigImagePage *>(_app->rootStack()->top()->widget());
        QVERIFY(viewer);
        QCOMPARE(viewer->currentPage(), 1);
        QCOMPARE(viewer->pageCount(), 2);
    }

    void singleSlotCompleteness() {
        _server.setReply("POST", kUpload, PlatformReply::envelope(nullptr, 500, QStringLiteral("失败")));
        FileSingleUploadController c;
        // Sets the file the slot starts with; it counts as complete without any upload.
        c.initFile(FileUploadInfo{QStringLiteral("licence0"), {}, QStringLiteral("png"), {}, {}, {}});
        int successes = 0;
        auto *slot = new FileSingleUploadWidget(new QLabel(QStringLiteral("营业执照")), &c,
                                                [&successes](const FileUploadInfo &) { ++successes; });
        _page->layout()->addWidget(slot);
        // The slot holds one file, so the add tile is absent as long as a file is shown and comes
        // back after deleting.
        QVERIFY(!slot->addTile()); // the starting file is shown
        QVERIFY(c.isUploadComplete());

        // Delete (sends nothing), then add a file whose upload fails.
        click(slot->slotTile()->findChild<QToolButton *>());
        QTRY_VERIFY(slot->addTile());
        // The deleted starting file must not be reported any more, or a form would still submit
        // it.
        QVERIFY(!c.uploadInfo());
        KFilePicker::setNextFileNames({makeFile("licence.png", filefixtures::makePng())});
        click(slot->addTile());
        QTRY_VERIFY(slot->uploadTile());
        QTRY_VERIFY(c.item()->failed());
        QVERIFY(!c.isUploadComplete()); // a form must not submit this slot
        QCOMPARE(successes, 0);

        answerUploads();
        click(slot->uploadTile()->face());
        QTRY_VERIFY(c.isUploadComplete());
        // The callback runs once, for the retry that succeeded; neither the starting file nor the
        // failed try counts.
        QCOMPARE(successes, 1);
        // The slot now reports the newly stored file and no longer "licence0".
        QCOMPARE(c.uploadInfo()->id, c.item()->uploadInfo()->id);
        QTest::qWait(50); // no delete may be sent within 50 ms
        for (const auto &r : _server.requests())
            QVERIFY(!r.path.contains(QLatin1String("delete")));
    }

    // The attachment list and a preview side by side at the largest and the smallest window: every
    // tile lies inside the window (a picture of each is left in the temporary folder).
    void layoutAtBothWindowSizes_data() { filefixtures::addWindowSizeRows(); }
    void layoutAtBothWindowSizes() {
        QFETCH(QSize, size);
        answerUploads();
        // Replaces the answer set just above, so the upload fails and a tile in the failed state
        // takes part in the layout.
        _server.setReply("POST", kUpload, PlatformReply::envelope(nullptr, 500, QStringLiteral("失败")));
        FileBulkUploadWidgetController c;
        for (int i = 0; i < 3; ++i)
            c.initFiles << FileUploadInfo{QStringLiteral("img%1").arg(i), {}, QStringLiteral("png"), {}, {}, {}};
        auto *list = new FileBulkUploadWidget(new QLabel(QStringLiteral("<span style='color:red'>* </span>判决书")), &c);
        FileSingleUploadController single;
        auto *slot = new FileSingleUploadWidget(new QLabel(QStringLiteral("营业执照")), &single);
        _page->layout()->addWidget(list);
        _page->layout()->addWidget(slot);
        // The stretch takes up the spare height, so the list and the slot keep to the top. The
        // cast is needed because layout() returns the base class, and it holds because init
        // installs a QVBoxLayout.
        static_cast<QVBoxLayout *>(_page->layout())->addStretch();
        _page->layout()->setContentsMargins(16, 16, 16, 16);
        KFilePicker::setNextFileNames({makeFile("fail.png", filefixtures::makePng(200, 100, Qt::darkGreen))});
        click(list->addTile());
        // The emptiness test must come first, as first() may not be called on an empty list while
        // the pick is still under way.
        QTRY_VERIFY(!c.items().isEmpty() && c.items().first()->failed());
        _app->resize(size);
        QVERIFY(testsupport::laidOutAt(_app, size));
        // Covers the three starting files and the failed upload, then the list's add tile and the
        // slot's tile: six in all.
        for (QWidget *tile : list->tiles() + QList<QWidget *>{list->addTile(), slot->slotTile()}) {
            const QRect inWindow(tile->mapTo(_app, QPoint()), tile->size());
            QVERIFY(_app->rect().contains(inWindow));
            QCOMPARE(tile->size(), QSize(kFileTileSize, kFileTileSize));
        }
        _app->grab().save(QDir::temp().filePath(QStringLiteral("files_upload_%1x%2.png").arg(size.width()).arg(size.height())));
    }

    void tilesAreReachableByKeyboard() {
        FileBulkUploadWidgetController c;
        auto *list = new FileBulkUploadWidget(nullptr, &c);
        _page->layout()->addWidget(list);
        // StrongFocus accepts focus by Tab as well as by click, which is what makes the tile
        // reachable without a mouse.
        QCOMPARE(list->addTile()->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(list->addTile()->accessibleName(), QStringLiteral("添加文件"));
        answerUploads();
        KFilePicker::setNextFileNames({makeFile("k.png", filefixtures::makePng())});
        list->addTile()->setFocus();
        // Space presses a focused button, so the pick has to start exactly as it does after a
        // click.
        QTest::keyClick(list->addTile(), Qt::Key_Space);
        QTRY_COMPARE(c.items().size(), 1);
    }
};

QTEST_MAIN(TestFileUploadWidgets)
#include "tst_file_upload_widgets.moc"
