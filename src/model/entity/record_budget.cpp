/*
 * Keeps count of the bytes one reply may still build, through a thread-local pointer to the budget
 * in force. Scope installs a budget and puts the previous one back, so scopes must end in reverse
 * order.
 */
#include "model/entity/record_budget.h"

namespace {
thread_local RecordBudget *t_current = nullptr;
} // namespace

// One limit for what a reply builds, records and parse trees alike.
qint64 RecordBudget::limit() { return jsonutil::buildLimit(); }

void RecordBudget::setLimit(qint64 bytes) { jsonutil::setBuildLimit(bytes); }

RecordBudget::RecordBudget() : _left(limit()) {}

void RecordBudget::take(qint64 count, qint64 recordSize) {
    if (count <= 0)
        return;
    // Compared by division, so the product below cannot overflow. With 100 bytes left and records
    // of 30, three fit and a fourth throws.
    if (count > recordsLeft(recordSize))
        throw RecordLimitError();
    _left -= count * qMax<qint64>(1, recordSize);
}

qint64 RecordBudget::recordsLeft(qint64 recordSize) const { return _left / qMax<qint64>(1, recordSize); }

RecordBudget::Scope::Scope() {
    // A nested scope joins the outer budget; _installed stays false, so its destructor changes
    // nothing.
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

void RecordBudget::takeValueFromCurrent(const json::value &value) {
    if (const qint64 bytes = jsonutil::footprint(value))
        takeFromCurrent(1, bytes);
}

void RecordBudget::takeValueFromCurrent(const json::object &value) {
    if (const qint64 bytes = jsonutil::footprint(value))
        takeFromCurrent(1, bytes);
}
