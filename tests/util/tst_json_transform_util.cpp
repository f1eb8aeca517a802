#include <QtTest>
#include "util/json_transform_util.h"

#include <cmath>
#include <limits>

namespace {
// Expected outcome of a lenient read: a value, null, or a failure.
enum class Outcome { Value, Null, Fails };
json::value js(const char *text) { return jsonutil::parse(QByteArray(text)); }
} // namespace

Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(json::value)

class TestJsonTransformUtil : public QObject {
    Q_OBJECT
private slots:
    void parseInt_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("orNullIsNull");
        QTest::newRow("null") << QByteArray("null") << Outcome::Value << qint64(0) << true;
        QTest::newRow("integer") << QByteArray("12") << Outcome::Value << qint64(12) << false;
        QTest::newRow("float truncates") << QByteArray("12.9") << Outcome::Value << qint64(12) << false;
        QTest::newRow("negative float truncates") << QByteArray("-7.9") << Outcome::Value << qint64(-7) << false;
        QTest::newRow("text integer with blanks") << QByteArray("\"  42 \"") << Outcome::Value << qint64(42) << false;
        QTest::newRow("text signed") << QByteArray("\"-5\"") << Outcome::Value << qint64(-5) << false;
        QTest::newRow("text hex") << QByteArray("\"0x1F\"") << Outcome::Value << qint64(31) << false;
        QTest::newRow("text decimal is 0") << QByteArray("\"12.5\"") << Outcome::Value << qint64(0) << false;
        QTest::newRow("text letters is 0") << QByteArray("\"abc\"") << Outcome::Value << qint64(0) << false;
        QTest::newRow("empty text is 0") << QByteArray("\"\"") << Outcome::Value << qint64(0) << false;
        QTest::newRow("text out of range") << QByteArray("\"9223372036854775808\"") << Outcome::Value << qint64(0) << false;
        QTest::newRow("text min int64") << QByteArray("\"-9223372036854775808\"") << Outcome::Value
                                        << std::numeric_limits<qint64>::min() << false;
        QTest::newRow("huge float saturates") << QByteArray("1e300") << Outcome::Value
                                              << std::numeric_limits<qint64>::max() << false;
        QTest::newRow("boolean fails") << QByteArray("true") << Outcome::Fails << qint64(0) << true;
        QTest::newRow("list fails") << QByteArray("[1]") << Outcome::Fails << qint64(0) << true;
        QTest::newRow("object fails") << QByteArray("{}") << Outcome::Fails << qint64(0) << true;
    }
    void parseInt() {
        QFETCH(QByteArray, input);
        QFETCH(Outcome, outcome);
        QFETCH(qint64, expected);
        QFETCH(bool, orNullIsNull);
        const json::value v = jsonutil::parse(input);
        if (outcome == Outcome::Fails)
            QVERIFY_THROWS_EXCEPTION(JsonTypeError, JsonTransformUtil::parseInt(v));
        else
            QCOMPARE(JsonTransformUtil::parseInt(v), expected);
        const auto orNull = JsonTransformUtil::parseIntOrNull(v);
        QCOMPARE(!orNull.has_value(), orNullIsNull);
        if (orNull)
            QCOMPARE(*orNull, expected);
    }

    void parseDouble_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("isNull");
        QTest::addColumn<double>("expected");
        QTest::newRow("null") << QByteArray("null") << true << 0.0;
        QTest::newRow("integer") << QByteArray("3") << false << 3.0;
        QTest::newRow("float") << QByteArray("12.5") << false << 12.5;
        QTest::newRow("text integer") << QByteArray("\"3\"") << false << 3.0;
        QTest::newRow("text decimal") << QByteArray("\" 12.5 \"") << false << 12.5;
        QTest::newRow("text exponent") << QByteArray("\"-1.5e2\"") << false << -150.0;
        // Non-finite numbers have no JSON form: such texts read as no number at all.
        QTest::newRow("text -Infinity") << QByteArray("\"-Infinity\"") << true << 0.0;
        QTest::newRow("text Infinity") << QByteArray("\"Infinity\"") << true << 0.0;
        QTest::newRow("text NaN") << QByteArray("\"NaN\"") << true << 0.0;
        QTest::newRow("text out of range") << QByteArray("\"-1e400\"") << true << 0.0;
        QTest::newRow("text letters") << QByteArray("\"abc\"") << true << 0.0;
        QTest::newRow("text with unit") << QByteArray("\"12元\"") << true << 0.0;
        QTest::newRow("empty text") << QByteArray("\"\"") << true << 0.0;
        QTest::newRow("boolean") << QByteArray("false") << true << 0.0;
        QTest::newRow("list") << QByteArray("[]") << true << 0.0;
        QTest::newRow("object") << QByteArray("{}") << true << 0.0;
    }
    void parseDouble() {
        QFETCH(QByteArray, input);
        QFETCH(bool, isNull);
        QFETCH(double, expected);
        const json::value v = jsonutil::parse(input);
        const auto orNull = JsonTransformUtil::parseDoubleOrNull(v);
        QCOMPARE(!orNull.has_value(), isNull);
        QCOMPARE(JsonTransformUtil::parseDouble(v), expected);
        if (orNull)
            QCOMPARE(*orNull, expected);
    }

    // A number out of the range of a double is no JSON the client takes: it would read as infinity.
    void parserRefusesOutOfRangeNumbers_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::newRow("1e400") << QByteArray("1e400");
        QTest::newRow("-1e400 inside an object") << QByteArray("{\"a\":[1,{\"b\":-1e400}]}");
    }
    void parserRefusesOutOfRangeNumbers() {
        QFETCH(QByteArray, input);
        QVERIFY_THROWS_EXCEPTION(JsonFormatError, jsonutil::parse(input));
    }

    // Doubles are written as the shortest decimal that reads back the same, with a fraction and
    // never in exponent form; integers stay integers; nothing non-finite is ever written.
    void writerNumbers_data() {
        QTest::addColumn<json::value>("value");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("whole double") << json::value(60000.0) << QByteArray("60000.0");
        QTest::newRow("one tenth") << json::value(0.1) << QByteArray("0.1");
        QTest::newRow("zero") << json::value(0.0) << QByteArray("0.0");
        QTest::newRow("negative fraction") << json::value(-1234.5) << QByteArray("-1234.5");
        QTest::newRow("large") << json::value(1e21) << QByteArray("1000000000000000000000.0");
        QTest::newRow("small") << json::value(1.5e-7) << QByteArray("0.00000015");
        QTest::newRow("shortest round trip") << json::value(0.1 + 0.2) << QByteArray("0.30000000000000004");
        QTest::newRow("integer stays integer") << json::value(std::int64_t(100000)) << QByteArray("100000");
        QTest::newRow("NaN is null") << json::value(std::nan("")) << QByteArray("null");
        QTest::newRow("infinity is null")
            << json::value(json::array{-std::numeric_limits<double>::infinity()}) << QByteArray("[null]");
        QTest::newRow("text escaped") << json::value("a\"b\n") << QByteArray("\"a\\\"b\\n\"");
    }
    void writerNumbers() {
        QFETCH(json::value, value);
        QFETCH(QByteArray, expected);
        const QByteArray written = jsonutil::serialize(value);
        QCOMPARE(written, expected);
        if (value.is_double() && std::isfinite(value.get_double()))
            QCOMPARE(jsonutil::parse(written).as_double(), value.get_double());
    }

    void transformMap_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<Outcome>("outcome");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("null") << QByteArray("null") << Outcome::Value << QByteArray("{}");
        QTest::newRow("object") << QByteArray("{\"b\":1,\"a\":2}") << Outcome::Value << QByteArray("{\"b\":1,\"a\":2}");
        QTest::newRow("text of object") << QByteArray("\"{\\\"x\\\":1.0}\"") << Outcome::Value << QByteArray("{\"x\":1.0}");
        QTest::newRow("text of list fails") << QByteArray("\"[1]\"") << Outcome::Fails << QByteArray();
        QTest::newRow("text of no JSON fails") << QByteArray("\"{oops\"") << Outcome::Fails << QByteArray();
        QTest::newRow("integer") << QByteArray("7") << Outcome::Value << QByteArray("{}");
        QTest::newRow("list") << QByteArray("[1]") << Outcome::Value << QByteArray("{}");
    }
    void transformMap() {
        QFETCH(QByteArray, input);
        QFETCH(Outcome, outcome);
        QFETCH(QByteArray, expected);
        const json::value v = jsonutil::parse(input);
        if (outcome == Outcome::Fails) {
            bool failed = false;
            try { JsonTransformUtil::transformMap(v); } catch (const std::exception &) { failed = true; }
            QVERIFY(failed);
            return;
        }
        QCOMPARE(jsonutil::serialize(JsonTransformUtil::transformMap(v)), expected);
    }

    void transformLists_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QByteArray>("records");
        const QByteArray fails("fails");
        QTest::newRow("null") << QByteArray("null") << QByteArray("[]") << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("text") << QByteArray("\"x\"") << QByteArray("[]") << fails << fails;
        QTest::newRow("list") << QByteArray("[1,2]") << QByteArray("[1,2]") << fails << fails;
        QTest::newRow("number") << QByteArray("3") << QByteArray("[]") << fails << fails;
        QTest::newRow("object without keys") << QByteArray("{}") << QByteArray("[]") << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("keys null") << QByteArray("{\"content\":null,\"records\":null}") << QByteArray("[]")
                                   << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("keys objects") << QByteArray("{\"content\":{},\"records\":{}}") << QByteArray("[]")
                                      << QByteArray("[]") << QByteArray("[]");
        QTest::newRow("keys lists") << QByteArray("{\"content\":[1],\"records\":[2,3]}") << QByteArray("[]")
                                    << QByteArray("[1]") << QByteArray("[2,3]");
    }
    void transformLists() {
        QFETCH(QByteArray, input);
        QFETCH(QByteArray, list);
        QFETCH(QByteArray, content);
        QFETCH(QByteArray, records);
        const json::value v = jsonutil::parse(input);
        QCOMPARE(jsonutil::serialize(JsonTransformUtil::transformList(v)), list);
        auto check = [&](auto fn, const QByteArray &expected) {
            if (expected == "fails") {
                QVERIFY_THROWS_EXCEPTION(JsonTypeError, fn(v));
            } else {
                QCOMPARE(jsonutil::serialize(fn(v)), expected);
            }
        };
        check([](const json::value &x) { return JsonTransformUtil::transformListFromContent(x); }, content);
        check([](const json::value &x) { return JsonTransformUtil::transformListFromRecords(x); }, records);
    }

    void keyOrderAndNumberKindsSurvive() {
        const json::value v = js("{\"z\":1,\"a\":1.0}");
        QCOMPARE(jsonutil::serialize(v), QByteArray("{\"z\":1,\"a\":1.0}"));
        QVERIFY(v.at("z").is_int64());
        QVERIFY(v.at("a").is_double());
    }
};

QTEST_GUILESS_MAIN(TestJsonTransformUtil)
#include "tst_json_transform_util.moc"
