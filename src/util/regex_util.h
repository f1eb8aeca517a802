#pragma once
#include <QString>

class RegexUtil {
public:
    // True for "〇" and for any text holding at least one CJK unified ideograph U+4E00..U+9FA5.
    static bool isZh(const QString &text);
    // True when the text is not empty and the pattern matches somewhere in it.
    static bool matches(const QString &pattern, const QString &text);
};
