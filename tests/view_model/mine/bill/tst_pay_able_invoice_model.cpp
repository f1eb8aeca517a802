// The invoice of an agent fee: the estimate table in exact decimals, the invoice-type codes that index
// the fixed table (out of range: none), the checks in their order, the PUT body, and the bill updated
// only on success.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/mine/bill/pay_able_invoice_model.h"
#include "view_model/mine/view_data/bill_type.h"
#include "view_model/mine/view_data/invoice_status.h"

using namespace modeltest;

namespace {
const QString kInvoice = QStringLiteral("/order-service/withdrawalApply/updateInvoice");

// Leaving out the name gives a file known by its id alone, which is how the tests below build one
// carried over from an earlier submission.
FileUploadInfo file(const QString &id, const std::optional<QString> &name = std::nullopt) {
    FileUploadInfo f;
    f.id = id;
    f.fileName = name;
    return f;
}

} // namespace

// Only the server is shared between tests. Bills, forms and models are built inside each test, so
// a status changed by one submission cannot leak into another.
class TestPayAbleInvoiceModel : public QObject {
    Q_OBJECT
    PlatformServer _server;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Runs before each data row too: the request log starts empty and the PUT succeeds with null
    // data unless a test sets another reply.
    void init() {
        _server.clearRequests();
        _server.setReply("PUT", kInvoice, PlatformReply::envelope(nullptr));
    }

