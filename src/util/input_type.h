#pragma once
// The kind of a form field's input: it picks the keyboard and the rules that filter what may be typed.
#include "util/input_formatter.h"

#include <Qt>
#include <optional>

enum class InputType { text, number, decimal, phone, english };

// The keyboard kind as input-method hints (no type behaves as text).
Qt::InputMethodHints getTextInputType(std::optional<InputType> type);

// The rules of a kind with the limit `limit` (no type behaves as text).
InputFormatters getTextInputFormatters(std::optional<InputType> type, std::optional<int> limit = std::nullopt);
