// The pieces the report forms are made of: checks in their order with only the first failure
// shown, recognition fill-ins, attachment records, the repayment prefill and the reset of the
// shared form state.
#include "support/test_env.h"
#include "ui/app/my_app.h"
#include "ui/pages/case/litigation/litigation_update_form_kit.h"
#include "ui/pages/case/litigation/litigation_update_widget.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// QTest::addColumn and QFETCH carry these types through Qt's meta-type system. The macro has to
// stand at global scope, so it cannot move into the unnamed namespace below.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<RepaymentInfo>)

namespace {
// Opens the protected parts of the shared form state to the test.
class Probe : public LitigationUpdateWidget {
public:
    using LitigationUpdateWidget::LitigationUpdateWidget;
    using LitigationUpdateWidget::_files;
    using LitigationUpdateWidget::_initRepaymentInfoView;
    using LitigationUpdateWidget::_repaymentInfo;
    using LitigationUpdateWidget::_repaymentViewInited;
    using LitigationUpdateWidget::_submit;
    using LitigationUpdateWidget::_summary;
    using LitigationUpdateWidget::_texts;
};

// Builds one server-side plan for the prefill rows. The count is stored as given even for a
// one-off plan, and instalmentDate is not set here, so an expected day can only come from the date
// string.
RepaymentInfo plan(double amount, std::optional<QString> date, bool instalments, qint64 count) {
    RepaymentInfo r;
    r.agreedRepaymentAmount = amount;
    r.agreedRepaymentDate = std::move(date);
    r.repaymentMode = instalments;
    r.instalmentCount = count;
    return r;
}
} // namespace

// QtTest runs init and cleanup around every test function and again around every data row, so each
// row gets its own window and model. A slot ending in _data feeds the slot of the same name
// without the suffix.
class TestLitigationUpdateFormKit : public QObject {
    Q_OBJECT
    std::unique_ptr<MyApp> _app;
    // Widgets under test receive this as a raw pointer. They are locals of the test slots, so they
    // are gone before cleanup releases the model.
    std::unique_ptr<LitigationStatusUpdateModel> _model;

    QStringList toasts() const {
        QStringList out;
        for (Toast *t : _app->toasts()->visibleToasts())
            out << t->text();
        return out;
    }

private slots:
    void initTestCase() {
        testenv::isolateSettings();
        PageStack::setAnimationsEnabled(false);
        // Long durations keep a toast on screen while a test polls for it.
        ToastLayer::setDurations(60000, 60000);
    }
    void init() {
        _app = std::make_unique<MyApp>();
        _app->show();
        _model = std::make_unique<LitigationStatusUpdateModel>(u"c1"_s);
    }
    void cleanup() {
        _app.reset();
        _model.reset();
    }

    void checksStopAtTheFirstFailure() {
        FormTextController filled, empty, blanks;
        filled.setText(u"x"_s);
        blanks.setText(u"  "_s);
        FileBulkUploadWidgetController none;
        // The last rule sets this flag as a side effect of being evaluated, which shows whether
        // the chain still calls predicates after a failure.
        bool laterRuleRan = false;
        FormChecks checks;
        // Trace: "x" passes, two blanks also count as filled in, and a controller without files is
        // not uploading. noFile is the first to fail, so the empty field and the rule after it
        // must not replace its message.
        checks.empty(&filled, u"a"_s)
            .empty(&blanks, u"b"_s)
            .uploading(&none, u"c"_s)
            .noFile(&none, u"请上传附件"_s)
            .empty(&empty, u"e"_s)
            .rule([&] { return laterRuleRan = true; }, u"f"_s);
        QVERIFY(!checks.passed());
        QCOMPARE(checks.failure(), std::optional<QString>(u"请上传附件"_s));
        QVERIFY(!laterRuleRan);
        // Polls because the toast need not be visible at once. Comparing the whole list also
        // demands that it is the only one showing.
        QTRY_COMPARE(toasts(), QStringList{u"请上传附件"_s});

        FormChecks ok;
        // A rule predicate returns true to report a failure, so false lets the chain pass.
        QVERIFY(ok.empty(&filled, u"a"_s).rule([] { return false; }, u"f"_s).passed());
    }

    void recognitionFillIns_data() {
        QTest::addColumn<QString>("caseNo");
        QTest::addColumn<std::optional<double>>("amount");
        QTest::addColumn<QString>("expectedCaseNo");
        QTest::addColumn<QString>("expectedAmount");
        QTest::newRow("both found") << u"(2024)京01民初1号"_s << std::optional<double>(300) << u"(2024)京01民初1号"_s
                                    << u"300.0"_s;
        QTest::newRow("nothing found leaves what was typed") << QString() << std::optional<double>() << u"typed"_s
                                                             << u"12"_s;
        // An optional holding 0 is a different input from an empty optional, yet both must keep
        // the typed "12".
        QTest::newRow("an amount of 0 leaves the input") << QString() << std::optional<double>(0) << u"typed"_s
                                                         << u"12"_s;
        QTest::newRow("decimals") << QString() << std::optional<double>(1234.5) << u"typed"_s << u"1234.5"_s;
    }
    void recognitionFillIns() {
        QFETCH(QString, caseNo);
        QFETCH(std::optional<double>, amount);
        QFETCH(QString, expectedCaseNo);
        QFETCH(QString, expectedAmount);
        FormTextController no, money;
        no.setText(u"typed"_s);
        money.setText(u"12"_s);
        DocOcrInfo info;
        // An empty column stands for "not recognised": the field keeps its default instead of
        // being assigned an empty string.
        if (!caseNo.isEmpty())
            info.caseNo = caseNo;
        info.amount = amount;
        // Each helper returns a callable that writes into the controller it was given, so that
        // controller must still exist when the callable runs.
        formkit::ocrCaseNoInto(&no)(info);
        formkit::ocrAmountInto(&money)(info);
        QCOMPARE(no.text(), expectedCaseNo);
        QCOMPARE(money.text(), expectedAmount);
    }

