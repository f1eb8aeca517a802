#pragma once
// Long numbers (bank cards, payment codes) written in groups of four.
#include <QString>

class StringSplitUtil {
public:
    // Texts of five characters or more lose their blanks and are grouped by four code points, with no
    // blank at the end; shorter texts come back unchanged.
    static QString splitStr(const QString &text);
    // Texts of four characters or more: every complete group of four followed by a blank, then the rest.
    static QString getPayCodeStyleStr(const QString &text);
};
