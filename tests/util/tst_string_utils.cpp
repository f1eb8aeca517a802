/*
 * Tables of inputs and expected results for the amount, text, regex and random-id helpers, and for
 * the overloads of one equality helper. A slot whose name ends in _data fills a table, and QtTest
 * runs the slot of the same name once for each of its rows. The tests share no state: the record
 * type and the zero-width constant above the class are the only common pieces, so rows and slots
 * can be added or moved freely. The equality cases go from lists through optionals and shared
 * pointers to organisation lists and plain values.
 */
#include <QtTest>
#include "model/entity/company.h"
#include "util/random_util.h"
#include "util/regex_util.h"
#include "util/string_split_util.h"
#include "util/string_utils.h"

namespace {
// A record with a JSON writer, as the organisation records have.
struct Org {
    QString id;
    QString name;
    // Org has no operator==, so two separately built records can be found equal only through what
    // this writer returns. A field left out of it would stop counting in objEquals().
    json::object toJson() const {
        json::object o;
        o["id"] = jsonutil::fromQString(id);
        o["companyName"] = jsonutil::fromQString(name);
        return o;
    }
};
// Zero-width space. It is invisible in a failure message, so the expected strings below spell it
// by name.
const QString zw(QChar(0x200B));
} // namespace

class TestStringUtils : public QObject {
    Q_OBJECT
private slots:
    void formatAmount_data() {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("expected");
        QTest::newRow("example") << 1234.5 << "1,234.50";
        QTest::newRow("zero") << 0.0 << "0.00";
        // The sign of negative zero must not reach the text.
        QTest::newRow("negative zero") << -0.0 << "0.00";
        QTest::newRow("small") << 0.07 << "0.07";
        // Grouping has to follow rounding: 999.999 becomes 1000.00 first, and only then has a
        // thousands digit that needs a comma.
        QTest::newRow("below a thousand") << 999.999 << "1,000.00";
        QTest::newRow("exact thousand") << 1000.0 << "1,000.00";
        QTest::newRow("millions") << 1234567.891 << "1,234,567.89";
        QTest::newRow("negative") << -1234.5 << "-1,234.50";
        // The sign depends on the rounded value, not the input: -0.001 rounds to zero, so the
        // minus goes.
        QTest::newRow("negative rounds to nothing") << -0.001 << "0.00";
        // Negative halves round away from zero, so the result is -0.01 and keeps its sign.
        QTest::newRow("negative cent") << -0.005 << "-0.01";
        // 0.125 is exact in binary and so a true tie. Rounding half to even would give 0.12; this
        // row pins the upward choice.
        QTest::newRow("half cent rounds up") << 0.125 << "0.13";
        // The nearest double to 1.005 is slightly below it (1.00499...), so it rounds down.
        // Rounding a decimal rendering of the number instead would give 1.01 and fail here.
        QTest::newRow("stored below the half") << 1.005 << "1.00";
        QTest::newRow("round into integer") << 9.996 << "10.00";
        // Too large for a 32-bit integer, even before it is scaled to cents.
        QTest::newRow("large") << 12345678901.5 << "12,345,678,901.50";
    }
    void formatAmount() {
        QFETCH(double, amount);
        QFETCH(QString, expected);
        QCOMPARE(StringUtils::formatAmount(amount), expected);
    }

