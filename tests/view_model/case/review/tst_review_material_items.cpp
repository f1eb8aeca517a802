/*
 * Checks the rows that the review builders produce for a stage, both the text rows and the
 * attachment rows. Hand-filled records, or JSON read through CaseReviewInfo::fromJson, go into a
 * builder, and shown() flattens the returned rows into one string that is compared with the
 * expected text. A data function supplies the cases for the test slot named like it without
 * "_data". Row order, labels, number formats and omitted rows are all part of the comparison, so a
 * change in any of them fails a case.
 */
#include <QtTest>

#include "view_model/case/review/case_review_model.h"
#include "view_model/case/review/review_material_items.h"

namespace {
using L = LitigationStatus;

// "label=value" per text row, "[label]" for an attachment label, "files:n" and "space".
QString shown(const ReviewMaterialRows &rows) {
    // An empty row list gives an empty string, which is how a data row states that nothing at all
    // is built.
    QStringList out;
    for (const auto &r : rows) {
        switch (r.kind) {
        case ReviewMaterialRow::Kind::text:
            // Most labels carry their own full-width colon, so a register row reads "立案号：=L9"; the
            // "=" only marks where the value begins.
            out.append(r.label + QLatin1Char('=') + r.value);
            break;
        case ReviewMaterialRow::Kind::attachmentLabel:
            out.append(QLatin1Char('[') + r.label + QLatin1Char(']'));
            break;
        case ReviewMaterialRow::Kind::files:
            // Only the number of files is printed, so a test that must tell two lists apart has to
            // give them different lengths.
            out.append(QStringLiteral("files:%1").arg(r.files.size()));
            break;
        case ReviewMaterialRow::Kind::space:
            out.append(QStringLiteral("space"));
            break;
        }
    }
    return out.join(QLatin1Char('|'));
}

// Each date and each reason has its own value, so a row that reads the wrong field changes the
// compared text. The two announcements, for instance, differ in time, fee and remark.
CaseReviewLitigationInfo litigation() {
    CaseReviewLitigationInfo l;
    l.casePreNo = "P1";
    // The time of day is there to be dropped: the mediateFirst row shows just 2024-03-05.
    l.preMediateDate = "2024-03-05 10:20:00";
    l.caseLitigationNo = "L9";
    l.caseReceivingDate = "2024-03-06 00:00:00";
    l.courtFilingFee = 1500;
    l.announceTime = "2024-03-07 00:00:00";
    l.announceFee = 12.5;
    l.announceRemark = "备";
    // Unlike the other dates this one keeps hour and minute: the noticeOfCourtOpening row shows
    // "2024-04-01 09:30", without the seconds.
    l.trialSessionsDate = "2024-04-01 09:30:00";
    l.defendantPresent = true;
    l.trialSessionsResult = "休庭";
    l.judgeName = "王法官";
    l.judgmentDate = "2024-05-01 00:00:00";
    l.judgmentAmount = 20000;
    l.judgmentEffectiveDate = "2024-06-01 00:00:00";
    l.loseTheLawsuitReason = "证据不足";
    l.dismissSuitReason = "不予受理";
    l.lawsuitRejectedReason = "驳回";
    l.nolleProsequiReason = "撤";
    l.nolleProsequiDate = "2024-07-01 00:00:00";
    l.mediationDate = "2024-08-01 00:00:00";
    // Differs from the 1500 of repayment() because the compromise stage shows this amount,
    // 300.25元, while its instalments and agreed date come from the repayment record.
    l.mediationAmount = 300.25;
    l.judgmentAnnounceTime = "2024-05-02 00:00:00";
    l.judgmentAnnounceFee = 80;
    l.judgmentAnnounceRemark = "判备";
    return l;
}
// The judge differs from the one in litigation(), so the expected text reveals which record a
// stage takes the name from.
CaseReviewExecutionInfo execution(bool repaid) {
    CaseReviewExecutionInfo e;
    e.caseExecutionNo = "E7";
    e.settlementDate = "2024-09-01 00:00:00";
    e.executionFilingFee = 50;
    e.refuseExecuteReason = "不执行";
    e.executionEndDate = "2024-10-01 00:00:00";
    e.isRepayment = repaid;
    e.executionRepaymentDate = "2024-11-01 00:00:00";
    e.judgeName = "李法官";
    return e;
}
// The instalment count stays 6 in both modes, which lets edgeRows() show that a lump sum reads
// "1期" whatever the count says.
RepaymentInfo repayment(bool instalments) {
    RepaymentInfo r;
    r.repaymentMode = instalments;
    r.instalmentCount = 6;
    r.agreedRepaymentAmount = 1500.0;
    r.agreedRepaymentDate = "2024-12-01 00:00:00";
    return r;
}
} // namespace

