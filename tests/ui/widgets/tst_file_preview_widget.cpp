// Stored files shown by their suffix: a PDF with Chinese text (pages, a rendered page that is not
// blank), a Word file through its PDF conversion, text, pictures through the disk cache with the
// token only to the platform's origin, an unknown suffix, the thumbnails and the full-page viewer.
#include "file_fixtures.h"
#include "net/api/http_environment.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/pages/big_image_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_cached_image.h"
#include "ui/widgets/file_list_review_widget.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/my_image_widget.h"
#include "ui/widgets/page_stack.h"
#include "util/file_util.h"
#include "net/service/picture_loader.h"

#include <QLabel>
#include <QAbstractButton>
#include <QApplication>
#include <QToolButton>
#include <QWheelEvent>
#include <QPdfDocument>
#include <QPdfView>
#include <QPlainTextEdit>
#include <QtTest>

// Drives the stored-file widgets against a loopback platform server and checks both what they show
// and which requests they send. initTestCase starts the servers, empties the picture cache once
// and installs a fixed token; init runs before each test and each data row, puts the standard
// replies back and clears the recorded requests, so request counts cover one row only. Loading
// finishes through the event loop, which is why the tests wait with the QTRY macros before they
// look at a result. The disk cache lives on between tests, so a test that expects a picture fetch
// to reach a server uses an address that no other test uses.
Q_DECLARE_METATYPE(FilePreviewWidget::Kind)

