#pragma once
// One kind of to-do on one calendar day.
#include "model/entity/todo_type.h"
#include "util/json.h"

#include <QString>
#include <optional>

struct TodoInfo {
    std::optional<QString> msgTypeCode;
    std::optional<TodoType> todoType; // from msgTypeCode; none for a code that is no to-do kind

    TodoInfo() = default;
    explicit TodoInfo(std::optional<QString> code) : msgTypeCode(std::move(code)), todoType(getTodoType(msgTypeCode)) {}

    // "msgTypeCode" and "title" must be texts or null; the title is not kept.
    static TodoInfo fromJson(const json::object &o);
};
