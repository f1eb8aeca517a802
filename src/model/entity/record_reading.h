#pragma once
// The reading terms of the records that keep numbers as sent (JsonNumber) and read nested lists
// element by element; the casts themselves are fieldread's.
#include "model/entity/record_budget.h"
#include "util/json.h"
#include "util/json_transform_util.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

// A JSON number kept as the platform sent it: an integer stays an integer when written back.
using JsonNumber = std::variant<qint64, double>;

namespace recordjson {

double toDouble(const JsonNumber &n);
json::value toJson(const JsonNumber &n);

// Strict String? cast: absent or null gives nullopt; any kind but a text fails.
std::optional<QString> optText(const json::object &o, const char *key);
// Strict String cast: the key must hold a text.
QString text(const json::object &o, const char *key);
// String, absent empty: absent or null gives the empty text; any other kind but a text fails.
QString textOrEmpty(const json::object &o, const char *key);
// Absent or null gives `fallback`, then a strict String cast.
QString textOr(const json::object &o, const char *key, const char *fallback);
// bool, absent false: absent or null gives false; any kind but a boolean fails.
bool flag(const json::object &o, const char *key);
// True exactly when the key holds the given text; never fails.
bool isText(const json::object &o, const char *key, const char *expected);

// An integer kept strictly: absent or null gives nullopt, a JSON integer (or a floating-point
// number with no fraction, the same count written another way) its value; anything else fails.
std::optional<qint64> optStrictInt(const json::value &v, const char *key);
// A floating-point amount: absent or null gives 0.0, any JSON number its value; anything else fails.
double strictDouble(const json::object &o, const char *key);
// Any JSON number unchanged; absent or null gives `fallback`; anything else fails.
JsonNumber number(const json::object &o, const char *key, JsonNumber fallback);

// The key's value strictly cast to an object: absent or null gives nullopt; any other kind fails.
std::optional<json::object> optObject(const json::object &o, const char *key);
// Casts one list element to an object; anything else fails.
const json::object &elementObject(const json::value &v, const char *key);

// list of X: the key through transformList (a non-list gives an empty list), each element cast
// strictly to an object and read by X::fromJson.
template <typename T>
QList<T> listOf(const json::value &v, const char *key) {
    QList<T> out;
    if (const auto *a = v.if_array()) {
        RecordBudget::takeFromCurrent(qint64(a->size()), qint64(sizeof(T)));
        out.reserve(qsizetype(a->size()));
        for (const auto &e : *a)
            out.push_back(T::fromJson(elementObject(e, key)));
    }
    return out;
}
template <typename T>
QList<T> listOf(const json::object &o, const char *key) {
    return listOf<T>(jsonutil::member(o, key), key);
}

// Exact comparison of a code with a table's ASCII code; a missing code matches nothing.
inline bool codeIs(const std::optional<QString> &code, const char *tableCode) {
    return code && tableCode && *code == QLatin1StringView(tableCode);
}

} // namespace recordjson