class TestReviewMaterialItems : public QObject {
    Q_OBJECT
private slots:
    void litigationStages_data() {
        QTest::addColumn<int>("stage"); // -1: no stage
        // False passes no records and no file list at all, which is a different case from an empty
        // list.
        QTest::addColumn<bool>("records");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("files");
        const QString plain = "[附件上传]|files:0";
        // Without a stage even the attachment label is left out, although the records are present.
        QTest::newRow("none") << -1 << true << "" << "";
        // These stages have no text rows even with full records, yet they still offer the plain
        // attachment label and the file row.
        for (L s : {L::pending, L::application, L::judgment, L::executePending, L::compromiseBeforeCase,
                    L::compromiseBecauseCase, L::compromiseBecauseExecute, L::mediated, L::terminated, L::prepayment})
            QTest::newRow(qPrintable("no rows " + getLitigationStatusCode(s))) << int(s) << true << "" << plain;
        // The one stage here with text rows but no attachment part, neither label nor file row.
        QTest::newRow("mediateFirst") << int(L::mediateFirst) << true << "先调案号：=P1|先调时间：=2024-03-05" << "";
        QTest::newRow("register") << int(L::register_) << true << "立案号：=L9|立案时间：=2024-03-06|立案费：=1500.0元"
                                  << "[附件上传（受理通知书、缴费通知书、立案费收款票据）]|files:0";
        // The rows stay with empty values when there is no record. The fee then reads "0元" without
        // a decimal, and the absent file list turns the file row into a space row.
        QTest::newRow("register without data") << int(L::register_) << false << "立案号：=|立案时间：=|立案费：=0元"
                                               << "[附件上传（受理通知书、缴费通知书、立案费收款票据）]|space";
        QTest::newRow("filingAnnouncement")
            << int(L::filingAnnouncement) << true
            << "公告类型：=立案后送达公告|公告时间：=2024-03-07|公告费金额：=12.5元|备注：=备" << "[附件上传（公告费凭证）]|files:0";
        QTest::newRow("noticeOfCourtOpening") << int(L::noticeOfCourtOpening) << true << "开庭时间：=2024-04-01 09:30"
                                              << "[附件上传（开庭传票）]|files:0";
        QTest::newRow("inCourt") << int(L::inCourt) << true << "被告是否出席：=是|开庭结果：=休庭|法官姓名：=王法官" << plain;
        // An absent record leaves the attendance value blank rather than "否", and the judge row is
        // gone altogether.
        QTest::newRow("inCourt without data") << int(L::inCourt) << false << "被告是否出席：=|开庭结果：=" << "[附件上传]|space";
        QTest::newRow("win") << int(L::win) << true << "判决时间：=2024-05-01|判决金额：=20000.0元|法官姓名：=王法官"
                             << "[附件上传（判决书）]|files:0";
        // Same labels as filingAnnouncement but filled from the judgmentAnnounce fields:
        // 2024-05-02, 80.0元 and 判备 instead of 2024-03-07, 12.5元 and 备.
        QTest::newRow("judgmentAnnouncement")
            << int(L::judgmentAnnouncement) << true
            << "公告类型：=判决后送达公告|公告时间：=2024-05-02|公告费金额：=80.0元|备注：=判备" << "[附件上传（公告费凭证）]|files:0";
        QTest::newRow("judgmentTakesEffect") << int(L::judgmentTakesEffect) << true << "生效时间：=2024-06-01"
                                             << "[附件上传（生效凭证）]|files:0";
        QTest::newRow("disagreeToRegister") << int(L::disagreeToRegister) << true << "原因：=不予受理"
                                            << "[附件上传（不予受理裁定书）]|files:0";
        QTest::newRow("lawsuitRejected") << int(L::lawsuitRejected) << true << "驳回原因：=驳回" << "[附件上传（裁定书）]|files:0";
        QTest::newRow("withdrawalOfNonRepayment") << int(L::withdrawalOfNonRepayment) << true << "原因：=撤|撤诉时间：=2024-07-01"
                                                  << "[附件上传（撤诉文书）]|files:0";
        QTest::newRow("withdrawalOfRepayment")
            << int(L::withdrawalOfRepayment) << true
            << "撤诉时间：=2024-07-01|还款方式：=分期还款/6期|约定还款总金额：=1500.0元|约定还款时间：=2024-12-01"
            << "[附件上传（撤诉文书、还款协议或还款凭证）]|files:0";
        QTest::newRow("failed") << int(L::failed) << true << "败诉原因：=证据不足|法官姓名：=王法官" << "[附件上传（判决书）]|files:0";
        // Mixes two records: the judgment amount 20000.0元 is from the litigation record, the paid
        // amount, mode and date are from the repayment record.
        QTest::newRow("executionOfJudgment")
            << int(L::executionOfJudgment) << true
            << "判决金额：=20000.0元|履行还款金额：=1500.0元|还款方式：=分期还款/6期|还款时间：=2024-12-01"
            << "[附件上传（还款协议或还款凭证）]|files:0";
        // The filing time shown here is the settlementDate of the execution record, 2024-09-01.
        QTest::newRow("executeCase") << int(L::executeCase) << true << "执行立案案号：=E7|执行立案时间：=2024-09-01|执行立案费：=50.0元"
                                     << "[附件上传（执行立案受理通知书、执行立案缴费通知书）]|files:0";
        QTest::newRow("notExecuteCase") << int(L::notExecuteCase) << true << "原因：=不执行" << plain;
        // With isRepayment false there is no repayment amount row; edgeRows() covers the true
        // case, which adds one.
        QTest::newRow("executionEnd") << int(L::executionEnd) << true << "终本日期：=2024-10-01|是否有还款：=否|法官姓名：=李法官"
                                      << "[附件上传（裁定书）]|files:0";
        QTest::newRow("executionRepayment")
            << int(L::executionRepayment) << true
            << "执结日期：=2024-11-01|还款方式：=分期还款/6期|还款金额：=1500.0元|还款时间：=2024-12-01|法官姓名：=李法官"
            << "[附件上传（裁定书、还款协议或还款凭证）]|files:0";
        // The first label has no colon, unlike its neighbours, and the comparison is exact, so the
        // expected text has to leave it out as well.
        QTest::newRow("compromise")
            << int(L::compromise) << true
            << "和解时间=2024-08-01|还款方式：=分期还款/6期|约定还款总金额：=300.25元|约定还款时间：=2024-12-01|法官姓名：=王法官"
            << "[附件上传（调解书、还款协议或还款凭证）]|files:0";
    }
    void litigationStages() {
        QFETCH(int, stage);
        QFETCH(bool, records);
        QFETCH(QString, rows);
        QFETCH(QString, files);
        // The column is a plain int, so -1 stands for the missing stage and any other value is
        // cast back to the enum it came from.
        const std::optional<L> s = stage < 0 ? std::nullopt : std::optional(L(stage));
        const auto e = records ? std::optional(execution(false)) : std::nullopt;
        const auto l = records ? std::optional(litigation()) : std::nullopt;
        const auto r = records ? std::optional(repayment(true)) : std::nullopt;
        QCOMPARE(shown(buildLitigationReviewInfoItems(e, l, r, s)), rows);
        // A present but empty list gives "files:0", an absent one gives "space".
        const auto list = records ? std::optional(QList<FileUploadInfo>()) : std::nullopt;
        QCOMPARE(shown(buildLitigationReviewFileItems(list, s)), files);
    }

