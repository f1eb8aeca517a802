#pragma once
// What one reply may build. A list reply is bounded in bytes, but each element costs a whole record:
// a reply of "{}" elements under the byte cap would build tens of millions of records (several GB).
// The records read from one reply, nested lists and the JSON values they keep included, may take at
// most limit() bytes; a reply that asks for more fails with RecordLimitError before it is built.
// The parse tree of a reply is held to the same limit by the parser (jsonutil::parse, util/json.h).
//
// The readers of lists (the service frame's, the nested lists of records, the streaming reader's)
// take from the budget of the reply being read on their thread (Scope); a list read outside any
// reply's scope is held to the limit by itself.
#include "util/json.h"

#include <QtGlobal>
#include <optional>

class RecordBudget {
public:
    // 100000 claimable packages, the largest list the platform sends in one page, take about 80 MB.
    static constexpr qint64 kDefaultLimit = jsonutil::kDefaultBuildLimit;
    static qint64 limit();
    static void setLimit(qint64 bytes); // tests lower it; 0 or less restores the default

    RecordBudget();
    // Takes room for `count` records of `recordSize` bytes; throws RecordLimitError when the reply
    // would pass the limit (nothing is taken then).
    void take(qint64 count, qint64 recordSize);
    // How many more records of `recordSize` bytes fit.
    qint64 recordsLeft(qint64 recordSize) const;

    class Scope;

    // Takes from the thread's current budget; without one, `count` records alone must fit the limit.
    static void takeFromCurrent(qint64 count, qint64 recordSize);
    // Takes what a record keeps of a JSON value (its copy: jsonutil::footprint), before it is copied.
    static void takeValueFromCurrent(const json::value &value);
    static void takeValueFromCurrent(const json::object &value);

private:
    qint64 _left;
};

// The budget the list readers of this thread take from while the scope lives: the given one, or
// (default) a budget of its own unless the thread reads a reply already.
class RecordBudget::Scope {
public:
    Scope();
    explicit Scope(RecordBudget &budget);
    ~Scope();
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

private:
    std::optional<RecordBudget> _own;
    RecordBudget *_previous = nullptr;
    bool _installed = false;
};
