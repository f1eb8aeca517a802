#pragma once
// Field readers shared by the platform records. Each takes the record's object and a key, so a
// failure names the key. Strict readers throw JsonTypeError; none of them reads past anything.
//
// Readers widened beyond the one kind the platform's own client takes, because the platform sends
// the same field both ways:
//   | reader                         | fields                                 | also accepts           |
//   |--------------------------------|----------------------------------------|------------------------|
//   | optNumber / strictDouble       | amounts ("repaymentAmount", fees, ...) | integers (120)         |
//   | optWholeNumber / optStrictInt  | counts ("processNumber", case counts)  | integral doubles (2.0) |
//   | optWholeNumber                 | AppRemoteVersionInfo "fileSize"        | integers (35)          |
//   | isCode                         | "judgmentResult"                       | whole numbers (1)      |
// Texts holding "NaN" or "Infinity", and numbers past the range of a double, read as no number: a
// writer never has a non-finite value to send.
#include "model/entity/record_budget.h"
#include "util/json.h"
#include "util/json_transform_util.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <optional>
#include <utility>

namespace fieldread {

[[noreturn]] void typeError(const char *key, const char *expected);

// Text or null: absent/null gives nullopt, any other kind throws.
std::optional<QString> optText(const json::object &o, const char *key);
// Required text: absent, null or another kind throws.
QString reqText(const json::object &o, const char *key);
// Text with a default for absent/null; another kind throws.
QString textOr(const json::object &o, const char *key, const QString &fallback = QString(""));
// Flag: absent/null gives false, a non-boolean throws.
bool flag(const json::object &o, const char *key);
bool flag(const json::value &v, const char *key);
// Nullable flag: absent/null gives nullopt, a non-boolean throws.
std::optional<bool> optFlag(const json::object &o, const char *key);
// True exactly when the value is the text "1"; never throws.
bool isText(const json::object &o, const char *key, const char *expected);
inline bool equalsOne(const json::object &o, const char *key) { return isText(o, key, "1"); }
// A code the platform sends as a text ("1") and now and then as the number 1: a whole number is
// read as its text would be.
bool isCode(const json::object &o, const char *key, const char *expected);

// Lenient numbers (absent reads as null). The forms taking a value are the rules themselves; a
// streaming reader hands them the field's value as it arrives.
inline std::int64_t lenientInt(const json::value &v, const char *key) {
    try {
        return JsonTransformUtil::parseInt(v);
    } catch (const JsonTypeError &) {
        typeError(key, "a number or a text holding one");
    }
}
inline std::int64_t lenientInt(const json::object &o, const char *key) { return lenientInt(jsonutil::member(o, key), key); }
inline double lenientDouble(const json::value &v) { return JsonTransformUtil::parseDouble(v); }
inline std::optional<std::int64_t> lenientIntOrNull(const json::object &o, const char *key) {
    return JsonTransformUtil::parseIntOrNull(jsonutil::member(o, key));
}
inline double lenientDouble(const json::object &o, const char *key) {
    return JsonTransformUtil::parseDouble(jsonutil::member(o, key));
}
inline std::optional<double> lenientDoubleOrNull(const json::object &o, const char *key) {
    return JsonTransformUtil::parseDoubleOrNull(jsonutil::member(o, key));
}

// A JSON number of either kind (integer or fractional) as a double, or nullopt for absent/null;
// a text, boolean, list or object throws.
std::optional<double> optNumber(const json::object &o, const char *key);
// A whole number or nullopt for absent/null. A fractional number with an integral value (12.0)
// is the same count and is read; 12.5, texts and other kinds throw, as do values past 64 bits.
std::optional<std::int64_t> optWholeNumber(const json::object &o, const char *key);
std::optional<std::int64_t> optWholeNumber(const json::value &v, const char *key);

// Nested object: absent/null gives nullptr, a non-object throws.
const json::object *optObject(const json::object &o, const char *key);
const json::object *optObject(const json::value &v, const char *key);

// A list of records under a key, read leniently: anything but a list gives an empty list; every
// element must be an object, read by Reader.
template <typename T, typename Reader>
QList<T> recordList(const json::value &v, const char *key, Reader &&read) {
    QList<T> out;
    const auto *list = v.if_array();
    if (!list)
        return out;
    RecordBudget::takeFromCurrent(qint64(list->size()), qint64(sizeof(T)));
    out.reserve(qsizetype(list->size()));
    for (const json::value &element : *list) {
        const auto *item = element.if_object();
        if (!item)
            typeError(key, "a list of objects");
        out.append(read(*item));
    }
    return out;
}
template <typename T, typename Reader>
QList<T> recordList(const json::object &o, const char *key, Reader &&read) {
    return recordList<T>(jsonutil::member(o, key), key, std::forward<Reader>(read));
}
template <typename T>
QList<T> recordList(const json::value &v, const char *key) {
    return recordList<T>(v, key, [](const json::object &item) { return T::fromJson(item); });
}
template <typename T>
QList<T> recordList(const json::object &o, const char *key) {
    return recordList<T>(jsonutil::member(o, key), key);
}

// A list of raw objects under a key (same leniency and element check as recordList).
QList<json::object> objectList(const json::object &o, const char *key);

// Writers.
inline json::value text(const std::optional<QString> &s) { return jsonutil::toJson(s); }
inline json::value text(const QString &s) { return jsonutil::fromQString(s); }
inline json::value text(const char *s) { return s ? json::value(json::string(s)) : json::value(nullptr); }

// Deepest nesting of recursive records (area tree, questionnaire items). Real trees have three or
// four levels; the limit keeps a hostile reply from exhausting the stack.
constexpr int kMaxRecordDepth = 64;

} // namespace fieldread