    void edgeRows() {
        auto l = litigation();
        l.judgeName = QString();
        // A null judge name drops its row: attendance and result remain, so two rows instead of
        // the three in the inCourt case.
        QCOMPARE(buildLitigationReviewInfoItems({}, l, {}, L::inCourt).size(), 2);
        // A repayment with no repayment record shows 0.
        QCOMPARE(shown(buildLitigationReviewInfoItems(execution(true), {}, {}, L::executionEnd)),
                 QStringLiteral("终本日期：=2024-10-01|是否有还款：=是|执行还款金额：=0元|法官姓名：=李法官"));
        auto once = repayment(false);
        // section() counts from 0, so this picks the second row, the repayment mode, and leaves
        // the empty date before it unchecked.
        QCOMPARE(shown(buildLitigationReviewInfoItems({}, {}, once, L::withdrawalOfRepayment)).section('|', 1, 1),
                 QStringLiteral("还款方式：=一次性还款/1期"));
    }

    void mediateStages_data() {
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QString>("label");
        QTest::newRow("noResult") << int(MediateStatus::noResult) << "调解时间：=2024-03-05|调解结果：=未达成" << "附件上传";
        // Instalments are worded "分6期还款" here, while the litigation rows say "分期还款/6期" for the
        // same record.
        QTest::newRow("mediated") << int(MediateStatus::mediated)
                                  << "调解时间：=2024-03-05|还款方式：=分6期还款|约定还款总金额：=1500.0元|约定还款时间：=2024-12-01"
                                  << "附件上传（调解书、还款协议或还款凭证）";
        // Stages without text rows, and a missing stage, still keep the plain attachment label,
        // unlike the litigation file rows, which vanish without a stage.
        QTest::newRow("compromise") << int(MediateStatus::compromise) << "" << "附件上传";
        QTest::newRow("pending") << int(MediateStatus::pending) << "" << "附件上传";
        QTest::newRow("none") << -1 << "" << "附件上传";
    }
    void mediateStages() {
        QFETCH(int, stage);
        QFETCH(QString, rows);
        QFETCH(QString, label);
        const auto s = stage < 0 ? std::nullopt : std::optional(MediateStatus(stage));
        QCOMPARE(shown(buildMediateReviewMaterialItems(QStringLiteral("2024-03-05 08:00:00"), QStringLiteral("未达成"),
                                                       repayment(true), s)),
                 rows);
        // Uses noResult instead of the fetched stage because first() needs a non-empty list, and
        // several of the stages give no rows.
        const auto small = buildMediateReviewMaterialItems({}, {}, {}, MediateStatus::noResult, true);
        QVERIFY(small.first().small);
        QCOMPARE(shown(buildMediateReviewFileItems({FileUploadInfo()}, s)), "[" + label + "]|files:1");
    }

