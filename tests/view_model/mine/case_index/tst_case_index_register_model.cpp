/*
 * Runs the case registration model and its form against a loopback server, checking month lists,
 * saves and the user's own regions. The chosen year and month reach the model through callbacks
 * that read fixture fields, so a test changes the month by assigning a field and loading again. A
 * stored record is parsed into an info, turned into a form, checked, and turned into a save
 * request whose posted body is compared byte for byte. A signed-in user must be stored before the
 * tests run, because the region path ends in that user's id. Routes are cleared before each test,
 * so each one sets the replies it needs.
 */
#include <QtTest>

#include "../../model_test_support.h"
#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "support/quoted_json.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "manager/storage_manager.h"
#include "manager/sp_helper.h"
#include "view_model/mine/case_index/case_index_register_model.h"

using namespace modeltest;
using testsupport::parseQuotedJson;
using testsupport::unquoteJson;

namespace {
const QString kFindPage = QStringLiteral("/order-service/caseIndexReport/findPage");
const QString kSave = QStringLiteral("/order-service/caseIndexReport/save");
// The last segment is the id of the user saved in initTestCase; the two have to change together.
const QString kOwnArea = QStringLiteral("/user-service/area/findAreaByEmployeeId/u1");



// A page of `count` registrations whose ids carry the month they were asked for.
json::value page(int year, int month, int count, int first = 1) {
    // Ids run on from first, so a later page can continue the numbering: year 2026, month 3, first
    // 21 and count 5 give "2026-3-21" to "2026-3-25". A count of 0 gives an empty content array.
    json::array content;
    for (int i = 0; i < count; ++i) {
        json::object o;
        o["id"] = jsonutil::toJson(QStringLiteral("%1-%2-%3").arg(year).arg(month).arg(first + i));
        o["province"] = "浙江省";
        o["city"] = "杭州市";
        o["reportYear"] = year;
        o["reportMonth"] = month;
        o["reportNum"] = 10 + i;
        content.push_back(std::move(o));
    }
    return json::object{{"content", std::move(content)}};
}

// A record without an id becomes an empty string instead of being skipped, so positions in the
// result match positions in the list.
QStringList ids(const QList<CaseIndexInfo> &list) {
    QStringList out;
    for (const CaseIndexInfo &i : list)
        out << i.id.value_or(QString());
    return out;
}

// The texts are UTF-8 literals, hence fromUtf8 for both arguments; the empty braces leave the
// region without child nodes.
AddressInfo region(const char *id, const char *text) {
    return AddressInfo(QString::fromUtf8(id), QString::fromUtf8(text), {}, false);
}

// Takes JSON written with single quotes, which keeps the records below readable in C++ strings,
// and reads it the way a server record is read.
CaseIndexInfo stored(const QByteArray &quoted) { return CaseIndexInfo::fromJson(parseQuotedJson(quoted.constData()).as_object()); }
} // namespace

class TestCaseIndexRegisterModel : public QObject {
    Q_OBJECT
    PlatformServer _server;
    // Read by the models through the callbacks in makeModel, so assigning these fields is how a
    // test picks another month.
    int _year = 2026;
    int _month = 3;

    std::unique_ptr<CaseIndexRegisterModel> makeModel() {
        // The callbacks capture this, not the current values, so a model sees later changes to the
        // two fields. Each call builds a separate model, which lets one test compare a used model
        // with a fresh one.
        return std::make_unique<CaseIndexRegisterModel>([this] { return _year; }, [this] { return _month; });
    }

