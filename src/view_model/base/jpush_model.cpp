#include "view_model/base/jpush_model.h"

#include "net/service/message_service.h"

#include <QPointer>
#include <QTimer>

namespace {
int g_readRefreshDelay = 500;
}

JPushModel::JPushModel(QObject *parent) : QObject(parent) {}

JPushModel &JPushModel::instance() {
    static JPushModel *model = new JPushModel();
    return *model;
}

void JPushModel::setReadRefreshDelayForTesting(int ms) { g_readRefreshDelay = ms; }

void JPushModel::initJPush() { (void)getUnReadMessageCount(); }

QCoro::Task<void> JPushModel::getUnReadMessageCount() {
    if (_disposed)
        co_return;
    QPointer<JPushModel> self(this);
    const auto generation = ++_generation;
    const auto askedAt = std::chrono::steady_clock::now();
    try {
        const std::int64_t n = co_await messageService().getUnReadCount();
        if (!self || self->_disposed || self->_generation != generation)
            co_return; // overtaken by a newer refresh or a clear
        self->_countAskedAt = askedAt;
        self->_msgNum = n;
        self->setHasNewMessage(n > 0);
    } catch (...) {
        // A failed count changes nothing and is not shown.
    }
}

QCoro::Task<bool> JPushModel::readMsg(QString id) {
    QPointer<JPushModel> self(this);
    try {
        co_await messageService().readMsg(id);
    } catch (...) {
        co_return false;
    }
    if (self)
        QTimer::singleShot(g_readRefreshDelay, self, [self] {
            if (self)
                (void)self->getUnReadMessageCount();
        });
    co_return true;
}

QCoro::Task<void> JPushModel::clearMsgNum() {
    ++_generation; // a count still in flight belongs to the session being left
    _msgNum = 0;
    setHasNewMessage(false);
    co_return;
}

void JPushModel::setHasNewMessage(bool v) {
    _hasNewMessage = v;
    if (!_disposed)
        emit changed();
}

void JPushModel::dispose() {
    ++_generation;
    _disposed = true;
}
