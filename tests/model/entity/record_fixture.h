#pragma once
// Fixtures for the record tests, written with single quotes ('{'id':'1'}') so they stay readable
// without escapes; every ' becomes " before parsing. `outcome` runs a reader and tells how it ended,
// so one table row can hold either the fields it expects or the failure.
#include "model/entity/record_reading.h"
#include "support/quoted_json.h"
#include "util/json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace fixture {

inline json::value value(const char *singleQuoted) { return testsupport::parseQuotedJson(singleQuoted); }

inline json::object obj(const char *singleQuoted) {
    json::value v = value(singleQuoted);
    if (!v.is_object())
        throw std::logic_error("fixture is not an object");
    return std::move(v.get_object());
}

// Compact JSON with single quotes, to compare a writer's output key by key in order.
inline QString dump(const json::value &v) { return QString::fromUtf8(jsonutil::serialize(v)).replace(u'"', u'\''); }

inline QString str(const std::optional<QString> &s) { return s ? *s : QStringLiteral("null"); }
inline QString str(const QString &s) { return s; }
inline QString str(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString str(qint64 n) { return QString::number(n); }
inline QString str(double d) { return QString::number(d); }
inline QString str(const std::optional<double> &d) { return d ? QString::number(*d) : QStringLiteral("null"); }
inline QString str(const std::optional<qint64> &n) { return n ? QString::number(*n) : QStringLiteral("null"); }
// An integer as its digits, a floating-point number always with a fraction ("100" versus "100.0").
inline QString str(const JsonNumber &n) {
    if (const auto *i = std::get_if<qint64>(&n))
        return QString::number(*i);
    QString t = QString::number(std::get<double>(n), 'g', 15);
    if (!t.contains(u'.') && !t.contains(u'e') && !t.contains(u'n'))
        t += QStringLiteral(".0");
    return t;
}

// "fields|joined|by|bars", or "TypeError"/"FormatError" when the reader threw.
template <typename F>
QString outcome(F &&read) {
    try {
        return read();
    } catch (const JsonTypeError &) {
        return QStringLiteral("TypeError");
    } catch (const JsonFormatError &) {
        return QStringLiteral("FormatError");
    }
}

} // namespace fixture
