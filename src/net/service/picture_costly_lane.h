#pragma once
// The costly lane's queue: the downloaded pictures that wait for the costly lane (decodeworker::
// picturePool) wait as unnamed files beside the store, not in memory: fifty pictures at the cap
// would otherwise hold a gigabyte while they wait. Unnamed, they cannot be swapped for anything
// else, a cleared cache leaves them to be shown, and the system frees their disk when the run ends
// however it ends. At most 256 MiB of them wait, and at most 256 pictures (each file holds a
// descriptor); where no such file can be written (a full disk, a folder that cannot be written) at
// most 64 MiB wait in memory instead. A picture that finds no room lets go of its bytes, waits for
// room and is downloaded again.
#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QList>
#include <QMutex>
#include <atomic>
#include <optional>

namespace costlylane {

// A downloaded picture's bytes while the loads of its address use them: in memory as they arrived
// (in the pieces the reply brought, joined only on the lane that decodes them, never on the
// user-interface thread), then (once they wait for the costly lane) in an unnamed file, or in memory
// within its bound where no file can be written. Every size of the address asked for meanwhile is
// decoded from these bytes, and the first that decodes stores them.
class Held {
public:
    explicit Held(QList<QByteArray> pieces);
    ~Held();
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;

    qint64 length() const { return _length; }
    // Told by the bytes as they arrived.
    bool looksLikeAPicture() const;
    // The hash of the bytes (`bytes`, as read from here), made once by the first decode.
    QByteArray hash(QByteArrayView bytes);
    // The bytes in one block, on the calling lane.
    std::optional<QByteArray> bytes();
    // Puts the bytes where they wait for the costly lane; false when there is no room for them (past
    // the bound of their bytes, or of the pictures waiting: each waiting file holds a descriptor).
    bool park();
    // Whether this is the first decode of these bytes to store them.
    bool firstToStore() { return !_stored.exchange(true); }

private:
    QMutex _mutex;
    QList<QByteArray> _pieces;
    const qint64 _length;
    QByteArray _head; // the first bytes, which tell the format
    QByteArray _hash;
    int _fd = -1;
    qint64 _inFile = 0, _inMemory = 0;
    bool _parked = false;
    std::atomic<bool> _stored{false};
};

// The bytes that wait, in files and in memory.
qint64 queuedBytes();
// Waits (on the user-interface thread) until the queue has room for one more picture, in turn with
// the other loads that wait.
QCoro::Task<void> roomInTheQueue();
// Wakes the next load that waits for room: the costly lane took a picture out of the queue, or a
// load woken for room queued nothing.
void roomMade();
// A load's turn at the room in the queue: a load woken for room that queues nothing hands the turn
// on to the next load that waits, so one free place is never left unused.
class RoomTurn {
public:
    RoomTurn() = default;
    RoomTurn(const RoomTurn &) = delete;
    RoomTurn &operator=(const RoomTurn &) = delete;
    ~RoomTurn();
    // Waits for room (see roomInTheQueue); the turn is then this load's.
    QCoro::Task<void> wait();
    // The load's picture waits in the queue: the costly lane hands the turn on when it takes it.
    void queued() { _woken = false; }

private:
    bool _woken = false;
};

// Once a run, on first use: what an earlier run left in the queue folder (a run that was killed, or
// an earlier version that named its waiting files) is removed. This run names nothing there.
void removeLeftovers();

} // namespace costlylane