    // One table serves four helpers; the operation column names the one a row is for.
    void shortTexts_data() {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bankEnd4 four") << "bankEnd4" << "ABCD" << "ABCD";
        QTest::newRow("bankEnd4 eight") << "bankEnd4" << "ABCDEFGH" << "EFGH";
        QTest::newRow("bankEnd4 empty") << "bankEnd4" << "" << "";
        QTest::newRow("bankEnd4 card") << "bankEnd4" << "6222 0212 3456 7890" << "7890";
        QTest::newRow("splitStr empty") << "splitStr" << "" << "";
        QTest::newRow("splitStr four") << "splitStr" << "ABCD" << "ABCD";
        // Up to four characters come back untouched, blanks included. From five on, as in the next
        // row, the old blanks are dropped before grouping: "AB CD" counts five with its blank and
        // becomes "ABCD".
        QTest::newRow("splitStr short keeps blanks") << "splitStr" << "A B" << "A B";
        QTest::newRow("splitStr five with blank") << "splitStr" << "AB CD" << "ABCD";
        QTest::newRow("splitStr eight, no trailing blank") << "splitStr" << "ABCDEFGH" << "ABCD EFGH";
        QTest::newRow("splitStr nineteen") << "splitStr" << "ABCDEFGHIJKLMNOPQRS" << "ABCD EFGH IJKL MNOP QRS";
        QTest::newRow("splitStr regroups") << "splitStr" << "ABCD EFGH I" << "ABCD EFGH I";
        // Old blanks don't survive in place: "ABC DEFGH" is reduced to eight letters and cut again
        // after the fourth.
        QTest::newRow("splitStr moved blank") << "splitStr" << "ABC DEFGH" << "ABCD EFGH";
        // Each emoji takes two UTF-16 units, so counting QChars would cut after the second one.
        // The groups count code points.
        QTest::newRow("splitStr code points") << "splitStr" << "😀😀😀😀😀" << "😀😀😀😀 😀";
        QTest::newRow("payCode empty") << "payCode" << "" << "";
        QTest::newRow("payCode three") << "payCode" << "ABC" << "ABC";
        // Unlike splitStr, this one adds a blank after a full group even at the end of the text,
        // while three characters gain none.
        QTest::newRow("payCode four") << "payCode" << "ABCD" << "ABCD ";
        QTest::newRow("payCode eight") << "payCode" << "ABCDEFGH" << "ABCD EFGH ";
        QTest::newRow("payCode ten") << "payCode" << "ABCDEFGHIJ" << "ABCD EFGH IJ";
        // Here a blank counts as a character: the first group is "AB C", then comes the added
        // blank, then "DE".
        QTest::newRow("payCode keeps blanks") << "payCode" << "AB CDE" << "AB C DE";
        QTest::newRow("overflow two") << "overflow" << "ab" << zw + "a" + zw + "b" + zw;
        QTest::newRow("overflow empty") << "overflow" << "" << zw;
        QTest::newRow("overflow chinese") << "overflow" << "中文" << zw + "中" + zw + "文" + zw;
        // The letter and its combining accent stay together, as do the two halves of the emoji; a
        // separator inside either would break the glyph.
        QTest::newRow("overflow keeps clusters") << "overflow" << "e\u0301😀" << zw + "e\u0301" + zw + "😀" + zw;
    }
    void shortTexts() {
        QFETCH(QString, operation);
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QString actual;
        // The last branch takes whatever is not named above it, so a new operation needs its own
        // branch before it.
        if (operation == "bankEnd4")
            actual = StringUtils::bankEnd4(input);
        else if (operation == "splitStr")
            actual = StringSplitUtil::splitStr(input);
        else if (operation == "payCode")
            actual = StringSplitUtil::getPayCodeStyleStr(input);
        else
            actual = StringUtils::getOverflow(input);
        QCOMPARE(actual, expected);
    }

    // No text gives the same single separator as an empty text does in the table above.
    void getOverflowAbsent() { QCOMPARE(StringUtils::getOverflow(std::nullopt), zw); }

    void backFormatterRegroupsWholeValue() {
        const InputFormatters rules = StringUtils::getBackFormatter();
        QCOMPARE(rules.size(), size_t(1));
        // One typed digit: the old value has its caret at 9, the new one at 10. Without blanks the
        // new text is 622202123, which regroups as 4 + 4 + 1.
        const TextEditingValue result =
            applyInputFormatters(rules, {QStringLiteral("6222 0212"), 9, 9}, {QStringLiteral("6222 02123"), 10, 10});
        QCOMPARE(result.text, QStringLiteral("6222 0212 3"));
        QCOMPARE(result.selectionBase, -1); // the text alone, the caret goes to the end
    }

