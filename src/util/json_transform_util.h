#pragma once
// Lenient reading of the platform's inconsistently typed JSON: numbers that arrive as texts,
// objects that arrive as JSON texts, lists that are missing or null.
#include "util/json.h"
#include <cstdint>
#include <optional>

class JsonTransformUtil {
public:
    static std::int64_t parseInt(const json::value &v);
    static std::optional<std::int64_t> parseIntOrNull(const json::value &v);
    static double parseDouble(const json::value &v);
    static std::optional<double> parseDoubleOrNull(const json::value &v);

    // Objects and lists of the right kind are handed back as they are. Pass an rvalue (a reply's
    // data the caller owns) to move it out instead of copying a large list.
    static json::object transformMap(const json::value &v);
    static json::object transformMap(json::value &&v);
    static json::array transformList(const json::value &v);
    static json::array transformList(json::value &&v);
    static json::array transformListFromRecords(const json::value &v);
    static json::array transformListFromRecords(json::value &&v);
    static json::array transformListFromContent(const json::value &v);
    static json::array transformListFromContent(json::value &&v);

    // Text-to-number helpers with the platform's syntax rules (also used by the readers above).
    static std::optional<std::int64_t> textToInt(QStringView text);
    static std::optional<double> textToDouble(QStringView text);

private:
    static json::array keyedList(json::value v, json::string_view key);
};
