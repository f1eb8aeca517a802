#include "net/api/decode_worker.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace decodeworker {

namespace {
// One kept thread, created on first use and left to the end of the process, like the clients: its
// heap stays warm, and what it is given runs in turn.
QThreadPool *keptThread(const QString &name) {
    auto *p = new QThreadPool;
    p->setObjectName(name);
    p->setMaxThreadCount(1);
    p->setExpiryTimeout(-1);
    return p;
}
} // namespace

QThreadPool &pool() {
    static QThreadPool *workers = keptThread(QStringLiteral("decodeWorker"));
    return *workers;
}

QThreadPool &picturePool() {
    static QThreadPool *workers = keptThread(QStringLiteral("pictureWorker"));
    return *workers;
}

QThreadPool &quickPicturePool() {
    static QThreadPool *workers = keptThread(QStringLiteral("quickPictureWorker"));
    return *workers;
}

QThreadPool &viewPicturePool() {
    static QThreadPool *workers = keptThread(QStringLiteral("viewPictureWorker"));
    return *workers;
}

void keepMemoryWarm() {
#if defined(__GLIBC__)
    // No block of its own mapped from the system for a large allocation (the records of a long
    // list): it comes from the heap and goes back there. No trimming of the heap's free top. And one
    // heap for every thread: a thread's own heap is given back to the system whole once all of it is
    // free (the records, which the user-interface thread frees), which the worker would then fault
    // in again, page by page, for the next list.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

} // namespace decodeworker
