#pragma once
// What tests and benchmarks of the picture loader reach inside it: counts to wait on, bounds lowered
// to a test's size, and stops and holds put where a decode or the store's upkeep would otherwise
// depend on the machine's speed. Nothing of the client calls these.
#include "util/picture_decode.h"

#include <QByteArrayView>
#include <QUrl>
#include <QtGlobal>
#include <functional>

namespace pictureloadertesting {

// How many decodes wait for the quick lane.
qsizetype quickLaneWaiting();
// Moves the quick lane's clock on, so that what waits there has waited `ms` longer.
void moveQuickLaneClock(qint64 ms);
// Lowers the bound of the bytes that wait for the costly lane (0 restores it).
void setQueueBound(qint64 bytes);
// How many pictures were decoded so far (tests count the decodes a load caused).
int decodes();
// Lowers the store's bounds (0 restores each).
void setStoreBounds(qint64 bytes, qsizetype entries);
// How often the store's folder was listed.
int storeListings();
// Stops chosen pictures on the quick lane as if they had passed its share of the budget (an empty
// function restores the measure alone).
void setQuickLaneStop(std::function<bool(QByteArrayView)> stops);
// Refuses chosen pictures on the costly lane for their cost at chosen targets, as a decode whose
// counted work passes the limit is (an empty function restores the count alone).
void setCostlyLaneStop(std::function<bool(QByteArrayView, const PictureTarget &)> stops);
// Stops chosen pictures on the costly lane by the last-resort guard (Refusal::clock) at chosen targets, as a
// decode whose work the count misses is stopped on its thread's clock (an empty function restores the guard
// alone).
void setGuardStop(std::function<bool(QByteArrayView, const PictureTarget &)> stops);
// Lowers the number of verdicts the run keeps (0 restores it), and tells how many it keeps.
void setVerdictBound(qsizetype bound);
qsizetype verdictsKept();
// Shortens or lengthens how long a download may receive nothing, or too little, before it ends (0
// restores it).
void setStallBound(int ms);
// Shortens or lengthens the longest a download may take in all (0 restores it).
void setDownloadBound(int ms);
// The bytes of the picture at `address` that arrived and are kept: those of its download under way, and those
// kept of a download that was cut, which the next one goes on from.
qint64 arrivedBytes(const QUrl &address);
// Only those kept of a download that was cut.
qint64 keptBytes(const QUrl &address);
// Holds the store's listing (run on the listing's thread before the folder is read).
void setStoreListingHook(std::function<void()> hook);
// Holds the listing once it has read the folder, while it chooses the entries past the bounds.
void setStoreTrimHook(std::function<void()> hook);

} // namespace pictureloadertesting
