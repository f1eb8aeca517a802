/*
 * Pins two small mappings: the section name shown for a case handle type, and the code string for
 * a list status. Names are checked from a data table, codes directly.
 */
#include <QtTest>
#include "view_model/case/case_handle_type.h"
#include "view_model/case/case_list_status.h"

// Makes the optional known to Qt's meta-type system, through which a data column stores the value
// and QFETCH reads it back.
Q_DECLARE_METATYPE(std::optional<CaseHandleType>)

class TestCaseHandleType : public QObject {
    Q_OBJECT
private slots:
    void descriptions_data() {
        QTest::addColumn<std::optional<CaseHandleType>>("type");
        QTest::addColumn<std::optional<QString>>("expected");
        using S = std::optional<QString>;
        QTest::newRow("litigation") << std::optional(CaseHandleType::litigation) << S("诉讼");
        QTest::newRow("execution") << std::optional(CaseHandleType::execution) << S("执行");
        QTest::newRow("court mediation") << std::optional(CaseHandleType::mediate) << S("诉调");
        QTest::newRow("external mediation") << std::optional(CaseHandleType::externalMediate) << S("调解");
        QTest::newRow("repayment") << std::optional(CaseHandleType::repayment) << S("还款");
        // No type gives no description, an empty optional rather than an empty string, so callers
        // choose their own fallback.
        QTest::newRow("none") << std::optional<CaseHandleType>{} << S{};
    }
    void descriptions() {
        QFETCH(std::optional<CaseHandleType>, type);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(getCaseHandleTypeDescription(type), expected);
    }

    void listStateCodes() {
        QCOMPARE(caseStatusCode(CaseStatus::pending), QStringLiteral("0"));
        QCOMPARE(caseStatusCode(CaseStatus::doing), QStringLiteral("1"));
        QCOMPARE(caseStatusCode(CaseStatus::completed), QStringLiteral("2"));
        // The external mediation enum is separate but shares the codes: mediating is "1", just
        // like doing.
        QCOMPARE(caseStatusCode(ExternalMediationCaseStatus::pending), QStringLiteral("0"));
        QCOMPARE(caseStatusCode(ExternalMediationCaseStatus::mediating), QStringLiteral("1"));
        QCOMPARE(caseStatusCode(ExternalMediationCaseStatus::completed), QStringLiteral("2"));
    }
};

QTEST_GUILESS_MAIN(TestCaseHandleType)
#include "tst_case_handle_type.moc"
