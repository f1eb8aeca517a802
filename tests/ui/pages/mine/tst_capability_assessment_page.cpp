/*
 * Drives the capability assessment page against a scripted PlatformServer and checks both what the
 * page shows and what it posts. init() scripts the questionnaire, submit and upload replies and
 * puts up a fresh app before a test runs; a test that needs another reply replaces it before
 * making its page. Pages are made on their own, pushed on the root stack, or opened in a
 * right-hand window over the base widget. Clicks and edits go through the real widgets, and the
 * recorded requests then show what was sent.
 */
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include "mine_ui_fixture.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_tile.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/capability_assessment_page.h"
#include "ui/pages/mine/mine_page.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/router/app_router.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/file_single_upload_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/round_check_box.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_single_upload_controller.h"
#include "support/ui_waits.h"

using namespace minefixture;
using namespace mineui;

namespace {
// The tests lean on these values: q1 is answered through a sheet, q2 through a dialog, q3 and q4
// as text, and q5 as a file whose id and name are joined by ^*^. Option ids come back in the
// submitted body, so choosing 江苏 for q1 has to send o2.
const char *kQuestionnaireJson =
    "[{'id':'s1','qnrId':'1','type':'0','child':["
    "  {'id':'q1','qnrId':'1','title':'执业地区','type':'1','answer':'浙江',"
    "   'options':[{'id':'o1','name':'浙江'},{'id':'o2','name':'江苏'}]},"
    "  {'id':'q2','qnrId':'1','title':'擅长领域','type':'2','answer':'金融,合同',"
    "   'options':[{'id':'o3','name':'金融'},{'id':'o4','name':'合同'},{'id':'o5','name':'劳动'}]},"
    "  {'id':'q3','qnrId':'1','title':'合作法院','type':'4','answer':'西湖法院,上城法院'},"
    "  {'id':'q4','qnrId':'1','title':'团队人数','type':'4','answer':'8'},"
    "  {'id':'q5','qnrId':'1','title':'执业证书','type':'4','isUpload':true,'answer':'f7^*^证书.png'}]},"
    " {'id':'s2','qnrId':'1','type':'0','child':[]}]";
} // namespace

class TestCapabilityAssessmentPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Holds the picture fillAndSubmit() uploads; the directory and its file go when the test
    // object does.
    QTemporaryDir _dir;
    MyApp *_app = nullptr;
    // Bottom of the root stack, so a depth of 2 means exactly one window or page above it.
    QWidget *_base = nullptr;

    // The wait gives up after 5 seconds without failing the test, so this suits only replies that
    // bring a questionnaire; emptyAndError() pushes its page itself and waits on the model
    // instead.
    CapabilityAssessmentPage *openPanel() {
        auto *page = new CapabilityAssessmentPage(false);
        _app->rootStack()->push(page, RouteTransition::none);
        (void)QTest::qWaitFor([page] { return page->submitButton() != nullptr; }, 5000);
        return page;
    }

