// The instalment picker: the count of the highlighted row, or nothing.
#include "dialog_fixture.h"
#include "ui/pages/case/dialog/installment_method_dialog.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/my_button.h"

#include <QListWidget>

using namespace dialogfixture;

class TestInstallmentMethodDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<Window> _w;

    void tap(QListWidget *list, int row) {
        list->scrollToItem(list->item(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }

private slots:
    void initTestCase() { testenv::isolateSettings(); }
    void init() { _w = std::make_unique<Window>(); }
    void cleanup() { _w.reset(); }

    void counts_data() {
        QTest::addColumn<bool>("instalments");
        QTest::addColumn<int>("row");        // -1: none tapped
        QTest::addColumn<int>("backToOneOff"); // 1: switch to one payment afterwards
        QTest::addColumn<int>("result");     // 0: nothing
        QTest::newRow("nothing tapped") << false << -1 << 0 << 0;
        QTest::newRow("one payment") << false << 0 << 0 << 1;
        QTest::newRow("5 instalments") << true << 3 << 0 << 5;
        QTest::newRow("100 instalments") << true << 98 << 0 << 100;
        QTest::newRow("2 instalments, then one payment") << true << 0 << 1 << 1;
        QTest::newRow("5 instalments, then one payment") << true << 3 << 1 << 0;
    }
    void counts() {
        QFETCH(bool, instalments);
        QFETCH(int, row);
        QFETCH(int, backToOneOff);
        QFETCH(int, result);
        auto out = std::make_shared<Outcome<int>>();
        (void)awaitInto(showInstallmentMethodPicker(_w->page), out);
        InstallmentMethodWidget *w = nullptr;
        QTRY_VERIFY((w = _w->top<InstallmentMethodWidget>()));
        if (instalments)
            tap(w->modes(), 1);
        if (instalments)
            QCOMPARE(w->counts()->count(), 99);
        QVERIFY(!w->recorded());
        if (row >= 0)
            tap(w->counts(), row);
        if (backToOneOff)
            tap(w->modes(), 0);
        QTest::mouseClick(_w->app->rootStack()->top()->widget()->findChild<AppBottomButtons *>()->rightButton(),
                          Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QCOMPARE(out->value, result ? std::optional(result) : std::nullopt);
    }

    void cancelGivesNothing() {
        auto out = std::make_shared<Outcome<int>>();
        (void)awaitInto(showInstallmentMethodPicker(_w->page), out);
        InstallmentMethodWidget *w = nullptr;
        QTRY_VERIFY((w = _w->top<InstallmentMethodWidget>()));
        tap(w->counts(), 0);
        QTest::mouseClick(_w->app->rootStack()->top()->widget()->findChild<AppBottomButtons *>()->leftButton(),
                          Qt::LeftButton);
        QTRY_VERIFY(out->done);
        QVERIFY(!out->value);
    }
};

QTEST_MAIN(TestInstallmentMethodDialog)
#include "tst_installment_method_dialog.moc"