    // Answers each page request with a page for the month and page it asked for.
    void answerByMonth(int fullPages, int lastPageSize, int delayForMonth = 0) {
        // Captures by value because the handler runs long after this function has returned and its
        // parameters are gone.
        _server.setHandler("POST", kFindPage, [=](const RecordedRequest &r) {
            const json::value parsed = r.json();
            const auto &body = parsed.as_object();
            const int pageNum = int(body.at("pageNumber").as_int64());
            const auto &search = body.at("searchExample").as_object();
            const int year = int(search.at("reportYear").as_int64());
            const int month = int(search.at("reportMonth").as_int64());
            // With fullPages 1 and lastPageSize 5, page 1 has 20 rows, page 2 has 5 and page 3
            // none.
            const int count = pageNum <= fullPages ? 20 : (pageNum == fullPages + 1 ? lastPageSize : 0);
            // The first number follows from the page: page 2 starts at (2 - 1) * 20 + 1 = 21.
            auto reply = PlatformReply::envelope(page(year, month, count, (pageNum - 1) * 20 + 1));
            // Only the chosen month is held back. The default 0 equals no month, so then no reply
            // is delayed.
            return month == delayForMonth ? reply.delayed(400) : reply;
        });
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        // The session store has to be running before the user is saved into it.
        QVERIFY(testsupport::startSessionStore());
        UserInfo user;
        user.id = QStringLiteral("u1");
        user.mobile = QStringLiteral("13800000000");
        user.accessToken = QStringLiteral("t");
        QVERIFY(testsupport::runTask(SpHelper::saveUser(user)).finished);
    }

    void init() {
        // Routes go as well as requests, so a reply set by one test, such as a refusal, cannot
        // answer the next.
        _server.clearRoutes();
        _server.clearRequests();
        _year = 2026;
        _month = 3;
    }

