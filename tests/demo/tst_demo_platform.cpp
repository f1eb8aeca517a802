// The demo platform with the repository's data set: every call of the sign-in road and of the main
// window's first screen, made by the client's own services, must succeed against it, and a wrong
// code must be refused the way the platform refuses it. Keeps demo/*.json in step with the client.
#include "../net/service/service_call_table.h"
#include "config/build_config.h"
#include "model/entity/case_search_condition.h"
#include "model/entity/case_status_info.h"
#include "net/service/address_service.h"
#include "net/service/app_version_service.h"
#include "net/service/bank_card_service.h"
#include "net/service/case_service.h"
#include "net/service/case_status_service.h"
#include "net/service/expenditure_service.h"
#include "net/service/file_service.h"
#include "net/service/information_service.h"
#include "net/service/litigation_service.h"
#include "net/service/mediate_service.h"
#include "net/service/mediation_contact_service.h"
#include "net/service/message_service.h"
#include "net/service/todo_service.h"
#include "net/service/user_service.h"
#include "net/service/withdrawal_apply_service.h"
#include "support/demo_platform.h"
#include "ui/router/app_router.h"
#include "ui/pages/message/news_detail_page.h"
#include "support/platform_server.h"
#include "support/stomp_broker.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "view_model/case/dialog/judgment_effective_update_model.h"
#include "view_model/case/litigation/litigation_info_model.h"
#include "view_model/case/litigation/litigation_status_update_model.h"
#include "view_model/case/litigation/litigation_update_access.h"
#include "view_model/base/company_select_model.h"
#include "view_model/message/notice_action.h"
#include "view_model/mine/view_data/certification_status.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>
#include <QtTest>

using namespace servicetest;
using namespace Qt::StringLiterals;