    void isZh_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("latin") << "abc" << false;
        QTest::newRow("one ideograph among latin") << "abc中" << true;
        // This character is U+3007, outside the range tested below, and is accepted only as the
        // whole text: the next row doubles it and fails.
        QTest::newRow("ling") << "〇" << true;
        QTest::newRow("ling with more") << "〇〇" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("first of range") << "\u4e00" << true;
        QTest::newRow("last of range") << "\u9fa5" << true;
        // U+9FA5 is the last character accepted, so later ideographs of the same Unicode block
        // count as not Chinese.
        QTest::newRow("just past range") << "\u9fa6" << false;
        QTest::newRow("full-width punctuation") << "，。" << false;
    }
    void isZh() {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(RegexUtil::isZh(text), expected);
    }

    void randomBit() {
        // Ten digits and both cases of 26 letters, 62 characters. Only membership is checked, so
        // their order here does not matter.
        static const QString alphabet =
            QStringLiteral("012345qwertyuiopasdfghjklzxcvbnmQWERTYUIOPASDFGHJKLZXCVBNM6789");
        QSet<QString> seen;
        QSet<QChar> used;
        for (int i = 0; i < 200; ++i) {
            const QString id = RandomUtil::randomBit();
            QCOMPARE(id.size(), 20);
            for (QChar c : id) {
                QVERIFY2(alphabet.contains(c), qPrintable(id));
                used.insert(c);
            }
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 200);  // no repeats
        QVERIFY(used.size() > 55);   // 4000 draws reach (nearly) every one of the 62 characters
    }

    void objEquals() {
        const std::vector<Org> a{{"1", "甲律所"}, {"2", "乙调解中心"}};
        const std::vector<Org> b{{"1", "甲律所"}, {"2", "乙调解中心"}};
        const std::vector<Org> reordered{{"2", "乙调解中心"}, {"1", "甲律所"}};
        const std::vector<Org> renamed{{"1", "甲律所"}, {"2", "丙调解中心"}};
        QVERIFY(StringUtils::objEquals(a, a));
        QVERIFY(StringUtils::objEquals(a, b)); // different lists, same organisations
        // Order counts: the same two organisations swapped make a different list.
        QVERIFY(!StringUtils::objEquals(a, reordered));
        QVERIFY(!StringUtils::objEquals(a, renamed));
        QVERIFY(!StringUtils::objEquals(a, std::vector<Org>{}));

        std::optional<Org> none;
        const std::optional<Org> one = Org{"1", "甲律所"};
        // Two empty optionals are equal, an empty and a filled one are not, and two filled ones
        // compare by content.
        QVERIFY(StringUtils::objEquals(none, std::optional<Org>{}));
        QVERIFY(!StringUtils::objEquals(none, one));
        QVERIFY(StringUtils::objEquals(one, std::optional<Org>(Org{"1", "甲律所"})));

        auto shared = std::make_shared<Org>(Org{"1", "甲律所"});
        QVERIFY(StringUtils::objEquals(shared, shared));
        // Two separate allocations, so this passes only if the records are compared and not the
        // pointers.
        QVERIFY(StringUtils::objEquals(shared, std::make_shared<Org>(Org{"1", "甲律所"})));
        QVERIFY(!StringUtils::objEquals(shared, std::shared_ptr<Org>()));

        // Organisation lists compare by the JSON they are cached as (fields outside it do not count).
        auto org = [](const char *id, const char *role, int people) {
            json::object o;
            o["id"] = id;
            o["companyName"] = "甲律所";
            o["businessType"] = "2";
            o["role"] = role;
            o["totalPeople"] = people;
            return Company::fromJson(o);
        };
        const QList<Company> held{org("1", "1", 3), org("2", "3", 5)};
        // Only the head counts differ, 3 against 30 and 5 against 50, and they are not in the
        // cached JSON. The next line changes one role from 3 to 2, which is.
        QVERIFY(StringUtils::objEquals(held, QList<Company>{org("1", "1", 30), org("2", "3", 50)}));
        QVERIFY(!StringUtils::objEquals(held, QList<Company>{org("1", "1", 3), org("2", "2", 5)}));

        // Plain values: equal values are equal even when their JSON differs (1 and 1.0).
        QVERIFY(StringUtils::objEquals(1, 1.0));
        QVERIFY(StringUtils::objEquals(QStringLiteral("a"), QStringLiteral("a")));
        QVERIFY(!StringUtils::objEquals(QStringLiteral("a"), QStringLiteral("b")));
        QVERIFY(StringUtils::objEquals(json::value(json::array{1, "x"}), json::value(json::array{1, "x"})));
        // The number 1 and the string "1" stay different; JSON values are not compared by their
        // printed text.
        QVERIFY(!StringUtils::objEquals(json::value(json::array{1, "x"}), json::value(json::array{"1", "x"})));
    }
};

QTEST_GUILESS_MAIN(TestStringUtils)
#include "tst_string_utils.moc"
