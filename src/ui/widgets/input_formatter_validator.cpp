#include "ui/widgets/input_formatter_validator.h"

#include <QLineEdit>

InputFormatterValidator::InputFormatterValidator(QLineEdit *field, InputFormatters formatters)
    : QValidator(field), _formatters(std::move(formatters)), _last(field->text()) {
    connect(field, &QLineEdit::textChanged, this, [this](const QString &text) { _last = text; });
}

QValidator::State InputFormatterValidator::validate(QString &input, int &pos) const {
    const TextEditingValue result =
        applyInputFormatters(_formatters, {_last, -1, -1}, {input, pos, pos});
    auto caret = [](const TextEditingValue &v) {
        return v.selectionExtent < 0 || v.selectionExtent > v.text.size() ? int(v.text.size()) : v.selectionExtent;
    };
    if (result.text == input) {
        if (result.selectionExtent >= 0)
            pos = caret(result);
        return Acceptable;
    }
    // The rules kept the old text: refuse, so the field undoes the edit and keeps its caret.
    if (result.text == _last)
        return Invalid;
    input = result.text;
    pos = caret(result);
    return Acceptable;
}

void setInputFormatters(QLineEdit *field, const InputFormatters &formatters) {
    const QValidator *old = field->validator();
    if (formatters.empty())
        field->setValidator(nullptr);
    else
        field->setValidator(new InputFormatterValidator(field, formatters));
    if (old && old->parent() == field)
        delete old;
}