    // The month chosen when a load leaves is the one asked for, year before month, 20 a page.
    void registrationsOfTheChosenMonth_data() {
        QTest::addColumn<int>("year");
        QTest::addColumn<int>("month");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("march 2026") << 2026 << 3
                                    << unquoteJson("{'pageNumber':1,'pageSize':20,'searchExample':{'reportYear':2026,'reportMonth':3}}");
        QTest::newRow("december 2027") << 2027 << 12
                                       << unquoteJson("{'pageNumber':1,'pageSize':20,'searchExample':{'reportYear':2027,'reportMonth':12}}");
    }
    void registrationsOfTheChosenMonth() {
        QFETCH(int, year);
        QFETCH(int, month);
        QFETCH(QByteArray, body);
        // No full page and a last page of 2, so page 1 itself is the short one and a single
        // request is expected.
        answerByMonth(0, 2);
        auto model = makeModel();
        // Set after the model was built, which shows that the month is read when the load starts
        // and not in the constructor.
        _year = year;
        _month = month;
        testsupport::await(model->initData());
        QCOMPARE(_server.requests().size(), 1);
        const RecordedRequest r = _server.lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, kFindPage);
        QVERIFY(!r.hasQuery);
        QCOMPARE(r.body, body);
        // For the second row these are "2027-12-1" and "2027-12-2": the ids show that the records
        // listed belong to the month asked for.
        QCOMPARE(ids(model->list()), (QStringList{QStringLiteral("%1-%2-1").arg(year).arg(month),
                                                  QStringLiteral("%1-%2-2").arg(year).arg(month)}));
        QVERIFY(model->isIdle());
    }

    // A full page leaves more to load; the next page is appended; an empty page ends the list.
    void paging() {
        answerByMonth(1, 5);
        auto model = makeModel();
        RecordingController controller;
        model->refreshController().attachUnguarded(&controller);
        testsupport::await(model->initData());
        QCOMPARE(model->list().size(), 20);
        // No noMoreData yet, since a page of 20 may be followed by another.
        QCOMPARE(controller.joined(), QStringLiteral("refreshCompleted loadComplete"));
        auto more = testsupport::runTask(model->loadMore());
        // The task must have ended, must hold a value, and that value must be true; the middle
        // test guards the dereference after it.
        QVERIFY(more.finished && more.value && *more.value);
        QCOMPARE(model->list().size(), 25);
        QCOMPARE(model->list().last().id, std::optional<QString>(QStringLiteral("2026-3-25")));
        QCOMPARE(_server.lastRequest().body,
                 unquoteJson("{'pageNumber':2,'pageSize':20,'searchExample':{'reportYear':2026,'reportMonth':3}}"));
        // Page 2 brought 5 rows, fewer than 20, and that short page is enough to end the list
        // without asking for page 3.
        QCOMPARE(controller.outcomes.last(), QStringLiteral("noMoreData"));
        // An empty month shows the empty state.
        _month = 4;
        // Replaces the first handler, so page 1 of April has no rows. The 25 rows of March must be
        // gone afterwards, not kept beside an empty state.
        answerByMonth(0, 0);
        testsupport::await(model->initData());
        QVERIFY(model->isEmpty());
        QVERIFY(model->list().isEmpty());
    }

    // The user picks April while March is still loading: March's late reply never replaces April.
    void lateReplyOfAnEarlierMonthIsDropped() {
        answerByMonth(0, 3, /*delayForMonth*/ 3);
        auto model = makeModel();
        Listener listener(model.get());
        // Started but not awaited, so that a second load can overtake it.
        auto march = model->initData();
        // March's request must have reached the server before the month changes; otherwise the
        // first load might read April and there would be no late reply to drop.
        QVERIFY(_server.waitForRequests(1));
        _month = 4;
        testsupport::await(model->initData());
        QCOMPARE(ids(model->list()).first(), QStringLiteral("2026-4-1"));
        // The older task is run to its end, and then the server is given time to send the delayed
        // answer. Checking the list sooner would pass even if March's rows replaced April's
        // afterwards.
        testsupport::await(std::move(march));
        QVERIFY(_server.waitUntilAnswered());
        QCOMPARE(ids(model->list()), (QStringList{"2026-4-1", "2026-4-2", "2026-4-3"}));
        // Dropping the stale load must not be reported as a failure either.
        QVERIFY(!listener.joined().contains(QStringLiteral("error")));
    }

    void failedLoadShowsTheError() {
        // The refusal comes in the envelope, and its message has to be the one the error state
        // shows.
        _server.replyEnvelope("POST", kFindPage, nullptr, 500, QStringLiteral("服务繁忙"));
        auto model = makeModel();
        testsupport::await(model->initData());
        QVERIFY(model->isError());
        QCOMPARE(model->viewStateError()->message, QStringLiteral("服务繁忙"));
    }

    // A stored code names the option at its position; anything else leaves the field unchosen, and
    // an unchanged record goes back with the codes it came with.
    void storedCodes_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("texts"); // send time, batch filing, on-line, batch trial
        QTest::addColumn<QByteArray>("codes");  // the four values sent unchanged; empty: the form refuses
        // The send time list starts at 0, so '1' is its second option, while '0' in the batch
        // fields means no and '4' is their last option. The on-line value is a boolean, not a
        // code.
        QTest::newRow("in range") << QByteArray("{'sendCaseTime':'1','batchCase':'0','onlineCase':false,'batchTrial':'4'}")
                                  << QStringList{"10-15号", "否", "否", "100件以上"}
                                  << QByteArray("'sendCaseTime':'1','batchCase':'0','onlineCase':false,'batchTrial':'4'");
        QTest::newRow("first and last") << QByteArray("{'sendCaseTime':'2','batchCase':'4','onlineCase':true,'batchTrial':'0'}")
                                        << QStringList{"15-20号", "100件以上", "是", "否"}
                                        << QByteArray("'sendCaseTime':'2','batchCase':'4','onlineCase':true,'batchTrial':'0'");
        // The send time options end at '2', so '3' is one past the end there, although the batch
        // fields accept codes up to '4'.
        QTest::newRow("delivery code past the list") << QByteArray("{'sendCaseTime':'3','batchCase':'1','onlineCase':true,'batchTrial':'1'}")
                                                     << QStringList{"", "25件以内", "是", "25件以内"} << QByteArray();
        QTest::newRow("codes that are no whole numbers")
            << QByteArray("{'sendCaseTime':'1.0','batchCase':'-1','onlineCase':true,'batchTrial':'x'}")
            << QStringList{"", "", "是", ""} << QByteArray();
        // 99999999999 does not fit in 32 bits and must not wrap round to a valid position; '5' is
        // one past the end of the batch list. The on-line value is absent here, which has to stay
        // unchosen and not turn into a no.
        QTest::newRow("huge code") << QByteArray("{'sendCaseTime':'99999999999','batchCase':'5','batchTrial':''}")
                                   << QStringList{"", "", "", ""} << QByteArray();
        // The record needs some member, because its text is appended after a comma below; an empty
        // object would leave that comma dangling.
        QTest::newRow("nothing stored") << QByteArray("{'createTime':null}") << QStringList{"", "", "", ""} << QByteArray();
    }
    void storedCodes() {
        QFETCH(QByteArray, record);
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, codes);
        // mid(1) drops the opening brace of the row's record, so its members continue the object
        // begun here and its closing brace ends the whole.
        const QByteArray full = "{'id':'r1','province':'浙江省','provinceId':'33','city':'杭州市','cityId':'3301',"
                                "'reportYear':2026,'reportMonth':3,'reportNum':12,'editable':true," +
                                record.mid(1);
        const CaseIndexInfo info = stored(full);
        const CaseIndexForm form = CaseIndexForm::from(info);
        QCOMPARE((QStringList{form.sendCaseTime, form.batchCase, form.onlineCase, form.batchTrial}), texts);
        QCOMPARE(form.area, QStringLiteral("浙江省-杭州市"));
        QCOMPARE(form.count, QStringLiteral("12"));
        // An unreadable code leaves its field empty, so the form's check must name a problem, and
        // the row ends here without saving.
        if (codes.isEmpty()) {
            QVERIFY(form.check().has_value());
            return;
        }
        QVERIFY(!form.check());
        _server.replyEnvelope("POST", kSave, nullptr);
        auto model = makeModel();
        // Nothing in the form was touched, so the text shown for each code has to be turned back
        // into the same code: '1' becomes "10-15号" and then '1' again.
        QVERIFY(testsupport::await(model->saveCaseIndex(form.request(info))));
        QCOMPARE(_server.lastRequest().body,
                 unquoteJson("{'id':'r1','province':'浙江省','provinceId':'33','city':'杭州市','cityId':'3301',"
                             "'county':null,'countyId':null,'reportMonth':3,'reportNum':12,'reportYear':2026," +
                             codes + "}"));
    }

    // The save body, byte for byte: new and edited, regions picked or kept, with and without a county.
    void saveBody_data() {
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<int>("picked"); // regions picked in the form: 0, 2 or 3
        QTest::addColumn<QByteArray>("body");
        // Without an id the record counts as new, and the body then carries 'id':null instead of
        // leaving the key out.
        const QByteArray fresh = "{'reportYear':2026,'reportMonth':4,'editable':true}";
        // The stored count and all four choices differ from what the test enters later, so a body
        // still holding a stored value fails the comparison.
        const QByteArray edited = "{'id':'ci-9','province':'浙江省','provinceId':'330000','city':'宁波市','cityId':'330200',"
                                  "'county':'鄞州区','countyId':'330212','reportYear':2026,'reportMonth':3,'reportNum':8,"
                                  "'sendCaseTime':'2','batchCase':'1','onlineCase':true,'batchTrial':'3','editable':true}";
        // Lacks both county keys; the body must nevertheless send them, as null.
        const QByteArray editedNoCounty = "{'id':'ci-10','province':'浙江省','provinceId':'330000','city':'宁波市',"
                                          "'cityId':'330200','reportYear':2026,'reportMonth':3,'reportNum':8,"
                                          "'sendCaseTime':'2','batchCase':'1','onlineCase':true,'batchTrial':'3'}";
        // The codes for the four options the test chooses: "10号" is '0', "25-50件" is '2', no is
        // false and "100件以上" is '4'.
        const char *tail = "'sendCaseTime':'0','batchCase':'2','onlineCase':false,'batchTrial':'4'}";
        QTest::newRow("new, three regions picked")
            << fresh << 3
            << unquoteJson((QByteArray("{'id':null,'province':'浙江省','provinceId':'330000','city':'杭州市','cityId':'330100',"
                                       "'county':'西湖区','countyId':'330106','reportMonth':4,'reportNum':35,'reportYear':2026,") +
                            tail).constData());
        QTest::newRow("new, two regions picked: null county")
            << fresh << 2
            << unquoteJson((QByteArray("{'id':null,'province':'浙江省','provinceId':'330000','city':'杭州市','cityId':'330100',"
                                       "'county':null,'countyId':null,'reportMonth':4,'reportNum':35,'reportYear':2026,") +
                            tail).constData());
        QTest::newRow("edited, own regions kept")
            << edited << 0
            << unquoteJson((QByteArray("{'id':'ci-9','province':'浙江省','provinceId':'330000','city':'宁波市','cityId':'330200',"
                                       "'county':'鄞州区','countyId':'330212','reportMonth':3,'reportNum':35,'reportYear':2026,") +
                            tail).constData());
        QTest::newRow("edited without a county, kept: null county")
            << editedNoCounty << 0
            << unquoteJson((QByteArray("{'id':'ci-10','province':'浙江省','provinceId':'330000','city':'宁波市','cityId':'330200',"
                                       "'county':null,'countyId':null,'reportMonth':3,'reportNum':35,'reportYear':2026,") +
                            tail).constData());
        // The stored county lies in the old city, so picking only a province and a city has to
        // clear it; keeping it would send a county that does not belong to the new city.
        QTest::newRow("edited, two regions picked")
            << edited << 2
            << unquoteJson((QByteArray("{'id':'ci-9','province':'浙江省','provinceId':'330000','city':'杭州市','cityId':'330100',"
                                       "'county':null,'countyId':null,'reportMonth':3,'reportNum':35,'reportYear':2026,") +
                            tail).constData());
    }
    void saveBody() {
        QFETCH(QByteArray, record);
        QFETCH(int, picked);
        QFETCH(QByteArray, body);
        const CaseIndexInfo info = stored(record);
        CaseIndexForm form = CaseIndexForm::from(info);
        // Ordered from province to city to county, so a prefix of the path is itself a valid
        // choice.
        const QList<AddressInfo> path{region("330000", "浙江省"), region("330100", "杭州市"), region("330106", "西湖区")};
        // With 0 chooseAreas is not called at all, which leaves the stored regions in place; with
        // 2 the prefix ends at the city.
        if (picked)
            form.chooseAreas(path.mid(0, picked));
        form.count = QStringLiteral("35");
        form.sendCaseTime = QStringLiteral("10号");
        form.batchCase = QStringLiteral("25-50件");
        form.onlineCase = QStringLiteral("否");
        form.batchTrial = QStringLiteral("100件以上");
        // A refused form would make the save below meaningless, so the check has to pass first.
        QCOMPARE(form.check(), std::nullopt);
        _server.replyEnvelope("POST", kSave, nullptr);
        auto model = makeModel();
        QVERIFY(testsupport::await(model->saveCaseIndex(form.request(info))));
        QCOMPARE(_server.requests().size(), 1);
        const RecordedRequest r = _server.lastRequest();
        QCOMPARE(r.method, QByteArray("POST"));
        QCOMPARE(r.path, kSave);
        QVERIFY(!r.hasQuery);
        QCOMPARE(r.body, body);
    }

    void refusedSaveAnswersFalse_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("envelope refusal") << 500 << QStringLiteral("本月已登记");
        // Code 0 is a marker for the other kind of failure: HTTP status 502 with plain text, where
        // there is no envelope to read a reason from.
        QTest::newRow("server error") << 0 << QString();
    }
    void refusedSaveAnswersFalse() {
        QFETCH(int, code);
        QFETCH(QString, reason);
        if (code)
            _server.replyEnvelope("POST", kSave, nullptr, code, reason);
        else
            _server.setReply("POST", kSave, PlatformReply::raw(502, "text/plain", "bad gateway"));
        auto model = makeModel();
        // Filled in only as far as this test needs; the reply is a refusal whatever the body
        // holds.
        CaseIndexSaveRequest request;
        request.province = region("330000", "浙江省");
        request.city = region("330100", "杭州市");
        QVERIFY(!testsupport::await(model->saveCaseIndex(request)));
        // The result is just false, so the cause has to be kept in lastSaveError for the caller to
        // show.
        QVERIFY(model->lastSaveError());
        // Only the envelope row has a server reason to compare; for the 502 row it is enough that
        // an error was kept.
        if (!reason.isEmpty())
            QCOMPARE(MyToast::errorText(model->lastSaveError(), std::nullopt), std::optional<QString>(reason));
    }

    // The form's checks in their order; each failure names the first missing field.
    void checks_data() {
        QTest::addColumn<QStringList>("texts"); // area, count, send time, batch, on-line, trial
        QTest::addColumn<QString>("toast");     // empty: passes
        const QStringList full{"浙江省-杭州市", "12", "10号", "否", "是", "否"};
        // Copies the complete form and blanks or replaces one field, so the expected toast can
        // only come from that field. The capture by reference is fine because the lambda is used
        // only inside this function.
        auto without = [&](int i, const QString &value = {}) {
            QStringList t = full;
            t[i] = value;
            return t;
        };
        QTest::newRow("fresh form") << QStringList{"", "", "", "", "", ""} << "请选择接单地址";
        QTest::newRow("no area, the rest filled") << without(0) << "请选择接单地址";
        QTest::newRow("no count") << without(1) << "请输入可立案件数";
        QTest::newRow("count 0") << without(1, "0") << "可立案件数不能为0";
        // "00" is not the text "0" but has the value zero, so comparing with "0" alone would miss
        // it.
        QTest::newRow("count 00") << without(1, "00") << "可立案件数不能为0";
        QTest::newRow("no delivery time") << without(2) << "请选择送案时间";
        QTest::newRow("no batch filing") << without(3) << "请选择是否能批量立案";
        QTest::newRow("no on-line filing") << without(4) << "请选择是否能线上立案";
        QTest::newRow("no batch trial") << without(5) << "请选择是否能批量审理";
        QTest::newRow("complete") << full << "";
    }
    void checks() {
        QFETCH(QStringList, texts);
        QFETCH(QString, toast);
        CaseIndexForm f;
        // The indexes follow the order in the column comment; without(i) relies on the same
        // positions.
        f.area = texts[0];
        f.count = texts[1];
        f.sendCaseTime = texts[2];
        f.batchCase = texts[3];
        f.onlineCase = texts[4];
        f.batchTrial = texts[5];
        // A passing check returns no value, which becomes an empty string and matches the empty
        // toast of the complete row.
        QCOMPARE(f.check().value_or(QString()), toast);
    }

    // The own regions: asked for once, first of each id kept; a failure keeps what was stored.
    void ownRegions() {
        _server.replyEnvelope("GET", kOwnArea,
                              parseQuotedJson("[{'id':'33','text':'浙江省','nodes':[{'id':'3301','text':'杭州市'}]},"
                                              "{'id':'32','text':'江苏省'},{'id':'33','text':'浙江省(重复)'},{'text':'无编号'},"
                                              "{'id':'','text':'空编号'}]"));
        auto model = makeModel();
        QList<AddressInfo> areas = testsupport::await(model->getOwnArea());
        QStringList names;
        for (const AddressInfo &a : areas)
            names << a.text.value_or(QString());
        // Five entries shrink to three: the second '33' is dropped, and so is the empty id after
        // the entry with none, which fits a missing id counting as an empty one.
        QCOMPARE(names, (QStringList{"浙江省", "江苏省", "无编号"}));
        // The child node shows that the first '33' was kept, since the repeated one has none.
        QCOMPARE(areas.first().nodes.size(), 1);
        // The memory holds the five entries as received; repeats are removed only from the
        // returned list.
        QCOMPARE(model->ownAreas().size(), 5);
        // This reply would fail a second request, but the model that already has regions must not
        // send one: the count stays at 1 and the three regions come back again.
        _server.replyEnvelope("GET", kOwnArea, nullptr, 500, QStringLiteral("坏了"));
        QCOMPARE(testsupport::await(model->getOwnArea()).size(), 3); // from memory
        QCOMPARE(_server.requestsTo(kOwnArea).size(), 1);

        auto other = makeModel();
        // A fresh model has nothing stored, so it does ask and gets the refusal. runTask is used
        // to inspect the error, which has to reach the caller, and nothing may be remembered from
        // the failed call.
        auto failed = testsupport::runTask(other->getOwnArea());
        QVERIFY(failed.finished && failed.error);
        QVERIFY(other->ownAreas().isEmpty());
    }
};

// Creates a QCoreApplication, so this test runs without a display; the .moc include below is
// needed for the Q_OBJECT class in this .cpp file.
QTEST_GUILESS_MAIN(TestCaseIndexRegisterModel)
#include "tst_case_index_register_model.moc"
