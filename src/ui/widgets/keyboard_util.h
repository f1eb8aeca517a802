#pragma once
#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <functional>

namespace KeyboardUtil {
// Takes the keyboard focus away from the field inside `context`'s window that holds it.
inline void closeKeyboard(QWidget *context) {
    QWidget *f = QApplication::focusWidget();
    if (!context || !f || f->window() != context->window())
        return;
    f->clearFocus();
}

// Enter, Return or Space on a list's current row acts on that row, as a click does.
inline void activateRowOnEnter(QAbstractItemView *list, std::function<void(int row)> act) {
    class Filter : public QObject {
    public:
        Filter(QAbstractItemView *list, std::function<void(int)> act)
            : QObject(list), _list(list), _act(std::move(act)) {}
        bool eventFilter(QObject *, QEvent *e) override {
            if (e->type() != QEvent::KeyPress)
                return false;
            const int key = static_cast<QKeyEvent *>(e)->key();
            if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
                return false;
            if (_list->currentIndex().isValid())
                _act(_list->currentIndex().row());
            return true;
        }

    private:
        QAbstractItemView *_list;
        std::function<void(int)> _act;
    };
    list->installEventFilter(new Filter(list, std::move(act)));
}
} // namespace KeyboardUtil
