#include "ui/widgets/icon_store.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include "ui/widgets/ui_resources.h"

namespace {
// The stores live as long as the process: they hold a few dozen small pictures, each asked for again.
QHash<QString, QIcon> &icons() {
    static QHash<QString, QIcon> store;
    return store;
}

QHash<QString, QPixmap> &pixmaps() {
    static QHash<QString, QPixmap> store;
    return store;
}

// Only the client's own pictures are kept: a path that names none of its resources (a path the
// platform sent) would otherwise add an entry for ever, one for each path it ever sends.
bool isOwnResource(const QString &path) {
    initUiResources(); // the pictures' collections, before the first one is looked for
    return path.startsWith(QLatin1String(":/")) && QFile::exists(path);
}

QString sizeKey(QSize size) {
    return QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height());
}
} // namespace

QIcon IconStore::icon(const QString &path) {
    auto &store = icons();
    auto it = store.constFind(path);
    if (it == store.cend()) {
        if (!isOwnResource(path))
            return QIcon();
        it = store.insert(path, QIcon(path));
    }
    return *it;
}

QPixmap IconStore::pixmap(const QString &path, QSize size, qreal dpr) {
    // One pixmap per picture, size and ratio: every avatar of a list shares it (the same cache key).
    const QString key = path + QLatin1Char('@') + sizeKey(size) + QLatin1Char('@') + QString::number(dpr);
    auto it = pixmaps().constFind(key);
    if (it == pixmaps().cend()) {
        const QIcon picture = icon(path);
        if (picture.isNull())
            return QPixmap();
        it = pixmaps().insert(key, picture.pixmap(size, dpr));
    }
    return *it;
}

QIcon IconStore::tinted(const QString &path, QColor colour, QSize size) {
    const QString name = path + QLatin1Char('#') + colour.name(QColor::HexArgb) + QLatin1Char('@') + sizeKey(size);
    return painted(name, [&] {
        initUiResources();
        QSvgRenderer svg(path);
        QPixmap pm(size * 2);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            svg.render(&p, QRectF(0, 0, pm.width(), pm.height()));
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(pm.rect(), colour);
        }
        pm.setDevicePixelRatio(2);
        return pm;
    });
}

QIcon IconStore::painted(const QString &name, const std::function<QPixmap()> &render) {
    // Kept apart from the icons of paths by a prefix no resource path has.
    const QString key = QStringLiteral("painted:") + name;
    auto &store = icons();
    auto it = store.constFind(key);
    if (it == store.cend())
        it = store.insert(key, QIcon(render()));
    return *it;
}

qsizetype IconStore::storedForTesting() { return icons().size() + pixmaps().size(); }
