/*
 * Keeps labelled values in insertion order, finding keys by linear search so that the order
 * survives.
 */
#include "view_model/case/litigation/litigation_update_summary.h"

void UpdateSummary::add(const QString &key, UpdateSummaryValue value) {
    for (auto &entry : _entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    _entries.append({key, std::move(value)});
}

std::optional<LitigationStatus> UpdateSummary::takeNextStatus() {
    for (qsizetype i = 0; i < _entries.size(); ++i) {
        if (_entries[i].first != nextStatusKey())
            continue;
        // The entry is removed before its type is checked, so a value of another type under this
        // key is dropped too.
        const UpdateSummaryValue v = _entries.takeAt(i).second;
        if (const auto *status = std::get_if<LitigationStatus>(&v))
            return *status;
        return std::nullopt;
    }
    return std::nullopt;
}

// The pointer refers into the list, so use it before the next add, takeNextStatus or clear.
const UpdateSummaryValue *UpdateSummary::value(const QString &key) const {
    for (const auto &entry : _entries)
        if (entry.first == key)
            return &entry.second;
    return nullptr;
}
