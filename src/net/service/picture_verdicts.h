#pragma once
// The decodes of the loader's lanes, and what they found, remembered for the run so that a picture
// that shows nothing is neither downloaded nor decoded again, and one that needs the full budget is
// not tried within the quick lane's share again:
//   - refused for itself (past a cap, a kind of its format the client does not show, such as an
//     arithmetic-coded JPEG): by the address's entry name and by a hash of the bytes, at every target;
//   - refused as broken: by the bytes' hash alone, at every target. Bytes that are not a whole picture
//     (an error page behind a picture's first bytes, a picture cut short) tell nothing of the next
//     answer at that address, which is decoded;
//   - stopped by the last-resort guard (the decoding thread's clock): by the address and the bytes, at
//     that target and every larger one (a smaller one takes less). It is no verdict on the picture (a
//     busy machine can cause it, and it is never stored), but the guard costs seconds of a core each
//     time it is reached: the run pays it once for a picture at a size;
//   - refused for its cost at a target (its counted work past the limit, the same verdict on any
//     machine): by the address's entry name and by the bytes' hash, at that target only: the same
//     bytes shown smaller can cost less;
//   - past the quick lane's share at a target: the same way, so that the picture goes to the costly
//     lane at once when it is shown there again.
// Not remembered: bytes of no picture format at all (refused at their first bytes, at no cost; an
// error page served in a picture's place may be followed by the picture).
// The table keeps the most recently used kKept of these (each an address's or the bytes' own, at
// every target or at one): a long run that meets a great many refused pictures holds a bounded
// table, and what it forgets is at worst decoded once more.
#include "util/picture_decode.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace pictureverdicts {

constexpr qsizetype kKept = 4096;

// The hash the bytes of a picture are remembered by.
QByteArray contentHash(QByteArrayView bytes);

// Why the picture of an address (its entry name) shows nothing at `target`, if that is known.
std::optional<picturedecode::Refusal> known(const QString &name, const PictureTarget &target);
// The same for the bytes of a picture (their contentHash).
std::optional<picturedecode::Refusal> knownBytes(const QByteArray &hash, const PictureTarget &target);
// Whether the bytes (their hash) are known to pass the quick lane's share at `target`.
bool needsCostlyLane(const QByteArray &hash, const PictureTarget &target);

// Which budget a decode runs within: the quick lane's share or the full one.
enum class Lane { quick, costly };

// A decode on a lane. Bytes whose verdict at `target` is known go undecoded, and so do bytes known to
// pass the quick lane's share when they are asked on that lane; what a decode finds now is
// remembered, for the bytes and for the address (unless `name` is empty: a stored entry's bytes,
// which the address may replace with a picture).
picturedecode::Result decode(QByteArrayView bytes, const QByteArray &hash, const PictureTarget &target, Lane lane,
                             const QString &name);

} // namespace pictureverdicts
