/*
 * Checks how a Company is read from JSON, how its text codes turn into a company type and a job
 * role, and what its writer keeps. Reading is strict for texts and lenient for the people count,
 * and some keys are type-checked although their values are then dropped. The writer puts out just
 * five keys, so a reload from written JSON yields a smaller record than the first read. A last
 * sweep feeds odd values to the known keys, where JsonTypeError is the only failure allowed.
 */
#include <QtTest>
#include "model/entity/company.h"

namespace {
// For literals known to be objects; as_object() refuses any other top-level value. Tests that need
// a different top level call jsonutil::parse directly.
json::object obj(const char *text) { return jsonutil::parse(QByteArray(text)).as_object(); }

// Keys that hostileValuesNeverCrash() fills in turn. A new key in the reader has to be added here
// too, or the sweep will not reach it.
const char *const kReaderKeys[] = {"id", "companyName", "nickName", "address", "serviceAreasName", "serviceAreas",
                                   "socialCreditCode", "companyDescription", "isHideMobile", "businessType",
                                   "totalPeople", "applyCount", "enterTime", "role", "corporateName",
                                   "corporatePhone", "corporateIdCard", "corporateIdCardExpireDate", "adminName",
                                   "chargeDuty", "adminIdCard", "adminIdCardExpireDate", "adminPhone"};
} // namespace

// QTest keeps column values by meta type, so both types are declared here, at global scope and
// ahead of the addColumn and QFETCH calls that use them.
Q_DECLARE_METATYPE(std::optional<CompanyType>)
Q_DECLARE_METATYPE(JobRoleType)

class TestCompany : public QObject {
    Q_OBJECT
private slots:
    void codes_data() {
        QTest::addColumn<QByteArray>("fields"); // JSON members added to {"id":"c1"}
        QTest::addColumn<std::optional<CompanyType>>("type");
        QTest::addColumn<JobRoleType>("role");
        using CT = std::optional<CompanyType>;
        QTest::newRow("mediation, super admin") << QByteArray("\"businessType\":\"1\",\"role\":\"-1\"") << CT(CompanyType::mediation) << JobRoleType::superAdmin;
        QTest::newRow("law firm, admin") << QByteArray("\"businessType\":\"2\",\"role\":\"0\"") << CT(CompanyType::lawFirm) << JobRoleType::admin;
        QTest::newRow("external 4.1, role 1") << QByteArray("\"businessType\":\"4.1\",\"role\":\"1\"") << CT(CompanyType::externalMediation) << JobRoleType::staff;
        // The lookup has no fallback for the type, so an unknown code gives an empty optional. The
        // role does have one: whatever is not "-1" or "0" in these rows ends up as staff.
        QTest::newRow("4 is no type, empty role") << QByteArray("\"businessType\":\"4\",\"role\":\"\"") << CT() << JobRoleType::staff;
        // Codes are compared as text, not as numbers. 4.10 equals 4.1 in value but is no type, and
        // "-1 " with its trailing blank is not the super admin.
        QTest::newRow("4.10 is no type") << QByteArray("\"businessType\":\"4.10\",\"role\":\"-1 \"") << CT() << JobRoleType::staff;
        QTest::newRow("padded code is no type") << QByteArray("\"businessType\":\" 1\",\"role\":\"admin\"") << CT() << JobRoleType::staff;
        QTest::newRow("nulls") << QByteArray("\"businessType\":null,\"role\":null") << CT() << JobRoleType::staff;
        // The unrelated member is needed because codes() puts a comma after the id; with nothing
        // behind it the text would not be valid JSON.
        QTest::newRow("absent") << QByteArray("\"x\":0") << CT() << JobRoleType::staff;
    }
    void codes() {
        QFETCH(QByteArray, fields);
        QFETCH(std::optional<CompanyType>, type);
        QFETCH(JobRoleType, role);
        const Company c = Company::fromJson(jsonutil::parse("{\"id\":\"c1\"," + fields + "}"));
        QCOMPARE(c.companyType(), type);
        QCOMPARE(c.myJobRole(), role);
        QCOMPARE(c.isStaff(), role == JobRoleType::staff);
        // Only rows with a type can make the round trip through the code, since *type needs a
        // value.
        if (type)
            QCOMPARE(company_codes::companyTypeFromCode(company_codes::companyTypeCode(*type)), type);
    }

