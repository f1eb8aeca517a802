#pragma once
// Opening the full-page viewer by its route ("bigImagePreview"), for controls that show stored
// files without knowing the page that shows them.
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

// The viewer's route; its page is added by the common pages' routes. Arguments: a map of "urls" (texts),
// "initialPage" (whole number) and "fileSuffixes" (texts, or absent).
inline const QString kBigImagePreviewRoute = QStringLiteral("bigImagePreview");

// Opens "bigImagePreview" on the nearest page stack of `context`.
void startBigImagePage(QWidget *context, const QStringList &urls, int initialPage,
                       const std::optional<QStringList> &fileSuffixes = std::nullopt);
// One picture (avatars, news pictures); no url opens nothing.
void startBigImagePreview(QWidget *context, const std::optional<QString> &url);
