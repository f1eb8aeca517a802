#include <QtTest>
#include "model/entity/user_info.h"

class TestUserInfo : public QObject {
    Q_OBJECT
private slots:
    void pushFlag_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("pushFlag");
        QTest::newRow("text 1 is off") << QByteArray("\"1\"") << false;
        QTest::newRow("text 0") << QByteArray("\"0\"") << true;
        QTest::newRow("null") << QByteArray("null") << true;
        QTest::newRow("number 1") << QByteArray("1") << true;
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << true;
        QTest::newRow("text 1 padded") << QByteArray("\" 1\"") << true;
        QTest::newRow("list") << QByteArray("[\"1\"]") << true;
        QTest::newRow("object") << QByteArray("{\"a\":1}") << true;
    }
    void pushFlag() {
        QFETCH(QByteArray, value);
        QFETCH(bool, pushFlag);
        QCOMPARE(UserInfo::fromJson(jsonutil::parse("{\"id\":\"u\",\"pushFlag\":" + value + "}")).pushFlag, pushFlag);
        QVERIFY(UserInfo::fromJson(jsonutil::parse("{\"id\":\"u\"}")).pushFlag); // absent
    }

    void reading_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<QString>("orderReceivingStatus");
        QTest::addColumn<QString>("isRealNameAuthentication");
        QTest::newRow("defaults") << QByteArray("{\"id\":\"u\"}") << false << "1" << "0";
        QTest::newRow("nulls take defaults") << QByteArray("{\"id\":\"u\",\"orderReceivingStatus\":null,\"isRealNameAuthentication\":null}") << false << "1" << "0";
        QTest::newRow("given texts") << QByteArray("{\"id\":\"u\",\"orderReceivingStatus\":\"2\",\"isRealNameAuthentication\":\"1\"}") << false << "2" << "1";
        QTest::newRow("id missing") << QByteArray("{\"mobile\":\"138\"}") << true << "" << "";
        QTest::newRow("id number") << QByteArray("{\"id\":1}") << true << "" << "";
        QTest::newRow("token number") << QByteArray("{\"id\":\"u\",\"accessToken\":1}") << true << "" << "";
        QTest::newRow("mobile number") << QByteArray("{\"id\":\"u\",\"mobile\":13800000000}") << true << "" << "";
        QTest::newRow("orderReceivingStatus number") << QByteArray("{\"id\":\"u\",\"orderReceivingStatus\":1}") << true << "" << "";
        QTest::newRow("isRealNameAuthentication boolean") << QByteArray("{\"id\":\"u\",\"isRealNameAuthentication\":true}") << true << "" << "";
        QTest::newRow("serviceAreasName list") << QByteArray("{\"id\":\"u\",\"serviceAreasName\":[]}") << true << "" << "";
        QTest::newRow("not an object") << QByteArray("\"u\"") << true << "" << "";
    }
    void reading() {
        QFETCH(QByteArray, json);
        QFETCH(bool, fails);
        QFETCH(QString, orderReceivingStatus);
        QFETCH(QString, isRealNameAuthentication);
        const json::value v = jsonutil::parse(json);
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, UserInfo::fromJson(v));
            return;
        }
        const UserInfo u = UserInfo::fromJson(v);
        QCOMPARE(u.orderReceivingStatus, orderReceivingStatus);
        QCOMPARE(u.isRealNameAuthentication, isRealNameAuthentication);
    }

    void writerOrderAndRoundTrip() {
        UserInfo u;
        u.id = "u1";
        u.accessToken = "tok";
        u.employeeName = "张三";
        u.mobile = "13800000000";
        u.orderReceivingStatus = "2";
        u.role = "-1";
        u.isRealNameAuthentication = "1";
        u.pushFlag = false;
        u.practiceYear = "5";
        QCOMPARE(jsonutil::serialize(u.toJson()),
                 QByteArray("{\"id\":\"u1\",\"accessToken\":\"tok\",\"employeeName\":\"张三\",\"headImgUrl\":null,"
                            "\"mobile\":\"13800000000\",\"description\":null,\"orderReceivingStatus\":\"2\",\"role\":\"-1\","
                            "\"isRealNameAuthentication\":\"1\",\"pushFlag\":false,\"practiceYear\":\"5\","
                            "\"serviceAreas\":null,\"serviceAreasName\":null}"));
        // Read back, every field survives but the push flag, which the writer stores as a boolean.
        UserInfo back = UserInfo::fromJson(u.toJson());
        QVERIFY(back.pushFlag);
        back.pushFlag = false;
        QCOMPARE(back, u);
    }

    void hostileValuesNeverCrash() {
        const char *const keys[] = {"id", "role", "accessToken", "employeeName", "headImgUrl", "orderReceivingStatus",
                                    "description", "mobile", "isRealNameAuthentication", "pushFlag", "practiceYear",
                                    "serviceAreas", "serviceAreasName"};
        const char *const values[] = {"null", "false", "1", "1.5e300", "-1", "\"\"", "\"\\ud83d\\ude00\"", "[]", "{}", "[[[]]]"};
        for (const char *key : keys)
            for (const char *value : values) {
                try {
                    (void)UserInfo::fromJson(jsonutil::parse("{\"id\":\"u\",\"" + QByteArray(key) + "\":" + value + "}")).toJson();
                } catch (const JsonTypeError &) {
                }
            }
    }
};

QTEST_GUILESS_MAIN(TestUserInfo)
#include "tst_user_info.moc"
