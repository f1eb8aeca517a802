// The demo platform with the repository's data set: every call of the sign-in road and of the main
// window's first screen, made by the client's own services, must succeed against it, and a wrong
// code must be refused the way the platform refuses it. Keeps demo/*.json in step with the client.
#include "config/build_config.h"
#include "net/service/address_service.h"
#include "net/service/case_service.h"
#include "net/service/information_service.h"
#include "net/service/mediate_service.h"
#include "net/service/mediation_contact_service.h"
#include "net/service/message_service.h"
#include "net/service/todo_service.h"
#include "net/service/user_service.h"
#include "support/demo_platform.h"
#include "support/platform_server.h"
#include "support/stomp_broker.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "../net/service/service_case.h"

#include <QImage>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWebSocket>
#include <QtTest>

using namespace servicetest;

namespace {

DemoPlatform *demo = nullptr;

QCoro::Task<ImageCodeInfo> picture() { co_return co_await userService().getImageVerificationCode(); }

QCoro::Task<QString> smsId() { co_return co_await userService().sendLoginSmsCode(QStringLiteral("13800138000")); }

// Signs in through the whole road: picture code, SMS code, then login with the given answers.
QCoro::Task<UserInfo> signIn(QString smsCode, bool rightPicture) {
    const ImageCodeInfo img = co_await picture();
    const QString codeId = co_await smsId();
    LoginParams p{.brand = QStringLiteral("PC"),
                  .code = smsCode,
                  .codeId = codeId,
                  .deviceId = QStringLiteral("demo-device"),
                  .devicePlatform = QStringLiteral("linux"),
                  .imgCode = rightPicture ? img.imgCode.toLower() : QStringLiteral("????"),
                  .imgCodeId = img.id,
                  .mobile = QStringLiteral("13800138000"),
                  .model = QStringLiteral("PC")};
    co_return co_await userService().login(std::move(p));
}

QString userText(const UserInfo &u) {
    return (u.accessToken && !u.accessToken->isEmpty() ? QStringLiteral("token ") : QStringLiteral("no token ")) +
           u.mobile.value_or(QStringLiteral("-"));
}

struct Step {
    const char *name;
    std::function<QCoro::Task<QString>()> call;
    QString result; // a regular expression the whole result must match
};

const std::vector<Step> &steps() {
    static const std::vector<Step> list = {
        {"picture code is a PNG with its 4-character answer",
         [] {
             return show(picture(), [](const ImageCodeInfo &i) {
                 const QImage image = QImage::fromData(QByteArray::fromBase64(i.codeImage.toLatin1()), "PNG");
                 return QStringLiteral("%1x%2 %3 %4")
                     .arg(image.width())
                     .arg(image.height())
                     .arg(i.imgCode.size())
                     .arg(i.id.isEmpty() ? "no id" : "id");
             });
         },
         QStringLiteral("ok [1-9]\\d*x[1-9]\\d* 4 id")},
        {"SMS code sent", [] { return show(smsId(), [](const QString &id) { return QString::number(!id.isEmpty()); }); },
         QStringLiteral("ok 1")},
        {"SMS code to a malformed number",
         [] { return show(userService().sendLoginSmsCode(QStringLiteral("123")), [](const QString &s) { return s; }); },
         QStringLiteral("envelope \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"login with the documented code",
         [] { return show(signIn(demo->smsCode(), true), userText); }, QStringLiteral("ok token 13800138000")},
        {"login with a wrong SMS code",
         [] { return show(signIn(QStringLiteral("000000"), true), userText); },
         QStringLiteral("envelope \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"login with a wrong picture code",
         [] { return show(signIn(demo->smsCode(), false), userText); },
         QStringLiteral("envelope \\S*[\\x{4e00}-\\x{9fff}]+\\S*")},
        {"quiet re-login",
         [] { return show(userService().autoLogin(QStringLiteral("demo-device"), QStringLiteral("13800138000")), userText); },
         QStringLiteral("ok token \\d{11}")},
        {"user info",
         [] {
             return show(userService().getUserInfo(),
                         [](const UserInfo &u) { return u.employeeName.value_or(QStringLiteral("-")); });
         },
         QStringLiteral("ok [^-].*")},
        {"organisations",
         [] { return show(addressService().getMyCompanyData(), [](const QList<Company> &l) { return count(l); }); },
         QStringLiteral("ok [1-9]\\d*")},
        {"unread message count",
         [] { return show(messageService().getUnReadCount(), [](std::int64_t n) { return QString::number(n); }); },
         QStringLiteral("ok \\d+")},
        {"service notices of every kind",
         [] { return show(messageService().getMessages(1, 40), [](const QList<MessageInfo> &l) { return count(l); }); },
         QStringLiteral("ok [1-9]\\d*")},
        {"news list",
         [] { return show(informationService().getInformationList(1, 20), [](const QList<InformationInfo> &l) { return count(l); }); },
         QStringLiteral("ok [1-9]\\d*")},
        {"news item by its id",
         [] { return show(informationService().information(QStringLiteral("news-3")), [](const InformationInfo &i) { return i.id; }); },
         QStringLiteral("ok news-3")},
        {"a month of to-dos",
         [] {
             return show(todoService().getCalendarEvents(12, 2026), [](const CalendarEvents &days) {
                 int marks = 0;
                 for (const auto &d : days)
                     marks += int(d.second.size());
                 return QString::number(marks);
             });
         },
         QStringLiteral("ok [1-9]\\d*")},
        {"litigation case page with sub-cases, debtors and history",
         [] {
             return show(caseService().getCaseInfo(QStringLiteral("c1001")), [](const CaseInfoDetail &c) {
                 return QStringLiteral("%1 %2 %3").arg(c.caseId.value_or(QString())).arg(c.subCases.size()).arg(c.debtorDtoList.size());
             });
         },
         QStringLiteral("ok c1001 [1-9]\\d* [1-9]\\d*")},
        {"litigation status history",
         [] {
             return show(caseService().getTimeline(QStringLiteral("c1001")),
                         [](const QList<CaseLitigationDealTimeLine> &l) { return count(l); });
         },
         QStringLiteral("ok [1-9]\\d*")},
        {"claim application history",
         [] {
             return show(caseService().getCaseApplyHistories(1), [](const QList<CaseAssetPackageInfo> &l) { return count(l); });
         },
         QStringLiteral("ok [1-9]\\d*")},
        {"external-mediation packages",
         [] {
             return show(mediateService().getExternalMediationList(QStringLiteral("demo-org-3"), 1, QStringLiteral("1"),
                                                                   QString(), QStringLiteral("1")),
                         [](const QList<CaseAssetPackageInfo> &l) { return count(l); });
         },
         QStringLiteral("ok [1-9]\\d*")},
        {"external-mediation cases of a package",
         [] {
             return show(mediateService().getExternalMediationCaseList(QStringLiteral("demo-em-pkg-1"), QStringLiteral("demo-org-3"),
                                                                       1, QStringLiteral("1"), QString(), QStringLiteral("1")),
                         [](const QList<ExternalMediationInfo> &l) { return count(l); });
         },
         QStringLiteral("ok [1-9]\\d*")},
        {"external-mediation case page",
         [] {
             return show(mediateService().getExternalMediationDetail(QStringLiteral("demo-em-1"), QStringLiteral("demo-org-3")),
                         [](const ExternalMediationInfo &i) { return i.caseNo.value_or(QStringLiteral("-")); });
         },
         QStringLiteral("ok WTTJ-2026-0001")},
        {"a debtor's contacts",
         [] {
             return show(mediationContactService().contactList(QStringLiteral("330106199001011234")),
                         [](const QList<MediationContactInfo> &l) { return count(l); });
         },
         QStringLiteral("ok [1-9]\\d*")},
    };
    return list;
}

} // namespace

class TestDemoPlatform : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testenv::isolateSettings();
        demo = new DemoPlatform(this);
        QString error;
        QVERIFY2(demo->load(QStringLiteral(DEMO_DATA_DIR), &error), qPrintable(error));
        QVERIFY2(demo->start(0, &error), qPrintable(error));
        BuildConfig::setBaseUrlOverrideForTesting(demo->baseUrl());
    }