    // Which values each key accepts: strict texts, lenient counts, and the checked-then-dropped keys.
    void reading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<qint64>("totalPeople");
        QTest::newRow("minimal") << QByteArray("{\"id\":\"1\"}") << false << qint64(0);
        QTest::newRow("totalPeople text 12") << QByteArray("{\"id\":\"1\",\"totalPeople\":\"12\"}") << false << qint64(12);
        // The fraction is cut off, not rounded, so 12.7 gives 12 and not 13.
        QTest::newRow("totalPeople 12.7") << QByteArray("{\"id\":\"1\",\"totalPeople\":12.7}") << false << qint64(12);
        // Text that is no number counts as 0 and does not fail, unlike a boolean or a list further
        // down.
        QTest::newRow("totalPeople non-numeric text") << QByteArray("{\"id\":\"1\",\"totalPeople\":\"many\"}") << false << qint64(0);
        QTest::newRow("totalPeople null") << QByteArray("{\"id\":\"1\",\"totalPeople\":null}") << false << qint64(0);
        // applyCount does not reach the record that is compared here, yet its type still matters:
        // text or a number passes, while the object in a later row fails.
        QTest::newRow("applyCount text is fine") << QByteArray("{\"id\":\"1\",\"applyCount\":\"x\"}") << false << qint64(0);
        QTest::newRow("all dropped keys as texts") << QByteArray("{\"id\":\"1\",\"address\":\"a\",\"enterTime\":\"t\",\"chargeDuty\":\"c\",\"adminPhone\":\"p\",\"applyCount\":3}") << false << qint64(0);
        QTest::newRow("id missing") << QByteArray("{\"companyName\":\"x\"}") << true << qint64(0);
        QTest::newRow("id null") << QByteArray("{\"id\":null}") << true << qint64(0);
        QTest::newRow("id number") << QByteArray("{\"id\":7}") << true << qint64(0);
        QTest::newRow("companyName number") << QByteArray("{\"id\":\"1\",\"companyName\":1}") << true << qint64(0);
        QTest::newRow("role boolean") << QByteArray("{\"id\":\"1\",\"role\":true}") << true << qint64(0);
        // The code 4.1 is valid only as text. As a JSON number it fails, so no number is ever
        // turned into a code.
        QTest::newRow("businessType number 4.1") << QByteArray("{\"id\":\"1\",\"businessType\":4.1}") << true << qint64(0);
        QTest::newRow("totalPeople boolean") << QByteArray("{\"id\":\"1\",\"totalPeople\":false}") << true << qint64(0);
        QTest::newRow("totalPeople list") << QByteArray("{\"id\":\"1\",\"totalPeople\":[1]}") << true << qint64(0);
        QTest::newRow("applyCount object") << QByteArray("{\"id\":\"1\",\"applyCount\":{}}") << true << qint64(0);
        QTest::newRow("address number") << QByteArray("{\"id\":\"1\",\"address\":5}") << true << qint64(0);
        QTest::newRow("enterTime list") << QByteArray("{\"id\":\"1\",\"enterTime\":[]}") << true << qint64(0);
        QTest::newRow("chargeDuty boolean") << QByteArray("{\"id\":\"1\",\"chargeDuty\":true}") << true << qint64(0);
        QTest::newRow("adminPhone number") << QByteArray("{\"id\":\"1\",\"adminPhone\":13800000000}") << true << qint64(0);
        QTest::newRow("not an object") << QByteArray("[\"id\"]") << true << qint64(0);
    }
    void reading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(qint64, totalPeople);
        // Parsing stays outside the exception check, so that a malformed row shows up as a broken
        // test and is not mistaken for the expected refusal by the reader.
        const json::value v = jsonutil::parse(json);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, Company::fromJson(v));
            return;
        }
        QCOMPARE(Company::fromJson(v).totalPeople, totalPeople);
    }

    void writerKeepsFiveKeysInOrder() {
        // The input lists its keys in another order than the writer, so the expected bytes prove
        // that the order comes from toJson(). nickName is null and still gets written, and the
        // quote inside the name must be escaped again on the way out.
        const Company full = Company::fromJson(obj(
            "{\"adminPhone\":\"139\",\"role\":\"0\",\"id\":\"c9\",\"companyName\":\"华律\\\"所\",\"nickName\":null,"
            "\"serviceAreasName\":\"上海\",\"serviceAreas\":\"310000\",\"socialCreditCode\":\"91\",\"companyDescription\":\"d\","
            "\"isHideMobile\":\"1\",\"businessType\":\"2\",\"totalPeople\":\"12\",\"corporateName\":\"王\","
            "\"corporatePhone\":\"138\",\"corporateIdCard\":\"3101\",\"corporateIdCardExpireDate\":\"2030-01-01\","
            "\"adminName\":\"李\",\"adminIdCard\":\"3102\",\"adminIdCardExpireDate\":\"2031-01-01\"}"));
        QCOMPARE(full.companyName, QStringLiteral("华律\"所"));
        QCOMPARE(full.totalPeople, 12);
        QCOMPARE(full.adminIdCardExpireDate, QStringLiteral("2031-01-01"));
        QCOMPARE(jsonutil::serialize(full.toJson()),
                 QByteArray("{\"id\":\"c9\",\"companyName\":\"华律\\\"所\",\"nickName\":null,\"businessType\":\"2\",\"role\":\"0\"}"));

        // The cached form reloads with these five only.
        const Company reloaded = Company::fromJson(full.toJson());
        // Fields outside the five keep their defaults here. Equality therefore shows that
        // totalPeople, 12 in the full record, is back at its default after the reload.
        Company expected;
        expected.id = "c9";
        expected.companyName = full.companyName;
        expected.businessType = "2";
        expected.role = "0";
        QCOMPARE(reloaded, expected);
        QCOMPARE(reloaded.toJson(), full.toJson());
    }

    void hostileValuesNeverCrash() {
        const char *const values[] = {"null", "true", "0", "-0.0", "1e308", "-9223372036854775809", "18446744073709551615",
                                      "\"\"", "\"\\u0000\"", "\"4.1\"", "[]", "[null,[{}]]", "{}", "{\"id\":{}}"};
        // 23 keys times 14 values give 322 inputs. When the key is "id", the text holds that key
        // twice, so duplicates pass through the parser as well.
        for (const char *key : kReaderKeys) {
            for (const char *value : values) {
                const QByteArray text = "{\"id\":\"x\",\"" + QByteArray(key) + "\":" + value + "}";
                // Either outcome is fine, a record or a JsonTypeError. Any other exception is not
                // caught here and fails the test. The writer and the type lookup run too, because
                // a value that was read without complaint could still upset them.
                try {
                    const Company c = Company::fromJson(jsonutil::parse(text));
                    (void)c.toJson();
                    (void)c.companyType();
                } catch (const JsonTypeError &) {
                }
            }
        }
        for (const char *top : {"null", "1", "\"id\"", "[]", "true"})
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, Company::fromJson(jsonutil::parse(top)));
    }
};

QTEST_GUILESS_MAIN(TestCompany)
#include "tst_company.moc"
