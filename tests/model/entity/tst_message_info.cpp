#include <QtTest>

#include "model/entity/information_info.h"
#include "model/entity/message_info.h"
#include "model/entity/message_rows.h"
#include "model/entity/record_fixture.h"

using fixture::dump;
using fixture::obj;

Q_DECLARE_METATYPE(MessageCommand)

class TestMessageInfo : public QObject {
    Q_OBJECT
private slots:
    void commands_data() {
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<MessageCommand>("command");
        QTest::addColumn<QString>("label");
        const struct {
            const char *code;
            MessageCommand command;
            const char *label;
        } rows[] = {
            {"101", MessageCommand::sysMsg, "系统通知"},
            {"102", MessageCommand::userMsg, "用户消息"},
            {"1020101", MessageCommand::userJoinApply, "申请加入机构通知"},
            {"1020202", MessageCommand::userJoinReviewed, "加入机构通知"},
            {"1020302", MessageCommand::userJoined, "加入机构通知"},
            {"1020303", MessageCommand::userExitCompany, "退出机构通知"},
            {"1020304", MessageCommand::agencyReviewed, "机构审核通知"},
            {"103", MessageCommand::caseMsg, "案件通知"},
            {"1030101", MessageCommand::caseReviewed, "案件审核通知"},
            {"1030202", MessageCommand::caseUpdate, "案件处置通知"},
            {"1030203", MessageCommand::compromise, "达成和解通知"},
            {"1030204", MessageCommand::mediated, "达成调解解通知"},
            {"1030301", MessageCommand::repayment, "还款通知"},
            {"1030302", MessageCommand::prepayment, "提前还款通知"},
            {"1020305", MessageCommand::cash, "提现通知"},
            {"1020306", MessageCommand::cash, "提现通知"},
            {"1020307", MessageCommand::transfer, "转账通知"},
            {"1030401", MessageCommand::repaymentReview, "还款审核通知"},
            {"CL0101", MessageCommand::courtPayment, "法院缴费"},
            {"CL0201", MessageCommand::trialSessions, "案件开庭"},
            {"CL0301", MessageCommand::judgmentEffective, "判决生效"},
            {"CL0401", MessageCommand::debtorRepayment, "被告还款"},
            {"CL0501", MessageCommand::timeoutUnhandled, "更新超时"},
            {"1030501", MessageCommand::caseIndex, "案件指标登记通知"},
            {"1030601", MessageCommand::informationPush, "公告推送通知"},
            {"304001", MessageCommand::assetPkgDistribution, "资产包申领确认通知"},
            {"304002", MessageCommand::assetPkgConfirmed, "资产包申领签约通知"},
            {"304003", MessageCommand::assetPkgReject, "资产包申领驳回通知"},
            {"304004", MessageCommand::assetPkgCancel, "资产包申领取消通知"},
            {"304005", MessageCommand::assetPkgToBeSigned, "资产包申领待签约通知"},
            {"304006", MessageCommand::suggestionReply, "问题反馈回复通知"},
            {"999", MessageCommand::newMsg, "新通知"},
            {"", MessageCommand::newMsg, "新通知"},
            {"cl0101", MessageCommand::newMsg, "新通知"},
        };
        for (const auto &r : rows)
            QTest::newRow(r.code[0] ? r.code : "empty")
                << std::optional<QString>(r.code) << r.command << QString::fromUtf8(r.label);
        QTest::newRow("missing") << std::optional<QString>() << MessageCommand::newMsg << "新通知";
    }
    void commands() {
        QFETCH(std::optional<QString>, code);
        QFETCH(MessageCommand, command);
        QFETCH(QString, label);
        QCOMPARE(getMessageCommand(code), command);
        QCOMPARE(getMessageCommandDesc(command), label);
    }

    void descOfNullAndOutOfRange() {
        QCOMPARE(getMessageCommandDesc(std::nullopt), QString("新通知"));
        QCOMPARE(getMessageCommandDesc(MessageCommand(99)), QString("新通知"));
        QCOMPARE(getMessageCommandTitle(MessageCommand(-3)), std::nullopt);
    }

