/*
 * Puts blanks into long numbers, either regrouping the whole text or cutting it as it stands.
 */
#include "util/string_split_util.h"

#include <QList>

QString StringSplitUtil::splitStr(const QString &text) {
    if (text.isEmpty())
        return {};
    if (text.size() < 5)
        return text;
    QString compact = text;
    // Old blanks go first, so grouping an already grouped text changes nothing: "1234 5678" comes
    // back the same.
    compact.remove(u' ');
    const QList<uint> codePoints = compact.toUcs4();
    QString out;
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        char32_t cp = codePoints[i];
        out += QString::fromUcs4(&cp, 1);
        if ((i + 1) % 4 == 0 && i + 1 < codePoints.size())
            out += u' ';
    }
    return out;
}

QString StringSplitUtil::getPayCodeStyleStr(const QString &text) {
    if (text.size() <= 3)
        return text;
    QString out;
    const qsizetype whole = text.size() / 4 * 4;
    // "12345678" gives "1234 5678 ", the closing blank included.
    for (qsizetype i = 0; i < whole; i += 4)
        out += text.mid(i, 4) + u' ';
    out += text.mid(whole);
    return out;
}
