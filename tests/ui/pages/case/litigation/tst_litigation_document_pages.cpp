// The case materials, the template page and the package checklist as the user meets them: ticking,
// ordering, opening, printing the case file to a PDF file through the print hook, saving a template
// under a bare name, and saving the checklist.
#include "../../../../view_model/case/litigation/litigation_docs_fixture.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/litigation/doc_template_page.h"
#include "ui/pages/case/litigation/group_volume_page.h"
#include "ui/pages/case/litigation/litigation_info_material_page.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/router/app_router.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/my_reorderable_list.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/toast.h"

#include <QLabel>
#include <QPdfDocument>
#include <QPrinter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace docsfixture;
using testsupport::parseQuotedJson;

namespace {
// Builds one row for the material list. `name` and `titleName` get the same text; `std::nullopt`
// for `fileId` and `suffix` makes a row without a file.
CaseDocTemplateDetail doc(const QString &id, const QString &name, const std::optional<QString> &fileId,
                          const std::optional<QString> &suffix, bool isTemplate = false) {
    CaseDocTemplateDetail d;
    d.id = id;
    d.name = name;
    d.titleName = name;
    d.fileId = fileId;
    d.fileSuffix = suffix;
    d.isTemplate = isTemplate;
    return d;
}
// Flattens the model into one line that a test can compare whole: ids in list order, "+" after a
// ticked one. Five rows with only the second ticked read "img none+ txt pdf tpl", so a wrong order
// and a wrong tick both show in the same check.
QString order(const CaseMaterialModel *m) {
    QStringList out;
    for (const auto &d : m->documents())
        out << d.id.value_or(QString()) + (d.need ? QStringLiteral("+") : QString());
    return out.join(QLatin1Char(' '));
}
} // namespace

