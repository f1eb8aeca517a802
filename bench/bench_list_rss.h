#pragma once
// Resident memory of this process in KiB (Linux), 0 where unknown: now, and at its peak.
#include <QFile>
#include <QString>

inline long benchStatusKiB(const QByteArray &field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return 0;
}

inline long benchResidentKiB() { return benchStatusKiB("VmRSS:"); }
inline long benchPeakKiB() { return benchStatusKiB("VmHWM:"); }
