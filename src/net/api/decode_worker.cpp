#include "net/api/decode_worker.h"

namespace decodeworker {

QThreadPool &pool() {
    // Two threads: a small reply is not held up behind a large one, and each thread's arena stays
    // warm. Created on first use and left to the end of the process, like the clients.
    static QThreadPool *workers = [] {
        auto *p = new QThreadPool;
        p->setObjectName(QStringLiteral("decodeWorker"));
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *workers;
}

} // namespace decodeworker
