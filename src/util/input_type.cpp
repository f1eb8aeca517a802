/*
 * Turns a field's input kind into keyboard hints and a chain of filter rules. The hints only
 * suggest a keyboard, so the rules do the actual filtering, for pasted text as well. Their order
 * matters, as each rule works on the previous one's result.
 */
#include "util/input_type.h"

Qt::InputMethodHints getTextInputType(std::optional<InputType> type) {
    switch (type.value_or(InputType::text)) {
    case InputType::number:
    case InputType::phone:
        return Qt::ImhDigitsOnly;
    case InputType::decimal:
        return Qt::ImhFormattedNumbersOnly;
    case InputType::english:
        return Qt::ImhEmailCharactersOnly;
    case InputType::text:
        break;
    }
    return Qt::ImhNone;
}

InputFormatters getTextInputFormatters(std::optional<InputType> type, std::optional<int> limit) {
    InputFormatters rules;
    switch (type.value_or(InputType::text)) {
    case InputType::text:
        if (limit)
            rules.push_back(LengthLimitingTextInputFormatter::create(*limit));
        break;
    case InputType::number:
        // Filtering comes before the limit so that dropped characters don't use it up: at limit 3,
        // "1-2-3" gives "123", while cutting first would leave "12".
        rules.push_back(FilteringTextInputFormatter::digitsOnly());
        if (limit)
            rules.push_back(LengthLimitingTextInputFormatter::create(*limit));
        break;
    case InputType::decimal:
        // Here the limit counts digits before the point, not the whole text.
        rules.push_back(RegExInputFormatter::withRegex(decimalInputPattern(limit.value_or(6))));
        break;
    case InputType::phone:
        rules.push_back(FilteringTextInputFormatter::digitsOnly());
        // A phone number's limit is fixed; the caller's is ignored.
        rules.push_back(LengthLimitingTextInputFormatter::create(11));
        break;
    case InputType::english:
        if (limit) {
            // Chinese characters go first, so a paste that mixes both keeps every Latin character
            // that fits under the limit.
            rules.push_back(FilteringTextInputFormatter::deny(QStringLiteral("[\\x{4e00}-\\x{9fa5}]")));
            rules.push_back(LengthLimitingTextInputFormatter::create(*limit));
        }
        break;
    }
    return rules;
}