    // The expected texts follow from treating the amount as including 6%: it is divided by 1.06,
    // then multiplied by 1, 1.01, 1.03 or 1.06. For 1060 the net is 1000, which gives 1,000.00,
    // 1,010.00, 1,030.00 and 1,060.00.
    void estimates_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QStringList>("estimates"); // 普票, 专票1%, 专票3%, 专票6%
        QTest::newRow("1060") << 1060.0 << QStringList{"1,000.00", "1,010.00", "1,030.00", "1,060.00"};
        QTest::newRow("1,234,567.89")
            << 1234567.89 << QStringList{"1,164,686.69", "1,176,333.56", "1,199,627.29", "1,234,567.89"};
        // The net is 0.01 / 1.06 = 0.00943..., which rounds up to 0.01, so the smallest amount
        // does not vanish in any column.
        QTest::newRow("0.01 rounds half away from zero") << 0.01 << QStringList{"0.01", "0.01", "0.01", "0.01"};
        QTest::newRow("999.99") << 999.99 << QStringList{"943.39", "952.82", "971.69", "999.99"};
        QTest::newRow("zero") << 0.0 << QStringList{"0.00", "0.00", "0.00", "0.00"};
        // Amounts no bill can hold have no estimate, never "∞" or a number of 300 digits.
        const QString refused = invoiceAmountRefusedText();
        QTest::newRow("1.7e308") << 1.7e308 << QStringList{refused, refused, refused, refused};
        // A finite value far below the limits of a double is refused as well, so checking for
        // infinity alone would not be enough.
        QTest::newRow("past ten trillion") << 2e13 << QStringList{refused, refused, refused, refused};
        QTest::newRow("infinity") << qInf() << QStringList{refused, refused, refused, refused};
        // NaN compares false with every number, so a check that only asks whether the amount is
        // above a limit would let it through.
        QTest::newRow("not a number") << qQNaN() << QStringList{refused, refused, refused, refused};
    }
    void estimates() {
        QFETCH(double, amount);
        QFETCH(QStringList, estimates);
        QStringList shown;
        // The four valid indexes, 0 to 3, in the order of the column comment above.
        for (int i = 0; i < 4; ++i)
            shown << invoiceEstimateText(amount, i);
        QCOMPARE(shown, estimates);
        // No type, or an index outside 0 to 3, gives a dash. This runs for the refused amounts
        // too, so the index decides first: infinity with index 4 shows "-", not the refusal text.
        QCOMPARE(invoiceEstimateText(amount, std::nullopt), QStringLiteral("-"));
        QCOMPARE(invoiceEstimateText(amount, 4), QStringLiteral("-"));
        QCOMPARE(invoiceEstimateText(amount, -1), QStringLiteral("-"));
    }

    // Codes count from 1 and indexes from 0, so "1" gives 0 and "4" gives 3. Both neighbours of
    // the range, "0" and "5", are covered, as is "2.0", which equals a valid code in value but is
    // not written as a whole number.
    void invoiceTypeCodes_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("index"); // -1: none
        QTest::newRow("1") << "1" << 0;
        QTest::newRow("4") << "4" << 3;
        QTest::newRow("0") << "0" << -1;
        QTest::newRow("5") << "5" << -1;
        QTest::newRow("-1") << "-1" << -1;
        QTest::newRow("2.0") << "2.0" << -1;
        QTest::newRow("text") << "专票" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void invoiceTypeCodes() {
        QFETCH(QString, code);
        QFETCH(int, index);
        const auto got = invoiceTypeIndexOf(code);
        // A missing index is mapped to -1 so that one int column can hold both results; this works
        // because -1 is no valid index.
        QCOMPARE(got.value_or(-1), index);
        // The blank at the start belongs to the expected name.
        QCOMPARE(invoiceTypeNames().at(3), QStringLiteral(" 专票6%"));
    }

    // Each row pairs two independent lookups, bill type and invoice status. Unknown and empty
    // codes do not fail: the type falls back to the agent fee label and the status to waiting for
    // an invoice.
    void billCodes_data() {
        QTest::addColumn<QString>("billType");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("invoiceStatus");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("court, status 1") << "1" << "法院费用" << "1" << "已收票，平台付款中...";
        QTest::newRow("agent, status 2") << "2" << "代理费用" << "2" << "等待平台确认";
        QTest::newRow("unknown kind, unknown status") << "9" << "代理费用" << "7" << "等待开票";
        QTest::newRow("empty codes") << "" << "代理费用" << "" << "等待开票";
    }
    void billCodes() {
        QFETCH(QString, billType);
        QFETCH(QString, label);
        QFETCH(QString, invoiceStatus);
        QFETCH(QString, statusText);
        QCOMPARE(billTypeLabel(getBillType(billType)), label);
        QCOMPARE(invoiceStatusText(getInvoiceStatus(invoiceStatus)), statusText);
    }

    // The first two rows break more than one rule at once, and the toast shows which check comes
    // first: an unfinished upload wins over a missing type, and so does a missing file.
    void checksInTheirOrder_data() {
        QTest::addColumn<bool>("complete");
        QTest::addColumn<int>("files");
        QTest::addColumn<int>("type"); // -1: none
        QTest::addColumn<QString>("toast"); // with its kind: information, save the missing type's error
        QTest::newRow("uploading, no type") << false << 1 << -1 << "info: 正在上传发票，请稍后再试";
        QTest::newRow("no file, no type") << true << 0 << -1 << "info: 请先上传发票";
        // A files value of -1 is a marker, not a count: it selects the special pair of files built
        // in the test.
        QTest::newRow("no type") << true << 1 << -1 << "error: 请选择发票类型";
        // Ids are joined by ",": one holding a comma would name two files.
        QTest::newRow("an id holding a comma") << true << -1 << 0 << "info: 文件信息有误，请重新上传";
    }
    void checksInTheirOrder() {
        QFETCH(bool, complete);
        QFETCH(int, files);
        QFETCH(int, type);
        QFETCH(QString, toast);
        // The model is never handed the sink, so it must exist before submit runs for the toast to
        // be recorded.
        RecordingToastSink toasts;
        PayAbleInvoiceModel model;
        PayAbleBill bill;
        bill.id = QStringLiteral("w1");
        InvoiceForm form;
        form.uploadComplete = complete;
        for (int i = 0; i < files; ++i)
            form.files << file(QStringLiteral("f%1").arg(i), QStringLiteral("发票.pdf"));
        // With -1 the loop above adds nothing. Joining these two ids would give "f1,f2,f3", which
        // reads as three files although there are two.
        if (files < 0)
            form.files << file(QStringLiteral("f1")) << file(QStringLiteral("f2,f3"), QStringLiteral("发票.pdf"));
        if (type >= 0)
            form.typeIndex = type;
        QVERIFY(!testsupport::await(model.submit(&bill, form)));
        QCOMPARE(toasts.shown, QStringList{toast});
        // A failed check has to stop the submission before any request leaves, and the bill must
        // keep its default status "0".
        QVERIFY(_server.requestsTo(kInvoice).isEmpty());
        QCOMPARE(bill.invoiceStatus, QStringLiteral("0"));
    }

    // Only status "1" survives a submission; "0", "2" and the unknown "9" all end as "2". The
    // bodies are compared as bytes, so the order of the keys counts as well as their values.
    void submissionUpdatesTheBill_data() {
        QTest::addColumn<QString>("statusBefore");
        QTest::addColumn<QString>("statusAfter");
        QTest::addColumn<QString>("courier");
        QTest::addColumn<QByteArray>("body");
        // Files carried over from an earlier submission are known by id alone; the id stands in for the name.
        QTest::newRow("first invoice") << "0" << "2" << "SF1234567890"
                                       << QByteArray("{\"id\":\"w1\",\"invoice\":\"old-1,f9\",\"invoiceName\":\"old-1,"
                                                     "发票，第一张.pdf\",\"invoiceType\":\"3\",\"courierNote\":\"SF1234567890\"}");
        QTest::newRow("received stays received, empty courier") << "1" << "1" << ""
                                       << QByteArray("{\"id\":\"w1\",\"invoice\":\"old-1,f9\",\"invoiceName\":\"old-1,"
                                                     "发票，第一张.pdf\",\"invoiceType\":\"3\",\"courierNote\":\"\"}");
        // The blanks around the courier number are sent and stored as typed.
        QTest::newRow("waiting stays waiting") << "2" << "2" << " SF "
                                       << QByteArray("{\"id\":\"w1\",\"invoice\":\"old-1,f9\",\"invoiceName\":\"old-1,"
                                                     "发票，第一张.pdf\",\"invoiceType\":\"3\",\"courierNote\":\" SF \"}");
        QTest::newRow("unknown status becomes waiting") << "9" << "2" << "x"
                                       << QByteArray("{\"id\":\"w1\",\"invoice\":\"old-1,f9\",\"invoiceName\":\"old-1,"
                                                     "发票，第一张.pdf\",\"invoiceType\":\"3\",\"courierNote\":\"x\"}");
    }
    void submissionUpdatesTheBill() {
        QFETCH(QString, statusBefore);
        QFETCH(QString, statusAfter);
        QFETCH(QString, courier);
        QFETCH(QByteArray, body);
        RecordingToastSink toasts;
        PayAbleInvoiceModel model;
        PayAbleBill bill;
        bill.id = QStringLiteral("w1");
        bill.invoiceStatus = statusBefore;
        InvoiceForm form;
        // The second name holds an ASCII comma, which the body must show as the full-width one.
        // Names are joined by "," like the ids, so a comma left in place would make two names look
        // like three.
        form.files = {file(QStringLiteral("old-1")), file(QStringLiteral("f9"), QStringLiteral("发票,第一张.pdf"))};
        // Index 2 goes out as code "3", the reverse of the code-to-index step tested above.
        form.typeIndex = 2;
        form.courierNote = courier;
        QVERIFY(testsupport::await(model.submit(&bill, form)));
        QCOMPARE(_server.requestsTo(kInvoice).size(), 1);
        QCOMPARE(_server.requestsTo(kInvoice).at(0).method, QByteArray("PUT"));
        QCOMPARE(_server.requestsTo(kInvoice).at(0).body, body);
        // The reply carries null data, so the new values on the bill can only come from the form
        // and from the status rule, not from the server.
        QCOMPARE(bill.invoiceStatus, statusAfter);
        QCOMPARE(bill.invoice, QStringLiteral("old-1,f9"));
        QCOMPARE(bill.invoiceType, QStringLiteral("3"));
        QCOMPARE(bill.courierNote, courier);
        QCOMPARE(toasts.shown, QStringList{QStringLiteral("success: 提交成功")});
    }

    void failedSubmissionKeepsTheBill() {
        // The server's own reason is expected to stay out of the toast, which shows the fixed text
        // instead.
        _server.setReply("PUT", kInvoice, PlatformReply::envelope(nullptr, 500, QStringLiteral("发票抬头有误")));
        RecordingToastSink toasts;
        PayAbleInvoiceModel model;
        PayAbleBill bill;
        bill.id = QStringLiteral("w1");
        // Differs from the id in the form, so a bill updated before the answer arrived, and not
        // restored, would show up as "f1".
        bill.invoice = QStringLiteral("old-1");
        InvoiceForm form;
        form.files = {file(QStringLiteral("f1"), QStringLiteral("a.pdf"))};
        form.typeIndex = 0;
        QVERIFY(!testsupport::await(model.submit(&bill, form)));
        QCOMPARE(toasts.shown, QStringList{QStringLiteral("plain: 开票失败")});
        QCOMPARE(bill.invoiceStatus, QStringLiteral("0"));
        QCOMPARE(bill.invoice, QStringLiteral("old-1"));
        // The submitting flag has to be cleared on the failure path too.
        QVERIFY(!model.isSubmitting());
    }

    void billWithoutAnIdSendsNothing() {
        RecordingToastSink toasts;
        PayAbleInvoiceModel model;
        // The id is left unset while the form has a named file and a type, so the missing id is
        // what must stop the request.
        PayAbleBill bill;
        InvoiceForm form;
        form.files = {file(QStringLiteral("f1"), QStringLiteral("a.pdf"))};
        form.typeIndex = 0;
        QVERIFY(!testsupport::await(model.submit(&bill, form)));
        QVERIFY(_server.requestsTo(kInvoice).isEmpty());
    }
};

QTEST_MAIN(TestPayAbleInvoiceModel)
#include "tst_pay_able_invoice_model.moc"
