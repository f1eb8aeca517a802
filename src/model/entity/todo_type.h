#pragma once
// The kinds of dated to-do of the calendar, with their wire codes, texts and colours.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>

enum class TodoType { update, pay, openCourt, judgment, repayment };

struct TodoTypeRow {
    TodoType value;
    const char *code;
    const char *text;
    std::uint32_t color; // 0xAARRGGBB
};

inline constexpr std::array<TodoTypeRow, 5> kTodoTypeTable{{
    {TodoType::pay, "CL0101", "法院缴费", 0xFFB67BDE},
    {TodoType::openCourt, "CL0201", "案件开庭", 0xFF5494F8},
    {TodoType::judgment, "CL0301", "判决生效", 0xFF7DD477},
    {TodoType::repayment, "CL0401", "被告还款", 0xFFF3AF53},
    {TodoType::update, "CL0501", "更新超时", 0xFFED7065},
}};
// The colour of a mark without a kind.
inline constexpr std::uint32_t kTodoTypeNoneColor = 0xFF62B9F6;

// The kind whose code equals the text exactly; none for any other text and for null.
std::optional<TodoType> getTodoType(const std::optional<QString> &code);
// Its code; the empty text for none.
QString getTodoTypeCode(std::optional<TodoType> type);
// Its text; the empty text for none.
QString getTodoTypeDesc(std::optional<TodoType> type);
// Its colour as 0xAARRGGBB; kTodoTypeNoneColor for none.
std::uint32_t getTodoTypeColor(std::optional<TodoType> type);