class TestFilePreviewWidget : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Listens on a port of its own and is therefore another origin, although it runs on the same
    // machine. Its recorded requests show which headers would reach a foreign host.
    PlatformServer _otherHost;
    // Built once with 3 pages and served under three addresses; the page count in pdfPreview
    // depends on that 3.
    QByteArray _pdf;

    // Sizes the widget before showing it, so its first layout already has the final size, and
    // hands the same pointer back so that creating, showing and wrapping fit in one expression.
    // Ownership stays with the caller.
    template <class W>
    W *shown(W *w, QSize size = {500, 600}) {
        w->resize(size);
        w->show();
        return w;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QDir(FileUtil::cacheDir()).removeRecursively(); // pictures of an earlier run are not served
        PageStack::setAnimationsEnabled(false);
        QVERIFY(_otherHost.listen());
        // A fixed token lets a test compare the Authorization header byte for byte; the value is
        // expected as it stands, without a scheme word before it.
        HttpEnvironment::current().userToken = [] { return QStringLiteral("secret-token"); };
        _pdf = filefixtures::makePdf(3);
    }
    // Routes are dropped first because a test may have added its own, such as the wildcard picture
    // reply of the token test. On the other host only the requests are cleared; its replies stay.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _otherHost.clearRequests();
        _server.setReply("GET", "/file-service/file/preview/doc-pdf", PlatformReply::raw(200, "application/pdf", _pdf));
        // Both Word addresses answer with PDF bytes: the conversion is the server's work, and the
        // widget receives a PDF whichever way it asks.
        _server.setReply("GET", "/file-service/fileConverter/word2PdfPreview/doc-word",
                         PlatformReply::raw(200, "application/pdf", _pdf));
        _server.setReply("POST", "/file-service/word/preview", PlatformReply::raw(200, "application/pdf", _pdf));
        _server.setReply("GET", "/file-service/file/preview/pic", PlatformReply::raw(200, "image/png", filefixtures::makePng(80, 60)));
        _server.setReply("GET", "/file-service/file/preview/notes",
                         PlatformReply::raw(200, "text/plain", QStringLiteral("案件备注\n第二行").toUtf8()));
        // Status and content type look right here and only the body is wrong, so this failure has
        // to come from reading the document. The "missing" reply below fails one step earlier, as
        // a 404.
        _server.setReply("GET", "/file-service/file/preview/broken", PlatformReply::raw(200, "application/pdf", "not a pdf"));
        _server.setReply("GET", "/file-service/file/preview/missing", PlatformReply::raw(404, "text/plain", "no"));
    }

    // The rows mix upper and lower case for the document and text kinds, so matching has to ignore
    // case. An unknown or empty suffix falls to the picture kind instead of being an error.
    void kindBySuffix_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<FilePreviewWidget::Kind>("kind");
        QTest::newRow("pdf") << "pdf" << FilePreviewWidget::Kind::pdf;
        QTest::newRow("capital PDF is a document too") << "PDF" << FilePreviewWidget::Kind::pdf;
        QTest::newRow("docx") << "docx" << FilePreviewWidget::Kind::pdf;
        QTest::newRow("doc") << "Doc" << FilePreviewWidget::Kind::pdf;
        QTest::newRow("txt") << "TXT" << FilePreviewWidget::Kind::text;
        QTest::newRow("png") << "png" << FilePreviewWidget::Kind::picture;
        QTest::newRow("unknown") << "xyz" << FilePreviewWidget::Kind::picture;
        QTest::newRow("none") << "" << FilePreviewWidget::Kind::picture;
    }
    void kindBySuffix() {
        QFETCH(QString, suffix);
        QFETCH(FilePreviewWidget::Kind, kind);
        // Asks the static function directly; no widget is built and nothing is fetched.
        QCOMPARE(FilePreviewWidget::kindFor(suffix), kind);
    }

    // An empty caseId stands for no case at all, and path is the one address the row expects the
    // widget to ask.
    void pdfPreview_data() {
        QTest::addColumn<QString>("caseId");
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("path");
        QTest::newRow("pdf") << "" << "doc-pdf" << "pdf" << "/file-service/file/preview/doc-pdf";
        QTest::newRow("PDF in capitals") << "" << "doc-pdf" << "PDF" << "/file-service/file/preview/doc-pdf";
        QTest::newRow("Word through conversion") << "" << "doc-word" << "docx"
                                                 << "/file-service/fileConverter/word2PdfPreview/doc-word";
        // With a case id the Word file comes from the address that init registers for POST, not
        // from the conversion address that carries the file id in its path.
        QTest::newRow("case document") << "case-7" << "tpl" << "doc" << "/file-service/word/preview";
    }
    void pdfPreview() {
        QFETCH(QString, caseId);
        QFETCH(QString, fileId);
        QFETCH(QString, suffix);
        QFETCH(QString, path);
        // The columns hold plain strings, so an empty caseId is turned into an absent one here.
        std::unique_ptr<FilePreviewWidget> w(shown(new FilePreviewWidget(
            caseId.isEmpty() ? std::nullopt : std::optional<QString>(caseId), fileId, suffix)));
        QCOMPARE(w->kind(), FilePreviewWidget::Kind::pdf);
        QTRY_COMPARE(w->state(), FilePreviewWidget::State::shown);
        // Exactly one request: a document fetched twice, or a try at another address first, would
        // fail here even though the page looks right.
        QCOMPARE(_server.requests().size(), 1);
        QCOMPARE(_server.requests().first().path, path);
        QPdfDocument *doc = w->pdfView()->document();
        QCOMPARE(doc->pageCount(), 3);
        // Renders from the loaded document itself, so the check on the page content does not
        // depend on the scroll position or zoom of the view.
        const QImage page = doc->render(0, QSize(595, 842));
        // The threshold is low because a text page is mostly white: 0.002 of 595 by 842 pixels is
        // about 1,000 pixels.
        QVERIFY(filefixtures::inkShare(page) > 0.002); // Chinese text and the bar, not a blank page
        QVERIFY(w->pdfView()->view()->isVisible());
    }

    // A missing file id has a message of its own (the file does not exist), while a damaged body
    // and a failed fetch share the general one (loading failed).
    void failures_data() {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("text");
        QTest::newRow("no file id") << "" << "pdf" << "文件不存在";
        QTest::newRow("not a document") << "broken" << "pdf" << "加载失败";
        QTest::newRow("fetch fails") << "missing" << "pdf" << "加载失败";
        QTest::newRow("text fetch fails") << "missing" << "txt" << "加载失败";
    }
    void failures() {
        QFETCH(QString, fileId);
        QFETCH(QString, suffix);
        QFETCH(QString, text);
        std::unique_ptr<FilePreviewWidget> w(
            shown(new FilePreviewWidget(std::nullopt, fileId.isEmpty() ? std::nullopt : std::optional<QString>(fileId), suffix)));
        QTRY_COMPARE(w->state(), FilePreviewWidget::State::failed);
        bool found = false;
        // findChildren also returns hidden labels, such as those belonging to another state, so a
        // matching text counts only if its label is visible.
        for (QLabel *l : w->findChildren<QLabel *>())
            found |= l->isVisible() && l->text() == text;
        QVERIFY(found);
    }

    void textPreview() {
        std::unique_ptr<FilePreviewWidget> w(shown(new FilePreviewWidget(std::nullopt, QStringLiteral("notes"), "txt")));
        QTRY_COMPARE(w->state(), FilePreviewWidget::State::shown);
        // Comparing the whole text covers the UTF-8 decoding of the Chinese characters and the
        // line break between the two lines.
        QCOMPARE(w->textView()->toPlainText(), QStringLiteral("案件备注\n第二行"));
    }

    // The second row serves PNG bytes under a suffix the widget does not know, and they still
    // load: the content decides, not the suffix. The third row serves plain text, which ends in
    // the failed state.
    void picturePreviewAndUnknownSuffix_data() {
        QTest::addColumn<QString>("fileId");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("loads");
        QTest::newRow("picture") << "pic" << "png" << true;
        QTest::newRow("unknown suffix shown as a picture") << "pic" << "heic" << true;
        QTest::newRow("a document that is no picture") << "notes" << "xyz" << false;
    }
    void picturePreviewAndUnknownSuffix() {
        QFETCH(QString, fileId);
        QFETCH(QString, suffix);
        QFETCH(bool, loads);
        std::unique_ptr<FilePreviewWidget> w(shown(new FilePreviewWidget(std::nullopt, fileId, suffix)));
        QCOMPARE(w->kind(), FilePreviewWidget::Kind::picture);
        auto *image = w->findChild<AppCachedImage *>();
        QVERIFY(image);
        // Waits for the end of loading and not for one particular result, because the rows end
        // differently; the next line then tells success from failure.
        QTRY_VERIFY(image->state() != AppCachedImage::State::loading);
        QCOMPARE(image->state() == AppCachedImage::State::loaded, loads);
        // 80 by 60 is the size init gives the "pic" reply, so the image is kept at its own size
        // and not scaled to the widget.
        if (loads)
            QCOMPARE(image->image().size(), QSize(80, 60));
    }

    // The token goes only to the platform's own origin: never to another port or host, and not to
    // an address that merely begins with the platform's address as text.
    void tokenOnlyToThePlatformOrigin_data() {
        // The address column takes a bare file id as well as full addresses; the token column says
        // whether the request may carry the token.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("token");
        const QString base = QUrl(_server.baseUrl()).toString();
        QTest::newRow("file id") << "pic" << true;
        QTest::newRow("platform address") << base + "/file-service/file/preview/pic" << true;
        QTest::newRow("another origin") << _otherHost.origin() + "/api/pic.png" << false;
        QTest::newRow("text prefix trick") << QStringLiteral("http://127.0.0.1:%1@127.0.0.1:%2/api/pic.png")
                                                  .arg(_server.port()).arg(_otherHost.port()) << false;
    }
    void tokenOnlyToThePlatformOrigin() {
        QFETCH(QString, address);
        QFETCH(bool, token);
        // Both servers answer any picture path of these rows, so a row never ends early for want
        // of a reply and the comparison rests on the headers alone.
        _otherHost.setReply("GET", "*", PlatformReply::raw(200, "image/png", filefixtures::makePng()));
        _otherHost.setFallback([](const RecordedRequest &) { return PlatformReply::raw(200, "image/png", filefixtures::makePng()); });
        _server.setReply("GET", "/file-service/file/preview/*", PlatformReply::raw(200, "image/png", filefixtures::makePng()));
        // Checks the decision by itself first; the request sent below then shows that the loader
        // really acts on it.
        QCOMPARE(PictureLoader::sendsToken(PictureLoader::addressFor(address)), token);
        // The counter in the query gives each row an address not used before, so the disk cache
        // cannot answer and a request has to go out.
        std::unique_ptr<AppCachedImage> view(buildAPPNetImageWidget(std::nullopt, address + "?t=" + QString::number(qrand_seed())));
        QTRY_VERIFY(view->state() != AppCachedImage::State::loading);
        // The two lists are joined so that a single count proves that one server was asked once
        // and the other not at all.
        QList<RecordedRequest> all = _server.requests() + _otherHost.requests();
        QCOMPARE(all.size(), 1);
        // For an address outside the platform the header must be missing, which reads as an empty
        // byte array.
        QCOMPARE(all.first().header("Authorization"), token ? QByteArray("secret-token") : QByteArray());
    }

    // The max-age of 3600 seconds allows the reply to be stored. The first widget is destroyed at
    // the end of its round, so the second cannot take the picture from it, and the count of 1
    // shows that the second round sent nothing.
    void picturesComeFromTheDiskCacheTheSecondTime() {
        _server.setReply("GET", "/file-service/file/preview/cached",
                         PlatformReply::raw(200, "image/png", filefixtures::makePng())
                             .withHeader("Cache-Control", "max-age=3600"));
        for (int i = 0; i < 2; ++i) {
            std::unique_ptr<AppCachedImage> view(buildAPPNetImageWidget(std::nullopt, QStringLiteral("cached")));
            QTRY_COMPARE(view->state(), AppCachedImage::State::loaded);
        }
        QCOMPARE(_server.requestsTo("/file-service/file/preview/cached").size(), 1);
    }

    void myImageWidgetShowsTheDefaultAvatarOnFailure() {
        int clicks = 0;
        // Height comes first and width third: 70 and 124 give the size 124 by 70 checked below.
        // The id "missing" is answered with a 404.
        std::unique_ptr<MyImageWidget> w(shown(new MyImageWidget(70, QStringLiteral("missing"), 124, std::nullopt,
                                                                 [&clicks] { ++clicks; }, 4), QSize(124, 70)));
        QCOMPARE(w->size(), QSize(124, 70));
        QTRY_COMPARE(w->image()->state(), AppCachedImage::State::failed);
        QVERIFY(filefixtures::inkShare(w->grab().toImage()) > 0.1); // the avatar, not an empty box
        // The click has to work in the failed state too. mouseClick delivers press and release
        // before it returns, so the counter can be read without waiting.
        QTest::mouseClick(w.get(), Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // An avatar or thumbnail without a file id asks for nothing and shows the default picture
    // (signing in once sent four previews of an empty id).
    void pictureWithoutAFileIdAsksForNothing_data() {
        QTest::addColumn<QString>("id"); // "<none>": no id at all
        QTest::newRow("empty id") << "";
        QTest::newRow("no id") << "<none>";
    }
    void pictureWithoutAFileIdAsksForNothing() {
        QFETCH(QString, id);
        // The marker text is needed because the empty string is itself a case under test and
        // cannot also stand for an absent id.
        const std::optional<QString> url = id == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(id);
        std::unique_ptr<MyImageWidget> w(shown(new MyImageWidget(48, url, 48, std::nullopt), QSize(48, 48)));
        // The failed state must be reached without any request; init has cleared the list, so a
        // single preview call would show up in the last check.
        QTRY_COMPARE(w->image()->state(), AppCachedImage::State::failed);
        QVERIFY(filefixtures::inkShare(w->grab().toImage()) > 0.1); // the default avatar
        QVERIFY(_server.requests().isEmpty());
    }

    void imageHelperForALocalPathThatDoesNotExistIsAnEmptyBox() {
        std::unique_ptr<QWidget> w(ImageHelper::buildImage(QStringLiteral("/no/such/file.png"), 40, 60));
        // The arguments are height, then width: 40 and 60 make a box 60 wide and 40 high, which
        // keeps its place in a layout although there is nothing to draw.
        QCOMPARE(w->size(), QSize(60, 40));
        QCOMPARE(filefixtures::inkShare(w->grab().toImage()), 0.0);
    }

    // A stored file without its suffix is known by its name's suffix (a PDF shows the PDF tile, not
    // a broken picture); every tile is 44 by 44 and names its file as tool tip and accessible name.
    void thumbnailKindAndName_data() {
        QTest::addColumn<QString>("suffix"); // empty: absent
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("document");
        QTest::newRow("PDF without a suffix") << QString() << QStringLiteral("判决书.pdf") << true;
        QTest::newRow("picture without a suffix") << QString() << QStringLiteral("照片.JPG") << false;
        QTest::newRow("the recorded suffix wins") << QStringLiteral("png") << QStringLiteral("扫描件.pdf") << false;
    }
    void thumbnailKindAndName() {
        QFETCH(QString, suffix);
        QFETCH(QString, name);
        QFETCH(bool, document);
        // The list is never shown: the kind, size and names of its tiles must be settled as soon
        // as it is built.
        FileListReviewWidget list({FileUploadInfo{QStringLiteral("f1"), name,
                                                  suffix.isEmpty() ? std::nullopt : std::optional<QString>(suffix), {}, {}, {}}});
        QCOMPARE(list.thumbnails().size(), 1);
        QWidget *thumb = list.thumbnails().first();
        // Document tiles are buttons and picture tiles are not, so the cast tells the two apart.
        QCOMPARE(qobject_cast<QAbstractButton *>(thumb) != nullptr, document);
        QCOMPARE(thumb->size(), QSize(44, 44));
        QCOMPARE(thumb->toolTip(), name);
        QCOMPARE(thumb->accessibleName(), name);
    }

    void thumbnailsAndTheViewer() {
        auto *app = new MyApp;
        // Deletes the window when the test returns, also when a failed check returns early.
        std::unique_ptr<MyApp> guard(app);
        app->resize(900, 600);
        auto *page = new QWidget;
        app->rootStack()->push(page, RouteTransition::none);
        app->show();
        QVERIFY(QTest::qWaitForWindowExposed(app));
        // The list is added as a child of a page that is already on screen, and Qt does not show
        // such a child by itself, hence the show() below.
        auto *list = new FileListReviewWidget({FileUploadInfo{QStringLiteral("pic"), {}, QStringLiteral("png"), {}, {}, {}},
                                               FileUploadInfo{QStringLiteral("notes"), QStringLiteral("备注.txt"),
                                                              QStringLiteral("txt"), {}, {}, {}}},
                                              page);
        list->resize(400, 100);
        list->show();
        QCOMPARE(list->thumbnails().size(), 2);
        auto *txt = list->thumbnails().at(1);
        QVERIFY(qobject_cast<QAbstractButton *>(txt)); // the PDF icon, not a picture
        QTest::mouseClick(txt, Qt::LeftButton, {}, txt->rect().center());
        QTRY_COMPARE(app->rootStack()->depth(), 2);
        auto *viewer = qobject_cast<BigImagePage *>(app->rootStack()->top()->widget());
        QVERIFY(viewer);
        // Pages count from 0, so 1 is the second file, the one that was clicked.
        QCOMPARE(viewer->currentPage(), 1);
        auto previews = viewer->findChildren<FilePreviewWidget *>();
        QCOMPARE(previews.size(), 2);
        // Index 1 relies on the previews being found in the order of the files: "pic" first, then
        // "notes".
        QTRY_COMPARE(previews.at(1)->state(), FilePreviewWidget::State::shown);
        QCOMPARE(previews.at(1)->textView()->toPlainText(), QStringLiteral("案件备注\n第二行"));
        QTest::keyClick(viewer, Qt::Key_Left);
        QCOMPARE(viewer->currentPage(), 0);
    }

    // The rows cover the viewer's bodies: empty, a single file, and several files with a pager.
    void viewerBodies_data() {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<int>("initialPage");
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("pager");
        QTest::newRow("none") << QStringList{} << 0 << 0 << false;
        // Two files have the pages 0 and 1, so an initial page of 2 lies one past the end and
        // gives an empty viewer, not one moved to the last page.
        QTest::newRow("initial page past the end") << QStringList{"a", "b"} << 2 << 0 << false;
        QTest::newRow("one file, no pager") << QStringList{"pic"} << 0 << 1 << false;
        QTest::newRow("several") << QStringList{"pic", "pic", "pic"} << 2 << 3 << true;
    }
    void viewerBodies() {
        QFETCH(QStringList, urls);
        QFETCH(int, initialPage);
        QFETCH(int, files);
        QFETCH(bool, pager);
        // Goes through the router with untyped arguments, as a named route does. The suffix list
        // has one entry even for three files, so the viewer has to cope with a list shorter than
        // the files.
        const MadeRoute r = AppRouter::generateRoute(
            {QStringLiteral("bigImagePreview"),
             QVariantMap{{"urls", urls}, {"initialPage", initialPage}, {"fileSuffixes", QStringList{"png"}}}});
        // The route hands over a raw pointer and the page is never pushed on a stack, so the test
        // has to own and delete it.
        std::unique_ptr<QWidget> page(r.page);
        auto *viewer = qobject_cast<BigImagePage *>(page.get());
        QVERIFY(viewer);
        // The viewer has not been shown, so this also requires the previews of all pages to exist
        // from the start.
        QCOMPARE(int(viewer->findChildren<FilePreviewWidget *>().size()), files);
        QCOMPARE(viewer->hasPager(), pager);
        if (pager)
            QCOMPARE(viewer->currentPage(), initialPage);
    }

    // The viewer over the whole window at the largest and the smallest window: the pager's buttons lie
    // inside it and the document is drawn (a picture of each is left in the temporary folder).
    void viewerAtBothWindowSizes_data() { filefixtures::addWindowSizeRows(); }
    void viewerAtBothWindowSizes() {
        QFETCH(QSize, size);
        MyApp app;
        app.resize(size);
        app.rootStack()->push(new QWidget, RouteTransition::none);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        // Starts at page 1, the PDF, so that the document is the page in view when the window is
        // grabbed.
        startBigImagePage(app.rootStack()->top()->widget(), {QStringLiteral("pic"), QStringLiteral("doc-pdf")}, 1,
                          QStringList{QStringLiteral("png"), QStringLiteral("pdf")});
        auto *viewer = qobject_cast<BigImagePage *>(app.rootStack()->top()->widget());
        QVERIFY(viewer);
        auto *doc = viewer->findChildren<FilePreviewWidget *>().at(1);
        QTRY_COMPARE(doc->state(), FilePreviewWidget::State::shown);
        QVERIFY(testsupport::laidOutAt(&app, app.size()));
        for (QToolButton *b : viewer->findChildren<QToolButton *>()) {
            // Moves the button's rectangle into window coordinates; contains() then demands that
            // the whole button lies inside, not just its corner.
            const QRect r(b->mapTo(&app, QPoint()), b->size());
            QVERIFY(app.rect().contains(r));
        }
        const QImage shot = app.grab().toImage();
        shot.save(QDir::temp().filePath(QStringLiteral("files_viewer_%1x%2.png").arg(size.width()).arg(size.height())));
        // Only the document's own area is measured, so the pager or a title drawn elsewhere cannot
        // make up for a blank page.
        const QRect view(doc->mapTo(&app, QPoint()), doc->size());
        QVERIFY(filefixtures::inkShare(shot.copy(view)) > 0.002);
    }

    void viewerPicturesZoomAndPan() {
        BigImagePage page({QStringLiteral("pic")}, 0, std::nullopt);
        page.resize(600, 500);
        page.show();
        auto *image = page.findChild<AppCachedImage *>();
        QVERIFY(image);
        QTRY_COMPARE(image->state(), AppCachedImage::State::loaded);
        const QPointF centre = QRectF(image->rect()).center();
        // Qt counts 120 units for one notch of a usual wheel, so 240 is two notches. Two steps of
        // 1.25, the step the Plus key takes below, would give 1.5625, just over the limit checked.
        QWheelEvent wheel(centre, image->mapToGlobal(centre), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(image, &wheel);
        QVERIFY(image->zoom() > 1.5);
        QTest::keyClick(image, Qt::Key_0);
        QCOMPARE(image->zoom(), 1.0);
        QTest::keyClick(image, Qt::Key_Plus);
        QCOMPARE(image->zoom(), 1.25);
        // A request far beyond the range is cut to the largest zoom, 5.0, and not ignored;
        // ignoring it would leave 1.25.
        image->setZoom(50);
        QCOMPARE(image->zoom(), 5.0); // bounded
    }

    // The starting page only has to sit somewhere in a PageStack. Without an address the depth
    // stays at 1; with one, the same call from the same page raises it to 2.
    void startBigImagePreviewWithoutUrlOpensNothing() {
        PageStack stack;
        auto *page = new QWidget;
        stack.push(page, RouteTransition::none);
        startBigImagePreview(page, std::nullopt);
        QCOMPARE(stack.depth(), 1);
        startBigImagePreview(page, QStringLiteral("pic"));
        QCOMPARE(stack.depth(), 2);
    }

private:
    // A plain counter, not a random number: it returns 1, 2, 3 and so on, which is enough for
    // addresses that are unique within a run, since the cache is emptied at the start.
    static int qrand_seed() {
        static int n = 0;
        return ++n;
    }
};

// Creates the application object that widgets need and runs the private slots. The moc include
// after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFilePreviewWidget)
#include "tst_file_preview_widget.moc"
