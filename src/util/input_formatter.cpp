/*
 * Works out the text and caret a field ends up with after an edit, by passing the proposed value
 * through a chain of rules. A rule answers with the proposal itself, with a corrected copy, or
 * with the old value, which refuses the edit. The rules hold no state between edits and are handed
 * out as shared pointers to const, so one instance can serve several fields.
 */
#include "util/input_formatter.h"

#include "util/string_utils.h"

TextEditingValue applyInputFormatters(const InputFormatters &formatters, const TextEditingValue &oldValue,
                                      const TextEditingValue &newValue) {
    // Each rule gets the same oldValue, the field before the edit, not what the previous rule
    // returned. Null entries are skipped.
    TextEditingValue value = newValue;
    for (const auto &formatter : formatters)
        if (formatter)
            value = formatter->formatEditUpdate(oldValue, value);
    return value;
}

FilteringTextInputFormatter::FilteringTextInputFormatter(QRegularExpression pattern, bool allow)
    : _pattern(std::move(pattern)), _allow(allow) {
    _pattern.setPatternOptions(_pattern.patternOptions() | QRegularExpression::UseUnicodePropertiesOption);
}

std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::allow(const QString &pattern) {
    return std::make_shared<FilteringTextInputFormatter>(QRegularExpression(pattern), true);
}
std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::deny(const QString &pattern) {
    return std::make_shared<FilteringTextInputFormatter>(QRegularExpression(pattern), false);
}
std::shared_ptr<const TextInputFormatter> FilteringTextInputFormatter::digitsOnly() {
    // Built on first use, then shared. The class is spelled out because \d, with Unicode
    // properties on, would also match digits of other scripts.
    static const auto digits = allow(QStringLiteral("[0-9]"));
    return digits;
}

TextEditingValue FilteringTextInputFormatter::formatEditUpdate(const TextEditingValue &,
                                                               const TextEditingValue &newValue) const {
    if (!_pattern.isValid())
        return newValue;
    const QString &in = newValue.text;
    QString out;
    // Maps each old position to its place in the filtered text, so the caret stays where it was.
    std::vector<int> map(size_t(in.size()) + 1, 0);
    qsizetype pos = 0;
    // A dropped character maps to the output length reached so far. With digits only, "1a2"
    // becomes "12" and the map 0, 1, 1, 2, so a caret at 3 moves to 2.
    auto keep = [&](qsizetype from, qsizetype to, bool kept) {
        for (qsizetype i = from; i < to; ++i) {
            map[size_t(i)] = int(out.size());
            if (kept)
                out += in[i];
        }
    };
    auto it = _pattern.globalMatch(in);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedLength() == 0)
            continue;
        keep(pos, m.capturedStart(), !_allow);
        keep(m.capturedStart(), m.capturedEnd(), _allow);
        pos = m.capturedEnd();
    }
    keep(pos, in.size(), !_allow);
    // The loop fills only positions that have a character; a caret at the very end needs this one.
    map[size_t(in.size())] = int(out.size());
    auto mapped = [&](int p) { return p < 0 || p > in.size() ? p : map[size_t(p)]; };
    return {out, mapped(newValue.selectionBase), mapped(newValue.selectionExtent)};
}

std::shared_ptr<const TextInputFormatter> LengthLimitingTextInputFormatter::create(int maxLength) {
    return std::make_shared<LengthLimitingTextInputFormatter>(maxLength);
}

TextEditingValue LengthLimitingTextInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                                    const TextEditingValue &newValue) const {
    if (_maxLength < 0)
        return newValue;
    const QStringList chars = StringUtils::characters(newValue.text);
    if (chars.size() <= _maxLength)
        return newValue;
    // A full field refuses the whole edit: at limit 3, typing X inside "abc" leaves "abc" instead
    // of pushing out the c. From "ab", a paste giving "abcd" is cut to "abc".
    if (StringUtils::characters(oldValue.text).size() == _maxLength)
        return oldValue;
    const QString cut = chars.mid(0, _maxLength).join(QString());
    // Carets count UTF-16 units, so they are clamped to the cut text's size and not to _maxLength.
    auto clamp = [&](int p) { return p > cut.size() ? int(cut.size()) : p; };
    return {cut, clamp(newValue.selectionBase), clamp(newValue.selectionExtent)};
}

std::shared_ptr<const RegExInputFormatter> RegExInputFormatter::withRegex(const QString &pattern) {
    return std::make_shared<RegExInputFormatter>(pattern);
}

RegExInputFormatter::RegExInputFormatter(const QString &pattern)
    : _regex(pattern, QRegularExpression::UseUnicodePropertiesOption) {}

bool RegExInputFormatter::isValid(const QString &text) const {
    if (!_regex.isValid())
        return true;
    auto it = _regex.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // The end is compared too, since $ also matches before a final newline.
        if (m.capturedStart() == 0 && m.capturedEnd() == text.size())
            return true;
    }
    return false;
}

TextEditingValue RegExInputFormatter::formatEditUpdate(const TextEditingValue &oldValue,
                                                       const TextEditingValue &newValue) const {
    if (isValid(oldValue.text) && !isValid(newValue.text))
        return oldValue;
    return newValue;
}

QString decimalInputPattern(int integerDigits) {
    // The first digit is matched separately, hence the minus one: 6 gives {0,5}, which takes
    // "123456.78" and "12." but not "012". The empty alternative lets the field be cleared.
    return QStringLiteral("^$|^(0|([1-9][0-9]{0,") + QString::number(integerDigits - 1) +
           QStringLiteral("}))(\\.[0-9]{0,2})?$");
}
