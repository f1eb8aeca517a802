#pragma once
// The decodes of the loader's lanes, and what they refused. What was refused for itself (broken,
// past a cap) is remembered for the run, by the address's entry name and by a hash of the bytes,
// and never downloaded or decoded again. Bytes of no picture format are not remembered: they are
// refused at their first bytes, at no cost, and an error page served in a picture's place may be
// followed by the picture. Nor is a picture stopped for its cost: a machine busy at that moment
// stops a picture it shows at another.
#include "util/picture_decode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace pictureverdicts {

// The hash the bytes of a picture are remembered by.
QByteArray contentHash(QByteArrayView bytes);

// Whether the picture of an address (its entry name) was refused for itself.
bool refusedAt(const QString &name);

// Which budget a decode runs within: the quick lane's share or the full one.
enum class Lane { quick, costly };

// A decode on a lane. A picture refused by its bytes before goes undecoded; one refused now for
// itself is remembered (its address too, unless `name` is empty: a stored entry's bytes, which the
// address may replace with a picture).
picturedecode::Result decode(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target, Lane lane,
                             const QString &name);

} // namespace pictureverdicts