namespace {

// The shared demo, created in initTestCase() with the test object as its parent. The lambdas in
// steps() read it when they are called, not when the table is built, so it must be set before a
// step runs.
DemoPlatform *demo = nullptr;

// Asks for a fresh picture code. The answer and the id of one reply belong together, so signIn()
// takes both from the same call.
QCoro::Task<ImageCodeInfo> picture() { co_return co_await userService().getImageVerificationCode(); }

// Yields the id of the code just sent, which login() needs beside the digits. The number is taken
// by value because a coroutine keeps its own copy of a value parameter; a reference to the default
// argument would dangle once the coroutine is suspended.
QCoro::Task<QString> smsId(QString mobile = QStringLiteral("13800138000")) {
    co_return co_await userService().sendLoginSmsCode(mobile);
}

// Asks for a code for the change of number and sends it back with the given digits.
QCoro::Task<QString> changeNumberCode(QString code) {
    // The id returned here ties the digits to this request. A refused code leaves checkSmsCode()
    // as an exception, so "accepted" is reached only when the platform took the code, and the step
    // for a wrong code sees the error text instead.
    const QString id = co_await userService().sendVerificationCode(QStringLiteral("13800138000"));
    co_await userService().checkSmsCode(code, id);
    co_return QStringLiteral("accepted");
}

// Signs in through the whole road: picture code, SMS code, then login with the given answers.
QCoro::Task<UserInfo> signIn(QString smsCode, bool rightPicture, QString mobile = QStringLiteral("13800138000")) {
    // The picture and the SMS code are both fetched before the login, since the login carries the
    // id of each. The right picture answer is sent in lower case, so a successful login also shows
    // that the platform does not insist on the case of its letters. The wrong answer is four
    // question marks: the expected length, but not the expected text.
    const ImageCodeInfo img = co_await picture();
    const QString codeId = co_await smsId(mobile);
    // A device name with blanks, as a Linux machine names itself: the platform reads it back whole.
    LoginParams p{.brand = QStringLiteral("Debian GNU/Linux 12"),
                  .code = smsCode,
                  .codeId = codeId,
                  .deviceId = QStringLiteral("demo-device"),
                  .devicePlatform = QStringLiteral("linux"),
                  .imgCode = rightPicture ? img.imgCode.toLower() : QStringLiteral("????"),
                  .imgCodeId = img.id,
                  .mobile = mobile,
                  .model = QStringLiteral("PC")};
    co_return co_await userService().login(std::move(p));
}

// Folds a login answer into one short text so that a single pattern can check it. A missing or an
// empty token both read as "no token", and a missing number reads as "-", so neither can match a
// pattern that asks for a token followed by digits.
QString userText(const UserInfo &u) {
    return (u.accessToken && !u.accessToken->isEmpty() ? QStringLiteral("token ") : QStringLiteral("no token ")) +
           u.mobile.value_or(QStringLiteral("-"));
}

// One row of the sign-in road. Each row reduces its answer to a text, so calls with quite
// different result types can share one test function and be judged by a pattern.
struct Step {
    const char *name;
    // Kept as a function and not as a task: a QCoro task starts running when it is created, so a
    // table of tasks would send every request while the table is being built, instead of one by
    // one as the rows are tested.
    std::function<QCoro::Task<QString>()> call;
    // A refusal is expected as "NotSuccess: " followed by a reason without blanks that holds at
    // least one character from U+4E00 to U+9FFF. A technical error text in English alone therefore
    // does not pass for the platform's own Chinese message.
    QString result; // a regular expression the whole result must match
};

// Built once, on the first call, and then handed out by reference, so the index stored by
// signInRoad_data() points at the same step in signInRoad(). The order of the rows matters: they
// run one after another against the shared demo, and some of them change what it holds.
const std::vector<Step> &steps() {
    static const std::vector<Step> list = {
        {"picture code is a PNG with its 4-character answer",
         [] {
             // The picture is decoded for real. Data that is not a PNG gives a null image, whose
             // size reads "0x0"; the pattern wants both sides to begin with 1 to 9, so "0x0 4 id"
             // fails where a text such as "120x40 4 id" would pass.
             return show(picture(), [](const ImageCodeInfo &i) {
                 const QImage image = QImage::fromData(QByteArray::fromBase64(i.codeImage.toLatin1()), "PNG");
                 return QStringLiteral("%1x%2 %3 %4")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(i.imgCode.size())
                     .arg(i.id.isEmpty() ? "no id" : "id");
             });
         },
         QStringLiteral("[1-9]\\d*x[1-9]\\d* 4 id")},
        {"SMS code sent",
         [] { return show(smsId(), [](const QString &id) { return QString::number(!id.isEmpty()); }); },
         QStringLiteral("1")},
        {"SMS code to a malformed number",
         [] { return show(userService().sendLoginSmsCode(QStringLiteral("123")), [](const QString &s) { return s; }); },
         QStringLiteral("NotSuccess: \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"login with the documented code", [] { return show(signIn(demo->smsCode(), true), userText); },
         QStringLiteral("token 13800138000")},
        {"login with a wrong SMS code", [] { return show(signIn(QStringLiteral("000000"), true), userText); },
         QStringLiteral("NotSuccess: \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"login with a wrong picture code", [] { return show(signIn(demo->smsCode(), false), userText); },
         QStringLiteral("NotSuccess: \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"quiet re-login",
         [] {
             // Uses the device id and the number that signIn() sends by default. The pattern asks
             // for a token and some number of eleven digits, not for one particular number.
             return show(userService().autoLogin(QStringLiteral("demo-device"), QStringLiteral("13800138000")),
                         userText);
         },
         QStringLiteral("token \\d{11}")},
        {"user info",
         [] {
             // A missing name is turned into "-", which the pattern refuses as a first character.
             // An empty name fails as well, because the pattern needs at least one character.
             return show(userService().getUserInfo(),
                         [](const UserInfo &u) { return u.employeeName.value_or(QStringLiteral("-")); });
         },
         QStringLiteral("[^-].*")},
        {"organisations",
         [] { return show(addressService().getMyCompanyData(), [](const QList<Company> &l) { return count(l); }); },
         QStringLiteral("[1-9]\\d*")},
        {"unread message count",
         [] { return show(messageService().getUnReadCount(), [](std::int64_t n) { return QString::number(n); }); },
         QStringLiteral("\\d+")},
        {"service notices of every kind",
         [] { return show(messageService().getMessages(1, 40), [](const QList<MessageInfo> &l) { return count(l); }); },
         QStringLiteral("[1-9]\\d*")},
        {"news list",
         [] {
             return show(informationService().getInformationList(1, 20),
                         [](const QList<InformationInfo> &l) { return count(l); });
         },
         QStringLiteral("[1-9]\\d*")},
        {"news item by its id",
         [] {
             return show(informationService().information(QStringLiteral("news-3")),
                         [](const InformationInfo &i) { return i.id; });
         },
         QStringLiteral("news-3")},
        {"a month of to-dos",
         [] {
             // The month comes before the year in this call. The entries of all days are added up,
             // so a calendar that lists days without any entry gives 0 and fails just as an empty
             // calendar does.
             return show(todoService().getCalendarEvents(12, 2026), [](const CalendarEvents &days) {
                 int marks = 0;
                 for (const auto &d : days)
                     marks += int(d.second.size());
                 return QString::number(marks);
             });
         },
         QStringLiteral("[1-9]\\d*")},
        {"litigation case page with sub-cases, debtors and history",
         [] {
             // Three facts are checked in one text. With two sub-cases and one debtor it reads
             // "c1001 2 1"; a zero in either place fails, so the case must keep at least one of
             // each.
             return show(caseService().getCaseInfo(QStringLiteral("c1001")), [](const CaseInfoDetail &c) {
                 return QStringLiteral("%1 %2 %3").arg(c.caseId.value_or(QString())).arg(c.subCases.size()).arg(c.debtorDtoList.size());
             });
         },
         QStringLiteral("c1001 [1-9]\\d* [1-9]\\d*")},
        {"litigation status history",
         [] {
             return show(caseService().getTimeline(QStringLiteral("c1001")),
                         [](const QList<CaseLitigationDealTimeLine> &l) { return count(l); });
         },
         QStringLiteral("[1-9]\\d*")},
        {"claim application history",
         [] {
             return show(caseService().getCaseApplyHistories(1), [](const QList<CaseAssetPackageInfo> &l) { return count(l); });
         },
         QStringLiteral("[1-9]\\d*")},
        {"external-mediation packages",
         [] {
             // The last argument is the status of the tab, here "1", the one that
             // externalMediationTilesCountItsCases() calls 调解中.
             return show(mediateService().getExternalMediationList(QStringLiteral("demo-org-3"), 1, QStringLiteral("1"),
                                                                   QString(), QStringLiteral("1")),
                         [](const QList<CaseAssetPackageInfo> &l) { return count(l); });
         },
         QStringLiteral("[1-9]\\d*")},
        {"external-mediation cases of a package",
         [] {
             // The package id comes first and the organisation second. Both are plain texts, so
             // exchanging them would still compile. The package has to be one of this
             // organisation's in the data set, with at least one case in it.
             return show(mediateService().getExternalMediationCaseList(QStringLiteral("demo-em-pkg-1"), QStringLiteral("demo-org-3"),
                                                                       1, QStringLiteral("1"), QString(), QStringLiteral("1")),
                         [](const QList<ExternalMediationInfo> &l) { return count(l); });
         },
         QStringLiteral("[1-9]\\d*")},
        {"external-mediation case page",
         [] {
             return show(mediateService().getExternalMediationDetail(QStringLiteral("demo-em-1"), QStringLiteral("demo-org-3")),
                         [](const ExternalMediationInfo &i) { return i.caseNo.value_or(QStringLiteral("-")); });
         },
         QStringLiteral("WTTJ-2026-0001")},
        {"a debtor's contacts",
         [] {
             return show(mediationContactService().contactList(QStringLiteral("330106199001011234")),
                         [](const QList<MediationContactInfo> &l) { return count(l); });
         },
         QStringLiteral("[1-9]\\d*")},
        {"a newer build is offered, not forced",
         [] {
             return show(appVersionService().checkAppVersion(QStringLiteral("3"), QStringLiteral("orvalin_client"),
                                                              QStringLiteral("22")),
                         [](const AppRemoteVersionInfo &v) {
                             // The two flags are written as 1 or 0, so "1 0" at the start means
                             // that an update is offered but not forced. The address after them is
                             // matched with any port, since the demo's port differs from run to
                             // run.
                             return QStringLiteral("%1 %2 %3").arg(v.hasUpdate).arg(v.isForce).arg(v.path.value_or(QString()));
                         });
         },
         QStringLiteral("1 0 http://127\\.0\\.0\\.1:\\d+/download\\.html")},
        {"login devices: the client that signed in first, then the others",
         [] {
             // The first device must be the one signIn() reports, and its brand must come back
             // with the blanks it was sent with. An empty list leaves only a blank and the count,
             // which cannot match. The final [2-9] accepts two to nine devices, so a data set with
             // ten or more would fail here.
             return show(userService().loginDeviceList(), [](const QList<RecentLoginDevice> &l) {
                 return (l.isEmpty() ? QString() : l.first().deviceId + QLatin1Char(' ') +
                                                       l.first().brand) +
                        QLatin1Char(' ') + count(l);
             });
         },
         QStringLiteral("demo-device Debian GNU/Linux 12 [2-9]")},
        {"push switched off",
         [] {
             // The body of the answer is dropped, and success becomes the empty text. The pattern
             // is empty too and is anchored, so it accepts nothing else: any error text makes the
             // step fail.
             return show(userService().pushFlag(QStringLiteral("1")), [](const json::value &) { return QString(); });
         },
         QStringLiteral("")},
        {"push switched on again",
         [] {
             // Follows the step that switches push off, so the two values are both sent in one run
             // and the flag ends with "0" as the last value asked for.
             return show(userService().pushFlag(QStringLiteral("0")), [](const json::value &) { return QString(); });
         },
         QStringLiteral("")},
        {"change of number: the documented code is accepted",
         [] { return show(changeNumberCode(demo->smsCode()), [](const QString &s) { return s; }); },
         QStringLiteral("accepted")},
        {"change of number: a wrong code is refused",
         [] { return show(changeNumberCode(QStringLiteral("000000")), [](const QString &s) { return s; }); },
         QStringLiteral("NotSuccess: \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"account cancellation is refused with the platform's reason",
         [] { return show(userService().cancelAccount(), [](const json::value &) { return QString(); }); },
         QStringLiteral("NotSuccess: \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"another device's record removed",
         [] {
             // Comes after the step that counts the devices, so this removal cannot lower that
             // count. The id has to be present in the data set, and it is not the one signIn()
             // uses.
             return show(userService().removeLoginDevice(QStringLiteral("android-8c41e07d2b9f6a13")),
                         [](const HttpResponse &) { return QString(); });
         },
         QStringLiteral("")},
    };
    return list;
}


// ---- The law firm's litigation and execution lists, asked the way the case tab asks them

const QString kLawFirm = QStringLiteral("demo-org-1");
// The member id under which the demo user's own cases are asked for. The list tests compare it
// with the lawyer id of each row, so it has to agree with the data set.
const QString kDemoUser = QStringLiteral("demo-user-1");

// A case together with the package it was listed under. The answer nests cases in packages, and
// flattening it would lose the package's name and creditor, which a search may have matched.
struct ListRow {
    CaseInfo row;
    CaseAssetPackageInfo package;
};

// Fetches the chips a status tab offers, with the number on each and the total of the tab. The
// list tests take these numbers as what the list must add up to, and the home tile test compares
// the tiles with them.
QCoro::Task<CaseSearchCondition> chipOptions(bool execution, CaseStatus status, QString member) {
    co_return co_await caseService().getFilterCondition(member, execution, kLawFirm, QStringLiteral("1"),
                                                        caseStatusCode(status));
}

// Every page of one query, as the list's "more" asks them, until a page comes back empty.
QCoro::Task<QList<ListRow>> allPages(bool execution, CaseStatus status, QString member,
                                     std::optional<LitigationStatusAndNumber> chip, QString keyword) {
    // Collects the rows of all pages into one flat list, in the order in which they were answered.
    QList<ListRow> out;
    // Pages count from 1, and the first empty one ends the loop. The limit of ten keeps a demo
    // that answers the same page again and again from holding up the run; the rows repeated that
    // way are then caught as case ids seen twice.
    for (int page = 1; page <= 10; ++page) {
        CaseSearchCondition condition;
        condition.caseStatus = status;
        condition.lawyerCoId = kLawFirm;
        condition.likeStr = keyword;
        // Without a chip the condition names no stage, which asks for the whole tab. The chip is
        // passed on with its number as it is, so a caller can send a chip whose number is zero.
        if (chip)
            condition.litigationStatusList = {*chip};
        json::object example = condition.toLitigationJson();
        const QList<CaseAssetPackageInfo> packages =
            co_await caseService().filterAssetPackages(execution, page, 20, QStringLiteral("1"), example, member);
        if (packages.isEmpty())
            break;
        // Each row gets a copy of its package, so the rows stay valid after this page's answer is
        // gone.
        for (const CaseAssetPackageInfo &p : packages)
            for (const CaseInfo &c : p.caseInfoList)
                out.append(ListRow{c, p});
    }
    co_return out;
}

// Tells a chip that is not offered from one that counts nothing: no match gives an empty optional,
// while a chip without a number gives 0. The caller fails on the first and goes on to compare the
// second.
std::optional<qint64> chipCount(const CaseSearchCondition &options, const QString &code) {
    for (const auto &o : options.litigationStatusList)
        if (getLitigationStatusCode(o.status) == code)
            return o.number.value_or(0);
    return std::nullopt;
}

// Makes a missing text and an empty one equal, so the comparisons below do not depend on which of
// the two an answer uses.
QString textOf(const std::optional<QString> &s) { return s.value_or(QString()); }

} // namespace

// Runs the client's own services against one demo platform in this process. Qt Test calls the
// slots in the order in which they are declared, and the demo remembers what is changed in it. A
// test whose edits would upset others therefore works on a demo of its own, as editsAreKept()
// does, or signs the usual user in again, as unverifiedAccountStartsTheQualification() does.
class TestDemoPlatform : public QObject {
    Q_OBJECT
private slots:
    // Settings are isolated before any service is used. A QVERIFY2 that fails in this slot makes
    // Qt Test skip the tests, so none of them runs against a demo that did not load or start.
    void initTestCase() {
        testenv::isolateSettings();
        demo = new DemoPlatform(this);
        QString error;
        QVERIFY2(demo->load(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        // Port 0 leaves the choice of a port to the system, so several runs can go on side by
        // side. The address is therefore known only after start(), and baseUrl() has to be read
        // after it.
        QVERIFY2(demo->start(0, &error), qPrintable(error));
        // From here on the services and the derived socket address lead to the demo. A test that
        // points them somewhere else has to set this address again before it ends.
        BuildConfig::setBaseUrlOverrideForTesting(demo->baseUrl());
    }

    void signInRoad_data() {
        QTest::addColumn<int>("index");
        // A row carries the index of its step, because a test column needs a type known to Qt's
        // meta-type system and Step is not declared as one. The step's name becomes the name of
        // the row, so it also serves to run a single step from the command line.
        for (int i = 0; i < int(steps().size()); ++i)
            QTest::newRow(steps()[size_t(i)].name) << i;
    }
    void signInRoad() {
        QFETCH(int, index);
        const Step &step = steps()[size_t(index)];
        const auto outcome = testsupport::runTask(step.call());
        QVERIFY(outcome.finished);
        const QString result = outcomeText(outcome);
        // The anchored pattern has to cover the whole result. Without it "[1-9]\d*" would also
        // accept an error text that merely contains a number, such as a status code. The actual
        // text is printed on failure, as it shows which part differed.
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(step.result)).match(result).hasMatch(),
                 qPrintable(result));
    }

    // A list is answered page by page, as the request asks: a later page holds the next rows, never
    // the first page again, and a page after the last is empty.
    void listsAnswerThePageAsked_data() {
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<QList<int>>("rowsPerPage"); // pages 1, 2, 3
        QTest::newRow("the home page's 4") << 4 << QList<int>{4, 4, 4};
        // The data set holds 16 notices. A page of 40 takes them all and leaves nothing for pages
        // 2 and 3, pages of 10 give 10 and then 6, and pages of 4 are still full on page 3, after
        // 12 rows. Adding a notice to the data set means changing these numbers.
        QTest::newRow("the notice list's 40") << 40 << QList<int>{16, 0, 0};
        QTest::newRow("pages of 10") << 10 << QList<int>{10, 6, 0};
    }
    void listsAnswerThePageAsked() {
        QFETCH(int, pageSize);
        QFETCH(QList<int>, rowsPerPage);
        // Kept across the pages, so a page that repeats rows of an earlier one is noticed even
        // when its number of rows is right.
        QSet<QString> seen;
        for (int page = 1; page <= int(rowsPerPage.size()); ++page) {
            const auto rows = testsupport::runTask(messageService().getMessages(page, pageSize));
            QVERIFY(rows.finished && !rows.error);
            // Pages count from 1 and the expected numbers from 0, hence the minus one.
            QCOMPARE(int(rows.value->size()), rowsPerPage[page - 1]);
            for (const MessageInfo &m : *rows.value) {
                // A notice without an id counts as the empty id, so a second one like it would be
                // reported as a repeat.
                QVERIFY2(!seen.contains(m.id.value_or(QString())), qPrintable(m.id.value_or(QString())));
                seen.insert(m.id.value_or(QString()));
            }
        }
    }

    // A status tab, a chip (clicked, or preset by a home tile with no count), a member and a search
    // answer only the rows that fit; without a keyword the rows add up to what the chip says.
    void litigationListAnswersWhatWasAsked_data() {
        QTest::addColumn<bool>("execution");
        QTest::addColumn<int>("statusValue");
        QTest::addColumn<QString>("member");
        // The status code of the chip, or the empty text for none.
        QTest::addColumn<QString>("chip");
        QTest::addColumn<bool>("fromHomeTile");
        QTest::addColumn<QString>("keyword");
        // Whether at least one row is expected. Without this column a search that finds nothing by
        // mistake would pass, since its rows are not counted against a chip.
        QTest::addColumn<bool>("rows");
        // Passed as plain numbers and turned back into CaseStatus in the test, so the enumeration
        // needs no registration as a column type.
        const int doing = int(CaseStatus::doing);
        const int done = int(CaseStatus::completed);
        const QString me = kDemoUser;
        QTest::newRow("诉讼 处置中 全部") << false << doing << me << QString() << false << QString() << true;
        QTest::newRow("诉讼 处置中 已立案") << false << doing << me << u"412"_s << false << QString() << true;
        QTest::newRow("诉讼 处置中 判决生效") << false << doing << me << u"440"_s << false << QString() << true;
        QTest::newRow("诉讼 处置中 开庭通知 from the home tile")
            << false << doing << me << u"420"_s << true << QString() << true;
        QTest::newRow("诉讼 已完成 全部") << false << done << me << QString() << false << QString() << true;
        QTest::newRow("诉讼 已完成 还款撤诉") << false << done << me << u"494"_s << false << QString() << true;
        QTest::newRow("执行 处置中 全部") << true << doing << me << QString() << false << QString() << true;
        QTest::newRow("执行 处置中 执行立案") << true << doing << me << u"520"_s << false << QString() << true;
        // Stage 520 is asked for with execution set to false here and with true in the row before.
        // Both queries must find rows, so the litigation list may not leave out cases that have
        // reached this stage.
        QTest::newRow("诉讼 处置中 执行立案 from the home tile")
            << false << doing << me << u"520"_s << true << QString() << true;
        QTest::newRow("执行 已完成 全部") << true << done << me << QString() << false << QString() << true;
        QTest::newRow("执行 已完成 执行终本") << true << done << me << u"592"_s << false << QString() << true;
        QTest::newRow("colleague 李律师 处置中") << false << doing << u"demo-user-2"_s << QString() << false << QString()
                                                << true;
        QTest::newRow("colleague 李律师 已完成") << false << done << u"demo-user-2"_s << QString() << false << QString()
                                                << true;
        // No keyword is given, so the row count is still compared with the tab's total. This
        // member's total therefore has to be 0 as well, not just the list empty.
        QTest::newRow("colleague without cases") << false << doing << u"demo-user-3"_s << QString() << false
                                                 << QString() << false;
        QTest::newRow("search a debtor") << false << doing << me << QString() << false << u"王建华"_s << true;
        QTest::newRow("search a creditor") << false << doing << me << QString() << false << u"杭州银行"_s << true;
        QTest::newRow("search completed execution") << true << done << me << QString() << false << u"招商银行"_s
                                                    << true;
        // A search without a match is a normal answer with no rows: the test requires that it
        // finishes without an error.
        QTest::newRow("search without a match") << false << doing << me << QString() << false << u"不存在的人"_s
                                                << false;
    }
    void litigationListAnswersWhatWasAsked() {
        QFETCH(bool, execution);
        QFETCH(int, statusValue);
        const auto status = CaseStatus(statusValue);
        QFETCH(QString, member);
        QFETCH(QString, chip);
        QFETCH(bool, fromHomeTile);
        QFETCH(QString, keyword);
        QFETCH(bool, rows);

        // The chips are asked for before the list, since they supply both the chip to send and the
        // number to expect.
        const auto options = testsupport::runTask(chipOptions(execution, status, member));
        QVERIFY(options.finished && !options.error);
        QStringList chips;
        for (const auto &o : options.value->litigationStatusList)
            chips << getLitigationStatusCode(o.status);
        std::optional<LitigationStatusAndNumber> asked;
        // Starts as the total of the whole tab and is replaced by the chip's own number when the
        // row names a chip.
        qint64 expected = options.value->caseCount;
        if (!chip.isEmpty()) {
            const auto n = chipCount(*options.value, chip);
            // A code that is not offered is a mistake in the row or in the data set. The message
            // lists the codes that are offered, which is what is needed to put it right.
            QVERIFY2(n, qPrintable(chips.join(u',')));
            expected = *n;
            // A home tile sends the status with a count of 0, while a clicked chip sends its real
            // number. The expected number stays that of the chip in both cases, so the list must
            // go by the status and ignore the count.
            asked = LitigationStatusAndNumber{getLitigationStatus(chip), fromHomeTile ? 0 : *n, false};
        }

        const auto answer = testsupport::runTask(allPages(execution, status, member, asked, keyword));
        QVERIFY(answer.finished && !answer.error);
        QSet<QString> seen;
        for (const ListRow &r : *answer.value) {
            const QString id = textOf(r.row.caseId);
            // A case may appear once over all pages and packages. A page answered twice, or a case
            // listed in two packages, stops here.
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
            const QString code = getLitigationStatusCode(r.row.litigationStatus);
            // With a chip the stage of each row must be exactly that chip's. Without one it must
            // be a stage the tab offers, as a row outside them could not be reached through any
            // chip.
            if (chip.isEmpty())
                QVERIFY2(chips.contains(code), qPrintable(id + u' ' + code));
            else
                QCOMPARE(code, chip);
            QCOMPARE(textOf(r.row.lawyerId), member);
            if (!keyword.isEmpty()) {
                // A keyword may match the debtor, the creditor party of the case, or the name or
                // creditor of the package. The four are joined with blanks, so a keyword without a
                // blank cannot match across the end of one and the start of the next.
                const QStringList where{textOf(r.row.debtorName), textOf(r.row.partyACoName), textOf(r.package.pkgName),
                                        textOf(r.package.creditorName)};
                QVERIFY2(where.join(u' ').contains(keyword), qPrintable(id + u' ' + where.join(u' ')));
            }
        }
        QCOMPARE(!answer.value->isEmpty(), rows);
        // The chips are counted without regard to a search, so their numbers say nothing about the
        // rows of one. For a search only the content of the rows and whether there are any is
        // checked.
        if (keyword.isEmpty())
            QCOMPARE(qint64(answer.value->size()), expected);
    }

    // Every row of a list opens the case it shows: the case page has the row's debtor, amount and stage.
    void casePageAgreesWithItsRow_data() {
        QTest::addColumn<bool>("execution");
        QTest::addColumn<int>("statusValue");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("firstCase");
        // Only this tab has its first row fixed. Case c1001 is also the one that several sign-in
        // steps and the case work test open by its id, so it has to stay at the top of the demo
        // user's list.
        QTest::newRow("诉讼 处置中") << false << int(CaseStatus::doing) << kDemoUser << u"c1001"_s;
        QTest::newRow("诉讼 已完成") << false << int(CaseStatus::completed) << kDemoUser << QString();
        QTest::newRow("执行 处置中") << true << int(CaseStatus::doing) << kDemoUser << QString();
        QTest::newRow("执行 已完成") << true << int(CaseStatus::completed) << kDemoUser << QString();
        QTest::newRow("colleague 李律师 处置中") << false << int(CaseStatus::doing) << u"demo-user-2"_s << QString();
    }
    void casePageAgreesWithItsRow() {
        QFETCH(bool, execution);
        QFETCH(int, statusValue);
        const auto status = CaseStatus(statusValue);
        QFETCH(QString, member);
        QFETCH(QString, firstCase);
        // No chip and no keyword, so rows of every stage in the tab are opened.
        const auto answer = testsupport::runTask(allPages(execution, status, member, std::nullopt, QString()));
        QVERIFY(answer.finished && !answer.error);
        // Without this check an empty list would pass, as the loop below would have nothing to
        // compare.
        QVERIFY(!answer.value->isEmpty());
        if (!firstCase.isEmpty())
            QCOMPARE(textOf(answer.value->first().row.caseId), firstCase);
        for (const ListRow &r : *answer.value) {
            const QString id = textOf(r.row.caseId);
            const auto page = testsupport::runTask(caseService().getCaseInfo(id));
            QVERIFY2(page.finished && !page.error, qPrintable(id));
            const CaseInfoDetail &c = *page.value;
            QCOMPARE(textOf(c.caseId), id);
            QCOMPARE(textOf(c.debtorName), textOf(r.row.debtorName));
            // An amount missing from the case page becomes -1, so it cannot be taken for a row
            // whose amount is 0.
            QCOMPARE(c.sueAmount.value_or(-1), r.row.sueAmount);
            // The two stages are compared by their status codes, the same form in which the lists
            // and chips are checked.
            QCOMPARE(getLitigationStatusCode(c.caseStage), getLitigationStatusCode(r.row.litigationStatus));
        }
    }

    // The home page's tiles lead to the litigation section's tabs with a chip chosen, so they count what
    // the user's own chips there count, stage by stage and in total.
    void homeTilesAgreeWithChips_data() {
        QTest::addColumn<int>("statusValue");
        QTest::newRow("处置中") << int(CaseStatus::doing);
        QTest::newRow("已完成") << int(CaseStatus::completed);
    }
    void homeTilesAgreeWithChips() {
        QFETCH(int, statusValue);
        const auto status = CaseStatus(statusValue);
        // The chip numbers by stage code, filled from the chips and then looked up for each tile.
        QHash<QString, qint64> perStage;
        qint64 total = 0;
        // The execution flag is false: the tiles are held against the litigation section, not the
        // execution section.
        const auto options = testsupport::runTask(chipOptions(false, status, kDemoUser));
        QVERIFY(options.finished && !options.error);
        total = options.value->caseCount;
        // Adds instead of assigning, so two chips that map to the same code count together. A chip
        // without a number adds nothing.
        for (const auto &o : options.value->litigationStatusList)
            perStage[getLitigationStatusCode(o.status)] += o.number.value_or(0);
        const auto tiles = testsupport::runTask(caseStatusService().getCaseInfoByEmployee(kLawFirm));
        QVERIFY(tiles.finished && !tiles.error);
        const PageCaseStatusInfo home = convertPageCaseStatus(*tiles.value);
        // One answer carries the tiles of both tabs. Any status other than 处置中 takes the completed
        // group, which fits the two rows of this test.
        const PageCaseStatus &group = status == CaseStatus::doing ? home.process : home.completed;
        QCOMPARE(group.count, total);
        // Two empty sides would agree without showing anything.
        QVERIFY(total > 0);
        for (const PageCaseStatus &tile : group.children) {
            QVERIFY(tile.status);
            // A stage without a chip is looked up as 0, so a tile for it passes only if it shows 0
            // too. A tile with a number but no chip to lead to is therefore an error.
            QCOMPARE(tile.count, perStage.value(getLitigationStatusCode(tile.status)));
        }
    }

    // Every form of the case work opens on a case of the demo: the platform names each case's next
    // steps, which the update page offers (a second instance or a retrial adds its own judgments),
    // and the case page offers its action.
    void caseWorkReachesEveryForm_data() {
        QTest::addColumn<QString>("caseId");
        // The choices in the order in which they are offered, separated by a bar. A choice with a
        // title of its own is written as that title, line break included; any other is written as
        // its first status code. "412|431|495" thus means three choices without titles, and a
        // changed order fails as well.
        QTest::addColumn<QString>("choices"); // the update page's choices, by label or status code
        QTest::addColumn<QString>("action");  // the case page's button
        QTest::addColumn<QString>("company"); // the organisation selected (the law firm where not given)
        QTest::newRow("filing and judgment") << u"c1001"_s << u"412|431|495"_s << u"更新案件状态"_s << QString();
        QTest::newRow("judgment carried out, settlement; execution to start")
            << u"c1003"_s << u"496|498"_s << u"启动执行"_s << QString();
        QTest::newRow("judgment, withdrawal with and without repayment")
            << u"c1004"_s << u"431|495|494|493"_s << u"更新案件状态"_s << QString();
        QTest::newRow("execution filed or refused") << u"c1010"_s << u"520|591"_s << u"更新案件状态"_s << QString();
        QTest::newRow("execution ended or closed") << u"c1013"_s << u"592|593"_s << u"更新案件状态"_s << QString();
        QTest::newRow("second instance") << u"c1041"_s << u"496|二审判决\n（胜诉）|二审判决\n（败诉）"_s
                                         << u"二审判决"_s << QString();
        QTest::newRow("retrial") << u"c1043"_s << u"496|再审判决\n（胜诉）|再审判决\n（败诉）"_s << u"再审判决"_s << QString();
        // 之江律所 ("1002") resumes the execution of a case whose execution ended.
        QTest::newRow("resumed execution") << u"c1085"_s << u"520"_s << u"恢复执行"_s << u"1002"_s;
    }
    void caseWorkReachesEveryForm() {
        QFETCH(QString, caseId);
        QFETCH(QString, choices);
        QFETCH(QString, action);
        QFETCH(QString, company);
        // The organisation is one of the demo user's, as the home page's switch offers it.
        const auto mine = testsupport::runTask(addressService().getMyCompanyData());
        QVERIFY(mine.finished && !mine.error);
        const QString wanted = company.isEmpty() ? kLawFirm : company;
        // Looks the organisation up by its id in the user's own list. An id the user does not
        // belong to fails with that id in the message, before the iterator is used.
        const auto found = std::find_if(mine.value->begin(), mine.value->end(), [&](const Company &c) { return c.id == wanted; });
        QVERIFY2(found != mine.value->end(), qPrintable(wanted));
        const Company firm = *found;
        // The statuses and the button checked below are those of a law firm, so a company of
        // another kind would make the expected values meaningless.
        QCOMPARE(firm.companyType(), CompanyType::lawFirm);
        // The update page's openers give the statuses to offer where the organisation resumes executions.
        const auto shown = testsupport::runTask(caseService().getCaseInfo(caseId));
        QVERIFY(shown.finished && !shown.error);
        LitigationStatusUpdateModel model(caseId);
        // The case page was loaded first because its stage decides, together with the
        // organisation, which statuses the model starts with. This is how the row for the resumed
        // execution gets its single choice 520.
        QVERIFY(testsupport::runTask(model.initData(litigationaccess::initStatusListFor(firm.id, shown.value->caseStage)))
                    .finished);
        // A finished task only says that loading came to an end. The model also has to be idle
        // before its choices and its case detail are worth reading.
        QVERIFY(model.isIdle());
        QStringList offered;
        // A choice with neither a title nor a status code does not stop the loop: value(0) gives a
        // default for an empty list, and the odd entry then shows up in the comparison.
        for (const CaseDealProcess &c : model.choices())
            offered << c.title.value_or(getLitigationStatusCode(c.taskDefinitionKey.value(0)));
        QCOMPARE(offered.join(u'|'), choices);
        // The button depends on the case and on the organisation looking at it, so both are
        // passed. The case detail is the one the model loaded itself.
        QCOMPARE(LitigationCaseAction::forCase(*model.caseDetail(), firm).text, action);
    }

    // The case materials hold a document template, whose detail opens.
    void caseCatalogueHoldsATemplate() {
        // The package, the case and the third id have to belong together in the data set.
        const auto catalogue =
            testsupport::runTask(caseService().getCaseDocTemplateList(u"demo-pkg-1"_s, u"c1001"_s, u"demo-pe-1"_s));
        QVERIFY(catalogue.finished && !catalogue.error);
        std::optional<QString> template_;
        // Goes through all groups and keeps the first template found; the test for an empty
        // template_ leaves later ones aside. The underscore is there because the plain word is a
        // C++ keyword.
        for (const CaseDocTemplateInfo &group : *catalogue.value)
            for (const CaseDocTemplateDetail &d : group.evidenceDetails)
                if (d.isTemplate && !template_)
                    template_ = d.id;
        QVERIFY(template_);
        const auto detail = testsupport::runTask(caseService().getTemplateDetail(*template_));
        QVERIFY(detail.finished && !detail.error);
        // The catalogue and the detail must both call the document a template, as the id alone
        // would also open some other kind of document.
        QVERIFY(detail.value->isTemplate);
    }

    // The court-attached mediation reviews: the counters add up to the list, and every listed review's
    // detail opens.
    void mediationReviewsOpen() {
        const QString org = u"demo-org-2"_s;
        const auto counts = testsupport::runTask(mediateService().getMediateReviewCondition(org));
        QVERIFY(counts.finished && !counts.error);
        qint64 total = 0;
        // The counters are added up over all review statuses, to be compared with the list asked
        // for without a status.
        for (const CaseReviewCountInfo &c : *counts.value)
            total += c.number;
        // Only page 1 is read, so the reviews of this organisation have to fit on one page for the
        // total to agree.
        const auto page = testsupport::runTask(mediateService().getCaseReviewList(QString(), org, 1, std::nullopt));
        QVERIFY(page.finished && !page.error);
        QCOMPARE(qint64(page.value->content.size()), total);
        // Rules out an empty list and empty counters, which would agree and leave the loop below
        // without work.
        QVERIFY(total > 0);
        for (const MediateInfo &m : page.value->content) {
            const QString id = m.mediateId;
            const auto detail = testsupport::runTask(mediateService().getCaseReviewDetail(id));
            QVERIFY2(detail.finished && !detail.error, qPrintable(id));
            // The id is plain in the list and optional in the detail. QCOMPARE needs the same type
            // on both sides, hence the wrapping; a detail without an id fails.
            QCOMPARE(detail.value->mediateId, std::optional(id));
            QCOMPARE(detail.value->reviewStatus, m.reviewStatus);
        }
    }

    // The court-attached mediation lists: each status tab has cards of its own, and each card opens its
    // own case (the record the case page and the update form show, and the history of that case, whose
    // last step is the card's status).
    void mediationCasesAreTheirOwn() {
        // Declared outside the loop over the tabs, so a card that turns up under two statuses is
        // caught, not just one repeated within a tab.
        QSet<QString> seen;
        for (const char *status : {"0", "1", "2"}) {
            // The status and the organisation travel as texts in the example object, and the tab
            // is chosen by nothing else.
            json::object example{{"mediateStatus", status}, {"lawyerCoId", "demo-org-2"}};
            const auto page = testsupport::runTask(mediateService().filterMediateInfo(1, example));
            QVERIFY2(page.finished && !page.error, status);
            // Each of the three tabs needs a card of its own. The status is the message, so a
            // failure names the empty tab.
            QVERIFY2(!page.value->content.isEmpty(), status);
            for (const MediateInfo &m : page.value->content) {
                QVERIFY2(!seen.contains(m.mediateId), qPrintable(m.mediateId));
                seen.insert(m.mediateId);
                const auto detail = testsupport::runTask(mediateService().getMediateDetail(m.mediateId));
                QVERIFY2(detail.finished && !detail.error, qPrintable(m.mediateId));
                QCOMPARE(detail.value->mediateId, std::optional(m.mediateId));
                QCOMPARE(detail.value->caseId, std::optional(m.caseId));
                QCOMPARE(detail.value->debtorName, m.debtorName);
                // The same value goes by two names: mediateStage in the detail and mediationStatus
                // on the card.
                QCOMPARE(detail.value->mediateStage, m.mediationStatus);
                // The history is asked for by the id of the case, while the detail above is asked
                // for by the id of the mediation. A card has to carry both, and each must lead to
                // the same matter.
                const auto history = testsupport::runTask(mediateService().getTimeLine(m.caseId));
                QVERIFY2(history.finished && !history.error && !history.value->isEmpty(), qPrintable(m.caseId));
                // The history has its latest step first, so its first entry is the one that must
                // agree with the card.
                QCOMPARE(history.value->first().mediationStatus, m.mediationStatus);
            }
        }
    }

    // The external mediation organisation's home tiles count the cases of the packages each tab lists,
    // and a package's "(N件)" is the number of cases it opens.
    void externalMediationTilesCountItsCases_data() {
        QTest::addColumn<QString>("status");
        // The key under which the tile stands in the JSON form of the home page's answer.
        QTest::addColumn<QString>("tile");
        QTest::newRow("待接单") << u"0"_s << u"waitReceive"_s;
        QTest::newRow("调解中") << u"1"_s << u"mediation"_s;
        QTest::newRow("已完成") << u"2"_s << u"end"_s;
    }
    void externalMediationTilesCountItsCases() {
        QFETCH(QString, status);
        QFETCH(QString, tile);
        const QString org = u"demo-org-3"_s;
        const auto tiles = testsupport::runTask(caseService().getMediationByCompanyId(org));
        QVERIFY(tiles.finished && !tiles.error);
        const auto packages =
            testsupport::runTask(mediateService().getExternalMediationList(org, 1, u"1"_s, QString(), status));
        QVERIFY(packages.finished && !packages.error);
        qint64 cases = 0;
        for (const CaseAssetPackageInfo &p : *packages.value) {
            // The tile counts cases and not packages, so the sizes are added up. Packages of 3 and
            // 2 cases make a tile of 5.
            cases += p.pkgSize;
            // The packages are opened only under status "1"; for the other two, the sizes the
            // packages state are compared with the tile and nothing more.
            if (status != u"1")
                continue;
            const auto rows = testsupport::runTask(
                mediateService().getExternalMediationCaseList(p.id, org, 1, u"1"_s, QString(), status));
            QVERIFY(rows.finished && !rows.error);
            // The size a package states has to be the number of rows it opens. Only page 1 is
            // asked for, so a package may not hold more cases than one page does.
            QCOMPARE(qint64(rows.value->size()), p.pkgSize);
        }
        // Both at() and to_number() throw when the tile is missing or is not a whole number, so a
        // misspelt key cannot pass as a count of 0.
        QCOMPARE(tiles.value->toJson().at(tile.toStdString()).to_number<qint64>(), cases);
    }

    // The external mediation reviews: each chip counts the cards of its status, 全部 lists them all, and
    // every card opens its own review.
    void externalMediationReviewsAgreeWithChips() {
        const QString org = u"demo-org-3"_s;
        const auto counts = testsupport::runTask(mediateService().getExternalMediationReviewCondition(org, u"1"_s));
        QVERIFY(counts.finished && !counts.error);
        qint64 total = 0;
        for (const CaseReviewCountInfo &c : *counts.value) {
            total += c.number;
            // Each chip's list is asked for with the chip's own status code, and the number of its
            // cards is compared with the number on the chip. Both are read from page 1.
            const auto cards = testsupport::runTask(mediateService().getExternalMediationReviewList(
                QString(), org, 1, caseReviewStatusCode(c.reviewStatus), u"1"_s));
            QVERIFY(cards.finished && !cards.error);
            QCOMPARE(qint64(cards.value->size()), c.number);
            for (const CaseReviewItemData &card : *cards.value)
                QCOMPARE(card.reviewStatus, c.reviewStatus);
        }
        // No status stands for 全部. The list has to be as long as all chips together, so a review
        // whose status has no chip would make it too long.
        const auto all = testsupport::runTask(
            mediateService().getExternalMediationReviewList(QString(), org, 1, std::nullopt, u"1"_s));
        QVERIFY(all.finished && !all.error);
        QCOMPARE(qint64(all.value->size()), total);
        QVERIFY(total > 0);
        for (const CaseReviewItemData &card : *all.value) {
            const QString id = card.id.value_or(QString());
            // The detail comes from the litigation service, although the list came from the
            // mediation service. The ids therefore have to be known to both calls.
            const auto detail = testsupport::runTask(litigationService().getCaseReviewDetail(id));
            QVERIFY2(detail.finished && !detail.error, qPrintable(id));
            QCOMPARE(detail.value->id, card.id);
            QCOMPARE(detail.value->reviewStatus, card.reviewStatus);
        }
    }

    // Every row of 调解中 opens its own case: the page shows the row's number, debtor and amounts.
    void externalMediationRowsOpenTheirOwnCase() {
        const QString org = u"demo-org-3"_s;
        // The same organisation and status are used for the packages and for their cases, so the
        // rows opened are those a user reaches through this tab.
        const auto packages =
            testsupport::runTask(mediateService().getExternalMediationList(org, 1, u"1"_s, QString(), u"1"_s));
        QVERIFY(packages.finished && !packages.error);
        // Shared by all packages, so a case listed in two of them is reported.
        QSet<QString> seen;
        for (const CaseAssetPackageInfo &p : *packages.value) {
            const auto rows = testsupport::runTask(
                mediateService().getExternalMediationCaseList(p.id, org, 1, u"1"_s, QString(), u"1"_s));
            QVERIFY(rows.finished && !rows.error);
            for (const ExternalMediationInfo &row : *rows.value) {
                const QString id = row.caseId.value_or(QString());
                QVERIFY2(!seen.contains(id), qPrintable(id));
                seen.insert(id);
                const auto page = testsupport::runTask(mediateService().getExternalMediationDetail(id, org));
                QVERIFY2(page.finished && !page.error, qPrintable(id));
                QCOMPARE(page.value->caseId, row.caseId);
                QCOMPARE(page.value->caseNo, row.caseNo);
                // The page must name the package the row was found in. This catches a page that
                // has the right case but belongs to another package.
                QCOMPARE(page.value->assetPackageId, p.id);
                QCOMPARE(page.value->delegationAmount, row.delegationAmount);
                QCOMPARE(page.value->remainingAmount, row.remainingAmount);
                QVERIFY2(!page.value->debtorDtoList.isEmpty(), qPrintable(id));
                // The row shows one debtor while the page holds a list of them. The first in that
                // list is the one the row has to name; the check before it makes sure that there
                // is a first.
                QCOMPARE(page.value->debtorDtoList.first().debtorName, row.debtorName);
            }
        }
        // With a single row, a demo that answered every request with the same fixed page would
        // pass. At least two different cases are needed to show that the page follows the row.
        QVERIFY(seen.size() > 1);
    }

    // What is uploaded is what the demo serves back under the new id, at its preview and download
    // addresses, one id per file: a new avatar shows the picture that was picked.
    void uploadsAreServedBack() {
        // The folder and all files in it are removed when the test returns, on a failed check too.
        // The downloads are written here as well.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QStringList paths;
        QList<QByteArray> contents;
        // Two formats and two names in Chinese characters. The names check that a file name
        // outside ASCII survives the upload, and the suffix decides in which format the picture is
        // saved.
        for (const auto &[name, colour] : {std::pair{u"头像.png"_s, Qt::red}, std::pair{u"照片.jpg"_s, Qt::blue}}) {
            QImage image(40, 30, QImage::Format_RGB32);
            image.fill(colour);
            paths.append(dir.filePath(name));
            QVERIFY(image.save(paths.last()));
            // The file is read back because its bytes are what gets compared later. The picture in
            // memory would not do: a JPEG loses detail when saved, and the encoded bytes exist
            // only in the file.
            QFile f(paths.last());
            QVERIFY(f.open(QIODevice::ReadOnly));
            contents.append(f.readAll());
        }
        const auto one = testsupport::runTask(fileService().upload(paths[0]));
        QVERIFY(one.finished && !one.error);
        // The id has to be a new one and not the fixed "demo-voucher", which would be served with
        // other content than the file sent.
        QVERIFY(one.value->id && *one.value->id != u"demo-voucher"_s);
        QCOMPARE(one.value->fileName, std::optional(u"头像.png"_s));
        QCOMPARE(one.value->fileSuffix, std::optional(u"png"_s));
        // Sends both files in one request, the first of them for the second time. The same content
        // must still get a new id.
        const auto several = testsupport::runTask(fileService().multiUpload(paths));
        QVERIFY(several.finished && !several.error);
        QCOMPARE(several.value->size(), 2);

        // Pairs each answer with the bytes it must give back. The first picture appears twice,
        // once from each kind of upload, and the order of the second answer has to follow the
        // order of the paths.
        const QList<std::pair<FileUploadInfo, QByteArray>> stored{
            {*one.value, contents[0]}, {several.value->at(0), contents[0]}, {several.value->at(1), contents[1]}};
        QSet<QString> ids;
        for (const auto &[info, bytes] : stored) {
            const QString id = info.id.value_or(QString());
            ids.insert(id);
            const auto preview = testsupport::runTask(fileService().previewFile(id));
            // The preview itself is optional inside the outcome, so a call can finish without an
            // error and still bring nothing. All three are checked before the double dereference
            // below.
            QVERIFY2(preview.finished && !preview.error && preview.value->has_value(), qPrintable(id));
            QCOMPARE(**preview.value, bytes);
            // Named after the id, so the three downloads do not overwrite each other and none
            // replaces a file that was uploaded.
            const QString target = dir.filePath(id + u".download"_s);
            const auto download = testsupport::runTask(fileService().downloadFile(id, target));
            QVERIFY2(download.finished && !download.error, qPrintable(id));
            QFile f(target);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), bytes);
        }
        // Three uploads, three ids. An id used twice would make the set smaller, even where the
        // content is the same.
        QCOMPARE(ids.size(), 3);
    }

    // One article's body holds a JPEG, a PNG, a GIF and a long picture, each served at the address its
    // <img> names.
    void articleCarriesPictures() {
        const auto article = testsupport::runTask(informationService().information(u"news-9"_s));
        QVERIFY(article.finished && !article.error);
        const QString body = article.value->content;
        // Matches only an image tag whose source follows directly after the tag name, in double
        // quotes. The article in the data set has to keep that form, or its pictures are not found
        // and the comparison of formats fails.
        QRegularExpression source(u"<img src=\"([^\"]+)\""_s);
        QStringList formats;
        bool tall = false;
        QNetworkAccessManager http;
        for (const QRegularExpressionMatch &m : source.globalMatch(body)) {
            // The address has to start with a slash, as it is appended to the base address. A full
            // address in the article would lead away from the demo.
            QVERIFY2(m.captured(1).startsWith(u'/'), qPrintable(m.captured(1)));
            std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(QUrl(demo->baseUrl() + m.captured(1)))));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            // A reply that is already finished would never emit its signal again, so its state is
            // asked first and the wait is used only when it is still open.
            QVERIFY(reply->isFinished() || finished.wait(10000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            const QByteArray bytes = reply->readAll();
            QBuffer buffer;
            buffer.setData(bytes);
            QImageReader reader(&buffer);
            // Determined from the bytes received, not from a file name. It is compared below with
            // the type in the header, so a PNG announced as a JPEG fails even though it could be
            // drawn.
            const QByteArray format = reader.format();
            const QImage image = reader.read();
            QVERIFY2(!image.isNull(), qPrintable(m.captured(1) + u' ' + reader.errorString()));
            QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(), "image/" + format);
            formats.append(QString::fromLatin1(format));
            // Counts as long when the height is at least five times the width. A picture of 750 by
            // 5680 passes, since five times 750 is 3750.
            tall = tall || image.height() >= 5 * image.width();
        }
        formats.sort();
        // The formats are sorted first, so the order of the pictures in the article is free. The
        // long picture adds the second JPEG or stands for the first. The extra parentheses keep
        // the commas of the list from being read as separate macro arguments.
        QCOMPARE(formats, (QStringList{u"gif"_s, u"jpeg"_s, u"jpeg"_s, u"png"_s}));
        QVERIFY(tall);
    }

    // The article's page draws every one of its pictures (each decoded, none refused), the long one
    // when the body is scrolled down to it.
    void articlePicturesShowInItsPage() {
        InformationInfo item;
        // Only the id is filled in. The text and the pictures must come from the page's own
        // request.
        item.id = u"news-9"_s;
        NewsDetailPage page(item);
        page.resize(1000, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        NewsBodyBrowser *body = nullptr;
        // The body is fetched anew on each try, as there is none until the article has arrived.
        // The text has to name the long picture before the loop below starts looking for places in
        // it.
        QTRY_VERIFY((body = page.body()) && body->toHtml().contains(u"demo-article-long"_s));
        // Without this variable the test only checks the pictures and saves no images.
        const QString dir = qEnvironmentVariable("SCREENSHOT_DIR");
        for (const char *id : {"demo-article-photo", "demo-article-chart", "demo-article-map", "demo-article-long"}) {
            const QUrl url(demo->baseUrl() + u"/file-service/file/preview/"_s + QLatin1String(id));
            QTRY_VERIFY_WITH_TIMEOUT(body->picturePlace(url).isValid(), 10000);
            // Scrolls to the picture before waiting for it, since the long one is expected only
            // once the body has been moved down to it.
            body->verticalScrollBar()->setValue(int(body->picturePlace(url).top()));
            // Waits for either outcome, drawn or refused. A refusal then fails at the next line
            // straight away, with the picture's id, and does not use up the ten seconds.
            QTRY_VERIFY2_WITH_TIMEOUT(body->hasPicture(url) || body->pictureRefused(url), id, 10000);
            QVERIFY2(!body->pictureRefused(url), id);
            // The body in a window 1000 wide has room for 750, so this picture may not be scaled
            // and has to keep its full height of 5680.
            if (QLatin1String(id) == "demo-article-long") // narrower than the body: whole, at its own size
                QTRY_COMPARE_WITH_TIMEOUT(body->pictureSize(url), QSize(750, 5680), 10000);
            if (dir.isEmpty())
                continue;
            // Laid out again with the picture's own size, then shown from its top.
            QTRY_VERIFY(body->picturePlace(url).isValid());
            testsupport::settleForPicture();
            // The place is asked for again because the layout changes once the real size of a
            // picture is known; the earlier position could be far off. The 40 pixels leave some of
            // the text above the picture in view.
            body->verticalScrollBar()->setValue(int(body->picturePlace(url).top()) - 40);
            testsupport::settleForPicture();
            page.grab().save(dir + u"/demo_article_"_s + QLatin1String(id) + u".png"_s);
        }
    }

    // The repayment list's chips count the cards it shows, and each status chip lists only the bills
    // of its own status (a void bill reads as 已作废), for every organisation with a 还款 section.
    void repaymentChipsListTheirOwnBills_data() {
        QTest::addColumn<QString>("businessType");
        QTest::addColumn<QString>("company");
        QTest::newRow("杭州明衡律师事务所") << u"2"_s << kLawFirm;
        QTest::newRow("西湖区人民调解委员会") << u"1"_s << u"demo-org-2"_s;
        QTest::newRow("浙江之江律师事务所") << u"2"_s << u"1002"_s;
    }
    void repaymentChipsListTheirOwnBills() {
        QFETCH(QString, businessType);
        QFETCH(QString, company);
        // The chips and the lists are asked for with the same business type and organisation, so
        // their numbers refer to the same bills.
        const auto condition =
            testsupport::runTask(caseService().getRepaymentSearchCondition(businessType, company, QString()));
        QVERIFY(condition.finished && !condition.error);
        // The empty last argument asks for the bills of every status. The lists by status are
        // later held against this one.
        const auto all =
            testsupport::runTask(caseService().getRepaymentList(businessType, company, 1, QString(), QString()));
        QVERIFY(all.finished && !all.error);
        QCOMPARE(condition.value->totalElements, qint64(all.value->size()));
        QSet<QString> listed;
        for (const auto &[status, n] : condition.value->processNumber) {
            // A status without a code would become the empty text, which asks for the unfiltered
            // list. The check of each bill's status would then report the bills that do not
            // belong.
            const QString code = getCaseRepaymentStatusCode(status).value_or(QString());
            const auto cards =
                testsupport::runTask(caseService().getRepaymentList(businessType, company, 1, QString(), code));
            QVERIFY(cards.finished && !cards.error);
            // The message gives the name of the status, the number on its chip and the number of
            // cards, as the row name shows the organisation alone.
            QVERIFY2(qint64(cards.value->size()) == n,
                     qPrintable(u"%1(%2) lists %3"_s.arg(getCaseRepaymentStatusDesc(status)).arg(n).arg(cards.value->size())));
            for (const CaseRepaymentInfo &bill : *cards.value) {
                // Written as a QVERIFY2 so that the message can give the names of both statuses
                // and the case, where a plain comparison would not say which bill is wrong.
                QVERIFY2(bill.repaymentStatus == status,
                         qPrintable(u"%1 lists %2 (%3)"_s.arg(getCaseRepaymentStatusDesc(status), textOf(bill.caseId),
                                                              getCaseRepaymentStatusDesc(bill.repaymentStatus))));
                // Bills are remembered by their case id. Two bills of one case would count once
                // here and twice in the full list, so the data set needs a case of its own for
                // each bill.
                listed.insert(textOf(bill.caseId));
            }
        }
        QCOMPARE(qint64(listed.size()), qint64(all.value->size())); // every bill has its chip
    }

    // The demo build's download address ("软件下载", "立即更新") is the demo's own page, beside its API.
    void servesItsDownloadPage() {
        QNetworkAccessManager http;
        // The base address ends in "/api", which is 4 characters. Cutting them off leaves the root
        // of the demo, where the page lies beside the API.
        const QUrl page(demo->baseUrl().chopped(4) + QStringLiteral("/download.html"));
        std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(page)));
        QSignalSpy finished(reply.get(), &QNetworkReply::finished);
        QVERIFY(reply->isFinished() || finished.wait(5000));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        // Only the beginning is compared, because the header may go on with a character set.
        QVERIFY(reply->header(QNetworkRequest::ContentTypeHeader).toString().startsWith(QStringLiteral("text/html")));
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(QStringLiteral("软件下载")));
    }

