#pragma once
// The one store of the application's pictures: every icon, every picture rendered from a file and every
// icon drawn in code comes from here, made once and handed out again. Qt keeps an icon's renderings in its
// pixmap cache under that icon's own serial number (an icon made from a pixmap: under the pixmap's), so an
// icon made anew for each control or each paint leaves renderings there that nothing asks for again, until
// the cache is full. The build's tests fail on an icon made anywhere else (tests/icon_store.cmake).
#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <functional>

namespace IconStore {
// The icon of the client's own picture at `path` (a resource, SVG or raster): the same one for every
// caller. A path that names none of the client's resources gives a null icon and is not kept.
QIcon icon(const QString &path);
// The picture at `path` rendered at `size` for the pixel ratio `dpr`: one pixmap per path, size and
// ratio, shared by every control that shows it.
QPixmap pixmap(const QString &path, QSize size, qreal dpr = 2.0);
// The SVG picture at `path` stretched to `size` (at a pixel ratio of 2) and filled with `colour` wherever
// it is drawn: one icon per path, colour and size.
QIcon tinted(const QString &path, QColor colour, QSize size);
// An icon drawn in code: `render` runs on the first call for `name`; later calls hand out that icon.
QIcon painted(const QString &name, const std::function<QPixmap()> &render);
// How many icons and pixmaps the store holds.
qsizetype storedForTesting();
} // namespace IconStore
