// The debtor's contacts and the offline repayment record: each call's exact request and its result
// for a normal reply and for the reply shapes the platform may send.
#include "net/service/mediation_contact_service.h"
#include "net/service/repayment_service.h"
#include "service_call_table.h"

#include <QObject>
#include <QTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

// Checks the debtor's contact calls and the two repayment calls against the test Platform. Each
// coroutine awaits one service call and turns its result into text, either the reply's data as
// JSON or a few fields of the parsed object. rows() sets that text, and where given the exact
// request, beside a canned reply. calls() then runs the registered rows one at a time on the
// Platform created in initTestCase(), and a last test has two contact lists under way together.
QCoro::Task<QString> deleteContact(QString id) { co_return jsonText(co_await mediationContactService().delete_(id)); }

// The names are listed in the order received, so the row for two contacts also fails if the
// service sorts them. Null data, an object or a text element must end in TypeError, while an empty
// list gives [].
QCoro::Task<QString> contacts(QString idCard) {
    const auto items = co_await mediationContactService().contactList(idCard);
    co_return list(items, [](const MediationContactInfo &c) { return t(c.name); });
}

// The first argument is an empty string and must still be sent, as 'idCard':'', not left out. "1"
// becomes isConnect and the number becomes phone.
QCoro::Task<QString> modifySelf() {
    co_return jsonText(co_await mediationContactService().modifySelf(u""_s, u"1"_s, u"13800000000"_s));
}

// The std::nullopt in third place is the contact's id, and the body must carry it as an explicit
// null. "0" is sent as isConnect, and the sourceType '2' in the expected body comes from no
// argument.
QCoro::Task<QString> addContact() {
    co_return jsonText(co_await mediationContactService().modify(u"co1"_s, u"调解中心"_s, std::nullopt, u"0"_s,
                                                                 u"张父"_s, u"13900000000"_s, u"110101199001011234"_s,
                                                                 u"父亲"_s, u"男"_s));
}

// Both ids are joined with a slash, so a1/b1 proves that neither is lost and that they are not
// swapped.
QCoro::Task<QString> channel() {
    const RepaymentChannel c = co_await repaymentService().paymentChannel(u"c1"_s);
    co_return c.partyACoId + u'/' + c.partyBCoId;
}

// Twelve arguments, nearly all texts, so the compiler cannot catch a swap; the distinct values let
// the row do it. "a.pdf;b.jpg" must arrive as certificateName and "11;12" as certificateUrl, "2"
// as paymentMode and "1" as repaymentChannel. The amount travels as text, which keeps the trailing
// zero of 300.50, and std::nullopt becomes 'remark':null.
QCoro::Task<QString> offlineRepayment() {
    co_return jsonText(co_await repaymentService().unLineRepayment(u"c1"_s, u"n1"_s, u"a.pdf;b.jpg"_s, u"SN1"_s,
                                                                   u"6222"_s, u"2"_s, std::nullopt, u"300.50"_s,
                                                                   u"11;12"_s, u"1"_s, u"2024-06-01"_s, u"4"_s));
}