    void signInRoad_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(steps().size()); ++i)
            QTest::newRow(steps()[size_t(i)].name) << i;
    }
    void signInRoad() {
        QFETCH(int, index);
        const Step &step = steps()[size_t(index)];
        const auto outcome = testsupport::runTask(step.call());
        QVERIFY(outcome.finished);
        const QString result = outcome.error ? errorKind(outcome.error) : *outcome.value;
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(step.result)).match(result).hasMatch(),
                 qPrintable(result));
    }

    // The socket shares the HTTP port, as the client derives its address; the control endpoint
    // pushes a command to it.
    // The first rows of 诉讼 / 处置中 open the cases they show: the case page's debtor, amount and
    // stage are the row's.
    void doingRowsOpenTheCasesTheyShow_data() {
        QTest::addColumn<int>("row");
        QTest::newRow("the first row (c1001)") << 0;
    }
    void doingRowsOpenTheCasesTheyShow() {
        QFETCH(int, row);
        json::object example{{"status", "1"}};
        const auto list = testsupport::runTask(
            caseService().filterAssetPackages(false, 1, 20, QStringLiteral("2"), example, QStringLiteral("demo-user-1")));
        QVERIFY(list.finished && list.value && !list.value->isEmpty());
        QList<CaseInfo> rows;
        for (const auto &p : *list.value)
            rows << p.caseInfoList;
        QVERIFY(row < rows.size());
        const CaseInfo shown = rows.at(row);
        const auto detail = testsupport::runTask(caseService().getCaseInfo(shown.caseId.value_or(QString())));
        QVERIFY(detail.finished && detail.value);
        QCOMPARE(detail.value->debtorName, shown.debtorName);
        QCOMPARE(detail.value->sueAmount.value_or(-1), shown.sueAmount);
        QCOMPARE(detail.value->caseStage, shown.litigationStatus);
    }

    void pushReachesTheSocket() {
        QWebSocket socket;
        QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
        socket.open(QUrl(buildConfig().socketUrl()));
        QTRY_VERIFY(socket.state() == QAbstractSocket::ConnectedState);
        socket.sendTextMessage(QStringLiteral("CONNECT\naccept-version:1.2\n\n") + QChar(0));
        QTRY_COMPARE(received.size(), 1);
        QVERIFY(received.at(0).at(0).toString().startsWith(QStringLiteral("CONNECTED")));
        socket.sendTextMessage(QStringLiteral("SUBSCRIBE\nid:sub-0\ndestination:/user/queue/demo\n\n") + QChar(0));

        QNetworkAccessManager http;
        QNetworkRequest request(QUrl(demo->baseUrl().chopped(4) + QStringLiteral("/demo/push?command=1010101")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/plain"));
        // The subscription may still be on its way; push until the message arrives.
        for (int i = 0; i < 50 && received.size() < 2; ++i) {
            std::unique_ptr<QNetworkReply> reply(http.post(request, QByteArray()));
            QSignalSpy finished(reply.get(), &QNetworkReply::finished);
            QVERIFY(reply->isFinished() || finished.wait(5000));
            QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
            if (received.size() < 2)
                received.wait(100);
        }
        QCOMPARE(received.size(), 2);
        QVERIFY(received.last().at(0).toString().contains(QStringLiteral("{\"command\":\"1010101\"}")));
    }
};

QTEST_MAIN(TestDemoPlatform)
#include "tst_demo_platform.moc"