    // The offered build's address ("立即更新") is the demo's own download page too, on the port the demo
    // listens on.
    void versionAnswerLeadsToItsDownloadPage() {
        // The coroutine lambda is called on the spot and captures nothing. A capture would live in
        // the lambda object, which is gone at the end of the statement.
        const auto outcome = testsupport::runTask([]() -> QCoro::Task<AppRemoteVersionInfo> {
            co_return co_await appVersionService().checkAppVersion(QStringLiteral("3"), QStringLiteral("demo"),
                                                                   QStringLiteral("1"));
        }());
        QVERIFY(outcome.finished && !outcome.error);
        QVERIFY(outcome.value->hasUpdate);
        // Compared with the complete address, port included. The step in the sign-in road accepts
        // any port, so this is where an address with a fixed port would be found.
        QCOMPARE(outcome.value->path,
                 std::optional<QString>(demo->baseUrl().chopped(4) + QStringLiteral("/download.html")));
    }

    // The qualification's certificate category is what the user typed into the form (a text such as
    // "专职律师"), so the status page shows words, not a bare code.
    void qualificationCategoryIsText() {
        // Reads the qualification of whichever user the demo has signed in at this point, so an
        // earlier test that changes the user has to change back.
        const auto outcome = testsupport::runTask([]() -> QCoro::Task<CertificationInfo> {
            co_return co_await userService().getCertification();
        }());
        QVERIFY(outcome.finished && !outcome.error);
        const QString type = outcome.value->type;
        // Checked on its own because the pattern below needs at least one digit: an empty text
        // would not match it and would pass as words.
        QVERIFY(!type.isEmpty());
        QVERIFY2(!QRegularExpression(QStringLiteral("^\\d+$")).match(type).hasMatch(), qPrintable(type));
    }