// The delete rows need care with their ids: k/1?x has to be sent as k%2F1%3Fx, since a bare slash
// would start another path segment and a bare question mark the query. The null id must end in
// InvalidId although a good reply stands ready.
const std::vector<Row> &rows() {
    // Static, so that the positions registered by calls_data() stay valid for each later calls().
    static const std::vector<Row> table{
        // MediationContactService.delete
        {"delete: a GET with the id as the last segment", [] { return deleteContact(u"k1"_s); }, data("true"),
         u"true"_s, Wire{"GET", "/case-service/emergencyContact/deleteById/k1", std::nullopt, {}}},
        {"delete: an id with path characters stays one segment", [] { return deleteContact(u"k/1?x"_s); },
         data("null"), u"null"_s, Wire{"GET", "/case-service/emergencyContact/deleteById/k%2F1%3Fx", std::nullopt, {}}},
        {"delete: absent id", [] { return deleteContact(QString()); }, data("true"), u"InvalidId"_s, {}},
        {"delete: refused", [] { return deleteContact(u"k1"_s); }, refused("联系人不存在"),
         u"NotSuccess: 联系人不存在"_s, {}},

        // contactList
        {"contacts in the server's order", [] { return contacts(u"110101199001011234"_s); },
         data("[{'name':'张父'},{'name':'张母'}]"), u"[张父,张母]"_s,
         Wire{"GET", "/case-service/emergencyContact/findAllInfoByRelatedIdCard/110101199001011234", std::nullopt,
              {}}},
        {"contacts: empty list", [] { return contacts(u"x"_s); }, data("[]"), u"[]"_s, {}},
        {"contacts: null data", [] { return contacts(u"x"_s); }, data("null"), u"TypeError"_s, {}},
        {"contacts: object data", [] { return contacts(u"x"_s); }, data("{'name':'a'}"), u"TypeError"_s, {}},
        {"contacts: an element that is a text", [] { return contacts(u"x"_s); }, data("['a']"), u"TypeError"_s, {}},

        // modifySelf, modify
        {"debtor's own entry", modifySelf, data("{'ok':1}"), u"{\"ok\":1}"_s,
         Wire{"POST", "/case-service/debtor/updateSelfDebtorInfo", std::nullopt,
              j("{'phone':'13800000000','isConnect':'1','idCard':''}")}},
        {"new contact: id null, source type 2", addContact, data("null"), u"null"_s,
         Wire{"POST", "/case-service/emergencyContact/save", std::nullopt,
              j("{'id':null,'name':'张父','phone':'13900000000','relationship':'父亲','sex':'男','isConnect':'0',"
                "'createCoId':'co1','createCoName':'调解中心','relatedIdCard':'110101199001011234',"
                "'sourceType':'2'}")}},
        {"new contact: refused", addContact, refused("手机号重复"), u"NotSuccess: 手机号重复"_s, {}},

        // RepaymentService
        {"payment channel", channel, data("{'partyACoId':'a1','partyBCoId':'b1'}"), u"a1/b1"_s,
         Wire{"GET", "/order-service/project/findByCaseId/c1", std::nullopt, {}}},
        {"payment channel: null data", channel, data("null"), u"TypeError"_s, {}},
        {"payment channel: list data", channel, data("[]"), u"TypeError"_s, {}},
        {"offline repayment: isLitigation always true", offlineRepayment, data("'saved'"), u"\"saved\""_s,
         Wire{"POST", "/order-service/repaymentRecordI/saveRepaymentRecord", std::nullopt,
              j("{'caseId':'c1','caseNo':'n1','repaymentAmount':'300.50','repaymentDate':'2024-06-01',"
                "'serialNo':'SN1','paymentMode':'2','repaymentChannel':'1','payeeBankCardNo':'6222',"
                "'certificateUrl':'11;12','certificateName':'a.pdf;b.jpg','sourceType':'4','isLitigation':true,"
                "'remark':null}")}},
        {"offline repayment: refused", offlineRepayment, refused("金额有误"), u"NotSuccess: 金额有误"_s, {}},
    };
    return table;
}

} // namespace

class TestMediationContactService : public QObject {
    Q_OBJECT
private slots:
    // Has to run before the other slots, which use the pointer unchecked; Qt Test guarantees that
    // order for this name.
    void initTestCase() { _platform = std::make_unique<Platform>(); }

    void calls_data() { addRows(rows()); }
    void calls() {
        // The column must be named row and hold an int, as addRows() registers it; the cast below
        // only fits it to the vector's index type.
        QFETCH(int, row);
        _platform->run(rows()[std::size_t(row)]);
    }

    // Two contact lists in flight at once each complete with their own reply.
    void overlappingCallsGetTheirOwnReply() {
        // Both requests share the wildcard path, and the one ending in /slow gets the first of the
        // two replies. The names in the replies repeat the ids asked for, so each list shows which
        // request it answered.
        _platform->checkOverlapping(
            {"GET", u"/case-service/emergencyContact/findAllInfoByRelatedIdCard/*"_s,
             testsupport::pathEndsWith(u"/slow"_s), data("[{'name':'slow'}]"), data("[{'name':'fast'}]")},
            [] { return contacts(u"slow"_s); }, [] { return contacts(u"fast"_s); }, u"[slow]"_s, u"[fast]"_s);
    }

private:
    std::unique_ptr<Platform> _platform;
};

// A QCoreApplication is enough here, since nothing is drawn.
QTEST_GUILESS_MAIN(TestMediationContactService)
#include "tst_mediation_contact_service.moc"