    void externalMediation_data() {
        QTest::addColumn<QString>("record"); // JSON of repaymentRecord, empty: none
        QTest::addColumn<QString>("rows");
        // Payment mode "1" adds the account row. The amount is an integer in the JSON and stays
        // one, 1500元, where a decimal amount would read 1500.0元.
        QTest::newRow("bank, integer amount")
            << R"({"caseNo":"C1","repaymentCompanyName":"甲方","paymentMode":"1","paymentBankCardNo":"6222","repaymentMode":"2","instalmentCount":3,"repaymentDate":"2024-02-02 00:00:00","repaymentAmount":1500})"
            << "案件编号：=C1|还款方向：=甲方|还款方式：=银行转账|还款账户：=6222|结算形式：=分3期还款|还款日期：=2024-02-02|还款金额：=1500元";
        QTest::newRow("wechat has no account row")
            << R"({"caseNo":"C2","paymentMode":"2","repaymentMode":"1","repaymentAmount":20.5})"
            << "案件编号：=C2|还款方向：=|还款方式：=微信|space|结算形式：=一次性还款|还款日期：=|还款金额：=20.5元";
        // A record with missing keys falls back to 其他, a lump sum and 0.0元, whereas no record at
        // all leaves those texts blank and shows 0元.
        QTest::newRow("no amount key") << R"({"caseNo":"C3"})"
                                       << "案件编号：=C3|还款方向：=|还款方式：=其他|space|结算形式：=一次性还款|还款日期：=|还款金额：=0.0元";
        QTest::newRow("no record") << "" << "案件编号：=|还款方向：=|还款方式：=|space|结算形式：=|还款日期：=|还款金额：=0元";
    }
    void externalMediation() {
        QFETCH(QString, record);
        QFETCH(QString, rows);
        json::object o;
        // An empty text is not a JSON document and could not be parsed, so the key is left out to
        // stand for a missing record.
        if (!record.isEmpty())
            o["repaymentRecord"] = json::parse(record.toStdString());
        const CaseReviewInfo info = CaseReviewInfo::fromJson(o);
        QCOMPARE(shown(buildExternalMediateReviewMaterialItems(info)), rows);
        QCOMPARE(shown(buildExternalMediationReviewFileItems({})), QStringLiteral("[附件上传（还款凭证）]|files:0"));
    }

