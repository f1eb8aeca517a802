#pragma once
// The decodes of the loader's lanes, and the verdicts they reached, remembered for the run so that a
// picture that shows nothing is neither downloaded nor decoded again:
//   - refused for itself (broken, past a cap): by the address's entry name and by a hash of the
//     bytes, at every target;
//   - refused for its cost at a target (its counted work past the limit, the same verdict on any
//     machine): by the address's entry name and by the bytes' hash, at that target only: the same
//     bytes shown smaller can cost less.
// Not remembered: bytes of no picture format (refused at their first bytes, at no cost; an error
// page served in a picture's place may be followed by the picture), and any refusal the decoder does
// not give as the picture's own (one that a busy machine could cause).
#include "util/picture_decode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace pictureverdicts {

// The hash the bytes of a picture are remembered by.
QByteArray contentHash(QByteArrayView bytes);

// Why the picture of an address (its entry name) shows nothing at `target`, if that is known.
std::optional<picturedecode::Refusal> known(const QString &name, const PictureTarget &target);

// Which budget a decode runs within: the quick lane's share or the full one.
enum class Lane { quick, costly };

// A decode on a lane. Bytes whose verdict at `target` is known go undecoded; a verdict reached now
// is remembered, for the bytes and for the address (unless `name` is empty: a stored entry's bytes,
// which the address may replace with a picture).
picturedecode::Result decode(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target, Lane lane,
                             const QString &name);

} // namespace pictureverdicts