    // The newest notice's "点击查看详情" finds its detail: the record by the notice's id, with its title and more of its
    // text than the notice shows.
    void newestNoticeHasItsDetail() {
        const auto newest = testsupport::runTask(informationService().noticeInformation(QString()));
        QVERIFY(newest.finished && !newest.error);
        // Uses the id the notice has just given, so the newest notice can change in the data set
        // without a change here.
        const auto detail = testsupport::runTask(informationService().information(newest.value->id));
        QVERIFY2(detail.finished && !detail.error, qPrintable(newest.value->id));
        QCOMPARE(detail.value->id, newest.value->id);
        QCOMPARE(detail.value->title, newest.value->title);
        // The notice may show a shortened text, so only its first 40 characters have to open the
        // full article. A shorter notice is compared whole.
        QVERIFY(detail.value->content.startsWith(newest.value->content.left(40)));
    }

    // Every notice of the demo that offers "查看详情" leads to the record it speaks of: the page it opens
    // loads that record, and the record says what the notice says.
    void everyNoticeLeadsToItsOwnRecord_data() {
        QTest::addColumn<QString>("title");
        // Also selects the branch in record() that does the loading. A new value here needs a
        // branch there, or it is treated as feedback.
        QTest::addColumn<QString>("shows"); // what the opened page loads, as one text
        // The keys of the notice's content, separated by a blank. Their values, joined in the same
        // way, are the text the record must give: for "资产包 案件数" that is the package's name, a
        // blank and its number of cases.
        QTest::addColumn<QString>("expected");
        QTest::newRow("案件审核通知") << u"案件审核通知"_s << u"debtor"_s << u"债务人"_s;
        QTest::newRow("公告推送") << u"公告推送"_s << u"article"_s << u"公告"_s;
        QTest::newRow("申请加入机构") << u"申请加入机构"_s << u"applicants"_s << u"申请人"_s;
        QTest::newRow("资产包申领确认") << u"资产包申领确认"_s << u"package"_s << u"资产包 案件数"_s;
        QTest::newRow("还款通知") << u"还款通知"_s << u"repayments"_s << u"还款金额"_s;
        QTest::newRow("加入机构审核结果") << u"加入机构审核结果"_s << u"join result"_s << u"结果"_s;
        QTest::newRow("问题反馈回复") << u"问题反馈回复"_s << u"feedback"_s << u"反馈 回复"_s;
    }
    void everyNoticeLeadsToItsOwnRecord() {
        QFETCH(QString, title);
        QFETCH(QString, shows);
        QFETCH(QString, expected);
        const auto messages = testsupport::runTask(messageService().getMessages(1, 40));
        QVERIFY(messages.finished && !messages.error);
        // Points into the list held by messages, which lives until the end of the test. If two
        // notices share a title, the later one in the list is used.
        const MessageInfo *message = nullptr;
        for (const MessageInfo &m : *messages.value)
            if (m.title() == title)
                message = &m;
        QVERIFY2(message, qPrintable(title));
        const NoticeAction action = noticeActionFor(*message);
        // A notice can be actionable and still open no page, so both are required before its
        // arguments are used.
        QVERIFY(action.actionable && action.opens);
        // What the notice says, in the words the record is compared with.
        QStringList said;
        for (const QString &key : expected.split(QLatin1Char(' '))) {
            // The lookup gives a null pointer for a key the notice lacks, and the message then
            // names the key. Text values are taken without their quotes; other values are written
            // as JSON, so the number 12 becomes "12".
            const json::value *v = message->content.if_contains(key.toStdString());
            QVERIFY2(v, qPrintable(key));
            said << (v->is_string() ? jsonutil::toQString(v->get_string()) : QString::fromUtf8(jsonutil::serialize(*v)));
        }
        const QString id = action.arguments.value(u"id"_s).toString();
        QString got;
        std::exception_ptr failure;
        // Loads the record a page would show and turns it into a text comparable with the notice.
        // The lambda captures by reference and is kept in a named variable, because the running
        // coroutine goes on using the lambda and the captured locals after its first suspension.
        const auto record = [&]() -> QCoro::Task<QString> {
            if (shows == u"debtor") {
                const CaseReviewInfo r = co_await litigationService().getCaseReviewDetail(id);
                co_return r.debtorName.value_or(QString());
            }
            if (shows == u"article")
                co_return (co_await informationService().information(id)).title;
            if (shows == u"applicants") {
                // This notice leads to an organisation and not to a single record, so it carries a
                // company id. Two answers are needed: the organisation for its name and the list
                // of those waiting.
                const QString company = action.arguments.value(u"companyId"_s).toString();
                const Company c = co_await addressService().getCompanyInfo(company);
                const QList<EmpApplyItem> waiting = co_await addressService().getNewApplyData(company);
                QStringList names;
                for (const EmpApplyItem &a : waiting)
                    names << a.employeeName.value_or(QString());
                // The applicant the notice names is among those waiting, in the organisation it names.
                co_return names.contains(said.value(0)) ? said.value(0) + u" @"_s + c.companyName.value_or(QString())
                                                        : names.join(u',');
            }
            if (shows == u"package") {
                // Gives the name and the size of the package with a blank between, in the order of
                // the two keys in the expected column. A missing package gives an empty name and
                // the default size, which then fails the comparison.
                const CaseApplyReceiveDetail d = co_await caseService().getCaseApplyDetail(id, std::nullopt);
                const auto p = d.assetPackageInfo.value_or(CaseAssetPackageInfo());
                co_return p.pkgName.value_or(QString()) + u' ' + QString::number(p.pkgSize);
            }
            if (shows == u"repayments") {
                // The amounts are written with two decimals and the unit, so 5000 reads
                // "5000.00元", the form the notice has to use. Several records would be joined by
                // commas and no longer equal the one amount in the notice, so the bill needs
                // exactly one.
                const CaseRepaymentInfoDetail bill = co_await caseService().getRepaymentBill(id);
                QStringList paid;
                for (const CaseRepaymentRecord &r : bill.repaymentRecordList)
                    paid << QString::number(r.repaymentAmount, 'f', 2) + u"元"_s;
                co_return paid.join(u',');
            }
            if (shows == u"join result") {
                const auto d = co_await addressService().getCompanyJoinReviewDetail(id);
                // A passed review is put into the word the notice uses. Any other outcome comes
                // back as its raw value, so the message shows what the record held.
                co_return d.reviewStatus() == CompanyReviewStatus::passed ? u"已通过"_s : d.approveStatus.value_or(u"-"_s);
            }
            // The remaining case. The whole history is loaded, as the feedback page shows a list,
            // and each entry becomes the advice, a blank and the reply.
            const QList<HelpFeedbackInfo> feedback = co_await userService().helpFeedList();
            QStringList history;
            for (const HelpFeedbackInfo &f : feedback)
                history << f.advice + u' ' + f.reply.value_or(QString());
            co_return history.join(u',');
        };
        const auto outcome = testsupport::runTask(record());
        QVERIFY(outcome.finished);
        if (outcome.error)
            QFAIL(qPrintable(outcomeText(outcome)));
        got = *outcome.value;
        // The applicant's text joins two notice values with " @", the name and the organisation,
        // though only the name is a key in the expected column. For feedback one entry of the
        // history has to match exactly; the entries are split at commas again, so the demo's
        // advice and replies may not contain a plain comma. The other records must equal the
        // notice's values as a whole.
        if (shows == u"applicants")
            QCOMPARE(got, said.value(0) + u" @"_s + jsonutil::toQString(message->content.at("机构").get_string()));
        else if (shows == u"feedback")
            QVERIFY2(got.split(u',').contains(said.join(u' ')), qPrintable(got));
        else
            QCOMPARE(got, said.join(u' '));
    }

