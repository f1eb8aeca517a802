#pragma once
// Fixed date texts, amounts, card numbers and the comparison of records.
#include "util/input_formatter.h"
#include "util/json.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace stringutils_detail {

template <class T> struct IsOptional : std::false_type {};
template <class T> struct IsOptional<std::optional<T>> : std::true_type {};
template <class T> struct IsSequence : std::false_type {};
template <class T, class A> struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T> struct IsSequence<QList<T>> : std::true_type {};
template <class T> struct IsSmartPointer : std::false_type {};
template <class T> struct IsSmartPointer<std::shared_ptr<T>> : std::true_type {};
template <class T> struct IsSmartPointer<std::unique_ptr<T>> : std::true_type {};

// Whether `==` can be used on T all the way down (std::vector<T> claims `==` even when T has none).
template <class T> struct DeepComparable : std::bool_constant<std::equality_comparable<T>> {};
template <class T> struct DeepComparable<std::optional<T>> : DeepComparable<T> {};
template <class T, class A> struct DeepComparable<std::vector<T, A>> : DeepComparable<T> {};
template <class T> struct DeepComparable<QList<T>> : DeepComparable<T> {};
template <class T> struct DeepComparable<std::shared_ptr<T>> : std::false_type {};
template <class T> struct DeepComparable<std::unique_ptr<T>> : std::false_type {};
template <class T> struct DeepComparable<T *> : std::false_type {};

template <class T>
concept HasToJson = requires(const T &t) { json::value(t.toJson()); };

// The JSON a value is written as: records through their writer, lists element by element, texts as
// JSON strings, absent values as null.
template <class T> json::value toJsonValue(const T &v) {
    if constexpr (std::is_same_v<T, std::nullopt_t> || std::is_same_v<T, std::nullptr_t>) {
        return nullptr;
    } else if constexpr (IsOptional<T>::value) {
        return v ? toJsonValue(*v) : json::value(nullptr);
    } else if constexpr (IsSmartPointer<T>::value || std::is_pointer_v<T>) {
        return v ? toJsonValue(*v) : json::value(nullptr);
    } else if constexpr (std::is_same_v<T, json::value>) {
        return v;
    } else if constexpr (HasToJson<T>) {
        return json::value(v.toJson());
    } else if constexpr (std::is_same_v<T, QString>) {
        return jsonutil::fromQString(v);
    } else if constexpr (std::is_same_v<T, QStringList>) {
        json::array a;
        for (const auto &e : v)
            a.push_back(jsonutil::fromQString(e));
        return a;
    } else if constexpr (IsSequence<T>::value) {
        json::array a;
        for (const auto &e : v)
            a.push_back(toJsonValue(e));
        return a;
    } else {
        return json::value_from(v);
    }
}

template <class T> const void *address(const T &v) {
    if constexpr (IsSmartPointer<T>::value || std::is_pointer_v<T>)
        return static_cast<const void *>(&*v);
    else
        return static_cast<const void *>(&v);
}

} // namespace stringutils_detail

class StringUtils {
public:
    // "yyyy-MM-dd" / "yyyy-MM-dd HH:mm" of a date text; an absent or unreadable text gives an empty text.
    static QString getYMDDay(const std::optional<QString> &text);
    static QString getYMDHMDateString(const std::optional<QString> &text);
    // The same of a date-time; no date gives an empty text.
    static QString getYMDDayFromDate(const std::optional<QDateTime> &dateTime);
    static QString getYMDHMFromDate(const std::optional<QDateTime> &dateTime);

    // "#,##0.00" in the en_US manner: 1234.5 gives "1,234.50", -3 gives "-3.00".
    static QString formatAmount(double amount);

    // The last four characters of a card number longer than four; a shorter text itself.
    static QString bankEnd4(const QString &text);
    // A bank-card number as every page but its input field shows it: "**** **** **** " and bankEnd4.
    static QString maskBankCardNo(const QString &cardNo);

    // A zero-width space before, between and after every user-perceived character, so a line can break
    // or be cut with an ellipsis anywhere. No or an empty text gives one zero-width space.
    static QString getOverflow(const std::optional<QString> &text);
    // The text without the zero-width spaces getOverflow puts in: what a screen reader should say.
    static QString withoutBreakHints(QString text);

    // The rule of card-number fields: the whole value becomes the new text grouped by four.
    static InputFormatters getBackFormatter();

    // The user-perceived characters (grapheme clusters) of a text.
    static QStringList characters(const QString &text);

    // True when both are the same object, equal, or written as the same JSON text. Records are written
    // through their toJson(); lists element by element.
    template <class A, class B> static bool objEquals(const A &a, const B &b) {
        using namespace stringutils_detail;
        if constexpr (std::is_same_v<A, B>) {
            if constexpr (IsSmartPointer<A>::value || std::is_pointer_v<A>) {
                if (a == b)
                    return true;
                if (!a || !b)
                    return false;
            } else if (&a == &b) {
                return true;
            }
        }
        if constexpr (DeepComparable<A>::value && DeepComparable<B>::value && std::equality_comparable_with<A, B>) {
            if (a == b)
                return true;
        }
        return jsonutil::serialize(toJsonValue(a)) == jsonutil::serialize(toJsonValue(b));
    }
};
