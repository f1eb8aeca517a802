// The repayment bill: which path each organisation type reads it from, its records and vouchers, the
// "还款" button, failures, and a slower earlier load that must not overwrite a newer bill.
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/repayment/repayment_note_model.h"

using namespace modeltest;

namespace {
// The star stands for the case id, the last segment of the path. Both paths answer with the same
// bill, and only the source text put in caseNo tells them apart.
const QString kBill = QStringLiteral("/order-service/repaymentInfo/getRepaymentBill/*");
const QString kMediationBill = QStringLiteral("/order-service/repaymentInfo/findMediationRecordForApp/*");

// Each test hands the model a function returning this organisation. Here the path depends on
// businessType alone, so the id is the same throughout.
Company org(const QString &businessType) {
    Company c;
    c.id = QStringLiteral("co-1");
    c.businessType = businessType;
    return c;
}

} // namespace

class TestRepaymentNoteModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Read by the general handler at each request, so a test can set it after the handlers are in
    // place. The mediation handler does not look at it.
    bool _fails = false;

    // Builds the answer from the request itself. The id at the end of the path decides the delay
    // and the remaining amount, and source comes back as caseNo, so the parsed bill shows which
    // path was read.
    static PlatformReply bill(const RecordedRequest &r, const char *source) {
        const QString id = r.path.section(QLatin1Char('/'), -1);
        json::array records;
        // The first record carries two vouchers as parallel lists joined by semicolons. The second
        // has a fractional amount and neither date nor vouchers, so parsing must accept records
        // with fields left out.
        records.push_back(json::object{{"repaymentAmount", 1000}, {"repaymentDate", "2026-12-01"}, {"reviewStatus", "1"},
                                       {"certificateUrl", "f1;f2"}, {"certificateName", "a.pdf;b.jpg"}});
        records.push_back(json::object{{"repaymentAmount", 500.5}, {"reviewStatus", "0"}});
        // The id "slow" gets remainingAmount 1 after 400 ms and any other id gets 2 without delay.
        // The two amounts let a test see which answer the model kept.
        return PlatformReply::envelope(json::object{{"caseId", jsonutil::fromQString(id)},
                                                    {"caseNo", source},
                                                    {"disposalAmount", 60000},
                                                    {"repaymentMode", "2"},
                                                    {"instalmentCount", 6},
                                                    {"repaymentStatus", "1"},
                                                    {"remainingAmount", id == u"slow" ? 1 : 2},
                                                    {"repaymentRecordList", records}})
            .delayed(id == u"slow" ? 400 : 0);
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // The reply is chosen when the request arrives, not when the handler is set, which is why
        // the handler captures the fixture instead of a copy of the flag.
        _server.setHandler("GET", kBill, [this](const RecordedRequest &r) {
            if (_fails)
                return PlatformReply::envelope(nullptr, 500, QStringLiteral("账单不存在"));
            return bill(r, "general");
        });
        _server.setHandler("GET", kMediationBill, [](const RecordedRequest &r) { return bill(r, "mediation"); });
    }
    // Qt Test runs this before each test and before each data row, so neither recorded requests
    // nor a failure switched on by one case reaches the next.
    void init() {
        _server.clearRequests();
        _fails = false;
    }

    void pathByOrganisation_data() {
        QTest::addColumn<QString>("businessType"); // "": none selected
        QTest::addColumn<QString>("source");
        // Only "4.1" leads to the mediation path. Type "1" is a mediation organisation too and
        // still reads the general bill, as does a user with no organisation.
        QTest::newRow("external mediation") << "4.1" << "mediation";
        QTest::newRow("mediation organisation") << "1" << "general";
        QTest::newRow("law firm") << "2" << "general";
        QTest::newRow("none selected") << "" << "general";
    }
    void pathByOrganisation() {
        QFETCH(QString, businessType);
        QFETCH(QString, source);
        // An empty businessType turns into an empty optional, the form in which the model learns
        // that no organisation is selected.
        RepaymentNoteModel model([businessType] {
            return businessType.isEmpty() ? std::optional<Company>() : std::optional(org(businessType));
        });
        // Attached before the load starts, since the first state it records must be "busy".
        Listener listener(&model);
        QVERIFY(testsupport::runTask(model.getRepaymentBill(QStringLiteral("case/7"))).finished);
        QVERIFY(model.isIdle());
        QCOMPARE(listener.states.first(), QStringLiteral("busy"));
        QCOMPARE(model.bill()->caseNo, std::optional(source));
        // The id is one path segment, whatever it holds.
        QVERIFY(_server.lastRequest().rawPath.endsWith("/case%2F7"));
        QCOMPARE(model.bill()->repaymentRecordList.size(), 2);
        // The server sends repaymentMode "2" and instalmentCount 6, and the text joins both:
        // "分期还款/6期".
        QCOMPARE(RepaymentNoteModel::repaymentModeText(*model.bill()), QStringLiteral("分期还款/6期"));
    }

    void failureIsTheErrorState() {
        RecordingToastSink toasts;
        RepaymentNoteModel model([] { return std::optional(org(QStringLiteral("2"))); });
        _fails = true;
        (void)testsupport::runTask(model.getRepaymentBill(QStringLiteral("c1")));
        QVERIFY(model.isError());
        // The message of the error envelope reaches the view state unchanged, so the page can show
        // the server's own words.
        QCOMPARE(model.viewStateError()->message, QStringLiteral("账单不存在"));
        QTest::qWait(20); // no toast may follow within 20 ms
        QVERIFY(toasts.toasts.isEmpty() && toasts.errorToasts.isEmpty());
    }

    // The slow load is begun first and held while the fast one runs to its end. If the late answer
    // were stored, remainingAmount would fall from 2 to 1 and caseId would become "slow".
    void earlierLoadAnsweringLastIsDropped() {
        RepaymentNoteModel model([] { return std::optional(org(QStringLiteral("2"))); });
        auto slow = model.getRepaymentBill(QStringLiteral("slow"));
        QVERIFY(testsupport::runTask(model.getRepaymentBill(QStringLiteral("fast"))).finished);
        QCOMPARE(model.bill()->remainingAmount, 2.0);
        // Waiting for the held task is what gives the checks below their meaning: without it they
        // would run before the late answer arrived and pass whatever the model did with it.
        QVERIFY(testsupport::runTask(std::move(slow)).finished); // the earlier load's answer has come
        QCOMPARE(model.bill()->caseId, std::optional(QStringLiteral("fast")));
        QCOMPARE(model.bill()->remainingAmount, 2.0);
        // The dropped load must not leave the model busy or in error either.
        QVERIFY(model.isIdle());
    }

    // The button is hidden for the codes "2" and "5" only. A code the client doesn't know, here
    // "4", keeps it visible.
    void repayButton_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("shown");
        QTest::newRow("待还款") << "0" << true;
        QTest::newRow("还款中") << "1" << true;
        QTest::newRow("已结清") << "2" << false;
        QTest::newRow("已超时") << "3" << true;
        QTest::newRow("已作废") << "5" << false;
        QTest::newRow("unknown code") << "4" << true;
    }
    void repayButton() {
        QFETCH(QString, code);
        QFETCH(bool, shown);
        // The bill holds nothing but its status, so each row also checks the fallback of the mode
        // text: with no mode and no instalment count it reads as one single payment, "一次性还款/1期".
        const auto bill = CaseRepaymentInfoDetail::fromJson(json::object{{"repaymentStatus", jsonutil::fromQString(code)}});
        QCOMPARE(RepaymentNoteModel::canRepay(bill), shown);
        QCOMPARE(RepaymentNoteModel::repaymentModeText(bill), QStringLiteral("一次性还款/1期"));
    }

    void certificates_data() {
        QTest::addColumn<QString>("urls");  // "-": absent
        QTest::addColumn<QString>("names"); // "-": absent
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("none") << "-" << "-" << QStringList() << QStringList();
        // Ids and names are paired by position, and the kind is the suffix of the name: "a.pdf"
        // gives "pdf" for f1, "b.jpg" gives "jpg" for f2.
        QTest::newRow("two paired") << "f1;f2" << "a.pdf;b.jpg" << QStringList{"f1", "f2"} << QStringList{"pdf", "jpg"};
        // Fewer names than ids: the missing kind stays empty, nothing is read past the end.
        QTest::newRow("fewer names") << "f1;f2;f3" << "a.png" << QStringList{"f1", "f2", "f3"}
                                     << QStringList{"png", "", ""};
        // The ids set the length of both lists. One id without a name still yields one kind, an
        // empty one.
        QTest::newRow("no names") << "f1" << "-" << QStringList{"f1"} << QStringList{""};
        // A name beyond the last id has no file to describe and is dropped, so b.pdf does not
        // appear.
        QTest::newRow("more names") << "f1" << "a.png;b.pdf" << QStringList{"f1"} << QStringList{"png"};
    }
    void certificates() {
        QFETCH(QString, urls);
        QFETCH(QString, names);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, kinds);
        CaseRepaymentRecord record;
        // "-" leaves the field as a new record has it, which keeps an absent value apart from an
        // assigned one.
        if (urls != u"-")
            record.certificateUrl = urls;
        if (names != u"-")
            record.certificateName = names;
        const auto files = RepaymentNoteModel::certificateFiles(record);
        QCOMPARE(files.urls, ids);
        QCOMPARE(files.suffixes, kinds);
    }
};

QTEST_GUILESS_MAIN(TestRepaymentNoteModel)
#include "tst_repayment_note_model.moc"