    void titles_data() {
        QTest::addColumn<QByteArray>("command");
        QTest::addColumn<QString>("title");
        QTest::newRow("own title") << QByteArray("'101'") << "自己的标题";
        QTest::newRow("court payment") << QByteArray("'CL0101'") << "您有需确认缴纳立案费或公告费的案件，请及时确认";
        QTest::newRow("trial") << QByteArray("'CL0201'") << "您有需要开庭的案件，请合理安排时间";
        QTest::newRow("effective") << QByteArray("'CL0301'") << "您有已判决且已到生效时间的案件，请及时确认";
        QTest::newRow("debtor repayment") << QByteArray("'CL0401'") << "您有已到债务方约定还款日的案件，请及时确认";
        QTest::newRow("timeout") << QByteArray("'CL0501'") << "您有超过约定更新时间的案件，请及时更新";
    }
    void titles() {
        QFETCH(QByteArray, command);
        QFETCH(QString, title);
        const QByteArray input = "{'command':" + command + ",'title':'自己的标题'}";
        QCOMPARE(MessageInfo::fromJson(obj(input.constData())).title(), title);
    }

    void contentSplit_data() { messagerows::addContentSplit(); }
    void contentSplit() {
        QFETCH(QByteArray, input);
        QFETCH(QString, content);
        QFETCH(QString, extras);
        const MessageInfo m = MessageInfo::fromJson(obj(input.constData()));
        QCOMPARE(dump(m.content), content);
        QCOMPARE(dump(m.extras), extras);
    }

