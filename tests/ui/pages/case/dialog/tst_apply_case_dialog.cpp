// The claim dialog: the areas picked, in the order picked, "全部" for all, nothing on "取消".
#include "dialog_fixture.h"
#include "ui/pages/case/dialog/apply_case_dialog.h"
#include "ui/widgets/no_state_round_check_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"

using namespace dialogfixture;

class TestApplyCaseDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> _w;

    std::shared_ptr<Outcome<QStringList>> open(const QStringList &areas) {
        auto out = std::make_shared<Outcome<QStringList>>();
        (void)awaitInto(showApplyCaseDialog(_w->page, areas), out);
        return out;
    }
    ApplyCaseDialogWidget *dialog() const { return _w->top<ApplyCaseDialogWidget>(); }
    AppBottomButtons *dialogButtons() const {
        return _w->app->rootStack()->top()->widget()->findChild<AppBottomButtons *>();
    }

private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void init() { _w = std::make_unique<Window>(); }
    void cleanup() { _w.reset(); }

    void picks_data() {
        QTest::addColumn<QStringList>("areas");
        QTest::addColumn<QList<int>>("taps"); // area boxes by index; -1 "全部"
        QTest::addColumn<QStringList>("result");
        const QStringList three{"杭州市", "宁波市", "温州市"};
        QTest::newRow("third then first") << three << QList<int>{2, 0} << QStringList{"温州市", "杭州市"};
        QTest::newRow("every one by one") << three << QList<int>{1, 0, 2} << QStringList{"全部"};
        QTest::newRow("all") << three << QList<int>{-1} << QStringList{"全部"};
        QTest::newRow("all, then one out") << three << QList<int>{-1, 1} << QStringList{"杭州市", "温州市"};
        QTest::newRow("the same text twice") << QStringList{"杭州市", "杭州市"} << QList<int>{-1}
                                             << QStringList{"杭州市"};
    }
    void picks() {
        QFETCH(QStringList, areas);
        QFETCH(QList<int>, taps);
        QFETCH(QStringList, result);
        auto out = open(areas);
        QTRY_VERIFY(dialog());
        for (int i : taps)
            QTest::mouseClick(i < 0 ? dialog()->allBox() : dialog()->areaBoxes()[i], Qt::LeftButton);
        QTest::mouseClick(dialogButtons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, std::optional(result));
    }

    // "全部" twice leaves nothing; "确认" with nothing only shows the toast; "取消" gives nothing.
    void nothingChosen() {
        auto out = open({QStringLiteral("杭州市"), QStringLiteral("宁波市")});
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->allBox(), Qt::LeftButton);
        QTest::mouseClick(dialog()->allBox(), Qt::LeftButton);
        QVERIFY(dialog()->choice().isEmpty());
        QVERIFY(!dialog()->allBox()->value());
        QTest::mouseClick(dialogButtons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(_w->toasts().contains(QStringLiteral("请选择意向接单的区域")));
        QVERIFY(!out->done);
        QTest::mouseClick(dialogButtons()->leftButton(), Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QVERIFY(!out->value);
    }

    void emptyAreaList() {
        auto out = open({});
        QTRY_VERIFY(dialog());
        QVERIFY(dialog()->allBox()->value());
        QTest::mouseClick(dialogButtons()->rightButton(), Qt::LeftButton);
        QTRY_VERIFY(_w->toasts().contains(QStringLiteral("请选择意向接单的区域")));
        QVERIFY(!out->done);
    }
};

QTEST_MAIN(TestApplyCaseDialog)
#include "tst_apply_case_dialog.moc"
