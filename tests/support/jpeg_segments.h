#pragma once
// The marker segments of a JPEG as the tests' fixtures cut and splice them.
#include <QByteArray>
#include <QList>

namespace jpegsegments {

// [start, end) of each segment after the start marker, a scan's entropy-coded data counted in it.
struct Segment {
    qsizetype start, end;
    uchar marker;
};

inline QList<Segment> segments(const QByteArray &jpeg) {
    QList<Segment> out;
    const auto at = [&jpeg](qsizetype i) { return uchar(jpeg[i]); };
    qsizetype i = 2; // after the start marker
    while (i + 3 < jpeg.size() && at(i) == 0xFF) {
        const uchar marker = at(i + 1);
        if (marker == 0xD9)
            break;
        qsizetype end = i + 2 + (at(i + 2) << 8 | at(i + 3));
        if (marker == 0xDA) // the data runs to the next marker that is not a stuffed 0x00 or a restart
            while (end + 1 < jpeg.size() &&
                   !(at(end) == 0xFF && at(end + 1) != 0x00 && (at(end + 1) < 0xD0 || at(end + 1) > 0xD7)))
                ++end;
        out.append({i, end, marker});
        i = end;
    }
    return out;
}

} // namespace jpegsegments
