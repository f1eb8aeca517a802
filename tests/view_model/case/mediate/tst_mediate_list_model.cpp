// The court-attached mediation lists: what a page asks for, paging under one keyword, the filter
// options and their chips, checking and receiving, and the card texts.
#include <QtTest>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "view_model/case/mediate/mediate_list_model.h"
#include "view_model/model_test_support.h"

// Drives the mediation list model against a local platform server and checks both what it sends
// and what it then shows. init() sets up an organisation, two pages of rows and one answer for the
// filter options; tests change these before or between loads. A refresh asks for the page and,
// without waiting for the answer, for the filter options, so the options are polled with QTRY
// after the refresh has been awaited. The tests at the end call the card text functions directly,
// with no server involved. The metatype lets std::optional<double> be a data column of
// feeLine_data().
Q_DECLARE_METATYPE(std::optional<double>)

namespace {
json::value jv(const char *text) { return testsupport::parseQuotedJson(text); }
QByteArray j(const char *text) { return testsupport::unquoteJson(text); }


// The id comes back as lawyerCoId in the list requests, and both id and name in the body of a
// receiving request, so the literals there must match these.
Company mediationOrg() {
    Company c;
    c.id = QStringLiteral("med1");
    c.companyName = QStringLiteral("西湖调解中心");
    c.businessType = QStringLiteral("1");
    return c;
}

// Numbers run from from to from + count - 1: rows(21, 5) gives m21 to m25, which continues rows(1,
// 20) without a gap or a duplicate.
json::array rows(int from, int count) {
    json::array a;
    for (int i = from; i < from + count; ++i) {
        const std::string n = std::to_string(i);
        a.push_back(json::object{{"caseId", "c" + n}, {"mediateId", "m" + n}, {"debtorName", "债务人" + n},
                                 {"creditorName", "招商银行"}, {"mediationStatus", "310"}});
    }
    return a;
}
const QString kPage = QStringLiteral("/order-service/mediate/search/findPage");
const QString kCondition = QStringLiteral("/order-service/mediate/search/findCondition");
const QString kReceive = QStringLiteral("/order-service/mediate/batch/mediateReceiving");
} // namespace

class TestMediateListModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // The lambda from getter() reads this field at the time of each call, not a copy taken when
    // the model was built. It captures this, so it must not outlive the test object.
    std::optional<Company> _company;
    MediateListModel::CompanyGetter getter() {
        return [this] { return _company; };
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
    }
    // Page 1 is full with 20 rows and any other page has 5, which agrees with the 25 cases (20 +
    // 5) in the filter options. The short second page is what ends the list.
    void init() {
        _server.clearRoutes();
        _server.clearRequests();
        _company = mediationOrg();
        _server.setHandler("POST", kPage, [](const RecordedRequest &r) {
            const auto page = r.json().as_object().at("pageNumber").as_int64();
            return PlatformReply::envelope(json::object{{"content", page == 1 ? rows(1, 20) : rows(21, 5)}});
        });
        _server.replyEnvelope("POST", kCondition,
                              jv("{'mediateCaseNumber':25,'processNumber':{'310':20,'380':5}}"));
    }

    // The request of each tab: the status code, the organisation and the keyword.
    void pageRequest_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("keyword");
        // Holds only the beginning of the body, up to the status; the organisation and the keyword
        // that follow are checked by name in pageRequest().
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("待接单") << int(CaseStatus::pending) << QString()
                             << j("{'pageNumber':1,'pageSize':20,'searchExample':{'mediateStatus':'0',");
        QTest::newRow("处置中 with a debtor") << int(CaseStatus::doing) << QStringLiteral("王五")
                                      << j("{'pageNumber':1,'pageSize':20,'searchExample':{'mediateStatus':'1',");
        QTest::newRow("已完成") << int(CaseStatus::completed) << QString()
                             << j("{'pageNumber':1,'pageSize':20,'searchExample':{'mediateStatus':'2',");
    }
    void pageRequest() {
        QFETCH(int, status);
        QFETCH(QString, keyword);
        QFETCH(QByteArray, body);
        // The tab travels through the data table as an int, which needs no metatype for the enum,
        // and is cast back here.
        MediateListModel m(CaseStatus(status), getter());
        testsupport::await(m.refresh(true, keyword));
        QCOMPARE(m.list().size(), 20);
        QVERIFY(m.isIdle());
        const auto sent = _server.requestsTo(kPage).last();
        // A comparison of raw text, so it also fixes the order of the keys and the number form;
        // the actual body is printed on a mismatch.
        QVERIFY2(sent.body.startsWith(body), sent.body.constData());
        const auto example = sent.json().as_object().at("searchExample").as_object();
        QCOMPARE(example.at("lawyerCoId").as_string(), "med1");
        // The JSON text is UTF-8 and is converted before comparing. Rows without a keyword expect
        // an empty string, which QString treats as equal to a null one.
        QCOMPARE(QString::fromStdString(std::string(example.at("likeSearchStr").as_string())), keyword);
        // The filter options were asked for at once, for the same tab.
        QTRY_VERIFY(m.filterOptions().has_value());
        const auto cond = _server.requestsTo(kCondition).last().json().as_object();
        QCOMPARE(cond.at("lawyerCoId").as_string(), "med1");
        // Compares with the enumerator's own number, so renumbering CaseStatus would change what
        // the platform is asked for.
        QCOMPARE(cond.at("mediateStatus").as_string(), std::to_string(status));
        QCOMPARE(m.filterOptions()->caseCount, 25);
        // "待接单" offers no status chips besides "全部".
        QCOMPARE(m.filterOptions()->mediateStatusList.size(), status == int(CaseStatus::pending) ? 0 : 2);
    }

    // Page 2 continues the query of page 1 even when the search box has changed since.
    void loadMoreKeepsTheKeyword() {
        MediateListModel m(CaseStatus::doing, getter());
        modeltest::RecordingController controller;
        m.refreshController().attachUnguarded(&controller);
        testsupport::await(m.refresh(true, QStringLiteral("王五")));
        // The keyword passed here differs on purpose; it must not reach the request, or page 2 of
        // one search would be appended to page 1 of another.
        testsupport::await(m.loadMore(QStringLiteral("李四")));
        QCOMPARE(m.list().size(), 25);
        // 20 rows and then 5: the last one is m25, so the second page was appended after the
        // first.
        QCOMPARE(m.list().last().mediateId, QStringLiteral("m25"));
        const auto second = _server.requestsTo(kPage).last().json().as_object();
        QCOMPARE(second.at("pageNumber").as_int64(), 2);
        QCOMPARE(second.at("searchExample").as_object().at("likeSearchStr").as_string(), "王五");
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete noMoreData"));
    }

    // No organisation: nothing is asked and the list is empty.
    void noOrganisation() {
        _company.reset();
        MediateListModel m(CaseStatus::doing, getter());
        testsupport::await(m.refresh(true));
        QVERIFY(m.isEmpty());
        // Looks at all requests, not just the page route: the filter options are not asked for
        // either.
        QVERIFY(_server.requests().isEmpty());
        QVERIFY(!m.filterOptions());
    }

    // A chip drops the dialog's filter, the dialog drops the chip; a pull-to-refresh drops only the
    // dialog's. The chosen chip travels in the request and carries over to the new options.
    void chipsAndDialog() {
        MediateListModel m(CaseStatus::doing, getter());
        testsupport::await(m.refresh(true));
        QTRY_VERIFY(m.filterOptions().has_value());
        // A copy, so selecting a chip in it leaves the model's own options untouched until
        // onSingleFilter() is called.
        CaseSearchCondition chip = *m.filterOptions();
        chip.mediateStatusList[1].selected = true; // "380"
        m.onSingleFilter(chip);
        QVERIFY(m.chipCondition() && !m.dialogCondition());
        testsupport::await(m.refresh(false));
        auto example = _server.requestsTo(kPage).last().json().as_object().at("searchExample").as_object();
        // Searches the whole serialized example for the code, without depending on the key that
        // carries it.
        QVERIFY2(jsonutil::serialize(example).contains("380"), jsonutil::serialize(example).constData());
        // One request for each of the two refreshes. Waiting for the second comes first, as its
        // answer brings the options checked next.
        QTRY_COMPARE(_server.requestsTo(kCondition).size(), 2);
        // The size is tested before the index, so a shorter list keeps the wait going instead of
        // reading past its end.
        QTRY_VERIFY(m.filterOptions()->mediateStatusList.size() == 2 && m.filterOptions()->mediateStatusList[1].selected);

        CaseSearchCondition dialog;
        dialog.minSueAmount = QStringLiteral("100");
        m.onMultipleFilter(dialog);
        QVERIFY(!m.chipCondition() && m.dialogCondition());
        m.clearMultipleSearchCondition();
        QVERIFY(!m.chipCondition() && !m.dialogCondition());
    }

    // A slow answer of the filter options of an earlier load never replaces a newer one.
    void staleOptionsDropped() {
        int calls = 0;
        // The handler keeps a reference to the local counter and must not run once this test has
        // returned; init() removes it before the next test.
        _server.setHandler("POST", kCondition, [&calls](const RecordedRequest &) {
            ++calls;
            // The number tells the answers apart: 1 belongs to the slow first request, 2 to any
            // later one.
            auto reply = PlatformReply::envelope(json::object{{"mediateCaseNumber", calls == 1 ? 1 : 2}});
            return calls == 1 ? reply.delayed(400) : reply;
        });
        MediateListModel m(CaseStatus::doing, getter());
        testsupport::await(m.refresh(true));
        // Starts while the first count is still held back for 400 ms, so the newer answer arrives
        // before the older one.
        testsupport::await(m.refresh(false));
        QTRY_VERIFY(m.filterOptions().has_value());
        QCOMPARE(m.filterOptions()->caseCount, 2);
        QVERIFY(_server.waitUntilAnswered()); // the first, slow count has been sent
        modeltest::settle(50); // ... and may change nothing within 50 ms
        // A 1 here would mean that the late answer had replaced the newer options.
        QCOMPARE(m.filterOptions()->caseCount, 2);
    }

    // Checking: the first row with the same id; receiving sends one body with the checked rows in order.
    void receiveChecked() {
        _server.replyEnvelope("POST", kReceive, nullptr);
        modeltest::RecordingToastSink toasts;
        MediateListModel m(CaseStatus::pending, getter());
        testsupport::await(m.refresh(true));
        QVERIFY(!m.hasChecked());
        // With nothing checked the call ends in false and a toast before any request is made.
        QVERIFY(!testsupport::await(m.mediateReceiving()));
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("未勾选案件")});
        QVERIFY(_server.requestsTo(kReceive).isEmpty());

        modeltest::Listener listener(&m);
        // Rows 4, 1 and 7 are m5, m2 and m8. They are checked out of list order, and m8 is
        // unchecked again, so the body below must hold m2 and then m5.
        m.setSelect(m.list()[4], true);
        m.setSelect(m.list()[1], true);
        m.setSelect(m.list()[7], true);
        m.setSelect(m.list()[7], false);
        // One notification for each setSelect(), the unchecking included.
        QCOMPARE(listener.count(), 4);
        QVERIFY(m.hasChecked());
        QVERIFY(testsupport::await(m.mediateReceiving()));
        QCOMPARE(_server.requestsTo(kReceive).last().body,
                 j("[{'id':'m2','mediatorCoId':'med1','mediatorCoName':'西湖调解中心'},"
                   "{'id':'m5','mediatorCoId':'med1','mediatorCoName':'西湖调解中心'}]"));
        // A reload replaces the rows: nothing stays checked.
        testsupport::await(m.refresh(false));
        QVERIFY(!m.hasChecked());
    }

    // A refusal shows the server's text and changes nothing in the list, so the user can send the
    // same selection again.
    void receiveRefused() {
        _server.replyEnvelope("POST", kReceive, nullptr, 500, QStringLiteral("案件已被接单"));
        modeltest::RecordingToastSink toasts;
        MediateListModel m(CaseStatus::pending, getter());
        testsupport::await(m.refresh(true));
        m.setSelect(m.list()[0], true);
        QVERIFY(!testsupport::await(m.mediateReceiving()));
        QCOMPARE(toasts.errorToasts, QStringList{QStringLiteral("案件已被接单")});
        QVERIFY(m.hasChecked()); // the rows stay checked
    }

    void failedLoadIsTheErrorState() {
        // Only the page route fails; the filter options still have their answer from init() and
        // must not hide the error.
        _server.replyEnvelope("POST", kPage, nullptr, 500, QStringLiteral("服务繁忙"));
        MediateListModel m(CaseStatus::doing, getter());
        testsupport::await(m.refresh(true));
        QVERIFY(m.isError());
        QVERIFY(m.list().isEmpty());
    }

    // Ratios read as percentages with at least one digit after the point, free of binary noise.
    void feeLine_data() {
        QTest::addColumn<std::optional<double>>("ratio");
        QTest::addColumn<QString>("text");
        // An absent ratio reads as a fee of 0元, whereas a ratio of 0 further down reads as 0.0%:
        // the two must not be merged.
        QTest::newRow("absent") << std::optional<double>() << QStringLiteral("调解费：0元");
        // In doubles 0.07 * 100 is 7.000000000000001, and 0.29 * 100 falls just short of 29;
        // neither trace may show in the text.
        QTest::newRow("0.07") << std::optional<double>(0.07) << QStringLiteral("风险提成比例：7.0%");
        QTest::newRow("0.2") << std::optional<double>(0.2) << QStringLiteral("风险提成比例：20.0%");
        QTest::newRow("0.25") << std::optional<double>(0.25) << QStringLiteral("风险提成比例：25.0%");
        QTest::newRow("0.125") << std::optional<double>(0.125) << QStringLiteral("风险提成比例：12.5%");
        // One digit after the point is a minimum, not a limit: 0.15 keeps both and is not rounded
        // to 0.2 or 0.1.
        QTest::newRow("0.0015") << std::optional<double>(0.0015) << QStringLiteral("风险提成比例：0.15%");
        QTest::newRow("0.29") << std::optional<double>(0.29) << QStringLiteral("风险提成比例：29.0%");
        QTest::newRow("0") << std::optional<double>(0.0) << QStringLiteral("风险提成比例：0.0%");
        QTest::newRow("1") << std::optional<double>(1.0) << QStringLiteral("风险提成比例：100.0%");
        // Ratios above 1 are written as they are, without a cap at 100%.
        QTest::newRow("1.5") << std::optional<double>(1.5) << QStringLiteral("风险提成比例：150.0%");
    }
    void feeLine() {
        QFETCH(std::optional<double>, ratio);
        QFETCH(QString, text);
        QCOMPARE(mediatetext::feeLine(ratio), text);
    }

    // A whole amount gets .0 added, an existing fraction stays as it is, and no thousands
    // separator is inserted.
    void decimalAmount() {
        QCOMPARE(mediatetext::decimal(12000), QStringLiteral("12000.0"));
        QCOMPARE(mediatetext::decimal(1234.5), QStringLiteral("1234.5"));
    }

    void updateOpen_data() {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("review");
        QTest::addColumn<bool>("open");
        QTest::newRow("in mediation") << "310" << "" << true;
        // Status 310 as in the row above, so the review value 0 alone closes the update; 1 and 2
        // below leave it open.
        QTest::newRow("under review") << "310" << "0" << false;
        QTest::newRow("review passed") << "310" << "1" << true;
        // Closed by the status itself, with no review value present.
        QTest::newRow("mediated 391") << "391" << "" << false;
        QTest::newRow("mediated 392") << "392" << "" << false;
        QTest::newRow("no result") << "380" << "2" << true;
    }
    void updateOpen() {
        QFETCH(QString, status);
        QFETCH(QString, review);
        QFETCH(bool, open);
        json::object o{{"caseId", "c1"}, {"mediateId", "m1"}, {"mediationStatus", status.toStdString()}};
        // An empty column leaves the key out, so those rows test a record without a review status
        // rather than one with empty text.
        if (!review.isEmpty())
            o["reviewStatus"] = review.toStdString();
        QCOMPARE(mediatetext::canUpdate(MediateInfo::fromJson(o)), open);
    }
};

// The card texts and the model need no window, so a core application is enough to run the event
// loop.
QTEST_GUILESS_MAIN(TestMediateListModel)
#include "tst_mediate_list_model.moc"
