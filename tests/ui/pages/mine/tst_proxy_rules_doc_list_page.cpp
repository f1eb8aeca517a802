// The supplier rule documents: the rows a law firm and any other organisation see, and what each row
// opens: a reading window of its PDF, or for a template its PDF with "下载文件", which saves the Word
// form under the row's name.
#include <QLabel>
#include <QTemporaryDir>

#include "../../widgets/file_fixtures.h"
#include "mine_ui_fixture.h"
#include "support/page_harness.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
#include "ui/widgets/file_dialogs.h"
#include "ui/widgets/file_preview_handle_widget.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/ripple_widget.h"

using namespace minefixture;
using namespace mineui;

namespace {
// Both prefixes end in a slash, so a file id is appended as it is: "/file-service/file/preview/"
// plus "temp_doc_served_pdf". The same joined path is used to set a reply and later to count the
// requests for it.
const QString kPreview = QStringLiteral("/file-service/file/preview/");
const QString kDownload = QStringLiteral("/file-service/file/downLoad/");
} // namespace

// Qt Test runs init() and cleanup() around each data row, not just each test function. With two
// rows in rows_data, six in windows_data and the single unknownFile, the window is opened and
// closed nine times, while _server and _dir last for the whole run.
class TestProxyRulesDocListPage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Shared by the whole run and removed with its contents on destruction. Downloads don't
    // collide because each is saved under its own file id.
    QTemporaryDir _dir;
    PageHarness _window;
    // Taken from _window in init() and reset in cleanup(), so it is only usable while a test is
    // running.
    MyApp *_app = nullptr;

    // Needs the _app that init() sets. The page is pushed without a transition, so no test has to
    // wait for an animation.
    ProxyRulesDocListPage *open(bool isLawFirm) {
        auto *page = new ProxyRulesDocListPage(isLawFirm);
        _app->rootStack()->push(page, RouteTransition::none);
        return page;
    }
    // The rows and the caption, top to bottom, by what they say.
    static QStringList lines(ProxyRulesDocListPage *page) {
        QList<QWidget *> shown;
        for (RippleWidget *row : page->findChildren<RippleWidget *>())
            shown << row;
        // The search covers all labels below the page, so the exact text is what picks out the
        // caption and keeps other labels out of the result.
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->text() == u"下列内容可下载模板")
                shown << label;
        // Rows and caption were collected in two separate passes, so their order on screen has to
        // be rebuilt. Mapping to the page gives widgets with different parents a common origin;
        // plain y() values would not be comparable.
        std::sort(shown.begin(), shown.end(), [page](QWidget *a, QWidget *b) {
            return a->mapTo(page, QPoint()).y() < b->mapTo(page, QPoint()).y();
        });
        QStringList out;
        // A row is reported by its accessible name and the caption by its text, so a row with a
        // missing accessible name shows up as an empty string and fails the comparison.
        for (QWidget *w : shown)
            out << (qobject_cast<QLabel *>(w) ? qobject_cast<QLabel *>(w)->text() : w->accessibleName());
        return out;
    }

