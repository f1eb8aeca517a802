#pragma once
// Loads a picture for an image view: an address that begins with "http" as it is, any other text as
// the id of a stored file through the file service's preview address. The access token goes only
// to addresses under the platform's base address. A plain loader without a disk cache for now; the
// image views call only this function, so a cached loader can take its place.
#include <QCoroTask>
#include <QPixmap>
#include <QString>

QCoro::Task<QPixmap> loadNetworkPicture(QString source);
