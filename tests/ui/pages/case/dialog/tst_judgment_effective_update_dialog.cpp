// The judgment-effective dialog of the to-do list over the loopback platform: the open task it
// reports for (or the empty view without one), its checks in order, the exact report, the
// completion view, and a failed report that keeps the date and the files.
#include "dialog_fixture.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/ui_waits.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/case/dialog/judgment_effective_update_dialog.h"
#include "ui/pages/case/litigation/litigation_update_complete_widget.h"
#include "ui/pages/case/litigation/litigation_update_form_kit.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/titled_text_field.h"
#include "ui/widgets/view_state_widget.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/case/dialog/judgment_effective_update_model.h"

#include "../../../widgets/file_fixtures.h"

#include <QLabel>
#include <QTemporaryDir>

using namespace dialogfixture;
using namespace Qt::StringLiterals;

namespace {
const QString kTasks = u"/order-service/caseInfoI/getUserTaskList"_s;
const QString kReport = u"/order-service/litigation/validCertificate"_s;
const QString kUpload = u"/file-service/file/upload"_s;

CaseTodoInfo row() {
    CaseTodoInfo r;
    r.caseId = u"c1001"_s;
    r.caseNo = u"(2024)京0105民初1号"_s;
    r.debtorName = u"张三"_s;
    r.disposalAmount = 12000;
    r.stageName = u"已开庭"_s;
    return r;
}
} // namespace

class TestJudgmentEffectiveUpdateDialog : public QObject {
    Q_OBJECT
    PlatformServer _server;
    QTemporaryDir _dir;
    std::unique_ptr<Window> _w;

    JudgmentEffectiveUpdatePage *open() {
        showJudgmentEffectiveUpdateDialog(row(), _w->page);
        JudgmentEffectiveUpdatePage *p = nullptr;
        [&] { QTRY_VERIFY((p = _w->app->findChild<JudgmentEffectiveUpdatePage *>())); }();
        return p;
    }
    void shot(const QString &name) const {
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            testsupport::settleForPicture();
            _w->app->grab().save(dir + u'/' + name + u".png"_s);
        }
    }
    void upload(JudgmentEffectiveUpdatePage *p) {
        FileBulkUploadWidget *list = nullptr;
        QTRY_VERIFY((list = p->findChild<FileBulkUploadWidget *>()));
        const QString path = _dir.filePath(u"生效证明.png"_s);
        QVERIFY(filefixtures::writeFile(path, filefixtures::makePng()));
        KFilePicker::setNextFileNames({path});
        QTest::mouseClick(list->addTile(), Qt::LeftButton);
        QTRY_VERIFY(!p->files()->items().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(p->files()->isUploadComplete(), 10000);
    }
    void click(JudgmentEffectiveUpdatePage *p) {
        AppBottomButton *b = nullptr;
        QTRY_VERIFY((b = p->submitButton()));
        QTest::mouseClick(b->button(), Qt::LeftButton);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(_dir.isValid());
        pickers::setClock([] { return QDateTime(QDate(2024, 5, 20), QTime(10, 0)); });
        _server.setReply("GET", "/file-service/file/preview/*",
                         PlatformReply::raw(200, "image/png", filefixtures::makePng()));
        _server.setReply("POST", kUpload,
                         PlatformReply::envelope(testsupport::parseQuotedJson(
                             "{'fileId':'f1','fileName':'生效证明.png','fileSuffix':'png','fileSize':10,"
                             "'fileUrl':'/f1','createTime':'2024-05-20 10:00:00'}")));
    }
    void init() {
        _server.setReply("GET", kTasks,
                         PlatformReply::envelope(testsupport::parseQuotedJson(
                             "[{'taskId':'t1','taskDefinitionKey':'440'},{'taskId':'t2','taskDefinitionKey':'440,520'}]")));
        _server.clearRequests();
        KFilePicker::clearTestPicks();
        _w = std::make_unique<Window>();
    }
    void cleanup() { _w.reset(); }

    void noOpenTaskShowsTheEmptyView() {
        _server.setReply("GET", kTasks,
                         PlatformReply::envelope(testsupport::parseQuotedJson("[{'taskId':'t1','taskDefinitionKey':'520'}]")));
        auto *p = open();
        QTRY_VERIFY(p->findChild<ViewStateEmptyWidget *>());
        QVERIFY(!p->submitButton());
        QCOMPARE(_server.requestsTo(kTasks).first().query, QByteArray("caseId=c1001"));
    }

    void checksInOrderThenReport() {
        auto *p = open();
        QTRY_VERIFY(p->submitButton());
        QStringList cells;
        for (QLabel *l : p->findChildren<QLabel *>())
            if (l->accessibleName().startsWith(u"当前状态"_s))
                cells << l->accessibleName();
        QCOMPARE(cells, QStringList{u"当前状态：胜诉判决"_s});
        shot(u"judgment_effective_form"_s);

        click(p);
        QTRY_VERIFY(_w->toasts().contains(u"请输入生效时间"_s));
        p->date()->setText(u"2024-05-20"_s);
        click(p);
        QTRY_VERIFY(_w->toasts().contains(u"请上传附件"_s));
        QCOMPARE(_server.requestsTo(kReport).size(), 0);

        upload(p);
        _server.setReply("POST", kReport, PlatformReply::envelope(nullptr, 500, u"任务已完成"_s));
        click(p);
        QTRY_VERIFY(_w->toasts().contains(u"任务已完成"_s));
        QTRY_COMPARE(_server.requestsTo(kReport).size(), 1);
        QVERIFY(!p->completeWidget());
        QCOMPARE(p->date()->text(), u"2024-05-20"_s);
        QCOMPARE(p->files()->uploadInfoList().size(), 1);

        _server.setReply("POST", kReport, PlatformReply::envelope(nullptr));
        click(p);
        QTRY_VERIFY(p->completeWidget());
        const QByteArray body = _server.requestsTo(kReport).last().body;
        QVERIFY2(body.startsWith(testsupport::unquoteJson(
                     "{'caseId':'c1001','taskId':'t2','judgmentEffectiveDate':'2024-05-20','litigationAnnexList':[")),
                 body.constData());
        QVERIFY(body.contains("\"subtype\":\"801\",\"type\":\"8\""));
        QCOMPARE(p->completeWidget()->nextStatus(), std::optional(LitigationStatus::judgmentTakesEffect));
        QStringList titles;
        for (TextCell *c : p->completeWidget()->findChildren<TextCell *>())
            titles << c->valueText();
        QCOMPARE(titles, QStringList{u"2024-05-20"_s});
        shot(u"judgment_effective_done"_s);
    }

    void loadFailureShowsRetry() {
        _server.setReply("GET", kTasks, PlatformReply::envelope(nullptr, 500, u"服务繁忙"_s));
        auto *p = open();
        ViewStateErrorWidget *error = nullptr;
        QTRY_VERIFY((error = p->findChild<ViewStateErrorWidget *>()));
        _server.setReply("GET", kTasks,
                         PlatformReply::envelope(testsupport::parseQuotedJson("[{'taskId':'t1','taskDefinitionKey':'440'}]")));
        QTest::mouseClick(error->panel()->button(), Qt::LeftButton);
        QTRY_VERIFY(p->submitButton());
        QCOMPARE(p->model()->taskId(), std::optional<QString>(u"t1"_s));
    }
};

QTEST_MAIN(TestJudgmentEffectiveUpdateDialog)
#include "tst_judgment_effective_update_dialog.moc"