    // Every notice of the demo opens a page whose every request the demo answers, whichever of the
    // user's organisations is chosen (a page asks some records by the organisation's kind): one the
    // data set lacks would show "加载失败".
    void everyNoticeIsAnsweredUnderEveryOrganisation() {
        // The routes have to be known before generateRoute() can build a page from a notice.
        AppRouter::registerAll();
        const auto companies = testsupport::runTask(addressService().getMyCompanyData());
        QVERIFY(companies.finished && !companies.error && !companies.value->isEmpty());
        const auto messages = testsupport::runTask(messageService().getMessages(1, 100));
        QVERIFY(messages.finished && !messages.error && !messages.value->isEmpty());
        QFile file(QStringLiteral(DEMO_DATA_DIR "/messages.json"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Compares the number answered with the number in the data file. If the demo grew beyond
        // the 100 asked for, or left some out, part of the notices would go untested without this
        // check.
        QCOMPARE(messages.value->size(), qsizetype(jsonutil::parse(file.readAll()).at("content").as_array().size()));
        CompanySelectModel &selection = CompanySelectModel::instance();
        selection.setSelectedCompanies(*companies.value);
        // The selection is one object for the whole program. The guard resets it also when a check
        // ends the test early, so later tests do not inherit an organisation.
        const auto unselect = qScopeGuard([&selection] { selection.reset(); });
        PlatformServer &server = demo->server();
        QStringList faults;
        for (const Company &company : *companies.value) {
            selection.upSelectedCompany(company);
            QCOMPARE(CompanySelectModel::sCompany()->id, company.id);
            // Cleared for each organisation, so that a miss is reported under the one that caused
            // it.
            demo->clearMisses();
            // Every notice's page at once, as the notice list opens it.
            std::vector<std::unique_ptr<QWidget>> pages;
            // The pages are opened without waiting for each other. They are owned by the vector,
            // which is destroyed at the end of each round, so no page of one organisation is left
            // when the next is selected.
            for (const MessageInfo &message : *messages.value) {
                const NoticeAction action = noticeActionFor(message);
                // Some notices have no page to open; they send no request and are passed over.
                if (!action.opens)
                    continue;
                // The router hands out a plain pointer, and the vector's unique_ptr takes it over
                // at once.
                pages.emplace_back(AppRouter::generateRoute({action.routeName, action.arguments}).page);
                QVERIFY2(pages.back(), qPrintable(action.describe()));
                pages.back()->resize(1000, 700);
                pages.back()->show();
            }
            QVERIFY(!pages.empty());
            // Until the pages ask nothing more: every request answered, and none new within the time
            // an answer's follow-up request takes to come.
            qsizetype asked = -1;
            // The start value -1 makes sure of a first round. Each round notes the number of
            // requests, waits until they are answered and then gives follow-up requests 300 ms to
            // appear. With 10 requests and one follow-up the count becomes 11 and a second round
            // runs; if it stays at 11, the loop ends. Running out of the 300 ms is the wanted
            // outcome, which is why that result is dropped.
            while (asked != server.requests().size()) {
                asked = server.requests().size();
                QVERIFY(server.waitUntilAnswered(10000));
                (void)QTest::qWaitFor([&] { return server.requests().size() != asked; }, 300);
            }
            // Collected over all organisations and checked at the end, so one run names all the
            // records the data set lacks.
            for (const QString &miss : demo->misses())
                faults << company.companyName.value_or(company.id) + u": "_s + miss;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    // The earnings agree wherever they show: the organisation's 累计收益 on the home page is the sum of
    // its ranking, and the user's 累计收益 window is the sum of the user's places in every ranking.
    void figuresAgree() {
        const auto run = []() -> QCoro::Task<QString> {
            const UserInfo user = co_await userService().getUserInfo();
            const QString me = user.employeeName.value_or(QString());
            const QList<OrganBillRankInfo> ranking = co_await withdrawalApplyService().getOrganBillRank();
            const QList<Company> companies = co_await addressService().getMyCompanyData();
            QStringList out;
            // Added up over all rankings, as the user may have a place in more than one
            // organisation.
            double mine = 0;
            for (const OrganBillRankInfo &org : ranking) {
                double sum = 0;
                for (const OrganBillRankItem &i : org.list) {
                    sum += i.totalAmount;
                    // The user is recognised by name. Another ranked employee with the same name
                    // would be added in too, so the data set has to keep this name unique in the
                    // rankings.
                    if (i.employeeName == me)
                        mine += i.totalAmount;
                }
                // A ranking is matched to an organisation by its name. One that is not among the
                // user's own is not compared with a home page figure, but still counts towards the
                // user's sum.
                for (const Company &c : companies) {
                    if (c.companyName.value_or(QString()) != org.companyName)
                        continue;
                    double total = -1;
                    try {
                        total = co_await expenditureService().getAllPaymentAmount(c.id);
                    } catch (...) {
                        continue; // an organisation whose earnings the home page does not show
                    }
                    // Compared in whole hundredths, since sums of decimals are rarely exact in
                    // binary: 0.1 + 0.2 and 0.3 differ as doubles, but both round to 30.
                    if (qRound64(total * 100) != qRound64(sum * 100))
                        out << org.companyName + u": home "_s + QString::number(total, 'f', 2) + u" ranking "_s +
                                   QString::number(sum, 'f', 2);
                }
            }
            const IncomeExpensesStatistics stats = co_await caseService().getSumByApplierId();
            // The figure can arrive as more than one number type, held in a variant, so each is
            // turned into a double before the comparison.
            const double settle = std::visit([](auto v) { return double(v); }, stats.settle);
            if (qRound64(settle * 100) != qRound64(mine * 100))
                out << u"window "_s + QString::number(settle, 'f', 2) + u" ranking "_s + QString::number(mine, 'f', 2);
            // Empty when all figures agree. Otherwise it lists every difference, with both
            // numbers, and not just the first.
            co_return out.join(u"; "_s);
        };
        const auto outcome = testsupport::runTask(run());
        QVERIFY(outcome.finished);
        if (outcome.error)
            QFAIL(qPrintable(outcomeText(outcome)));
        QCOMPARE(*outcome.value, QString());
    }

    // What the user changes stays for the rest of the run: each edit shows in the list that holds it.
    void editsAreKept_data() {
        QTest::addColumn<QString>("edit");
        // The text state() must give before the edit. Its form depends on the edit and is put
        // together there.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        // The short name stands at both ends because it is read from two answers, the
        // organisation's profile and the user's list of organisations. An edit has to reach both.
        QTest::newRow("organisation profile edited")
            << u"profile"_s << u"明衡律所 以金融不良资产清收为主业的综合性律师事务所。 明衡律所"_s
            << u"明衡 新的简介 明衡"_s;
        // The organisation's headcount ("成员人数") follows its members.
        QTest::newRow("join application approved")
            << u"approve"_s << u"2 吴律师,郑律师 6 成员人数6"_s << u"1 郑律师 7 吴律师 成员人数7"_s;
        // The application leaves the list here as well, but the members stay at 6. The "-" says
        // that the applicant is not a member, before and after.
        QTest::newRow("join application refused")
            << u"refuse"_s << u"2 吴律师,郑律师 6 - 成员人数6"_s << u"1 郑律师 6 - 成员人数6"_s;
        QTest::newRow("member removed") << u"remove"_s << u"6 李律师 成员人数6"_s << u"5 - 成员人数5"_s;
        QTest::newRow("bank card added") << u"card added"_s << u"2"_s << u"3 6222020000001234"_s;
        // The second part names the card while it is there and turns into "-" once it is gone, so
        // removing a different card would not pass.
        QTest::newRow("bank card unbound") << u"card unbound"_s << u"2 demo-card-2"_s << u"1 -"_s;
        // The number of registrations for December 2026, followed by the month still waiting to be
        // registered, or "none".
        QTest::newRow("December registered") << u"case index"_s << u"0 2026-12"_s << u"1 none"_s;
    }
    void editsAreKept() {
        QFETCH(QString, edit);
        QFETCH(QString, before);
        QFETCH(QString, after);
        // A demo of its own, so the edits leave the shared one as the data set has it.
        DemoPlatform own;
        QString error;
        QVERIFY2(own.load(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        QVERIFY2(own.start(0, &error), qPrintable(error));
        BuildConfig::setBaseUrlOverrideForTesting(own.baseUrl());
        // Declared after the demo it replaces, so it runs first when the test ends: the services
        // lead to the shared demo again before this one is destroyed. It also runs when a check
        // fails.
        const auto restore = qScopeGuard([] { BuildConfig::setBaseUrlOverrideForTesting(demo->baseUrl()); });

        const QString firm = kLawFirm;
        // Reads through the services whatever the edit should change and puts it into one text. It
        // is called before and after the edit. The captures are copies, and the lambda is a named
        // variable that outlives both runs, as the coroutine reads its captures from it.
        const auto state = [edit, firm]() -> QCoro::Task<QString> {
            if (edit == u"profile") {
                const Company c = co_await addressService().getCompanyInfo(firm);
                const QList<Company> mine = co_await addressService().getMyCompanyData();
                // Filled from the user's list of organisations, a different answer from the
                // profile above.
                QString listed;
                for (const Company &o : mine)
                    if (o.id == firm)
                        listed = o.nickName.value_or(QString());
                co_return c.nickName.value_or(QString()) + u' ' + c.companyDescription.value_or(QString()) + u' ' + listed;
            }
            if (edit == u"approve" || edit == u"refuse" || edit == u"remove") {
                const QList<EmpApplyItem> applications = co_await addressService().getNewApplyData(firm);
                QStringList waiting;
                for (const EmpApplyItem &a : applications)
                    waiting << a.employeeName.value_or(QString());
                // The count comes as bare JSON. Anything other than a whole number becomes -1 and
                // fails visibly in the comparison.
                const json::value count = co_await addressService().getApplyNum(firm);
                // The address book covers more than one organisation, so only the entries of this
                // firm are counted.
                const QList<AddressListItem> book = co_await addressService().getAddressListSearchData();
                QStringList members;
                for (const AddressListItem &c : book)
                    if (c.companyId == firm)
                        for (const Emp &e : c.empList)
                            members << e.employeeName.value_or(QString());
                // The person the edit is about: the member to be removed, or the applicant to be
                // approved or refused.
                const QString watched = edit == u"remove" ? u"李律师"_s : u"吴律师"_s;
                const Company profile = co_await addressService().getCompanyInfo(firm);
                const QString headcount = u" 成员人数"_s + QString::number(profile.totalPeople);
                // The removal says nothing about applications, so its text has only the number of
                // members, the watched name or "-", and the headcount.
                if (edit == u"remove")
                    co_return QString::number(members.size()) + u' ' + (members.contains(watched) ? watched : u"-"_s) +
                        headcount;
                // For an approval the name is added once the applicant is a member. For a refusal
                // " -" is added as long as he is not. If a refusal made him a member, the mark
                // would be missing and the comparison would fail.
                co_return QString::number(count.is_int64() ? count.get_int64() : -1) + u' ' + waiting.join(u',') +
                    u' ' + QString::number(members.size()) +
                    (edit == u"approve" && members.contains(watched)
                         ? u' ' + watched
                         : (edit == u"refuse" && !members.contains(watched) ? u" -"_s : QString())) +
                    headcount;
            }
            if (edit.startsWith(u"card")) {
                const QList<BankCardInfo> cards = co_await bankCardService().bankCardList();
                QString extra;
                // Looks for the very number that change() adds, so a new card with other content
                // does not pass on the count alone.
                for (const BankCardInfo &c : cards)
                    if (edit == u"card added" && c.bankCardNo == u"6222020000001234")
                        extra = u' ' + c.bankCardNo;
                if (edit == u"card unbound")
                    extra = std::any_of(cards.begin(), cards.end(), [](const BankCardInfo &c) { return c.id == u"demo-card-2"; })
                                ? u" demo-card-2"_s
                                : u" -"_s;
                co_return QString::number(cards.size()) + extra;
            }
            const QList<CaseIndexInfo> december = co_await caseService().getCaseIndexList(1, 12, 2026);
            // Stays "none" when the notify call throws, which is how it answers once nothing is
            // waiting; the row for December relies on this.
            QString pending = u"none"_s;
            try {
                const CaseIndexNotify n = co_await caseService().getCaseIndexNotify();
                pending = QStringLiteral("%1-%2").arg(n.reportYear).arg(n.reportMonth);
            } catch (...) {
            }
            co_return QString::number(december.size()) + u' ' + pending;
        };
        // Makes the one edit named by the row, through the same services the client uses. What the
        // calls return is not looked at, because only state() decides whether the edit was kept.
        const auto change = [edit, firm]() -> QCoro::Task<QString> {
            if (edit == u"profile") {
                co_await addressService().editOrganization(
                    {.companyDescription = u"新的简介"_s, .id = firm, .nickName = u"明衡"_s});
            } else if (edit == u"approve" || edit == u"refuse") {
                // The two outcomes are one call with a different code, "1" to approve and "2" to
                // refuse. The application is the one of the person watched in state().
                co_await addressService().handleApply(u"demo-apply-1"_s, edit == u"approve" ? u"1"_s : u"2"_s,
                                                      std::nullopt);
            } else if (edit == u"remove") {
                const HttpResponse r = co_await addressService().applyResign(u"demo-ec-2"_s);
                (void)r;
            } else if (edit == u"card added") {
                co_await bankCardService().addBankCard({.bankAccountName = u"张律师"_s,
                                                        .bankCardNo = u"6222020000001234"_s,
                                                        .bankId = u"ICBC"_s,
                                                        .bankName = u"中国工商银行"_s,
                                                        .city = u"杭州市"_s,
                                                        .cityId = u"330100"_s,
                                                        .openBank = u"杭州西湖支行"_s,
                                                        .province = u"浙江省"_s,
                                                        .provinceId = u"330000"_s,
                                                        .type = u"1"_s});
            } else if (edit == u"card unbound") {
                co_await bankCardService().deleteBank(u"demo-card-2"_s);
            } else {
                // The branch for "case index". It registers month 12 of 2026, the month whose list
                // state() reads and whose notice has to disappear.
                co_await caseService().saveCaseIndex(u"1"_s, u"1"_s, AddressInfo(u"330100"_s, u"杭州市"_s, {}, false),
                                                     std::nullopt, std::nullopt, true,
                                                     AddressInfo(u"330000"_s, u"浙江省"_s, {}, false), 12, 60, 2026,
                                                     u"1"_s);
            }
            co_return QString();
        };
        // Read once before the edit, so that the second reading shows the effect of the edit and
        // not something the data set had from the start.
        auto seen = testsupport::runTask(state());
        QVERIFY(seen.finished);
        if (seen.error)
            QFAIL(qPrintable(outcomeText(seen)));
        QCOMPARE(*seen.value, before);
        const auto done = testsupport::runTask(change());
        QVERIFY(done.finished);
        if (done.error)
            QFAIL(qPrintable(outcomeText(done)));
        // The same variable is used for the second reading, taken from the demo anew through the
        // services.
        seen = testsupport::runTask(state());
        QVERIFY(seen.finished);
        if (seen.error)
            QFAIL(qPrintable(outcomeText(seen)));
        QCOMPARE(*seen.value, after);
    }

    // A judgment taking effect on the demo's to-do day can be confirmed: the first case of "判决生效"
    // has the open step, so "确认生效" shows its form rather than "暂无数据".
    void judgmentTodoCanBeConfirmed() {
        // The date has to be the to-do day of the data set. If the judgments there are moved to
        // another day, the list is empty and the test stops here.
        const auto rows = testsupport::runTask(
            todoService().getCalendarEventDetailList(std::nullopt, u"CL0301"_s, QDate(2026, 12, 11), 1));
        QVERIFY(rows.finished && !rows.error && !rows.value->isEmpty());
        // A copy of the first row, whose case the model and the case page are then asked for.
        const CaseTodoInfo first = rows.value->first();
        JudgmentEffectiveUpdateModel model(first.caseId.value_or(QString()));
        QVERIFY(testsupport::runTask(model.initData()).finished);
        // The task finishes whether or not the case has the step to confirm. Being idle is what
        // tells a form that can be shown from a page without data; the message names the case.
        QVERIFY2(model.isIdle(), qPrintable(first.caseId.value_or(u"-"_s)));
        // The row names its case as the case page does.
        const auto shown = testsupport::runTask(caseService().getCaseInfo(first.caseId.value_or(QString())));
        QVERIFY(shown.finished && !shown.error);
        // Row and case page come from different answers, so their debtor and case number could
        // drift apart in the data set.
        QCOMPARE(first.debtorName, shown.value->debtorName);
        QCOMPARE(first.caseNo, shown.value->caseNo);
    }

    // The second account is not real-name verified and has no qualification: the client leads it
    // through the identity-card step first. What it submits waits for review; the demo user keeps his.
    void unverifiedAccountStartsTheQualification() {
        // The second account is optional in the demo, but this test cannot do without it.
        QVERIFY(!demo->unverifiedMobile().isEmpty());
        // Signs the usual user in again however the test ends. The demo is shared, and later calls
        // would otherwise be answered for the second account.
        const auto restore = qScopeGuard([] { (void)testsupport::runTask(signIn(demo->smsCode(), true)); });
        // Asked three times below, each time for the user signed in at that moment: the second
        // account before and after its submission, and then the first account.
        const auto certification = [] {
            return testsupport::runTask(
                []() -> QCoro::Task<CertificationInfo> { co_return co_await userService().getCertification(); }());
        };
        const auto second = testsupport::runTask(signIn(demo->smsCode(), true, demo->unverifiedMobile()));
        QVERIFY(second.finished && !second.error);
        QCOMPARE(second.value->mobile, demo->unverifiedMobile());
        QCOMPARE(second.value->isRealNameAuthentication, u"0"_s);
        const auto info = testsupport::runTask(userService().getUserInfo());
        QVERIFY(info.finished && !info.error);
        // The login answer and the user info must both say "0", since the next step is decided
        // from the user info.
        QCOMPARE(info.value->isRealNameAuthentication, u"0"_s);
        auto none = certification();
        QVERIFY(none.finished && !none.error);
        // Takes the status of the qualification and the real-name flag together. With no
        // qualification and a flag of "0", the identity card has to come before the qualification
        // form.
        QCOMPARE(
            certification::firstStep(certification::fromCode(none.value->status), info.value->isRealNameAuthentication),
            certification::Step::idCard);

        // The submission must not be accepted on the spot: the status read next has to be pending,
        // with the certificate number just sent.
        const auto added = testsupport::runTask(userService().addCertification(
            {.authorName = u"杭州市司法局"_s, .certificateId = u"13301202610019999"_s, .type = u"专职律师"_s}));
        QVERIFY(added.finished && !added.error);
        auto pending = certification();
        QVERIFY(pending.finished && !pending.error);
        QCOMPARE(certification::fromCode(pending.value->status), CertificationStatus::pending);
        QCOMPARE(pending.value->certificateId, u"13301202610019999"_s);

        // Changes user on the same demo, with the second account's submission still waiting. The
        // flag "1" and the succeeded status show that the submission was stored for its own
        // account only.
        const auto first = testsupport::runTask(signIn(demo->smsCode(), true));
        QVERIFY(first.finished && !first.error);
        QCOMPARE(first.value->isRealNameAuthentication, u"1"_s);
        auto verified = certification();
        QVERIFY(verified.finished && !verified.error);
        QCOMPARE(certification::fromCode(verified.value->status), CertificationStatus::succeed);
    }

    // The socket shares the HTTP port, as the client derives its address; the control endpoint
    // pushes a command to it.
    void pushReachesTheSocket() {
        QWebSocket socket;
        // Set up before the socket is opened, so that no message can arrive unnoticed.
        QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
        // The address is derived from the demo's base address by the build configuration and not
        // written out here, so the test also covers that derivation.
        socket.open(QUrl(buildConfig().socketUrl()));
        QTRY_VERIFY(socket.state() == QAbstractSocket::ConnectedState);
        // A STOMP frame is a command, its headers, an empty line and a closing NUL character. The
        // NUL is appended separately, because a string literal made into a QString by itself would
        // be easy to cut short at it.
        socket.sendTextMessage(QStringLiteral("CONNECT\naccept-version:1.2\n\n") + QChar(0));
        QTRY_COMPARE(received.size(), 1);
        // The answer to CONNECT is the first of the two messages counted below. The subscription
        // is sent only after it, as STOMP requires a connected session.
        QVERIFY(received.at(0).at(0).toString().startsWith(QStringLiteral("CONNECTED")));
        // No receipt is asked for, so nothing tells the client when the subscription is in force.
        // The loop below makes up for that by repeating the push.
        socket.sendTextMessage(QStringLiteral("SUBSCRIBE\nid:sub-0\ndestination:/user/queue/demo\n\n") + QChar(0));

        QNetworkAccessManager http;
        // The control address lies beside the API, so the 4 characters of "/api" are cut off
        // first.
        QNetworkRequest request(QUrl(demo->baseUrl().chopped(4) + QStringLiteral("/demo/push?command=1010101")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        // The subscription may still be on its way; push until the message arrives.
        for (int i = 0; i < 50 && received.size() < 2; ++i) {
            // A new request for each try. It must be answered with 200 even if nobody is
            // subscribed yet, so a failing endpoint is reported at once and not after the last
            // try.
            std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArray()));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(reply->isFinished() || finished.wait(5000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            // Waits up to 100 ms for the message before pushing again, and not at all if it came
            // while the reply was awaited. Fifty tries give the subscription about five seconds.
            if (received.size() < 2)
                received.wait(100);
        }
        QCOMPARE(received.size(), 2);
        // The body has to hold exactly this JSON text, without blanks, somewhere in the frame; the
        // headers around it are not checked.
        QVERIFY(received.last().at(0).toString().contains(QStringLiteral("{\"command\":\"1010101\"}")));
    }
};

// The tests open real pages, so a full widget application is needed, unlike for tests that only
// compare texts.
QTEST_MAIN(TestDemoPlatform)
#include "tst_demo_platform.moc"
