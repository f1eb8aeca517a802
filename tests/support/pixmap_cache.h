#pragma once
// The keys under which the program put renderings into Qt's pixmap cache. The style caches what it
// draws (arrows, frames) under keys that name the palette it drew with, so a control that gets a
// palette of its own at each showing adds keys that nothing asks for again; they push the pages'
// pictures out of the cache.
//
// Include this header in ONE source file of a test program: it defines QPixmapCache::insert(key,
// pixmap) for the whole program (the Qt libraries find the program's definition first), records the
// key and hands the call on to Qt's own.
#include <QPixmapCache>
#include <QSet>
#include <QString>
#include <dlfcn.h>

namespace testsupport {
inline QSet<QString> &pixmapCacheKeys() {
    static QSet<QString> keys;
    return keys;
}
} // namespace testsupport

bool QPixmapCache::insert(const QString &key, const QPixmap &pixmap) {
    using Insert = bool (*)(const QString &, const QPixmap &);
    static const auto qtInsert =
        reinterpret_cast<Insert>(dlsym(RTLD_NEXT, "_ZN12QPixmapCache6insertERK7QStringRK7QPixmap"));
    testsupport::pixmapCacheKeys().insert(key);
    return qtInsert(key, pixmap);
}
