#pragma once
// Applies input rules (util/input_formatter.h) to every edit a person makes in a line edit. A refused
// edit leaves the field exactly as it was (text, caret, selection and undo history).
#include "util/input_formatter.h"

#include <QValidator>

class QLineEdit;

class InputFormatterValidator : public QValidator {
    Q_OBJECT
public:
    InputFormatterValidator(QLineEdit *field, InputFormatters formatters);
    State validate(QString &input, int &pos) const override;
    const InputFormatters &formatters() const { return _formatters; }

private:
    InputFormatters _formatters;
    QString _last; // the field's text before the edit being checked
};

// Installs the rules on the field (replacing any validator it had); no rules removes the validator.
void setInputFormatters(QLineEdit *field, const InputFormatters &formatters);
