/*
 * Converts years of practice between the enum, its wire code and its display text. The enum names
 * give the lower bound of each range, not the code: five is sent as "2" and shown as "5-10年".
 */
#include "view_model/mine/view_data/practice_year_type.h"

namespace practiceyear {

QString value(PracticeYearType type) {
    switch (type) {
    case PracticeYearType::one: return QStringLiteral("0");
    case PracticeYearType::three: return QStringLiteral("1");
    case PracticeYearType::five: return QStringLiteral("2");
    case PracticeYearType::ten: return QStringLiteral("3");
    }
    return QStringLiteral("0");
}

QString disPlayDesc(PracticeYearType type) {
    switch (type) {
    case PracticeYearType::one: return QStringLiteral("1-3年");
    case PracticeYearType::three: return QStringLiteral("3-5年");
    case PracticeYearType::five: return QStringLiteral("5-10年");
    case PracticeYearType::ten: return QStringLiteral("10年以上");
    }
    return {};
}

PracticeYearType fromCode(const std::optional<QString> &code) {
    // Absent and unknown codes end as one, so writing the result back through value turns a code
    // such as "7" into "0".
    const QString c = code.value_or(QString());
    if (c == u"3")
        return PracticeYearType::ten;
    if (c == u"2")
        return PracticeYearType::five;
    if (c == u"1")
        return PracticeYearType::three;
    return PracticeYearType::one;
}

} // namespace practiceyear
