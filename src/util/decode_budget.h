#pragma once
// What one decode has spent against its budget, measured where the decoder works: the processor time
// of the thread that decodes (its own clock, which neither other threads nor a loaded machine's
// waiting add to), read each time a library reports progress (a row, a row of blocks, a piece of
// input read), and the memory the decode holds (the coefficients, the image, its rows), counted as it
// is taken. Once either passes the budget the meter stays passed, and the decoder stops at its next
// report.
#include <QtGlobal>
#include <ctime>

#include "util/picture_decode.h"

namespace picturedecode {

class Meter {
public:
    explicit Meter(const Budget &budget)
        : _cpuLimit(budget.cpuNanos), _memoryLimit(budget.memoryBytes), _start(threadNanos()) {}

    // False once the decode has spent more processor time than its budget (or held more memory).
    bool withinTime() {
        ++_reports;
        if (!_passed && threadNanos() - _start > _cpuLimit)
            _passed = true;
        return !_passed;
    }

    // Counts `pixels` as decoded, and reads the clock once a row's worth of them (kPixelsPerReading)
    // has been since it was last read: at every row of a wide picture, every few rows of a narrow one,
    // whose rows cost less than a reading of the clock.
    static constexpr qint64 kPixelsPerReading = 4096;
    bool withinTimeAfter(qint64 pixels) {
        _pixels += pixels;
        if (_pixels < kPixelsPerReading)
            return !_passed;
        _pixels = 0;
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
    // The processor time spent since the decode began.
    qint64 cpuNanos() const { return threadNanos() - _start; }
    qint64 heldBytes() const { return _held; }
    qint64 peakBytes() const { return _peak; }
    // How often the decoder reported progress (each a row, a row of blocks or a piece of input).
    qint64 reports() const { return _reports; }

    static qint64 threadNanos() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
    }

private:
    qint64 _cpuLimit, _memoryLimit, _start;
    qint64 _held = 0, _peak = 0, _reports = 0, _pixels = 0;
    bool _passed = false;
};

} // namespace picturedecode