    // The detail's report card: which attachment list goes with which stage, and an unknown stage.
    void detailCard_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QString>("card");
        // The fee reads 0.0元 because the execution entity exists and merely lacks the amount;
        // without any record it would be 0元, as in "register without data".
        QTest::newRow("execution stage takes the execution files")
            << "520" << "执行立案案号：=|执行立案时间：=|执行立案费：=0.0元|[附件上传（执行立案受理通知书、执行立案缴费通知书）]|files:2";
        QTest::newRow("litigation stage takes the litigation files") << "440" << "生效时间：=|[附件上传（生效凭证）]|files:1";
        QTest::newRow("unknown stage is not shown as pending") << "777" << "[附件上传]|files:1";
    }
    void detailCard() {
        QFETCH(QString, stage);
        QFETCH(QString, card);
        // The litigation entity holds one file and the execution entity two, so the printed count
        // tells which list was taken.
        json::object o{{"caseStage", json::string(stage.toStdString())},
                       {"litigationEntity", json::object{{"fileIds", json::array{json::object{{"id", "a"}}}}}},
                       {"caseExecutionEntity",
                        json::object{{"fileIds", json::array{json::object{{"id", "b"}}, json::object{{"id", "c"}}}}}}};
        const auto info = CaseReviewInfo::fromJson(o);
        // The handle type is execution in all the cases, so it is the stage that decides between
        // the two attachment lists.
        QCOMPARE(shown(buildReviewDetailItems(CaseHandleType::execution, info)), card);
    }

    void amounts() {
        QCOMPARE(reviewformat::decimalAmount(1500), QStringLiteral("1500.0元"));
        // The sum of the two doubles is not exactly 0.3, and the expected text shows it with all
        // its digits: amounts are not rounded for display.
        QCOMPARE(reviewformat::decimalAmount(0.1 + 0.2), QStringLiteral("0.30000000000000004元"));
        QCOMPARE(reviewformat::jsonAmount(JsonNumber(qint64(1500))), QStringLiteral("1500元"));
    }
};

// The Q_OBJECT class is declared in this source file, so the generated moc file has to be included
// after it.
QTEST_GUILESS_MAIN(TestReviewMaterialItems)
#include "tst_review_material_items.moc"
