// The service notices' command table: every message kind, with the extras that decide it, and the
// action a tap runs after the read mark.
#include "support/quoted_json.h"
#include "support/test_env.h"
#include "view_model/message/notice_action.h"

#include <QtTest>

namespace {
MessageInfo message(const char *command, const char *extras, const char *businessRecordId = nullptr) {
    json::object o;
    o["id"] = "m1";
    o["command"] = command ? json::value(command) : json::value(nullptr);
    o["title"] = "原标题";
    json::object content;
    content["案号"] = "（2024）京01民初1号";
    content["extras"] = testsupport::parseQuotedJson(extras);
    o["content"] = content;
    if (businessRecordId)
        o["businessRecordId"] = businessRecordId;
    return MessageInfo::fromJson(o);
}
} // namespace

class TestNoticeAction : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testenv::isolateSettings(); }

    void commandTable_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("extras");
        QTest::addColumn<QString>("recordId");
        QTest::addColumn<QString>("action");
        const QString day = QStringLiteral("2024-05-06 00:00:00");
        auto row = [](const char *name, const char *cmd, const char *extras, const QString &rec, const char *action) {
            QTest::newRow(name) << QString::fromUtf8(cmd) << QString::fromUtf8(extras) << rec << QString::fromUtf8(action);
        };
        // The five to-do reminders: the day's list of the kind, width 1.8, titled with the kind.
        row("courtPayment", "CL0101", "{}", day, "litigationTodoList 法院缴费 1.8 date=2024-05-06,type=CL0101 [查看详情]");
        row("trialSessions", "CL0201", "{}", day, "litigationTodoList 案件开庭 1.8 date=2024-05-06,type=CL0201 [查看详情]");
        row("judgmentEffective", "CL0301", "{}", day, "litigationTodoList 判决生效 1.8 date=2024-05-06,type=CL0301 [查看详情]");
        row("debtorRepayment", "CL0401", "{}", day, "repaymentTodoList 被告还款 1.8 date=2024-05-06 [查看详情]");
        row("timeoutUnhandled", "CL0501", "{}", day, "litigationTodoList 更新超时 1.8 date=2024-05-06,type=CL0501 [查看详情]");
        row("to-do without a date: shown, opens nothing", "CL0201", "{}", QString(), "- [查看详情] [no-op]");
        row("to-do with an unreadable date", "CL0101", "{}", QStringLiteral("明天"), "- [查看详情] [no-op]");
        row("userJoinApply", "1020101", "{'companyId':'c9'}", {}, "applyManager 新的成员 2.6 companyId=c9 [查看详情]");
        row("userJoinApply without companyId", "1020101", "{}", {}, "applyManager 新的成员 2.6 companyId= [查看详情]");
        row("userJoinReviewed", "1020202", "{'infoId':'j1'}", {}, "companyJoinReview 申请结果 2.6 id=j1 [查看详情]");
        row("userJoinReviewed without infoId", "1020202", "{}", {}, "companyJoinReview 申请结果 2.6 id=");
        row("agencyReviewed", "1020304", "{'infoId':'a1'}", {}, "companyReviewDetail 申请结果 2.6 id=a1 [查看详情]");
        row("agencyReviewed without infoId", "1020304", "{}", {}, "companyReviewDetail 申请结果 2.6 id=");
        for (const char *code : {"103", "1030101", "1030202", "1030203", "1030204"})
            QTest::newRow(qPrintable(QStringLiteral("case review %1").arg(QLatin1String(code))))
                << QString::fromLatin1(code) << QStringLiteral("{'infoId':'r1'}") << QString()
                << QStringLiteral("caseReviewDetail 审核详情 2.6 caseHandleType=litigation,id=r1 [查看详情]");
        row("caseReviewed without infoId", "1030101", "{}", {}, "caseReviewDetail 审核详情 2.6 caseHandleType=litigation,id=");
        for (const char *code : {"1030301", "1030302", "1030401"}) {
            QTest::newRow(qPrintable(QStringLiteral("repayment %1 external").arg(QLatin1String(code))))
                << QString::fromLatin1(code) << QStringLiteral("{'disposalMode':'3.1','reviewRecordId':'rv1','infoId':'i1'}")
                << QString() << QStringLiteral("caseReviewDetail 审核详情 2.6 caseHandleType=externalMediate,id=rv1 [查看详情]");
            QTest::newRow(qPrintable(QStringLiteral("repayment %1 note").arg(QLatin1String(code))))
                << QString::fromLatin1(code) << QStringLiteral("{'disposalMode':'1','infoId':'i1'}") << QString()
                << QStringLiteral("repaymentNote 被告还款单 2.6 id=i1 [查看详情]");
        }
        row("external repayment without reviewRecordId: only read", "1030301", "{'disposalMode':'3.1','infoId':'i1'}", {},
            "caseReviewDetail 审核详情 2.6 caseHandleType=externalMediate,id=");
        row("repayment note without infoId", "1030301", "{}", {}, "repaymentNote 被告还款单 2.6 id=");
        row("caseIndex", "1030501", "{'reportYear':2024,'reportMonth':5}", {},
            "caseIndexEdit 立案指标登记 2.6 assignedNum=0,editable=true,reportMonth=5,reportNum=0,reportYear=2024 [查看详情]");
        row("caseIndex with text numbers", "1030501", "{'reportYear':'2024','reportMonth':'12'}", {},
            "caseIndexEdit 立案指标登记 2.6 assignedNum=0,editable=true,reportMonth=12,reportNum=0,reportYear=2024 [查看详情]");
        row("caseIndex month not a number opens nothing", "1030501", "{'reportYear':2024,'reportMonth':'五月'}", {},
            "caseIndexEdit 立案指标登记 2.6 [查看详情] [no-op]");
        row("caseIndex without reportYear", "1030501", "{'reportMonth':5}", {}, "caseIndexEdit 立案指标登记 2.6");
        row("informationPush", "1030601", "{'infoId':'n1'}", {}, "newsDetail 最新公告 2.6 id=n1 [查看详情]");
        row("informationPush without infoId", "1030601", "{}", {}, "newsDetail 最新公告 2.6 id=");
        for (const char *code : {"304001", "304002", "304003", "304004", "304005"})
            QTest::newRow(qPrintable(QStringLiteral("asset package %1").arg(QLatin1String(code))))
                << QString::fromLatin1(code) << QStringLiteral("{'infoId':'p1'}") << QString()
                << QStringLiteral("applyReceiveCaseDetail 案件申领详情 2.2 id=p1 [查看详情]");
        row("asset package without infoId", "304003", "{}", {}, "applyReceiveCaseDetail 案件申领详情 2.2 id=");
        row("suggestionReply", "304006", "{}", {}, "feedback 问题反馈 2.6 [查看详情]");
        for (const char *code : {"101", "102", "1020302", "1020303", "1020305", "1020306", "1020307", "999", ""})
            QTest::newRow(qPrintable(QStringLiteral("title only %1").arg(QLatin1String(code))))
                << QString::fromLatin1(code) << QStringLiteral("{'infoId':'x'}") << QString() << QStringLiteral("-");
        row("infoId of another type counts as absent", "1030601", "{'infoId':12}", {}, "newsDetail 最新公告 2.6 id=");
    }
    void commandTable() {
        QFETCH(QString, command);
        QFETCH(QString, extras);
        QFETCH(QString, recordId);
        QFETCH(QString, action);
        const QByteArray cmd = command.toUtf8();
        const QByteArray ex = extras.toUtf8();
        const QByteArray rec = recordId.toUtf8();
        const MessageInfo m = message(cmd.constData(), ex.constData(), recordId.isNull() ? nullptr : rec.constData());
        QCOMPARE(noticeActionFor(m).describe(), action);
    }

    void todoKindsAndTitles_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("todo");
        QTest::newRow("CL0201") << "CL0201" << "您有需要开庭的案件，请合理安排时间" << true;
        QTest::newRow("CL0501") << "CL0501" << "您有超过约定更新时间的案件，请及时更新" << true;
        QTest::newRow("ordinary") << "101" << "原标题" << false;
    }
    void todoKindsAndTitles() {
        QFETCH(QString, command);
        QFETCH(QString, title);
        QFETCH(bool, todo);
        const QByteArray cmd = command.toUtf8();
        const MessageInfo m = message(cmd.constData(), "{}");
        QCOMPARE(m.title().value_or(QString()), title);
        QCOMPARE(noticeActionFor(m).todoType.has_value(), todo);
    }

    void contentLine_data() {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("line");
        QTest::newRow("entries in order, extras left out")
            << "{'案号':'A1','金额':1200,'extras':{'infoId':'x'},'备注':null}"
            << "案号：A1      金额：1200      备注：null      ";
        QTest::newRow("empty content") << "{}" << "";
        QTest::newRow("content as JSON text") << "'{\\'a\\':\\'b\\'}'" << "a：b      ";
    }
    void contentLine() {
        QFETCH(QString, content);
        QFETCH(QString, line);
        json::object o;
        o["id"] = "m";
        o["content"] = testsupport::parseQuotedJson(content.toUtf8().constData());
        QCOMPARE(noticeContentLine(MessageInfo::fromJson(o)), line);
    }
};

QTEST_GUILESS_MAIN(TestNoticeAction)
#include "tst_notice_action.moc"
