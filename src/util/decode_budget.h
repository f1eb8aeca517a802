#pragma once
// What one decode has spent against its budget, counted in units of work that do not depend on the
// machine: each decoder charges what it makes its library and its own loops do (JPEG: the blocks each
// scan visits, weighted by its coding, and the entropy-coded bytes read; PNG: the bytes inflated;
// GIF: the LZW codes; every format: the rows written, scaled and turned) as it goes, and every piece
// of fresh memory is charged by its pages before anything touches them. The same picture decoded for
// the same target is charged the same on any machine, busy or idle, in any build; its verdict is the
// picture's own. A unit is about a nanosecond of one core of the build users run (the weights, each
// set on the worst shape of its work, are in decode_weights.h).
//
// The memory the decode holds (the input, the coefficients, the image, its rows) is counted as it is
// taken. Far above the work any picture within the budget is charged, the decoding thread's processor
// time stands as a last guard for work the count misses; a stop there is the machine's verdict, not
// the picture's (Stop::clock). Once any bound is passed the meter stays passed, and the decoder stops
// at its next charge.
#include <QtGlobal>
#include <ctime>

#include "util/decode_weights.h"
#include "util/picture_decode.h"

namespace picturedecode {

// Whether this build runs the decoders' own loops slower than the build users run (the address
// sanitizer, or no optimisation): the clock guard, which measures time rather than work, gives them
// the room they need. Counted work is the same in every build.
#if defined(__SANITIZE_ADDRESS__) || !defined(__OPTIMIZE__)
inline constexpr bool kSlowBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSlowBuild = true;
#else
inline constexpr bool kSlowBuild = false;
#endif
#else
inline constexpr bool kSlowBuild = false;
#endif

// What stopped a decode, when something did.
enum class Stop {
    none,
    work,   // the counted work passed the budget's
    memory, // the memory held would have passed the budget's
    clock,  // the last guard: the decoding thread's processor time (depends on the machine)
};

class Meter {
public:
    // The units a fresh page of memory (4 KiB) is charged: the kernel's fault and zeroing of it, at its
    // worst on a virtual machine whose other cores are busy (decode_weights.h), not at what it costs in
    // huge pages on an idle one.
    static constexpr qint64 kPageUnits = weights::kPage;
    static constexpr qint64 kPageBytes = 4096;

    explicit Meter(const Budget &budget)
        : _workLimit(budget.work), _memoryLimit(budget.memoryBytes),
          _clockLimit(kSlowBuild ? budget.guardNanos * 8 : budget.guardNanos), _start(threadNanos()) {}

    // Charges `units` of counted work; false once the decode is past its budget (of work, memory or
    // the guard's time). The clock is read once kUnitsPerReading units have been charged since its last
    // reading, so that reading it costs nothing beside the work.
    static constexpr qint64 kUnitsPerReading = 1'000'000;
    bool charge(qint64 units) {
        if (_stop != Stop::none)
            return false;
        if (units < 0 || units > _workLimit - _charged) {
            _charged = _workLimit + 1;
            _stop = Stop::work;
            return false;
        }
        _charged += units;
        _unread += units;
        if (_unread >= kUnitsPerReading) {
            _unread = 0;
            if (threadNanos() - _start > _clockLimit)
                _stop = Stop::clock;
        }
        return _stop == Stop::none;
    }
    bool within() const { return _stop == Stop::none; }

    // The work of `bytes` of fresh memory: its pages, each faulted in and zeroed by the kernel.
    static qint64 pageUnits(qint64 bytes) {
        return (qMax<qint64>(0, bytes) + kPageBytes - 1) / kPageBytes * kPageUnits;
    }

    // Counts `bytes` as held, charging its pages as work before anything touches them; false (and
    // passed) when the decode would then hold more than its budget or pass its work.
    bool hold(qint64 bytes) {
        if (_stop != Stop::none)
            return false;
        if (bytes < 0 || _held + bytes > _memoryLimit) {
            _stop = Stop::memory;
            return false;
        }
        if (!charge(pageUnits(bytes)))
            return false;
        _held += bytes;
        _peak = qMax(_peak, _held);
        return true;
    }
    // Counts `bytes` as held without charging them as work: memory that is already there (the input).
    bool holdPresent(qint64 bytes) {
        if (bytes < 0 || _held + bytes > _memoryLimit) {
            _stop = Stop::memory;
            return false;
        }
        _held += bytes;
        _peak = qMax(_peak, _held);
        return true;
    }
    void release(qint64 bytes) { _held = qMax<qint64>(0, _held - bytes); }

    bool passed() const { return _stop != Stop::none; }
    Stop stop() const { return _stop; }
    // The work charged since the decode began, in units.
    qint64 charged() const { return qMin(_charged, _workLimit + 1); }
    qint64 workLimit() const { return _workLimit; }
    qint64 heldBytes() const { return _held; }
    qint64 peakBytes() const { return _peak; }
    qint64 memoryLimit() const { return _memoryLimit; }

    // The calling thread's processor time.
    static qint64 threadNanos() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

private:
    qint64 _workLimit, _memoryLimit, _clockLimit, _start;
    qint64 _charged = 0, _unread = 0;
    qint64 _held = 0, _peak = 0;
    Stop _stop = Stop::none;
};

} // namespace picturedecode
