/*
 * Tests texts with an unanchored search, building the pattern anew on each call.
 */
#include "util/regex_util.h"

#include <QRegularExpression>

bool RegexUtil::isZh(const QString &text) {
    // 〇 is U+3007, outside the range below.
    if (text == QStringLiteral("〇"))
        return true;
    return matches(QStringLiteral("[\\x{4e00}-\\x{9fa5}]"), text);
}

bool RegexUtil::matches(const QString &pattern, const QString &text) {
    if (text.isEmpty())
        return false;
    const QRegularExpression re(pattern, QRegularExpression::UseUnicodePropertiesOption);
    // An invalid pattern counts as no match.
    return re.isValid() && re.match(text).hasMatch();
}
