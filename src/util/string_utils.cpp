/*
 * Turns dates, amounts and card numbers into display text, and cuts texts into graphemes. Dates
 * are handed to DateUtil with a fixed pattern, and card input to StringSplitUtil. The functions
 * share no state, so they can be called in any order.
 */
#include "util/string_utils.h"

#include "util/date_util.h"
#include "util/string_split_util.h"

#include <QTextBoundaryFinder>
#include <cmath>

QString StringUtils::getYMDDay(const std::optional<QString> &text) {
    return text ? DateUtil::formatDateStr(*text, QStringLiteral("yyyy-MM-dd")) : QString();
}

QString StringUtils::getYMDHMDateString(const std::optional<QString> &text) {
    return text ? DateUtil::formatDateStr(*text, QStringLiteral("yyyy-MM-dd HH:mm")) : QString();
}

QString StringUtils::getYMDDayFromDate(const std::optional<QDateTime> &dateTime) {
    return DateUtil::formatDate(dateTime, QStringLiteral("yyyy-MM-dd"));
}

QString StringUtils::getYMDHMFromDate(const std::optional<QDateTime> &dateTime) {
    return DateUtil::formatDate(dateTime, QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString StringUtils::formatAmount(double amount) {
    if (std::isnan(amount))
        return QStringLiteral("NaN");
    // Infinity has to leave here: its fraction below would be infinity minus infinity, a NaN that
    // cannot be cast to int.
    if (std::isinf(amount))
        return amount < 0 ? QStringLiteral("-∞") : QStringLiteral("∞");
    // The cents are rounded from the fraction alone, half away from zero, as the amounts have always
    // been shown (1.005 is stored a hair below and shows 1.00).
    const double magnitude = std::fabs(amount);
    double integerPart = std::floor(magnitude);
    double cents = std::round((magnitude - integerPart) * 100.0);
    // A fraction can round up to a whole unit: 1.999 gives 100 cents, which carry over to make
    // 2.00.
    if (cents >= 100.0) {
        integerPart += 1.0;
        cents -= 100.0;
    }
    QString digits = QString::number(integerPart, 'f', 0);
    QString grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits is left: 1234567 gets one before the
        // digits at 1 and 4, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += u',';
        grouped += digits[i];
    }
    const int c = int(cents);
    const QString text = grouped + u'.' + (c < 10 ? QStringLiteral("0") : QString()) + QString::number(c);
    // An amount that rounds to nothing shows no sign.
    const bool negative = amount < 0 && (integerPart > 0 || c > 0);
    // -0.001 gives "0.00", while -0.01 keeps its sign.
    return negative ? u'-' + text : text;
}

QString StringUtils::bankEnd4(const QString &text) { return text.size() > 4 ? text.right(4) : text; }

QString StringUtils::maskBankCardNo(const QString &cardNo) { return QStringLiteral("**** **** **** ") + bankEnd4(cardNo); }

QStringList StringUtils::characters(const QString &text) {
    QStringList out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    // Each boundary found closes the piece begun at the previous one, so a base letter and its
    // combining marks stay together.
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        if (end > start)
            out << text.mid(start, end - start);
        start = end;
    }
    return out;
}

QString StringUtils::getOverflow(const std::optional<QString> &text) {
    static const QString zwsp(QChar(0x200B));
    // The join fills only the gaps between characters, so the two ends are added apart. For an
    // empty text the last one is dropped, leaving just the first.
    return zwsp + characters(text.value_or(QString())).join(zwsp) + (text && !text->isEmpty() ? zwsp : QString());
}

QString StringUtils::withoutBreakHints(QString text) { return text.remove(QChar(0x200B)); }

namespace {
class BankCardFormatter : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue &, const TextEditingValue &newValue) const override {
        // The previous value plays no part: the whole new text is regrouped on each edit, so a
        // digit put in the middle shifts the later groups.
        return {StringSplitUtil::splitStr(newValue.text), -1, -1};
    }
};
} // namespace

InputFormatters StringUtils::getBackFormatter() { return {std::make_shared<BankCardFormatter>()}; }
