#include "net/api/decode_worker.h"

#include <cstddef>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace decodeworker {

namespace {
// Blocks this large are mapped for themselves (see keepMemoryWarm): far above a list's records and
// texts, which the heap keeps warm, and below a picture's pixels and a JPEG's coefficients.
constexpr int kMappedBlockBytes = 4 << 20;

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

QThreadPool &storePicturePool() {
    static QThreadPool *workers = keptThread(QStringLiteral("pictureStoreWorker"));
    return *workers;
}

QThreadPool &viewPicturePool() {
    static QThreadPool *workers = keptThread(QStringLiteral("viewPictureWorker"));
    return *workers;
}

void keepMemoryWarm() {
#if defined(__GLIBC__)
    // One heap for every thread: a thread's own heap is given back to the system whole once all of it
    // is free (the records, which the user-interface thread frees), which the worker would then fault
    // in again, page by page, for the next list. No trimming of the heap's free top: what a list frees
    // stays for the next list.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // A block of kMappedBlockBytes or more is mapped from the system for itself and unmapped when it is
    // freed: a picture's pixels, a JPEG's coefficients, a large reply's bytes. What a large decode took
    // then goes back as it is freed, not through a trim of the shared heap (which holds every thread
    // for a tenth of a second), and it never leaves the heap's top pinned above a hole. Setting the
    // threshold also stops glibc from raising it after each such free, which would bring those blocks
    // back into the heap.
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
#endif
}
} // namespace decodeworker
