// The offline repayment record: the receiving party read from the case, the checks in their order,
// the amount rule, the exact body sent, and the pairing of voucher names with their files.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/repayment/unline_repayment_model.h"

using namespace modeltest;

namespace {
// The case id is the last path segment. The answer names both parties and the company that
// receives the money, from which the model takes its first direction.
const QString kChannel = QStringLiteral("/order-service/project/findByCaseId/*");
// No star here: the case id travels in the body, which exactBody() compares in full.
const QString kSave = QStringLiteral("/order-service/repaymentRecordI/saveRepaymentRecord");

Company org(const QString &businessType) {
    Company c;
    c.id = QStringLiteral("co-1");
    c.businessType = businessType;
    return c;
}

// Only the id and the file name matter to the model here: ids go into certificateUrl and names
// into certificateName, in the same order.
FileUploadInfo voucher(const QString &id, const QString &name) {
    FileUploadInfo f;
    f.id = id;
    f.fileName = name;
    return f;
}

// A form that passes each field check, so a test can blank a single field and know which message
// must follow. It holds the texts shown to the user, not the codes sent: "支付宝" goes out as
// paymentMode "3".
UnLineRepaymentForm filled() {
    UnLineRepaymentForm f;
    f.direction = QStringLiteral("甲方");
    f.paymentMode = QStringLiteral("支付宝");
    f.amount = QStringLiteral("12.50");
    f.repaymentDate = QStringLiteral("2026-12-01");
    return f;
}
} // namespace

class TestUnLineRepaymentModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // The company id the case names as receiver. It is compared with the two party ids: "pa"
    // selects party A, "pb" party B. Set it before loadChannel(), because the handler reads it
    // when the request arrives.
    QString _receiver = QStringLiteral("pa");
    bool _channelFails = false;
    bool _saveFails = false;

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        _server.setHandler("GET", kChannel, [this](const RecordedRequest &) {
            if (_channelFails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("项目不存在"));
            return PlatformReply::envelope(json::object{{"partyACoId", "pa"},
                                                        {"partyACoName", "甲方"},
                                                        {"partyBCoId", "pb"},
                                                        {"partyBCoName", "乙方"},
                                                        {"repaymentCompanyId", jsonutil::fromQString(_receiver)}});
        });
        // A successful save is held back for 100 ms, which leaves time for a second submission
        // while the first is still waiting. The failure is answered at once.
        _server.setHandler("POST", kSave, [this](const RecordedRequest &) {
            if (_saveFails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("保存失败"));
            return PlatformReply::envelope(json::value("ok")).delayed(100);
        });
    }
    // Puts back the defaults before each data row: exactBody() changes the receiver, and the
    // failure tests switch on their flags without switching each of them off again.
    void init() {
        _server.clearRequests();
        _receiver = QStringLiteral("pa");
        _channelFails = _saveFails = false;
    }

    void exactBody_data() {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<QString>("receiver");
        QTest::addColumn<int>("chosenParty"); // -1: the direction is left as loaded
        QTest::addColumn<QString>("sourceType");
        QTest::addColumn<QString>("channel");
        // Two independent rules meet in these rows. The organisation decides sourceType: "1" sends
        // "4", while "2" and "4.1" send "3". The receiving party decides repaymentChannel: party A
        // is "1", party B is "2".
        QTest::newRow("mediation organisation, party A") << "1" << "pa" << -1 << "4" << "1";
        QTest::newRow("law firm, recorded party B") << "2" << "pb" << -1 << "3" << "2";
        // The case names party A as receiver, but the user picks party B, and the choice wins:
        // channel "2".
        QTest::newRow("external mediation, party B chosen") << "4.1" << "pa" << 1 << "3" << "2";
    }
    void exactBody() {
        QFETCH(QString, businessType);
        QFETCH(QString, receiver);
        QFETCH(int, chosenParty);
        QFETCH(QString, sourceType);
        QFETCH(QString, channel);
        _receiver = receiver;
        RecordingToastSink toasts;
        UnLineRepaymentModel model(QStringLiteral("case-1"), QStringLiteral("(2026)浙01民初1号"),
                                   [businessType] { return std::optional(org(businessType)); });
        // Must come before the submission, since it is this load that sets the model's direction
        // from the case.
        QCOMPARE(testsupport::runTask(model.loadChannel()).value, std::optional(true));
        QCOMPARE(model.directionText(), receiver == u"pb" ? QStringLiteral("乙方") : QStringLiteral("甲方"));
        // The argument counts from zero, so 1 is party B. With -1 the direction stays as the case
        // gave it.
        if (chosenParty >= 0)
            model.chooseDirection(chosenParty);
        // filled() says "甲方" in each row, yet the rows for party B expect channel "2". The code
        // sent therefore comes from the model's own direction, and the form's text serves only the
        // check that a direction was given.
        UnLineRepaymentForm form = filled();
        form.serialNo = QStringLiteral("SN1");
        form.payeeBankCardNo = QStringLiteral("6222");
        // The trailing blank is deliberate input: the expected body still has it, so the remark
        // must be sent untrimmed.
        form.remark = QStringLiteral("备注 ");
        const QList<FileUploadInfo> files{voucher("f1", "a.pdf"), voucher("f2", "b.jpg"), voucher("f3", "c.png")};
        QCOMPARE(testsupport::runTask(model.submit(files, form)).value, std::optional(true));
        QCOMPARE(_server.requestsTo(kSave).size(), 1);
        // Compared as bytes, so the order of the keys and the type of each value count as well.
        // The amount goes out as the string "12.50", which keeps its last zero; a JSON number
        // would fail here.
        QCOMPARE(_server.requestsTo(kSave).at(0).body,
                 QByteArray("{\"caseId\":\"case-1\",\"caseNo\":\"(2026)浙01民初1号\",\"repaymentAmount\":\"12.50\","
                            "\"repaymentDate\":\"2026-12-01\",\"serialNo\":\"SN1\",\"paymentMode\":\"3\","
                            "\"repaymentChannel\":\"") + channel.toUtf8() +
                     "\",\"payeeBankCardNo\":\"6222\",\"certificateUrl\":\"f1;f2;f3\","
                     "\"certificateName\":\"a.pdf;b.jpg;c.png\",\"sourceType\":\"" + sourceType.toUtf8() +
                     "\",\"isLitigation\":true,\"remark\":\"备注 \"}");
        // One success message and no plain toast: a completed save must not also report a problem.
        QCOMPARE(toasts.successToasts, QStringList{QStringLiteral("确认成功")});
        QVERIFY(toasts.toasts.isEmpty());
    }

    // Each row fixes which message wins when the form has several faults. Vouchers come first,
    // then direction, mode, amount and date, and an empty toast means the form may be sent.
    void checksInOrder_data() {
        QTest::addColumn<int>("uploads");   // finished uploads
        QTest::addColumn<bool>("complete"); // no upload still running
        QTest::addColumn<QString>("blank"); // the field left empty
        QTest::addColumn<QString>("toast");
        QTest::newRow("everything missing") << 0 << false << "all" << "请上传还款凭证";
        // With no finished upload the form asks for a voucher even though one is on its way. The
        // request to wait, in the next row, needs at least one finished file.
        QTest::newRow("one running, none done") << 0 << false << "" << "请上传还款凭证";
        QTest::newRow("one done, one running") << 1 << false << "" << "正在上传还款凭证，请稍后再试";
        QTest::newRow("no direction") << 1 << true << "direction" << "请选择还款方向";
        QTest::newRow("no mode") << 1 << true << "paymentMode" << "请选择还款方式";
        QTest::newRow("no amount") << 1 << true << "amount" << "请输入还款金额";
        QTest::newRow("no date") << 1 << true << "repaymentDate" << "请选择还款时间";
        QTest::newRow("complete") << 1 << true << "" << "";
    }
    void checksInOrder() {
        QFETCH(int, uploads);
        QFETCH(bool, complete);
        QFETCH(QString, blank);
        QFETCH(QString, toast);
        // Starts complete and loses only the field named by the row. "all" resets the whole form,
        // and an empty name leaves it as it is.
        UnLineRepaymentForm form = filled();
        if (blank == u"all")
            form = {};
        else if (blank == u"direction")
            form.direction.clear();
        else if (blank == u"paymentMode")
            form.paymentMode.clear();
        else if (blank == u"amount")
            form.amount.clear();
        else if (blank == u"repaymentDate")
            form.repaymentDate.clear();
        QList<FileUploadInfo> files;
        for (int i = 0; i < uploads; ++i)
            files << voucher(QStringLiteral("f%1").arg(i), QStringLiteral("v.png"));
        // invalid() returns an optional message. An absent one is turned into an empty string, so
        // that valid and invalid forms can share one toast column.
        QCOMPARE(UnLineRepaymentModel::invalid(files, complete, form).value_or(QString()), toast);
    }

    // A voucher id holding a list separator would split the ids, and every name after it would pair
    // with the wrong file: the form says so and sends nothing, after the checks of its fields.
    void unlistableVoucherIdIsRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("dateBlank");
        QTest::addColumn<QString>("toast");
        QTest::newRow("plain id") << "f1" << false << "";
        QTest::newRow("semicolon in the id") << "f1;f2" << false << "文件信息有误，请重新上传";
        QTest::newRow("comma in the id") << "f1,f2" << false << "文件信息有误，请重新上传";
        QTest::newRow("entry mark in the id") << "f1^*^x" << false << "文件信息有误，请重新上传";
        // Both faults are present, the separator in the id and the missing date. The date is
        // reported, since the ids are examined after the fields.
        QTest::newRow("a blank field first") << "f1;f2" << true << "请选择还款时间";
    }
    void unlistableVoucherIdIsRefused() {
        QFETCH(QString, id);
        QFETCH(bool, dateBlank);
        QFETCH(QString, toast);
        UnLineRepaymentForm form = filled();
        if (dateBlank)
            form.repaymentDate.clear();
        // The questionable id stands second, behind a good one, so a check that looked only at the
        // first file would miss it.
        const QList<FileUploadInfo> files{voucher(QStringLiteral("f0"), QStringLiteral("a.png")), voucher(id, QStringLiteral("b.png"))};
        QCOMPARE(UnLineRepaymentModel::invalid(files, true, form).value_or(QString()), toast);
    }

    // Each row is one edit, from the text before to the text typed. An edit that breaks the rule
    // is refused as a whole and the earlier text stays; nothing is stripped out of it. That shows
    // in "-3", which yields an empty field and not "3".
    void amountRule_data() {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("after");
        QTest::newRow("digits") << "" << "1250" << "1250";
        QTest::newRow("two decimals") << "12.5" << "12.50" << "12.50";
        QTest::newRow("a third decimal refused") << "12.50" << "12.505" << "12.50";
        QTest::newRow("letters refused") << "12" << "12a" << "12";
        QTest::newRow("a pasted word refused") << "" << "abc" << "";
        // A zero may be followed by a point but not by another digit: "0" to "0.5" is accepted,
        // "0" to "01" falls back to "0".
        QTest::newRow("leading zero refused") << "0" << "01" << "0";
        QTest::newRow("zero point") << "0" << "0.5" << "0.5";
        QTest::newRow("minus refused") << "" << "-3" << "";
        // Clearing the field must be allowed, or a user could not delete the last digit. The
        // missing amount is caught later, by invalid().
        QTest::newRow("emptied") << "12" << "" << "";
    }
    void amountRule() {
        QFETCH(QString, before);
        QFETCH(QString, typed);
        QFETCH(QString, after);
        // Only the text takes part in the comparison. The two -1 values stand in the remaining
        // members of the value before and the value after the edit.
        const auto out = applyInputFormatters(UnLineRepaymentModel::amountFormatters(), {before, -1, -1}, {typed, -1, -1});
        QCOMPARE(out.text, after);
    }

    void namesStayPairedWithTheirFiles_data() {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("joinedNames");
        QTest::addColumn<QString>("joinedIds");
        QTest::newRow("plain") << QStringList{"a.pdf", "b.jpg"} << "a.pdf;b.jpg" << "f0;f1";
        // Separators in a name are replaced by their full-width forms. "x;y.pdf" becomes
        // "x；y.pdf", so the joined list splits into two names for two ids; left alone it would
        // split into three. Ids are refused instead, as a changed id would no longer point to its
        // file.
        QTest::newRow("semicolon in a name") << QStringList{"x;y.pdf", "b.jpg"} << "x；y.pdf;b.jpg" << "f0;f1";
        QTest::newRow("comma in a name") << QStringList{"a,1.png", "c.png"} << "a，1.png;c.png" << "f0;f1";
        // Equal names are both kept. Merging them would leave one name for two ids.
        QTest::newRow("the same name twice") << QStringList{"a.png", "a.png"} << "a.png;a.png" << "f0;f1";
    }
    void namesStayPairedWithTheirFiles() {
        QFETCH(QStringList, names);
        QFETCH(QString, joinedNames);
        QFETCH(QString, joinedIds);
        QList<FileUploadInfo> files;
        for (int i = 0; i < names.size(); ++i)
            files << voucher(QStringLiteral("f%1").arg(i), names.at(i));
        QCOMPARE(UnLineRepaymentModel::certificateNames(files), joinedNames);
        QCOMPARE(UnLineRepaymentModel::certificateUrls(files), joinedIds);
        // The rule a reader of the saved record depends on: splitting both strings at the
        // semicolon gives lists of equal length, with each name at the index of its file.
        QCOMPARE(UnLineRepaymentModel::certificateNames(files).split(u';').size(),
                 UnLineRepaymentModel::certificateUrls(files).split(u';').size());
    }

    // Follows one model through a failed load, a successful one and a third call. The failure must
    // not be remembered as loaded, while the success must be.
    void channelFailureIsAToastAndRetried() {
        RecordingToastSink toasts;
        UnLineRepaymentModel model(QStringLiteral("c1"), QStringLiteral("n1"), [] { return std::optional(org("2")); });
        _channelFails = true;
        QCOMPARE(testsupport::runTask(model.loadChannel()).value, std::optional(false));
        QCOMPARE(toasts.toasts, QStringList{QStringLiteral("项目不存在")});
        // With no channel known there is no direction, and the model does not guess a party.
        QVERIFY(model.directionText().isEmpty());
        _channelFails = false;
        QCOMPARE(testsupport::runTask(model.loadChannel()).value, std::optional(true));
        QCOMPARE(model.directionText(), QStringLiteral("甲方"));
        // Loaded once: a later use asks nothing more.
        QCOMPARE(testsupport::runTask(model.loadChannel()).value, std::optional(true));
        // Three calls but two requests: the failed one and the one that succeeded. The third was
        // answered from what the model already held.
        QCOMPARE(_server.requestsTo(QStringLiteral("/order-service/project/findByCaseId/c1")).size(), 2);
    }

    void saveFailureKeepsTheFormAndOneSubmissionAtATime() {
        RecordingToastSink toasts;
        UnLineRepaymentModel model(QStringLiteral("c1"), QStringLiteral("n1"), [] { return std::optional(org("1")); });
        (void)testsupport::runTask(model.loadChannel());
        const QList<FileUploadInfo> files{voucher("f1", "a.pdf")};
        // The task is kept, not yet waited for. The model must already count as submitting when
        // the call returns, because that state is what turns the second click away.
        auto first = model.submit(files, filled());
        QVERIFY(model.isSubmitting());
        // A second click while the first runs sends nothing.
        QCOMPARE(testsupport::runTask(model.submit(files, filled())).value, std::optional(false));
        // The refused click must not disturb the first submission, which still ends with true and
        // accounts for the single request counted below.
        QCOMPARE(testsupport::runTask(std::move(first)).value, std::optional(true));
        QCOMPARE(_server.requestsTo(kSave).size(), 1);
        _saveFails = true;
        // Emptied so that the comparison below sees only what the failed save reports.
        toasts.toasts.clear();
        QCOMPARE(testsupport::runTask(model.submit(files, filled())).value, std::optional(false));
        QCOMPARE(toasts.toasts, QStringList{QStringLiteral("保存失败")});
        // A failed save has to release the submitting state, otherwise each later attempt would be
        // turned away like the second click above.
        QVERIFY(!model.isSubmitting());
    }
};

QTEST_GUILESS_MAIN(TestUnLineRepaymentModel)
#include "tst_unline_repayment_model.moc"