private slots:
    void initTestCase() {
        prepare(_server);
        // A failure here, in initTestCase, makes Qt Test skip all the test functions.
        QVERIFY(_dir.isValid());
    }
    void init() {
        // Clearing must come before the replies are set below, or it would wipe them. It also
        // drops the failing reply of unknownFile and old requests, which would upset the exact
        // counts in windows().
        _server.clearRoutes();
        _server.clearRequests();
        signIn(_server);
        // All six previews share the same bytes, so tests tell them apart by the path requested,
        // not by content.
        const QByteArray pdf = filefixtures::makePdf(1, QStringLiteral("管理办法"));
        for (const char *id :
             {"temp_lawyer_manage_impl_pdf", "temp_lawyer_finance_manage_pdf", "temp_case_progress_pdf",
              "temp_doc_served_pdf", "temp_change_lawyer_pdf", "temp_mediator_manage_impl_pdf"})
            _server.setReply("GET", kPreview + QLatin1String(id), PlatformReply::raw(200, "application/pdf", pdf));
        // The body ends with the file id, which lets windows() prove from the saved file which
        // template was fetched.
        for (const char *id : {"temp_case_progress", "temp_doc_served", "temp_change_lawyer"})
            _server.setReply("GET", kDownload + QLatin1String(id),
                             PlatformReply::raw(200, "application/octet-stream",
                                                QByteArray("PK\x03\x04"
                                                           "word/document.xml ") +
                                                    id));
        _window.open();
        _app = _window.app;
    }
    void cleanup() {
        _window.close();
        _app = nullptr;
        // Carries out pending deleteLater() calls now, so widgets from this test don't linger into
        // the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A law firm sees its two rules, the caption and the three templates, never the mediation rules;
    // any other organisation only the mediation rules.
    void rows_data() {
        QTest::addColumn<bool>("isLawFirm");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("law firm") << true << QStringList{"律师供应商管理实施细则", "律师供应商财务管理制度",
                                                         "下列内容可下载模板",     "案件进度汇报模板",
                                                         "文书送达通知模板",       "更换办案人员通知书模板"};
        QTest::newRow("other organisation") << false << QStringList{"调解供应商行为规范实施细则"};
    }
    void rows() {
        QFETCH(bool, isLawFirm);
        QFETCH(QStringList, lines);
        ProxyRulesDocListPage *page = open(isLawFirm);
        QTRY_VERIFY(page->isVisible());
        // The fetched variable hides the static method of the same name, hence this->. The
        // comparison covers length and order, so an extra or misplaced row fails too.
        QCOMPARE(this->lines(page), lines);
        // A bit test, so Qt::StrongFocus, which includes Qt::TabFocus, passes as well.
        for (RippleWidget *row : page->findChildren<RippleWidget *>())
            QVERIFY2(row->focusPolicy() & Qt::TabFocus, qPrintable(row->accessibleName()));
        for (const RecordedRequest &r : _server.requests()) // the list is fixed: nothing is loaded for it
            QVERIFY2(!r.path.startsWith(QStringLiteral("/file-service/")), qPrintable(r.path));
    }

    // Each row opens its window, titled with its text: a reading window (width / 2.2) of its PDF, or a
    // template window (default width) of the PDF whose "下载文件" saves the Word form as "<text>.docx";
    // the preview and the download are different files.
    void windows_data() {
        QTest::addColumn<bool>("isLawFirm");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        // This column also chooses the branch taken in windows().
        QTest::addColumn<QString>("download"); // empty: read only
        QTest::newRow("management rules") << true << "律师供应商管理实施细则"
                                          << "temp_lawyer_manage_impl_pdf"
                                          << "";
        QTest::newRow("finance rules") << true << "律师供应商财务管理制度"
                                       << "temp_lawyer_finance_manage_pdf"
                                       << "";
        QTest::newRow("progress report") << true << "案件进度汇报模板"
                                         << "temp_case_progress_pdf"
                                         << "temp_case_progress";
        QTest::newRow("documents served") << true << "文书送达通知模板"
                                          << "temp_doc_served_pdf"
                                          << "temp_doc_served";
        QTest::newRow("change of lawyer") << true << "更换办案人员通知书模板"
                                          << "temp_change_lawyer_pdf"
                                          << "temp_change_lawyer";
        QTest::newRow("mediation rules") << false << "调解供应商行为规范实施细则"
                                         << "temp_mediator_manage_impl_pdf"
                                         << "";
    }
    void windows() {
        QFETCH(bool, isLawFirm);
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QFETCH(QString, download);
        ProxyRulesDocListPage *page = open(isLawFirm);
        auto *row = page->findChild<RippleWidget *>(QStringLiteral("row:") + text);
        QVERIFY(row);
        click(row);
        SideWindow *side = nullptr;
        // The assignment is repeated on each retry until a side window is on top, so side is set
        // once the wait succeeds.
        QTRY_VERIFY((side = top<SideWindow>(_app)));
        QCOMPARE(side->titleLabel()->text(), text);
        QTRY_COMPARE(_server.requestsTo(kPreview + preview).size(), 1);
        if (download.isEmpty()) {
            QCOMPARE(side->widthFlex(), 2.2);
            auto *shown = side->findChild<FilePreviewWidget *>();
            QVERIFY(shown);
            QTRY_COMPARE(shown->state(), FilePreviewWidget::State::shown);
            // Without the handle widget there is no download button to offer in a read-only
            // window.
            QVERIFY(!side->findChild<FilePreviewHandleWidget *>());
            return;
        }
        QCOMPARE(side->widthFlex(), 2.6);
        auto *handle = side->findChild<FilePreviewHandleWidget *>();
        QVERIFY(handle);
        QTRY_COMPARE(handle->state(), FilePreviewHandleWidget::State::shown);
        QVERIFY(handle->downloadButton());
        QCOMPARE(handle->downloadButton()->accessibleName(), QStringLiteral("下载文件"));
        QCOMPARE(handle->printButton(), nullptr);
        // The target is named after the file id, not the row text. The proposed name checked
        // below, such as "案件进度汇报模板.docx" against a target of "temp_case_progress.docx", therefore
        // can't simply be an echo of this path.
        const QString target = _dir.filePath(download + QStringLiteral(".docx"));
        // Has to be set before the click that starts the save.
        FileDialogs::setNextSavePath(target);
        click(handle->downloadButton());
        // Waiting for the success toast comes first, since the checks below read the finished
        // file.
        QTRY_VERIFY(toastShown(_app, QStringLiteral("下载成功")));
        QCOMPARE(FileDialogs::lastProposedSaveName(), text + QStringLiteral(".docx"));
        QCOMPARE(_server.requestsTo(kDownload + download).size(), 1);
        QVERIFY(_server.requestsTo(kDownload + preview).isEmpty());
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll().endsWith(download.toUtf8()));
    }

    // A file the file service does not know: the window's own failure text; the list stays as it was
    // and the next row still opens.
    void unknownFile() {
        // Replaces the reply init() set for this one id; the finance rules keep their working PDF.
        _server.setReply("GET", kPreview + QStringLiteral("temp_lawyer_manage_impl_pdf"),
                         PlatformReply::envelope(nullptr, 500, QStringLiteral("文件不存在")));
        ProxyRulesDocListPage *page = open(true);
        click(page->findChild<RippleWidget *>(QStringLiteral("row:律师供应商管理实施细则")));
        SideWindow *side = nullptr;
        QTRY_VERIFY((side = top<SideWindow>(_app)));
        auto *shown = side->findChild<FilePreviewWidget *>();
        QVERIFY(shown);
        QTRY_COMPARE(shown->state(), FilePreviewWidget::State::failed);
        DialogHelper::close(side->page());
        // Wait until the first window is gone. Otherwise the next wait for a side window could be
        // met at once by the old one.
        QTRY_COMPARE(top<SideWindow>(_app), nullptr);
        // Two rules, the caption and three templates make six.
        QCOMPARE(lines(page).size(), 6);
        click(page->findChild<RippleWidget *>(QStringLiteral("row:律师供应商财务管理制度")));
        QTRY_VERIFY((side = top<SideWindow>(_app)));
        QCOMPARE(side->titleLabel()->text(), QStringLiteral("律师供应商财务管理制度"));
    }
};

// Supplies main() with the application object. The .moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestProxyRulesDocListPage)
#include "tst_proxy_rules_doc_list_page.moc"
