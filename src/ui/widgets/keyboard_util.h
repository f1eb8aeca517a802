#pragma once
#include <QApplication>
#include <QWidget>

namespace KeyboardUtil {
// Takes the keyboard focus away from the field inside `context`'s window that holds it.
inline void closeKeyboard(QWidget *context) {
    QWidget *f = QApplication::focusWidget();
    if (!context || !f || f->window() != context->window())
        return;
    f->clearFocus();
}
} // namespace KeyboardUtil