private slots:
    void initTestCase() {
        prepare(_server);
        QVERIFY(_dir.isValid());
        AppRouter::registerAll();
        // Added after registerAll(), so that following the case index route gives a plain label,
        // recognisable by its object name, and the test needs no replies for a real page.
        routes::add(mineroutes::caseIndexRegister, RouteTransition::slide, [](const QVariant &) -> QWidget * {
            auto *w = new QLabel(QStringLiteral("立案指标登记页"));
            w->setObjectName(QStringLiteral("caseIndexStandIn"));
            return w;
        });
    }
    void init() {
        // Clearing comes first: refusedSubmission() and emptyAndError() leave their own replies
        // behind, and clearing later would wipe the ones set below.
        _server.clearRoutes();
        _server.clearRequests();
        signIn(_server);
        _server.replyEnvelope("GET", kQuestionnaire, js(kQuestionnaireJson));
        _server.replyEnvelope("POST", kSubmitQuestionnaire, nullptr);
        // The reply is the same whatever file is sent; its id and name are what the submitted body
        // must carry as f9^*^新证书.png.
        _server.replyEnvelope("POST", kUpload, js("{'fileId':'f9','fileName':'新证书.png','fileSuffix':'png'}"));
        // Requests without a scripted route get an envelope with no data.
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr); });
        _app = new MyApp;
        _app->resize(1400, 900);
        _base = new QWidget;
        _app->rootStack()->push(_base, RouteTransition::none);
        _app->show();
        QVERIFY(QTest::qWaitForWindowExposed(_app));
    }
    void cleanup() {
        KFilePicker::clearTestPicks();
        delete _app;
        _app = nullptr;
        // Objects released with deleteLater() wait for an event loop; flushing them here keeps
        // them from outliving their test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The grid counts the page's whole width, the 20 it keeps free at either edge included; its cells share
    // what lies between those edges, 20 apart.
    void gridColumns_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        // The expected counts agree with one column for each whole 350 of width and at least one:
        // 1049 / 350 is cut to 2, 1050 / 350 is exactly 3, and 340 still gets 1.
        QTest::newRow("below one slot") << 340 << 1;
        QTest::newRow("700") << 700 << 2;
        QTest::newRow("1049") << 1049 << 2;
        QTest::newRow("1050") << 1050 << 3;
    }
    void gridColumns() {
        QFETCH(int, width);
        QFETCH(int, columns);
        CapabilityAssessmentPage page(false);
        page.resize(width, 900);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(page.submitButton());
        // The cell width below is worked out from the requested width, so the page must really
        // have that size before anything is measured.
        QVERIFY(testsupport::laidOutAt(&page, QSize(width, 900)));
        ColumnGrid *grid = page.findChildren<ColumnGrid *>().value(0);
        QVERIFY(grid);
        QTRY_COMPARE(grid->columns(), columns);
        // Two edges and the gaps between cells take 20 * columns + 20. At 1050 with 3 columns that
        // leaves 970, or 323 a cell; the remainder of the division is why a cell may differ by 1.
        const int cell = (width - 20 * columns - 20) / columns;
        for (QWidget *c : grid->cells()) {
            // QRect::right() is the last pixel inside the rectangle, hence the strict comparison
            // with width - 20.
            const QRect r(c->mapTo(&page, QPoint()), c->size());
            QVERIFY2(r.left() >= 20 && r.right() < width - 20 && qAbs(r.width() - cell) <= 1,
                     qPrintable(QStringLiteral("%1-%2 of %3").arg(r.left()).arg(r.right()).arg(width)));
        }
    }

    // Filled in from the earlier answers, changed, one answer cleared (and staying clear when the
    // window's width changes), submitted: the body carries exactly what the page shows.
    void fillAndSubmit() {
        CapabilityAssessmentPage *page = openPanel();
        QCOMPARE(page->field(QStringLiteral("q1"))->text(), QStringLiteral("浙江"));
        // The choices arrive with a plain comma and are shown with a full-width one, while the
        // typed answer of q3 keeps its comma as it came.
        QCOMPARE(page->field(QStringLiteral("q2"))->text(), QStringLiteral("金融，合同"));
        QCOMPARE(page->field(QStringLiteral("q3"))->text(), QStringLiteral("西湖法院,上城法院"));
        QCOMPARE(page->fileSlot(QStringLiteral("q5"))->uploadInfo()->id, std::optional<QString>(QStringLiteral("f7")));
        const auto grids = page->findChildren<ColumnGrid *>();
        QCOMPARE(grids.size(), 2);
        shot(_app, QStringLiteral("assessment_1400"));

        // The single choice through its sheet, the multiple choice through its dialog.
        click(page->field(QStringLiteral("q1"))->field());
        ActionSheet *sheet = nullptr;
        QTRY_VERIFY((sheet = top<ActionSheet>(_app)));
        click(sheet->rows().at(1));
        QTRY_COMPARE(page->field(QStringLiteral("q1"))->text(), QStringLiteral("江苏"));
        click(page->field(QStringLiteral("q2"))->field());
        CenterDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = top<CenterDialog>(_app)));
        const auto boxes = dialog->findChildren<RoundCheckBox *>();
        QCOMPARE(boxes.size(), 3);
        // 劳动 is clicked before 金融 and the field then reads in that order, so the dialog keeps the
        // order of the clicks, not of the options. 合同 from the earlier answer drops out without a
        // click, so the earlier choices do not start out ticked.
        click(boxes.at(2));
        click(boxes.at(0));
        click(dialog->buttons()->rightButton());
        QTRY_COMPARE(page->field(QStringLiteral("q2"))->text(), QStringLiteral("劳动，金融"));

        // A cleared answer stays cleared, also after the layout changes.
        page->field(QStringLiteral("q4"))->field()->clear();
        _app->resize(667, 375);
        // Without this wait the window could be wide again before the narrow layout ever happened,
        // and the check on q4 would prove nothing.
        QVERIFY(testsupport::laidOutAt(_app, QSize(667, 375)));
        shot(_app, QStringLiteral("assessment_667"));
        _app->resize(1400, 900);
        QCOMPARE(page->field(QStringLiteral("q4"))->text(), QString());

        // A new certificate photo replaces the earlier one.
        const QString png = _dir.filePath(QStringLiteral("新证书.png"));
        QVERIFY(filefixtures::writeFile(png, filefixtures::makePng()));
        auto *slot = page->findChild<FileSingleUploadWidget *>(QStringLiteral("question:q5"));
        QVERIFY(slot);
        click(slot->slotTile()->findChild<QToolButton *>());
        QTRY_VERIFY(slot->addTile());
        // The pick has to be in place before the click that asks for a file.
        KFilePicker::setNextFileNames({png});
        click(slot->addTile());
        // Both parts are needed: the upload has finished and the slot holds a file's details again
        // after the earlier one was removed.
        QTRY_VERIFY_WITH_TIMEOUT(page->fileSlot(QStringLiteral("q5"))->isUploadComplete() &&
                                     page->fileSlot(QStringLiteral("q5"))->uploadInfo(),
                                 10000);

        click(page->submitButton());
        QTRY_COMPARE(sentTo(_server, kSubmitQuestionnaire).size(), 1);
        // Compared byte by byte, so the order counts too: q5 goes before the text answers q3 and
        // q4. Questions without options send null, and the cleared q4 is sent with empty content,
        // not left out.
        QCOMPARE(sentTo(_server, kSubmitQuestionnaire).first().body,
                 QByteArray("[{\"qnrId\":\"1\",\"queId\":\"q1\",\"options\":\"o2\",\"content\":\"江苏\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q2\",\"options\":\"o5,o3\",\"content\":\"劳动,金融\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q5\",\"options\":null,\"content\":\"f9^*^新证书.png\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q3\",\"options\":null,\"content\":\"西湖法院,上城法院\"},"
                            "{\"qnrId\":\"1\",\"queId\":\"q4\",\"options\":null,\"content\":\"\"}]"));
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = top<CenterAlert>(_app)));
        shot(_app, QStringLiteral("assessment_submitted_1400"));
        click(alert->cancelButton()); // "不需要": the panel's page stays
        QTRY_VERIFY(!top<CenterAlert>(_app));
        QVERIFY(!top<SideWindow>(_app));
        QCOMPARE(page->field(QStringLiteral("q1"))->text(), QStringLiteral("江苏"));
    }

    // From a claim application: "去填写" closes the assessment's window and offers the case index.
    void fromApplicationOffersCaseIndex() {
        auto *page = new CapabilityAssessmentPage(true);
        DialogHelper::openRightWindow(page, _base, QStringLiteral("能力评估"));
        QTRY_VERIFY(page->submitButton());
        click(page->submitButton());
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = top<CenterAlert>(_app)));
        click(alert->confirmButton());
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = top<SideWindow>(_app)) && side->page()->objectName() == u"caseIndexStandIn");
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("立案指标"));
        QCOMPARE(side->widthFlex(), 2.2);
        QCOMPARE(_app->rootStack()->depth(), 2); // the assessment's window went first
    }

    // A refused submission shows the server's text, no alert, and keeps the answers.
    void refusedSubmission() {
        _server.replyEnvelope("POST", kSubmitQuestionnaire, nullptr, 500, QStringLiteral("提交过于频繁"));
        CapabilityAssessmentPage *page = openPanel();
        click(page->submitButton());
        QTRY_VERIFY(toastShown(_app, QStringLiteral("提交过于频繁")));
        QVERIFY(!top<CenterAlert>(_app));
        // Waited for separately, since the toast may appear before the button is released.
        QTRY_VERIFY(page->submitButton()->isEnabled());
        QCOMPARE(page->field(QStringLiteral("q3"))->text(), QStringLiteral("西湖法院,上城法院"));
    }

    void emptyAndError_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("no sections") << 200 << "暂无数据";
        QTest::newRow("refused") << 500 << "加载失败";
    }
    void emptyAndError() {
        QFETCH(int, code);
        QFETCH(QString, title);
        // Both rows send the same empty array, so only the code can make the difference between
        // the two titles.
        _server.replyEnvelope("GET", kQuestionnaire, json::array{}, code, QStringLiteral("忙"));
        auto *page = new CapabilityAssessmentPage(false);
        _app->rootStack()->push(page, RouteTransition::none);
        QTRY_VERIFY(page->model()->isEmpty() || page->model()->isError());
        bool shown = false;
        // More than one state widget may exist in the page; it is enough that one has the title.
        for (ViewStateWidget *w : page->findChildren<ViewStateWidget *>())
            shown |= w->title() == title;
        QVERIFY(shown);
    }
};

QTEST_MAIN(TestCapabilityAssessmentPage)
#include "tst_capability_assessment_page.moc"
