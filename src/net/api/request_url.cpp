#include "net/api/request_url.h"

#include "util/json.h"

QueryValue::QueryValue(double v) {
    // A non-finite number has no text the platform reads; it is sent as no value.
    if (auto text = jsonutil::decimalText(v))
        _text = QString::fromStdString(*text);
}

namespace requesturl {

QByteArray encodeQueryComponent(const QString &text) {
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() * 3);
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out.append(char(c));
        } else if (c == ' ') {
            out.append('+');
        } else {
            out.append('%');
            out.append(hex[c >> 4]);
            out.append(hex[c & 0xF]);
        }
    }
    return out;
}

QByteArray encodeQuery(const QueryParams &query) {
    QByteArray out;
    for (const auto &[key, value] : query) {
        if (!out.isEmpty())
            out.append('&');
        out.append(encodeQueryComponent(key));
        if (value.text()) {
            out.append('=');
            out.append(encodeQueryComponent(*value.text()));
        }
    }
    return out;
}

namespace {
bool isFullAddress(const QString &path) {
    return path.startsWith(QLatin1String("http:"), Qt::CaseInsensitive) ||
           path.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
}

QString collapseSlashes(const QString &address) {
    const qsizetype schemeEnd = address.indexOf(QLatin1String("://"));
    const qsizetype from = schemeEnd < 0 ? 0 : schemeEnd + 3;
    QString rest = address.mid(from);
    while (rest.contains(QLatin1String("//")))
        rest.replace(QLatin1String("//"), QLatin1String("/"));
    return address.left(from) + rest;
}
} // namespace

QUrl build(const QString &baseUrl, const QString &path, const QueryParams &query) {
    const QString address = collapseSlashes(isFullAddress(path) ? path : baseUrl + path);
    // Let QUrl encode what a plain-text path may hold (blanks, Chinese ids), then append our own
    // query bytes and keep them as they are.
    QByteArray encoded = QUrl(address, QUrl::TolerantMode).toEncoded();
    if (!query.empty()) {
        encoded.append(encoded.contains('?') ? '&' : '?');
        encoded.append(encodeQuery(query));
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString origin(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1;
    return scheme + QStringLiteral("://") + url.host().toLower() + u':' + QString::number(url.port(defaultPort));
}

bool sameOrigin(const QUrl &a, const QUrl &b) { return a.isValid() && b.isValid() && origin(a) == origin(b); }

} // namespace requesturl
