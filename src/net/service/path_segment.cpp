#include "net/service/path_segment.h"

#include <QUrl>

namespace pathsegment {

QString append(const QString &path, const std::optional<QString> &id, const char *name) {
    if (!id || id->isEmpty())
        throw InvalidPathIdError(QStringLiteral("%1 is missing").arg(QLatin1String(name)));
    if (*id == u"." || *id == u"..")
        throw InvalidPathIdError(QStringLiteral("%1 is not a usable id: %2").arg(QLatin1String(name), *id));
    return path + QString::fromLatin1(QUrl::toPercentEncoding(*id));
}

} // namespace pathsegment