// The server and the temporary folder last for the whole run, while `init()` and `cleanup()` give
// each test, and each data row of a test, its own window. A test adds or replaces server routes,
// puts a page on the window's stack, acts on it, then reads the result from the model, the toasts,
// the requests the server got or the file written.
class TestLitigationDocumentPages : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Shared by the tests, so each writes under its own file name; the rows of the template
    // download test reuse "saved.pdf" one after another.
    QTemporaryDir _dir;
    MyApp *_app = nullptr;
    // Set by `openMaterials()`, or by hand in `printBlockers()`, and then owned by the page shown.
    // It may be used only while that page lives, so a test must open its page before touching it.
    CaseMaterialModel *_model = nullptr;
    // Counts the calls of the print hook since `init()`; zero proves that printing was refused
    // before the dialog was asked for.
    int _printDialogs = 0;

    // The texts of the toasts now in sight. Tests compare the whole list, so an extra toast fails
    // them as a missing one does.
    QStringList toastTexts() const {
        QStringList texts;
        for (Toast *t : _app->toasts()->visibleToasts())
            texts << t->text();
        return texts;
    }
    // An image, a document without a file, a text and a two-page PDF; suffixes in mixed case.
    LitigationInfoMaterialPage *openMaterials(QList<CaseDocTemplateDetail> docs = {}) {
        // An empty argument means the default five rows, so this helper can't open a page without
        // documents; `printBlockers()` builds that one itself.
        if (docs.isEmpty())
            docs = {doc("img", "还款凭证", QStringLiteral("f-img"), QStringLiteral("Jpg")),
                    doc("none", "身份证明", std::nullopt, std::nullopt),
                    doc("txt", "情况说明", QStringLiteral("f-txt"), QStringLiteral("txt")),
                    doc("pdf", "民事判决书", QStringLiteral("f-pdf"), QStringLiteral("PDF")),
                    doc("tpl", "民事起诉状", QStringLiteral("f-tpl"), QStringLiteral("docx"), true)};
        _model = new CaseMaterialModel(QStringLiteral("c1001"), QStringLiteral("pkg1"), QStringLiteral("pe1"));
        _model->setDocuments(docs);
        auto *page = new LitigationInfoMaterialPage(_model);
        // The model is made without a parent; handing it to the page here frees it together with
        // the page.
        _model->setParent(page);
        _app->rootStack()->push(page, RouteTransition::none);
        return page;
    }
    // Answers the print dialog in the user's place: it turns the printer to a PDF file at `out`
    // and returns true to let the printing go on. `out` is captured by value because the hook runs
    // long after this call has returned.
    void hookPrinterTo(const QString &out) {
        FileDialogs::setPrintDialogHook([this, out](QPrinter *printer) {
            ++_printDialogs;
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(out);
            return true;
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        PageStack::setAnimationsEnabled(false);
        // Toasts stay up far longer than a test takes, so `toastTexts()` can be read late without
        // one having faded in the meantime.
        ToastLayer::setDurations(60000, 60000);
        QVERIFY(_dir.isValid());
    }
    // Runs before each test and each data row. The routes are cleared first and the four files
    // served again, so a reply that one test replaced, such as a dropped connection, doesn't reach
    // the next.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _printDialogs = 0;
        // A real JPEG, encoded in memory, since the print and preview code has to decode it. The
        // inner block ends the buffer's life before the bytes are served.
        QByteArray jpg;
        {
            QImage image(400, 300, QImage::Format_RGB32);
            image.fill(QColor(0x62, 0xB9, 0xF6));
            QBuffer b(&jpg);
            b.open(QIODevice::WriteOnly);
            image.save(&b, "JPG");
        }
        serveFile(_server, QStringLiteral("f-img"), jpg);
        serveFile(_server, QStringLiteral("f-txt"), QStringLiteral("借款合同纠纷一案情况说明").toUtf8());
        serveFile(_server, QStringLiteral("f-pdf"), pdfBytes(2));
        // The tests that open this file as a "pdf" template serve it anew, without the last two
        // arguments.
        serveFile(_server, QStringLiteral("f-tpl"), pdfBytes(1), 0, true);
        _app = new MyApp;
        _app->resize(1000, 700);
        // An empty page at the bottom of the stack gives the pages under test something to lie
        // over; the checklist test also passes it as the widget its side window is opened from.
        _app->rootStack()->push(new QWidget, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        // The hook holds `this` and one test's output path, so it is taken out before the next
        // test could print through it.
        FileDialogs::setPrintDialogHook({});
        delete _app;
        _app = nullptr;
    }

    // An image, a text and a two-page PDF make a four-page A4 case file, in list order, with the
    // Chinese text set in the CJK face.
    void assemblesTheTickedDocumentsIntoOnePdf() {
        auto *page = openMaterials();
        QCOMPARE(page->selectAllBox()->text(), QStringLiteral("全选"));
        // One press ticks the five rows, the one without a file included. That row adds no page to
        // the print and doesn't stop it.
        QTest::mouseClick(page->selectAllBox(), Qt::LeftButton);
        QCOMPARE(order(_model), QStringLiteral("img+ none+ txt+ pdf+ tpl+"));
        QCOMPARE(page->selectAllBox()->text(), QStringLiteral("取消全选"));
        QVERIFY(page->rowCheckBox(QStringLiteral("pdf"))->value());
        // With one row unticked the selection is no longer complete, so the box offers "全选" again.
        QTest::mouseClick(page->rowCheckBox(QStringLiteral("tpl")), Qt::LeftButton); // left out
        QCOMPARE(page->selectAllBox()->text(), QStringLiteral("全选"));
        const QString out = _dir.filePath(QStringLiteral("case_file.pdf"));
        hookPrinterTo(out);
        // The spy must be there before the click, or a signal sent early would be missed.
        QSignalSpy done(page, &LitigationInfoMaterialPage::printFinished);
        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(done.first().at(0).toBool());
        QPdfDocument pdf;
        pdf.load(out);
        QCOMPARE(pdf.status(), QPdfDocument::Status::Ready);
        // One page for the image, none for the row without a file, one for the text and two for
        // the PDF: 1 + 0 + 1 + 2 = 4. The unticked template would have made it more.
        QCOMPARE(pdf.pageCount(), 4);
        // A4 is 210 mm wide: 210 / 25.4 * 72 is about 595.3 points.
        QVERIFY(qAbs(pdf.pagePointSize(0).width() - 595.3) < 1);
        // Pages count from 0. The image takes page 0 and the row without a file takes none, so the
        // text stands on page 1.
        QVERIFY(pdf.getAllText(1).text().contains(QStringLiteral("借款合同")));
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The font's name is looked for in the raw bytes of the PDF, which shows which face was
        // embedded, something the extracted text can't tell.
        QVERIFY(f.readAll().contains("NotoSansCJK"));
        // Both pages of the judgment come from a single fetch.
        QCOMPARE(_server.requestsTo(QStringLiteral("/file-service/file/preview/f-pdf")).size(), 1);
        QVERIFY(toastTexts().isEmpty());
    }

    void printBlockers_data() {
        QTest::addColumn<bool>("empty");
        QTest::addColumn<QString>("toast");
        // Qt Test turns a plain literal streamed into a row into a `QString` read as UTF-8, which
        // matches the `QString` column.
        QTest::newRow("no documents") << true << "暂无组卷材料";
        QTest::newRow("nothing ticked") << false << "请勾选组卷材料";
    }
    void printBlockers() {
        QFETCH(bool, empty);
        QFETCH(QString, toast);
        LitigationInfoMaterialPage *page = nullptr;
        if (empty) {
            // Built by hand because `openMaterials()` would replace the empty list with its
            // default rows.
            _model = new CaseMaterialModel(QStringLiteral("c1001"));
            _model->setDocuments({});
            page = new LitigationInfoMaterialPage(_model);
            _model->setParent(page);
            _app->rootStack()->push(page, RouteTransition::none);
        } else {
            page = openMaterials();
        }
        // Installed although it must not be reached: a dialog asked for by mistake is then
        // counted, instead of opening and holding up the test.
        hookPrinterTo(_dir.filePath(QStringLiteral("never.pdf")));
        QVERIFY(page->printButton()->isVisible());
        QTest::mouseClick(page->printButton(), Qt::LeftButton);
        // Compared at once, without waiting: the refusal is shown within the click itself, before
        // anything is fetched.
        QCOMPARE(toastTexts(), QStringList{toast});
        QCOMPARE(_printDialogs, 0);
    }

    void failedFetchShowsPrintError() {
        auto *page = openMaterials();
        // Takes the place of the PDF served in `init()`, so the document is in the list and can be
        // ticked, but its fetch breaks off during printing.
        _server.setReply("GET", "/file-service/file/preview/f-pdf", PlatformReply::dropped());
        _model->setSelected(QStringLiteral("pdf"), true);
        hookPrinterTo(_dir.filePath(QStringLiteral("failed.pdf")));
        QSignalSpy done(page, &LitigationInfoMaterialPage::printFinished);
        page->printDocument();
        // `printFinished` is sent on failure too, with false as its argument, so a caller waiting
        // for it isn't left hanging.
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(!done.first().at(0).toBool());
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("打印出错")});
    }

    // Ctrl+Up, like a drag past the neighbour, moves the document; it then prints first.
    void keyboardMoveReorders() {
        auto *page = openMaterials();
        ReorderableItem *item = page->column()->item(QStringLiteral("pdf"));
        // "pdf" starts at index 3, so three steps up (3 to 2, 1, 0) bring it to the top. The same
        // `item` serves for each step, so a move must keep the row's item alive rather than build
        // the list anew.
        QVERIFY(page->reorderableList()->moveByKeyboard(item, -1));
        QVERIFY(page->reorderableList()->moveByKeyboard(item, -1));
        QVERIFY(page->reorderableList()->moveByKeyboard(item, -1));
        QCOMPARE(order(_model), QStringLiteral("pdf img none txt tpl"));
        _model->setSelected(QStringLiteral("txt"), true);
        _model->setSelected(QStringLiteral("pdf"), true);
        // "txt" was ticked first, yet "pdf" leads: the selection follows the order of the list,
        // not the order of ticking.
        QCOMPARE(_model->selectedDocuments().first().id, QStringLiteral("pdf"));
    }

    // A row's name opens the plain preview, titled with the name; a row without a file opens
    // nothing; a tap elsewhere on the row flips its tick.
    void namesOpenAndRowsFlip() {
        auto *page = openMaterials();
        // The stack's depth is the measure here: a preview opened by the click on the name would
        // raise it.
        const int before = _app->rootStack()->depth();
        auto *noneRow = page->row(QStringLiteral("none"));
        QLabel *noneName = nullptr;
        for (QLabel *l : noneRow->findChildren<QLabel *>())
            if (l->text() == u"身份证明")
                noneName = l;
        QVERIFY(noneName);
        QTest::mouseClick(noneName, Qt::LeftButton);
        QCOMPARE(_app->rootStack()->depth(), before);
        QVERIFY(noneRow->findChildren<QLabel *>().size() >= 2); // "暂无文件"
        // A tap on the card beside the controls.
        QWidget *card = noneRow->findChild<QWidget *>(QStringLiteral("materialRow"));
        // Right of the middle and 5 below the top edge, where the click lands on the card and not
        // on its name, link or box.
        QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() / 2 + 40, 5));
        // This also proves that the earlier click on the name left the tick alone: two flips would
        // cancel out and leave "none" without its "+".
        QCOMPARE(order(_model), QStringLiteral("img none+ txt pdf tpl"));

        auto *link = page->row(QStringLiteral("pdf"))->findChild<LinkText *>();
        QVERIFY(link);
        // The suffix is shown as the server sent it, "PDF" in capitals, and the preview below
        // still has to recognise it.
        QCOMPARE(link->text(), QStringLiteral("民事判决书.PDF"));
        link->activate();
        auto *side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget());
        QVERIFY(side);
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("民事判决书"));
        auto *preview = side->findChild<FilePreviewWidget *>();
        QVERIFY(preview);
        QTRY_COMPARE(preview->state(), FilePreviewWidget::State::shown);
    }

    // A template opens the template page at case level; closing it reloads the list, which comes
    // back in server order with nothing ticked.
    void templateOpensAndReloadsOnClose() {
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/tpl",
                              parseQuotedJson("{'id':'tpl','titleName':'民事起诉状','isTemplate':true,'fileId':'f-tpl','fileSuffix':'docx'}"));
        _server.replyEnvelope("GET", kCaseCatalogue, catalogue());
        // The template is a docx, so its preview is asked for by a POST that answers with a PDF,
        // not by fetching the file itself.
        _server.setReply("POST", "/file-service/word/preview", PlatformReply::raw(200, "application/pdf", pdfBytes(1)));
        auto *page = openMaterials();
        // Ticked only so that the reload at the end has a tick to drop.
        _model->setSelected(QStringLiteral("img"), true);
        page->row(QStringLiteral("tpl"))->findChild<LinkText *>()->activate();
        auto *side = qobject_cast<SideWindow *>(_app->rootStack()->top()->widget());
        QVERIFY(side);
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("文书模板"));
        QCOMPARE(side->widthFlex(), 2.2);
        auto *tpl = side->findChild<DocumentTemplatePage *>();
        QVERIFY(tpl);
        QVERIFY(!tpl->assetPackageLevel());
        QCOMPARE(tpl->model()->caseId(), QStringLiteral("c1001"));
        // The preview is made only once the document's details have arrived, so wait for the
        // pointer before asking for its state.
        QTRY_VERIFY(tpl->preview());
        // Filled in for the case: the preview asks with the case id.
        QTRY_COMPARE(tpl->preview()->state(), FilePreviewWidget::State::shown);
        // The body is compared byte for byte, so the order of its keys counts as well as their
        // values.
        QCOMPARE(_server.requestsTo(QStringLiteral("/file-service/word/preview")).first().body,
                 QByteArray(R"({"fileId":"f-tpl","caseId":"c1001"})"));
        DialogHelper::close(tpl);
        // `openMaterials()` filled the model directly and asked the server for no list, so this
        // one request can only come from closing the template.
        QTRY_COMPARE(_server.requestsTo(kCaseCatalogue).size(), 1);
        QTRY_COMPARE(order(_model), QStringLiteral("d1 d2 d3"));
    }

    // A document's template opened at case level stays at case level, whatever the document says.
    void caseLevelTemplate() {
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/tpl",
                              parseQuotedJson("{'id':'tpl','titleName':'民事起诉状','isTemplate':true,'fileId':'f-tpl','fileSuffix':'pdf'}"));
        serveFile(_server, QStringLiteral("f-tpl"), pdfBytes(1));
        CaseDocTemplateDetail d = doc("tpl", "民事起诉状", QStringLiteral("f-tpl"), QStringLiteral("pdf"), true);
        d.caseId = QStringLiteral("c1001");
        // The document names a package as well as a case; the `false` passed to the page is what
        // must decide the level.
        d.assetPkgId = QStringLiteral("pkg1");
        _app->rootStack()->push(new DocumentTemplatePage(d, false), RouteTransition::slide);
        auto *tpl = qobject_cast<DocumentTemplatePage *>(_app->rootStack()->top()->widget());
        QVERIFY(tpl);
        QVERIFY(!tpl->assetPackageLevel());
        QCOMPARE(tpl->model()->caseId(), QStringLiteral("c1001"));
        QTRY_VERIFY(tpl->buttons());
        QCOMPARE(tpl->buttons()->leftButton()->text(), QStringLiteral("替换模板"));
        QCOMPARE(_server.requestsTo(QStringLiteral("/order-service/evidenceDetail/findByDetailId/tpl")).size(), 1);
    }

    // The stored template is saved under a bare name, whatever folders the server's name holds.
    void templateDownloadProposesABareName_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("proposal");
        QTest::newRow("parent folders") << "../../x" << "x.pdf";
        // The literal is `a/b\c`: both kinds of slash count as separators, so only "c" is left and
        // the suffix makes it "c.pdf".
        QTest::newRow("mixed separators") << "a/b\\c" << "c.pdf";
        QTest::newRow("plain") << "委托书" << "委托书.pdf";
    }
    void templateDownloadProposesABareName() {
        QFETCH(QString, title);
        QFETCH(QString, proposal);
        json::object detail{{"id", "tpl"}, {"titleName", title.toStdString()}, {"isTemplate", true},
                            {"fileId", "f-tpl"}, {"fileSuffix", "pdf"}};
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/tpl", detail);
        // The download has its own address and content, unlike the preview's PDF, so the saved
        // bytes show which of the two was written.
        _server.setReply("GET", "/file-service/file/downLoad/f-tpl",
                         PlatformReply::raw(200, "application/octet-stream", "TEMPLATE"));
        serveFile(_server, QStringLiteral("f-tpl"), pdfBytes(1));
        // The row is named "起诉状" while the server sends `title`; the proposed name has to come
        // from the server's answer.
        auto *tpl = new DocumentTemplatePage(doc("tpl", "起诉状", QStringLiteral("f-tpl"), QStringLiteral("pdf"), true), true);
        _app->rootStack()->push(tpl, RouteTransition::none);
        QTRY_VERIFY(tpl->buttons());
        const QString target = _dir.filePath(QStringLiteral("saved.pdf"));
        // Stands in for the user's choice in the save dialog. It differs from the proposed name,
        // which is why the proposal is checked on its own below.
        FileDialogs::setNextSavePath(target);
        QSignalSpy done(tpl, &DocumentTemplatePage::downloaded);
        QTest::mouseClick(tpl->buttons()->rightButton(), Qt::LeftButton);
        QTRY_COMPARE(done.size(), 1);
        QVERIFY(done.first().at(0).toBool());
        QCOMPARE(FileDialogs::lastProposedSaveName(), proposal);
        QFile f(target);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("TEMPLATE"));
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("下载成功")});
    }

    // The checklist starts from the server's ticks; a plain row flips anywhere, a template row only by
    // its box; "确认" sends the choice, shows "组卷成功" and closes the window.
    void checklistSavesAndCloses() {
        _server.replyEnvelope("GET", kSample, parseQuotedJson("{'sampleFileId':'s1','sampleFileName':'案本样例.pdf','sampleFileSuffix':'pdf'}"));
        _server.replyEnvelope("GET", kCatalogue, catalogue());
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/d1",
                              parseQuotedJson("{'id':'d1','titleName':'民事起诉状','isTemplate':true,'fileId':'f-tpl','fileSuffix':'docx'}"));
        _server.replyEnvelope("POST", kSave, nullptr);
        CaseAssetPackageInfo pkg;
        pkg.id = QStringLiteral("pkg1");
        pkg.projectEvidenceId = QStringLiteral("pe1");
        auto *page = new GroupVolumePage(pkg);
        DialogHelper::openRightWindow(page, _app->rootStack()->top()->widget(), QStringLiteral("材料列表"), 2.2);
        // Boxes are found by group and by row within it, and this one exists only after the
        // catalogue has been answered.
        QTRY_VERIFY(page->checkBox(1, 0));
        // The rows take the panel's width once the layout has run.
        QTRY_VERIFY(page->documentRow(1, 0)->mapTo(page, QPoint(page->documentRow(1, 0)->width(), 0)).x() <= page->width());
        QVERIFY(page->checkBox(0, 0)->value());
        QVERIFY(!page->checkBox(1, 0)->value());
        QVERIFY(page->findChild<LinkText *>());
        // Plain row: a tap flips it. Template row: a tap opens the template page.
        QTest::mouseClick(page->documentRow(1, 0), Qt::LeftButton, {}, QPoint(page->documentRow(1, 0)->width() - 10, 22));
        QVERIFY(page->checkBox(1, 0)->value());
        QTest::mouseClick(page->documentRow(0, 0), Qt::LeftButton, {}, QPoint(page->documentRow(0, 0)->width() - 10, 22));
        // Still ticked: on a template row the tap went to opening the page and not to the box.
        QVERIFY(page->checkBox(0, 0)->value());
        auto *tpl = _app->findChild<DocumentTemplatePage *>();
        QVERIFY(tpl);
        QVERIFY(tpl->assetPackageLevel());
        QCOMPARE(tpl->model()->assetPkgId(), QStringLiteral("pkg1"));
        DialogHelper::close(tpl);
        // The template page lies over the checklist, so it must be gone before the next click is
        // meant for the box beneath.
        QTRY_VERIFY(!_app->findChild<DocumentTemplatePage *>());
        QTest::mouseClick(page->checkBox(0, 0), Qt::LeftButton);
        // Saving deletes the page. The guarded pointer turns null when that happens, whereas
        // `page` itself must not be used after the click on "确认".
        QPointer<GroupVolumePage> alive(page);
        QTest::mouseClick(page->buttons()->rightButton(), Qt::LeftButton);
        QTRY_COMPARE(_server.requestsTo(kSave).size(), 1);
        // The unticked "d1" is sent too, with "need" false: the request carries the whole
        // checklist and not just the chosen rows.
        QCOMPARE(_server.requestsTo(kSave).first().body,
                 QByteArray(R"({"assetPkgId":"pkg1","detailList":[{"id":"d1","code":"C1","need":false},{"id":"d2","code":"C2","need":true},{"id":"d3","code":"C3","need":true}],"projectEvidenceId":"pe1"})"));
        QTRY_VERIFY(!alive);
        // The toast belongs to the window and not to the page, so it can still be read after the
        // page is gone.
        QCOMPARE(toastTexts(), QStringList{QStringLiteral("组卷成功")});
    }

    // The window shapes: nothing clipped at the largest and the smallest window.
    void windowSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1400x900") << QSize(1400, 900);
        QTest::newRow("667x375") << QSize(667, 375);
    }
    void windowSizes() {
        QFETCH(QSize, size);
        // Sized before the page is opened, so the page gets its first layout at the size under
        // test.
        _app->resize(size);
        auto *page = openMaterials();
        QVERIFY(testsupport::laidOutAt(_app, size));
        // The button's place is turned into the window's coordinates; lying wholly inside the
        // window's rectangle means no edge cuts it off.
        const QRect button(page->printButton()->mapTo(_app, QPoint()), page->printButton()->size());
        QVERIFY(_app->rect().contains(button));
        QWidget *row = page->row(QStringLiteral("pdf"));
        auto *link = row->findChild<LinkText *>();
        QVERIFY(link->isVisible());
        // The same test within the row: at 667 wide the file's link must still fit inside its own
        // row.
        QVERIFY(QRect(QPoint(), row->size()).contains(QRect(link->mapTo(row, QPoint()), link->size())));
        // Pictures go to the system's temporary folder and not to `_dir`, which is removed at the
        // end of the run, so they can be looked at afterwards. The size in the name, as in
        // "litdocs_materials_667x375.png", keeps the two rows apart.
        _app->grab().save(QDir::temp().filePath(QStringLiteral("litdocs_materials_%1x%2.png").arg(size.width()).arg(size.height())));

        // The checklist in its side window, its buttons in sight; then a template over it.
        _server.replyEnvelope("GET", kSample, parseQuotedJson("{'sampleFileId':'s1','sampleFileName':'案本样例.pdf','sampleFileSuffix':'pdf'}"));
        _server.replyEnvelope("GET", kCatalogue, catalogue());
        _server.replyEnvelope("GET", "/order-service/evidenceDetail/findByDetailId/d1",
                              parseQuotedJson("{'id':'d1','titleName':'民事起诉状','isTemplate':true,'fileId':'f-tpl','fileSuffix':'pdf'}"));
        // The template is a "pdf" here, so its preview fetches this file and needs no reply for
        // the Word preview.
        serveFile(_server, QStringLiteral("f-tpl"), pdfBytes(1));
        CaseAssetPackageInfo pkg;
        pkg.id = QStringLiteral("pkg1");
        pkg.projectEvidenceId = QStringLiteral("pe1");
        auto *checklist = new GroupVolumePage(pkg);
        DialogHelper::openRightWindow(checklist, page, QStringLiteral("材料列表"), 2.2);
        QTRY_VERIFY(checklist->buttons());
        QVERIFY(testsupport::laidOutAt(_app, size));
        const QRect confirm(checklist->buttons()->rightButton()->mapTo(_app, QPoint()),
                            checklist->buttons()->rightButton()->size());
        QVERIFY(_app->rect().contains(confirm));
        _app->grab().save(QDir::temp().filePath(QStringLiteral("litdocs_checklist_%1x%2.png").arg(size.width()).arg(size.height())));
        auto *tpl = new DocumentTemplatePage(doc("d1", "民事起诉状", QStringLiteral("f-tpl"), QStringLiteral("pdf"), true), true);
        // Opened from the checklist, which stays open beneath it, so three levels are stacked when
        // the download button is measured.
        DialogHelper::openRightWindow(tpl, checklist, QStringLiteral("文书模板"), 2.6);
        QTRY_VERIFY(tpl->preview());
        QTRY_COMPARE(tpl->preview()->state(), FilePreviewWidget::State::shown);
        QVERIFY(testsupport::laidOutAt(_app, size));
        const QRect download(tpl->buttons()->rightButton()->mapTo(_app, QPoint()), tpl->buttons()->rightButton()->size());
        QVERIFY(_app->rect().contains(download));
        _app->grab().save(QDir::temp().filePath(QStringLiteral("litdocs_template_%1x%2.png").arg(size.width()).arg(size.height())));
    }
};

// Supplies `main()` with a `QApplication` and runs the private slots. The class is declared in
// this source file, so its moc output has to be included after it.
QTEST_MAIN(TestLitigationDocumentPages)
#include "tst_litigation_document_pages.moc"