    void repaymentPrefill_data() {
        QTest::addColumn<std::optional<RepaymentInfo>>("plan");
        QTest::addColumn<QStringList>("texts"); // amount, date, mode
        QTest::addColumn<bool>("done");
        QTest::addColumn<bool>("instalments");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("day");
        // The time part is cut from the date shown, and the day of the month, 31, goes into the
        // record along with the count of 12.
        QTest::newRow("instalments: the record follows what is shown")
            << std::optional(plan(5000, u"2025-03-31 00:00:00"_s, true, 12))
            << QStringList{u"5000.0"_s, u"2025-03-31"_s, u"分期还款/12期"_s} << true << true << qint64(12) << qint64(31);
        // The plan carries a count of 0, but a one-off repayment is shown and recorded as 1
        // instalment.
        QTest::newRow("one-off") << std::optional(plan(800.5, u"2025-01-05"_s, false, 0))
                                 << QStringList{u"800.5"_s, u"2025-01-05"_s, u"一次性还款/1期"_s} << true << false
                                 << qint64(1) << qint64(5);
        // Without a date the mode text stays empty and the record keeps its defaults, although the
        // plan asks for 3 instalments. The prefill still counts as done.
        QTest::newRow("no date: only the amount, and done")
            << std::optional(plan(5000, std::nullopt, true, 3)) << QStringList{u"5000.0"_s, QString(), QString()} << true
            << false << qint64(0) << qint64(0);
        // A zero amount holds back the date and mode too, and the flag stays false so a later call
        // can still fill the form.
        QTest::newRow("amount 0: nothing, tried again later")
            << std::optional(plan(0, u"2025-01-05"_s, true, 3)) << QStringList{QString(), QString(), QString()} << false
            << false << qint64(0) << qint64(0);
        QTest::newRow("no plan") << std::optional<RepaymentInfo>() << QStringList{QString(), QString(), QString()}
                                 << false << false << qint64(0) << qint64(0);
    }
    void repaymentPrefill() {
        QFETCH(std::optional<RepaymentInfo>, plan);
        QFETCH(QStringList, texts);
        QFETCH(bool, done);
        QFETCH(bool, instalments);
        QFETCH(qint64, count);
        QFETCH(qint64, day);
        Probe w(_model.get(), {}, {});
        // The three inputs are passed in the order amount, date, mode, matching the texts column.
        w._initRepaymentInfoView(plan, w._texts[0], w._texts[1], w._texts[2]);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE((QStringList{w._texts[0]->text(), w._texts[1]->text(), w._texts[2]->text()}), texts);
        QCOMPARE(w._repaymentViewInited, done);
        QCOMPARE(w._repaymentInfo.repaymentMode, instalments);
        QCOMPARE(w._repaymentInfo.instalmentCount, count);
        QCOMPARE(w._repaymentInfo.instalmentDate, day);
        // Once done it does not run again until the form is reset.
        w._texts[0]->setText(u"1"_s);
        // In the rows that are not done the flag does not block this call, but a zero amount or a
        // missing plan writes nothing, so "1" survives there as well.
        w._initRepaymentInfoView(plan, w._texts[0], w._texts[1], w._texts[2]);
        QCOMPARE(w._texts[0]->text(), u"1"_s);
    }

    void restoreInitialStateEmptiesThePool() {
        Probe w(_model.get(), {}, {});
        for (FormTextController *t : w._texts)
            t->setText(u"x"_s);
        w._repaymentInfo.instalmentCount = 4;
        w._repaymentViewInited = true;
        w._summary.setNextStatus(LitigationStatus::win);
        // Only the presence of a callable matters here; it is not called. The return type is
        // spelled out because std::nullopt alone would deduce the wrong one.
        w._submit = []() -> LitigationUpdateWidget::SubmitResult { return std::nullopt; };
        w.restoreInitialState();
        for (FormTextController *t : w._texts)
            QVERIFY(t->isEmpty());
        QCOMPARE(w._repaymentInfo.instalmentCount, 0);
        QVERIFY(!w._repaymentViewInited);
        QVERIFY(w._summary.isEmpty());
        QVERIFY(!w._submit);
        for (FileBulkUploadWidgetController *f : w._files)
            QVERIFY(f->items().isEmpty());
    }
};

// Q_OBJECT in a .cpp file needs the generated .moc included after the class, and that include must
// follow the file's name if it is renamed.
QTEST_MAIN(TestLitigationUpdateFormKit)
#include "tst_litigation_update_form_kit.moc"
