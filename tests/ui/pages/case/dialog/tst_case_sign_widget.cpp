// The agreement window and the update windows: what they give back and what they show.
#include "dialog_fixture.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/dialog/case_sign_widget.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/view_state_widget.h"

#include <QLabel>

using namespace dialogfixture;

class TestCaseSignDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> _w;

    SideWindow *topWindow() const { return qobject_cast<SideWindow *>(_w->app->rootStack()->top()->widget()); }

private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void init() { _w = std::make_unique<Window>(); }
    void cleanup() { _w.reset(); }

    void answers_data() {
        QTest::addColumn<int>("press"); // 0 "取消", 1 "同意", 2 the close button
        QTest::addColumn<bool>("agreed");
        QTest::newRow("agree") << 1 << true;
        QTest::newRow("cancel") << 0 << false;
        QTest::newRow("close") << 2 << false;
    }
    void answers() {
        QFETCH(int, press);
        QFETCH(bool, agreed);
        auto out = std::make_shared<Outcome<bool>>();
        (void)awaitInto(showSignCaseDialog(_w->page, QStringLiteral("contract-1"), true), out);
        CaseSignWidget *w = nullptr;
        QTRY_VERIFY((w = _w->top<CaseSignWidget>()));
        QCOMPARE(topWindow()->titleLabel()->text(), QStringLiteral("合作协议"));
        QCOMPARE(topWindow()->widthFlex(), 2.2);
        if (press == 2)
            QTest::mouseClick(reinterpret_cast<QWidget *>(topWindow()->closeButton()), Qt::LeftButton);
        else
            QTest::mouseClick(press ? w->buttons()->rightButton() : w->buttons()->leftButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, agreed ? std::optional(true) : std::nullopt);
    }

    // A lawyer's notice names two rule documents, a mediator's one; a link opens its preview.
    void notices() {
        QCOMPARE(CaseSignWidget::links(true).size(), 2);
        QCOMPARE(CaseSignWidget::links(false).size(), 1);
        (void)showSignCaseDialog(_w->page, std::nullopt, false);
        CaseSignWidget *w = nullptr;
        QTRY_VERIFY((w = _w->top<CaseSignWidget>()));
        QVERIFY(w->notice()->text().contains(QStringLiteral("《调解供应商行为规范实施细则》")));
        QVERIFY(w->notice()->text().startsWith(QStringLiteral("接单前请先仔细阅读")));
        // No contract: the empty view, and "同意" is still there.
        QVERIFY(qobject_cast<ViewStateEmptyWidget *>(w->contract()));
        QVERIFY(w->buttons()->rightButton()->isEnabled());
        emit w->notice()->linkActivated(QStringLiteral("0"));
        QTRY_COMPARE(topWindow()->titleLabel()->text(), QStringLiteral("调解供应商行为规范实施细则"));
        QCOMPARE(topWindow()->widthFlex(), 2.6);
        // The real preview of the stored document, read as a PDF.
        auto *preview = qobject_cast<FilePreviewWidget *>(topWindow()->page());
        if (!preview)
            preview = topWindow()->findChild<FilePreviewWidget *>();
        QVERIFY(preview);
        QCOMPARE(preview->kind(), FilePreviewWidget::Kind::pdf);
    }

    void updateWindows() {
        // The real forms, as main() installs them.
        (void)showLitigationUpdateDialog(QStringLiteral("c1"), _w->page);
        QTRY_COMPARE(topWindow()->titleLabel()->text(), QStringLiteral("案件状态更新"));
        QCOMPARE(topWindow()->widthFlex(), 2.2);
        auto out = std::make_shared<Outcome<bool>>();
        (void)awaitInto(showLitigationUpdateDialog(QStringLiteral("c1"), _w->page,
                                                   QList<LitigationStatus>{LitigationStatus::executeCase},
                                                   QStringLiteral("恢复执行")), out);
        QTRY_COMPARE(topWindow()->titleLabel()->text(), QStringLiteral("恢复执行"));
        DialogHelper::close(topWindow()->page());
        QTRY_VERIFY(out->done);
        QVERIFY(!out->value);
        (void)showMediateUpdateDialog(_w->page, QStringLiteral("m1"));
        QTRY_COMPARE(topWindow()->titleLabel()->text(), QStringLiteral("调解状态更新"));
    }
};

QTEST_MAIN(TestCaseSignDialog)
#include "tst_case_sign_widget.moc"
