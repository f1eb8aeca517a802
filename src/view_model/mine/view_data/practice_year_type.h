#pragma once
// Years of practice as the profile carries them: a wire code and the text the user picks.
#include <QList>
#include <QString>
#include <optional>

enum class PracticeYearType { one, three, five, ten };

namespace practiceyear {
// "0" ... "3".
QString value(PracticeYearType type);
// "1-3年", "3-5年", "5-10年", "10年以上".
QString disPlayDesc(PracticeYearType type);
// "3" ten, "2" five, "1" three, anything else one.
PracticeYearType fromCode(const std::optional<QString> &code);
} // namespace practiceyear

// The choices offered, in this order.
inline const QList<PracticeYearType> practiceYearTypeList = {PracticeYearType::one, PracticeYearType::three,
                                                             PracticeYearType::five, PracticeYearType::ten};
