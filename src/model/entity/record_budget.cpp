#include "model/entity/record_budget.h"

#include <atomic>

namespace {
std::atomic<qint64> g_limit{RecordBudget::kDefaultLimit};
thread_local RecordBudget *t_current = nullptr;
} // namespace

RecordLimitError::RecordLimitError() : ReplyLimitError(QStringLiteral("服务器返回的数据条目过多，已停止读取")) {}

qint64 RecordBudget::limit() { return g_limit.load(); }

void RecordBudget::setLimit(qint64 bytes) { g_limit.store(bytes > 0 ? bytes : kDefaultLimit); }

RecordBudget::RecordBudget() : _left(limit()) {}

void RecordBudget::take(qint64 count, qint64 recordSize) {
    if (count <= 0)
        return;
    if (count > recordsLeft(recordSize))
        throw RecordLimitError();
    _left -= count * qMax<qint64>(1, recordSize);
}

qint64 RecordBudget::recordsLeft(qint64 recordSize) const { return _left / qMax<qint64>(1, recordSize); }

RecordBudget::Scope::Scope() {
    if (t_current)
        return;
    _own.emplace();
    _previous = t_current;
    t_current = &*_own;
    _installed = true;
}

RecordBudget::Scope::Scope(RecordBudget &budget) : _previous(t_current), _installed(true) { t_current = &budget; }

RecordBudget::Scope::~Scope() {
    if (_installed)
        t_current = _previous;
}

void RecordBudget::takeFromCurrent(qint64 count, qint64 recordSize) {
    if (t_current) {
        t_current->take(count, recordSize);
        return;
    }
    RecordBudget alone;
    alone.take(count, recordSize);
}
