#include "net/api/decode_worker.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace decodeworker {

QThreadPool &pool() {
    // Created on first use and left to the end of the process, like the clients.
    static QThreadPool *workers = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("decodeWorker"));
        p->setMaxThreadCount(1); // one thread: its heap stays warm, and the replies are read in turn
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *workers;
}

void keepMemoryWarm() {
#if defined(__GLIBC__)
    // No block of its own mapped from the system for a large allocation (the records of a long
    // list): it comes from the heap and goes back there. And no trimming of the heap's free top.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
}

} // namespace decodeworker
