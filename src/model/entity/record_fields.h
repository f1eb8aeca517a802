#pragma once
// A record read through a table of its fields: each row names a key and the rule that reads that
// key's value into the record (defaults, lenient numbers, codes). The tree reader runs the rows in
// order over an object; the streaming reader (net/api/streaming_decoder.h) runs the same rows as
// the values arrive. Either way a record reads the same, and fails with the same error: that of
// the first row, in table order, whose rule refuses its value.
#include "model/entity/record_budget.h"
#include "util/json.h"

#include <QList>
#include <cstring>
#include <exception>
#include <span>
#include <string_view>
#include <vector>

template <class R>
struct FieldRule {
    const char *key;
    void (*read)(R &record, const json::value &value); // absent keys are read as null
    // Reading null leaves a new record as it is (an optional text, a text checked and dropped): a
    // reader that builds its records new may skip the row when the key is absent.
    bool nullKeepsNew = false;
};

template <class R>
R readFields(const json::object &o, std::span<const FieldRule<R>> rules) {
    R record;
    for (const FieldRule<R> &rule : rules)
        rule.read(record, jsonutil::member(o, rule.key));
    return record;
}

// Fed one record's fields in any order (the streaming reader), builds the list of records. A key
// met twice keeps its last value, as the tree does.
class StreamingRecordBuilder {
public:
    virtual ~StreamingRecordBuilder() = default;
    // Takes the record from the reply's record budget first (RecordLimitError past it).
    virtual void begin() = 0;
    // The row of a key, or -1 for a key the record does not read.
    virtual int rowOf(std::string_view key) = 0;
    virtual void apply(int row, const json::value &value) = 0;
    // Reads the absent keys as null and throws the error of the first refusing row.
    virtual void end() = 0;
    // The records built so far, and room for `total` of them (a list whose size the reader can
    // foresee is built without moving its records).
    virtual qsizetype count() const = 0;
    virtual void reserve(qsizetype total) = 0;
    virtual qsizetype recordSize() const = 0;
};

template <class R>
class FieldTableBuilder : public StreamingRecordBuilder {
public:
    explicit FieldTableBuilder(std::span<const FieldRule<R>> rules)
        : _rules(rules), _seen(rules.size()), _errors(rules.size()), _next(rules.size() + 1, -1) {
        _lengths.reserve(rules.size());
        for (const FieldRule<R> &rule : rules)
            _lengths.push_back(std::strlen(rule.key));
    }

    void begin() override {
        RecordBudget::takeFromCurrent(1, qint64(sizeof(R)));
        // Built in place at the end of the list: no record is moved, none is destroyed empty.
        _record = &_records.emplace_back();
        std::fill(_seen.begin(), _seen.end(), false);
        _failed = false;
        _last = int(_rules.size()); // the slot before the first key
    }

    int rowOf(std::string_view key) override {
        // The rows of a list's records come in the same order record after record: the row that
        // followed the previous key last time is tried first.
        int row = _next[std::size_t(_last)];
        if (row < 0 || !matches(row, key)) {
            row = -1;
            for (std::size_t i = 0; i < _rules.size(); ++i)
                if (matches(int(i), key)) {
                    row = int(i);
                    break;
                }
            if (row >= 0)
                _next[std::size_t(_last)] = row;
        }
        if (row >= 0)
            _last = row;
        return row;
    }

    void apply(int row, const json::value &value) override {
        const auto i = std::size_t(row);
        _seen[i] = true;
        if (_errors[i])
            _errors[i] = nullptr; // a key met again: its last value counts
        try {
            _rules[i].read(*_record, value);
        } catch (...) {
            _errors[i] = std::current_exception();
            _failed = true;
        }
    }

    void end() override {
        static const json::value null;
        for (std::size_t i = 0; i < _rules.size(); ++i)
            if (!_seen[i] && !_rules[i].nullKeepsNew)
                apply(int(i), null);
        if (!_failed)
            return;
        for (std::size_t i = 0; i < _rules.size(); ++i) {
            if (_errors[i]) {
                std::exception_ptr error = std::exchange(_errors[i], nullptr);
                std::fill(_errors.begin(), _errors.end(), nullptr);
                _records.removeLast();
                std::rethrow_exception(error);
            }
        }
    }

    QList<R> take() { return std::exchange(_records, {}); }
    qsizetype count() const override { return _records.size(); }
    void reserve(qsizetype total) override { _records.reserve(total); }
    qsizetype recordSize() const override { return qsizetype(sizeof(R)); }

private:
    bool matches(int row, std::string_view key) const {
        return _lengths[std::size_t(row)] == key.size() &&
               std::memcmp(_rules[std::size_t(row)].key, key.data(), key.size()) == 0;
    }

    std::span<const FieldRule<R>> _rules;
    std::vector<std::size_t> _lengths;
    std::vector<bool> _seen;
    std::vector<std::exception_ptr> _errors;
    std::vector<int> _next; // per row (and the start), the row of the key that followed it last
    int _last = 0;
    bool _failed = false; // some row of the record refused its value (it may have been met again since)
    R *_record = nullptr;  // the record being read, the list's last
    QList<R> _records;
};
