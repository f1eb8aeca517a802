/*
 * Runs single edits through the formatters built from an input type and an optional limit, and
 * compares the text that comes out. Each table row holds the field's old text, the text after the
 * person's edit and the text the field must keep, so one test body serves every type. Separate
 * tests cover what the table leaves out: the selection after a refused or filtered edit, a pattern
 * that does not compile, and the keyboard hints for a type.
 */
#include <QtTest>
#include "util/input_type.h"

// Test table columns are stored by meta type, so both optional types need one before addColumn and
// QFETCH can carry them.
Q_DECLARE_METATYPE(std::optional<InputType>)
Q_DECLARE_METATYPE(std::optional<int>)

class TestInputType : public QObject {
    Q_OBJECT
private slots:
    // One edit: the field held `before`, the person's edit gives `edited`, the field ends with `after`.
    void rules_data() {
        QTest::addColumn<std::optional<InputType>>("type");
        QTest::addColumn<std::optional<int>>("limit");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("edited");
        QTest::addColumn<QString>("after");
        using T = std::optional<InputType>;
        using L = std::optional<int>;
        // A streamed cell must have exactly its column's type; a bare InputType would not match
        // the std::optional<InputType> column, so the enumerator is wrapped first.
        const T decimal = InputType::decimal;
        // With no limit, six integer digits are the most a decimal takes; a limit replaces the
        // six, as the L9 and L1 rows below show.
        QTest::newRow("decimal six integer digits") << decimal << L{} << "12345" << "123456" << "123456";
        QTest::newRow("decimal seventh digit refused") << decimal << L{} << "123456" << "1234567" << "123456";
        QTest::newRow("decimal fraction") << decimal << L{} << "0." << "0.5" << "0.5";
        QTest::newRow("decimal trailing point") << decimal << L{} << "12" << "12." << "12.";
        QTest::newRow("decimal two decimals") << decimal << L{} << "1.2" << "1.23" << "1.23";
        QTest::newRow("decimal third decimal refused") << decimal << L{} << "1.23" << "1.234" << "1.23";
        QTest::newRow("decimal 00 refused") << decimal << L{} << "0" << "00" << "0";
        QTest::newRow("decimal 01 refused") << decimal << L{} << "0" << "01" << "0";
        QTest::newRow("decimal sign refused") << decimal << L{} << "" << "-1" << "";
        QTest::newRow("decimal letters refused") << decimal << L{} << "1" << "1a" << "1";
        QTest::newRow("decimal cleared") << decimal << L{} << "12.5" << "" << "";
        // The old text "00" already breaks the rule, so refusing the edit would trap the person in
        // it; even "00x" is let through.
        QTest::newRow("decimal invalid before takes any edit") << decimal << L{} << "00" << "00x" << "00x";
        QTest::newRow("decimal L9 nine digits") << decimal << L{9} << "12345678" << "123456789" << "123456789";
        QTest::newRow("decimal L9 tenth refused") << decimal << L{9} << "123456789" << "1234567890" << "123456789";
        QTest::newRow("decimal L1 single digit") << decimal << L{1} << "5" << "55" << "5";
        const T phone = InputType::phone;
        QTest::newRow("phone letters dropped") << phone << L{} << "138" << "138a" << "138";
        // Unlike decimal, which refuses a bad edit whole, phone drops the hyphen and the space and
        // keeps the eleven digits left.
        QTest::newRow("phone paste mixed") << phone << L{} << "" << "138-0013 8000" << "13800138000";
        QTest::newRow("phone twelfth digit refused") << phone << L{} << "13800138000" << "138001380001"
                                                     << "13800138000";
        QTest::newRow("phone ignores L") << phone << L{3} << "1380" << "13800" << "13800";
        // Thirteen digits are pasted and the first eleven stay.
        QTest::newRow("phone long paste cut") << phone << L{} << "" << "1380013800099" << "13800138000";
        const T english = InputType::english;
        QTest::newRow("english drops chinese") << english << L{20} << "ab" << "ab中文c" << "abc";
        QTest::newRow("english limit") << english << L{5} << "abcd" << "abcdef" << "abcde";
        // The order of filter and limit shows here: cutting to five first would leave "abcd中",
        // then "abcd"; dropping the Chinese character first leaves room for the "e".
        QTest::newRow("english mixed paste keeps latin") << english << L{5} << "abcd" << "abcd中e" << "abcde";
        QTest::newRow("english without L anything") << english << L{} << "" << "中文abc" << "中文abc";
        const T number = InputType::number;
        QTest::newRow("number digits of any length") << number << L{} << "123456789012" << "1234567890123"
                                                     << "1234567890123";
        QTest::newRow("number point dropped") << number << L{} << "12" << "12.5" << "125";
        QTest::newRow("number limit") << number << L{4} << "1234" << "12345" << "1234";
        QTest::newRow("text limit") << T{InputType::text} << L{3} << "ab" << "abcd" << "abc";
        // Each emoji is two UTF-16 units, so the result has a QString size of 4 and still fits a
        // limit of 2.
        QTest::newRow("text limit counts characters") << T{} << L{2} << "😀" << "😀😀" << "😀😀";
        QTest::newRow("no type no limit") << T{} << L{} << "" << "任何 text!" << "任何 text!";
    }
    void rules() {
        QFETCH(std::optional<InputType>, type);
        QFETCH(std::optional<int>, limit);
        QFETCH(QString, before);
        QFETCH(QString, edited);
        QFETCH(QString, after);
        const InputFormatters rules = getTextInputFormatters(type, limit);
        // Both values carry a collapsed caret at the end of their text, as after typing; only the
        // text of the result is compared here.
        const TextEditingValue result = applyInputFormatters(rules, {before, int(before.size()), int(before.size())},
                                                             {edited, int(edited.size()), int(edited.size())});
        QCOMPARE(result.text, after);
    }

