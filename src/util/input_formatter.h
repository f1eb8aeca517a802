#pragma once
// Rules that filter what may be typed into a text field. They work on plain values (text and caret),
// so forms, the search box and the filter panel share them and they can be checked without a window;
// the widgets apply them to every edit a person makes.
#include <QRegularExpression>
#include <QString>
#include <memory>
#include <vector>

struct TextEditingValue {
    QString text;
    int selectionBase = -1;   // -1: no caret known (the end of the text)
    int selectionExtent = -1; // equal to selectionBase for a bare caret
    bool operator==(const TextEditingValue &) const = default;
};

class TextInputFormatter {
public:
    virtual ~TextInputFormatter() = default;
    // The value the field takes when an edit turns `oldValue` into `newValue`.
    virtual TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                              const TextEditingValue &newValue) const = 0;
};
using InputFormatters = std::vector<std::shared_ptr<const TextInputFormatter>>;

// Runs the rules one after another, each on the previous one's result.
TextEditingValue applyInputFormatters(const InputFormatters &formatters, const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue);

// Keeps (allow) or removes (deny) every match of a pattern; the caret keeps its place in what is left.
class FilteringTextInputFormatter : public TextInputFormatter {
public:
    FilteringTextInputFormatter(QRegularExpression pattern, bool allow);
    static std::shared_ptr<const TextInputFormatter> allow(const QString &pattern);
    static std::shared_ptr<const TextInputFormatter> deny(const QString &pattern);
    static std::shared_ptr<const TextInputFormatter> digitsOnly();
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;

private:
    QRegularExpression _pattern;
    bool _allow;
};

// At most `maxLength` user-perceived characters. A field already at its limit keeps its value;
// otherwise a longer text is cut to the limit.
class LengthLimitingTextInputFormatter : public TextInputFormatter {
public:
    explicit LengthLimitingTextInputFormatter(int maxLength) : _maxLength(maxLength) {}
    static std::shared_ptr<const TextInputFormatter> create(int maxLength);
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
    int maxLength() const { return _maxLength; }

private:
    int _maxLength;
};

// Refuses an edit that turns a text matching the pattern as a whole into one that does not; a field that
// already held a non-matching text takes any edit.
class RegExInputFormatter : public TextInputFormatter {
public:
    static std::shared_ptr<const RegExInputFormatter> withRegex(const QString &pattern);
    explicit RegExInputFormatter(const QString &pattern);
    TextEditingValue formatEditUpdate(const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) const override;
    // True when one of the pattern's successive matches covers the whole text (a pattern that cannot be
    // compiled accepts everything).
    bool isValid(const QString &text) const;

private:
    QRegularExpression _regex;
};

// The decimal rule of amount fields: an integer part of at most `integerDigits` digits without a
// leading zero (or a single 0), then optionally a point and up to two decimals.
QString decimalInputPattern(int integerDigits);
