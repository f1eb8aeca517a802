#include "model/entity/todo_type.h"
#include "model/entity/record_reading.h"

namespace {
const TodoTypeRow *rowOf(std::optional<TodoType> type) {
    if (type)
        for (const auto &row : kTodoTypeTable)
            if (row.value == *type)
                return &row;
    return nullptr;
}
} // namespace

std::optional<TodoType> getTodoType(const std::optional<QString> &code) {
    for (const auto &row : kTodoTypeTable)
        if (recordjson::codeIs(code, row.code))
            return row.value;
    return std::nullopt;
}

QString getTodoTypeCode(std::optional<TodoType> type) {
    const auto *row = rowOf(type);
    return row ? QString::fromLatin1(row->code) : QString();
}

QString getTodoTypeDesc(std::optional<TodoType> type) {
    const auto *row = rowOf(type);
    return row ? QString::fromUtf8(row->text) : QString();
}

std::uint32_t getTodoTypeColor(std::optional<TodoType> type) {
    const auto *row = rowOf(type);
    return row ? row->color : kTodoTypeNoneColor;
}
