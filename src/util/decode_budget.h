#pragma once
// What one decode has spent against its budget, measured where the decoder works: the processor time
// of the thread that decodes (its own clock, which neither other threads nor a loaded machine's
// waiting add to), read each time a library reports progress (a row, a row of blocks, a piece of
// input read), and the memory the decode holds (the coefficients, the image, its rows), counted as it
// is taken. Once either passes the budget the meter stays passed, and the decoder stops at its next
// report.
//
// Not charged is the kernel's zeroing of the fresh memory a large picture is written into (a quarter
// of a large photo's decode, more on a loaded machine): the decoder takes that memory whole before it
// writes to it, aside from the meter (codec::mapFresh), and the memory budget bounds it.
#include <QtGlobal>
#include <ctime>

#include "util/picture_decode.h"

namespace picturedecode {

// How much slower the decoders' own loops around the libraries (turning, reducing, converting rows;
// GIF's LZW) run in a build with the address sanitizer or without optimisation than in the build users
// run. The libraries themselves are not sanitized and cost the same in every build, so only those
// loops get the allowance: the test suite and the fuzzer see the budget users have.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PICTURE_DECODE_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PICTURE_DECODE_SANITIZED
#endif
#if !defined(__OPTIMIZE__)
inline constexpr qint64 kOwnLoopSlowness = 24;
#elif defined(PICTURE_DECODE_SANITIZED)
inline constexpr qint64 kOwnLoopSlowness = 2;
#else
inline constexpr qint64 kOwnLoopSlowness = 1;
#endif

class Meter {
public:
    explicit Meter(const Budget &budget)
        : _cpuLimit(budget.cpuNanos), _memoryLimit(budget.memoryBytes), _start(threadNanos()) {}

    // False once the decode has spent more processor time than its budget (or held more memory).
    bool withinTime() {
        ++_reports;
        if (!_passed && cpuNanos() > _cpuLimit)
            _passed = true;
        return !_passed;
    }

    // Counts `units` of work (pixels, or the records and bytes read around them), and reads the clock
    // once kUnitsPerReading of them have been since it was last read: at every row of a wide picture,
    // every few rows of a narrow one, whose rows cost less than a reading of the clock.
    static constexpr qint64 kUnitsPerReading = 4096;
    bool withinTimeAfter(qint64 units) {
        _units += units;
        if (_units < kUnitsPerReading)
            return !_passed;
        _units = 0;
        return withinTime();
    }

    // Counts `bytes` as held; false (and passed) when the decode would then hold more than its budget.
    bool hold(qint64 bytes) {
        if (bytes < 0 || _held + bytes > _memoryLimit) {
            _passed = true;
            return false;
        }
        _held += bytes;
        _peak = qMax(_peak, _held);
        return true;
    }
    void release(qint64 bytes) { _held = qMax<qint64>(0, _held - bytes); }

    bool passed() const { return _passed; }
    // The processor time charged since the decode began: the thread's, but for the fresh memory taken
    // aside and the own loops' beyond what they cost in the build users run.
    qint64 cpuNanos() const { return threadNanos() - _start - _allowance; }
    qint64 heldBytes() const { return _held; }
    qint64 peakBytes() const { return _peak; }
    // How often the decoder reported progress (each a row, a row of blocks or a piece of input).
    qint64 reports() const { return _reports; }

    // A stretch of the decoder's own loop: in a slower build, all but its share at the users' speed
    // is taken off what the decode is charged. Nothing in the build users run.
    class OwnLoop {
    public:
        explicit OwnLoop(Meter &meter) : _meter(meter), _start(kOwnLoopSlowness > 1 ? threadNanos() : 0) {}
        ~OwnLoop() {
            if constexpr (kOwnLoopSlowness > 1)
                _meter._allowance += (threadNanos() - _start) * (kOwnLoopSlowness - 1) / kOwnLoopSlowness;
        }
        OwnLoop(const OwnLoop &) = delete;
        OwnLoop &operator=(const OwnLoop &) = delete;

    private:
        Meter &_meter;
        qint64 _start;
    };

    // A stretch the decode is not charged for at all: the kernel zeroing fresh memory.
    class Aside {
    public:
        explicit Aside(Meter &meter) : _meter(meter), _start(threadNanos()) {}
        ~Aside() { _meter._allowance += threadNanos() - _start; }
        Aside(const Aside &) = delete;
        Aside &operator=(const Aside &) = delete;

    private:
        Meter &_meter;
        qint64 _start;
    };

    // The calling thread's processor time.
    static qint64 threadNanos() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

private:
    qint64 _cpuLimit, _memoryLimit, _start;
    qint64 _allowance = 0;
    qint64 _held = 0, _peak = 0, _reports = 0, _units = 0;
    bool _passed = false;
};

} // namespace picturedecode