    void extrasGetters() {
        const MessageInfo none = MessageInfo::fromJson(obj("{}"));
        QCOMPARE(none.infoId(), QString(""));
        QCOMPARE(none.reviewRecordId(), std::nullopt);
        QCOMPARE(none.disposalMode(), std::nullopt);
        const MessageInfo some = MessageInfo::fromJson(
            obj("{'content':{'extras':{'infoId':'N','reviewRecordId':'R','disposalMode':'2'}}}"));
        QCOMPARE(some.infoId(), QString("N"));
        QCOMPARE(some.reviewRecordId(), QString("R"));
        QCOMPARE(some.disposalMode(), QString("2"));
        const MessageInfo bad = MessageInfo::fromJson(obj("{'content':{'extras':{'infoId':7,'reviewRecordId':[],'disposalMode':{}}}}"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, bad.infoId());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, bad.reviewRecordId());
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, bad.disposalMode());
    }

    void messageFails_data() { messagerows::addFailures(); }
    void messageFails() {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, MessageInfo::fromJson(obj(input.constData())));
    }

    void messagePage() {
        const auto page = MessageInfoResponse::fromJson(obj("{'content':[{'id':'1','command':'1020305'},{'id':'2','content':'坏'}]}"));
        QCOMPARE(page.content.size(), 2);
        QCOMPARE(page.content[0].command, MessageCommand::cash);
        QCOMPARE(MessageInfoResponse::fromJson(obj("{'content':'x'}")).content.size(), 0);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, MessageInfoResponse::fromJson(obj("{'content':[1]}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, MessageInfoResponse::fromJson(obj("{'content':[{'id':2}]}")));
    }

    void newestDynamic_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<double>("amount");
        QTest::newRow("three characters") << QByteArray("{'applierName':'张小明','applyAmount':1200}") << false << "张**" << 1200.0;
        QTest::newRow("fractional amount") << QByteArray("{'applierName':'李','applyAmount':99.5}") << false << "李**" << 99.5;
        QTest::newRow("empty name") << QByteArray("{'applierName':'','applyAmount':1}") << false << "**" << 1.0;
        QTest::newRow("name outside the basic plane") << QByteArray("{'applierName':'𠀋一','applyAmount':1}") << false << "𠀋**" << 1.0;
        QTest::newRow("amount text fails") << QByteArray("{'applierName':'张','applyAmount':'1'}") << true << "" << 0.0;
        QTest::newRow("amount missing fails") << QByteArray("{'applierName':'张'}") << true << "" << 0.0;
        QTest::newRow("name missing fails") << QByteArray("{'applyAmount':1}") << true << "" << 0.0;
    }
    void newestDynamic() {
        QFETCH(QByteArray, input);
        QFETCH(bool, fails);
        QFETCH(QString, hint);
        QFETCH(double, amount);
        const json::object o = obj(input.constData());
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, NewestDynamic::fromJson(o));
            return;
        }
        const auto d = NewestDynamic::fromJson(o);
        QCOMPARE(d.hintApplierName(), hint);
        QCOMPARE(d.applyAmount, amount);
    }

    void information_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("written"); // empty: the reader must fail
        QTest::newRow("only id")
            << QByteArray("{'id':'N1'}")
            << "{'id':'N1','type':'','title':'','content':'','readeNum':0,'likes':0,'imgUrl':'','isLike':false,'isRead':false,"
               "'createTime':'','navUrl':''}";
        QTest::newRow("full item")
            << QByteArray("{'navUrl':'n','createTime':'t','isRead':true,'isLike':true,'imgUrl':'i','likes':3,'readeNum':12,"
                          "'content':'c','title':'标题','type':'1','id':'N2'}")
            << "{'id':'N2','type':'1','title':'标题','content':'c','readeNum':12,'likes':3,'imgUrl':'i','isLike':true,'isRead':true,"
               "'createTime':'t','navUrl':'n'}";
        QTest::newRow("count 12.0 is the same count")
            << QByteArray("{'id':'N','readeNum':12.0}")
            << "{'id':'N','type':'','title':'','content':'','readeNum':12,'likes':0,'imgUrl':'','isLike':false,'isRead':false,"
               "'createTime':'','navUrl':''}";
        QTest::newRow("count as text fails") << QByteArray("{'id':'N','readeNum':'12'}") << QString();
        QTest::newRow("count with fraction fails") << QByteArray("{'id':'N','likes':1.5}") << QString();
        QTest::newRow("count past 64 bits fails") << QByteArray("{'id':'N','likes':18446744073709551615}") << QString();
        QTest::newRow("no id fails") << QByteArray("{'title':'t'}") << QString();
        QTest::newRow("isRead as text fails") << QByteArray("{'id':'N','isRead':'true'}") << QString();
    }
    void information() {
        QFETCH(QByteArray, input);
        QFETCH(QString, written);
        const json::object o = obj(input.constData());
        if (written.isEmpty())
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, InformationInfo::fromJson(o));
        else
            QCOMPARE(dump(InformationInfo::fromJson(o).toJson()), written);
    }

    void homeRecords() {
        const auto banner = BannerInfo::fromJson(obj("{'fileId':'F','articleAddress':'https://x'}"));
        QCOMPARE(banner.articleAddress, QString("https://x"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BannerInfo::fromJson(obj("{'fileId':'F'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, BannerInfo::fromJson(obj("{'fileId':1,'articleAddress':'a'}")));

        const auto panel = CooperationScrollPanel::fromJson(obj("{'createUserName':'王','content':'合作'}"));
        QCOMPARE(dump(panel.toJson()), QString("{'content':'合作','createTime':null,'createUserName':'王'}"));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CooperationScrollPanel::fromJson(obj("{'content':1}")));

        const auto offer = CooperationCase::fromJson(obj("{'partACoName':'银行','caseNum':20.0,'caseAvgPrice':3000,'id':'V'}"));
        QCOMPARE(dump(offer.toJson()),
                 QString("{'id':'V','caseAvgPrice':3000.0,'description':null,'caseNum':20,'createTime':null,'createUserId':null,"
                         "'createUserName':null,'debtorDomicileArea':null,'partACoName':'银行'}"));
        QVERIFY(!CooperationCase::fromJson(obj("{}")).caseNum);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CooperationCase::fromJson(obj("{'caseNum':'20'}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CooperationCase::fromJson(obj("{'caseNum':20.5}")));
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, CooperationCase::fromJson(obj("{'caseAvgPrice':'3000'}")));
    }
};

QTEST_GUILESS_MAIN(TestMessageInfo)
#include "tst_message_info.moc"