    void refusedEditKeepsOldSelection() {
        const auto rule = RegExInputFormatter::withRegex(decimalInputPattern(6));
        const TextEditingValue old{QStringLiteral("12.34"), 1, 3};
        // The whole value is compared, so the old 1 and 3 must come back with the old text, and
        // not the edit's 2 and 2.
        QCOMPARE(rule->formatEditUpdate(old, {QStringLiteral("1x.34"), 2, 2}), old);
    }

    void filterKeepsCaretInPlace() {
        // "13a8" with the caret after "a" (position 3) becomes "138" with the caret after "3".
        const auto result = FilteringTextInputFormatter::digitsOnly()->formatEditUpdate({}, {"13a8", 3, 3});
        QCOMPARE(result.text, QStringLiteral("138"));
        // One dropped character stood before the caret, so 3 - 1 = 2; a caret left at 3 would land
        // after the "8".
        QCOMPARE(result.selectionBase, 2);
    }

    void brokenPatternAcceptsEverything() {
        // The group and the character class are never closed, so this is no valid regular
        // expression; the rule must then accept text, or the field could not be edited.
        const auto rule = RegExInputFormatter::withRegex(QStringLiteral("(["));
        QVERIFY(rule->isValid(QStringLiteral("anything")));
    }

    void keyboards() {
        // QCOMPARE needs the same type on both sides, so each single flag is wrapped in
        // Qt::InputMethodHints.
        QCOMPARE(getTextInputType(std::nullopt), Qt::InputMethodHints(Qt::ImhNone));
        QCOMPARE(getTextInputType(InputType::phone), Qt::InputMethodHints(Qt::ImhDigitsOnly));
        QCOMPARE(getTextInputType(InputType::number), Qt::InputMethodHints(Qt::ImhDigitsOnly));
        QCOMPARE(getTextInputType(InputType::decimal), Qt::InputMethodHints(Qt::ImhFormattedNumbersOnly));
        QCOMPARE(getTextInputType(InputType::english), Qt::InputMethodHints(Qt::ImhEmailCharactersOnly));
    }
};

QTEST_GUILESS_MAIN(TestInputType)
#include "tst_input_type.moc"
