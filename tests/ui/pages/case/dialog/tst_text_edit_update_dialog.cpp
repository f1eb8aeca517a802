// The mediation record editor: the hint as a toast for an empty note, the text untrimmed to the
// submit action, closing only when it answers true, and no 101st character.
#include "dialog_fixture.h"
#include "ui/pages/case/dialog/text_edit_update_dialog.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"

#include <QLabel>
#include <QPlainTextEdit>

using namespace dialogfixture;

class TestTextEditUpdateDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> _w;

    MyButton *confirmButton() const {
        return _w->app->rootStack()->top()->widget()->findChild<AppBottomButtons *>()->rightButton();
    }

private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void init() { _w = std::make_unique<Window>(); }
    void cleanup() { _w.reset(); }

    void submit() {
        QStringList sent;
        auto answer = std::make_shared<bool>(false);
        showTextEditUpdateDialog(std::nullopt, _w->page, QStringLiteral("请输入调解记录"),
                                 [&sent, answer](QString text) -> QCoro::Task<bool> {
                                     sent << text;
                                     co_return *answer;
                                 });
        TextEditUpdateWidget *w = nullptr;
        QTRY_VERIFY((w = _w->top<TextEditUpdateWidget>()));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_VERIFY(_w->toasts().contains(QStringLiteral("请输入调解记录")));
        QVERIFY(sent.isEmpty());
        QTest::keyClicks(w->field(), QStringLiteral("   "));
        QTest::mouseClick(confirmButton(), Qt::LeftButton);
        QTRY_COMPARE(sent, QStringList{QStringLiteral("   ")});
        QVERIFY(_w->top<TextEditUpdateWidget>()); // false: stays with the text
        QCOMPARE(w->field()->toPlainText(), QStringLiteral("   "));
        *answer = true;
        QTest::keyClick(w->field(), Qt::Key_Return); // the done action
        QTRY_VERIFY(!_w->top<TextEditUpdateWidget>());
        QCOMPARE(sent.size(), 2);
    }

    void limit() {
        showTextEditUpdateDialog(QString(99, QLatin1Char('a')), _w->page, QStringLiteral("请输入调解记录"),
                                 [](QString) -> QCoro::Task<bool> { co_return true; });
        TextEditUpdateWidget *w = nullptr;
        QTRY_VERIFY((w = _w->top<TextEditUpdateWidget>()));
        w->field()->moveCursor(QTextCursor::End);
        QTest::keyClicks(w->field(), QStringLiteral("bc"));
        QCOMPARE(w->field()->toPlainText().size(), 100);
        QCOMPARE(w->counter()->text(), QStringLiteral("100/100"));
    }
};

QTEST_MAIN(TestTextEditUpdateDialog)
#include "tst_text_edit_update_dialog.moc"
