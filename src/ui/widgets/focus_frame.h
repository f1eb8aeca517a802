#pragma once
// Focus frames are the keyboard's: a control draws one while it has the focus and the window's focus last moved by
// the keyboard (Tab, Shift+Tab, an arrow key, a shortcut). A click anywhere in the window ends that until the
// keyboard moves the focus again, so a control clicked, a dialog closed by the mouse and a focus the program gives
// after either draw none. The state is the window's own Qt::WA_KeyboardFocusChange, which Qt's styles read for the
// frames they draw themselves.
#include <QStyleOption>

class QWidget;

namespace focusframe {

// Whether `w` draws its focus frame now.
bool shows(const QWidget *w);
// Whether the window of `w` has its focus moved by the keyboard.
bool fromKeyboard(const QWidget *w);
// The same for an item a view draws with `option` (its focus and its window's state).
inline bool shows(const QStyleOption &option) {
    return (option.state & QStyle::State_HasFocus) && (option.state & QStyle::State_KeyboardFocusChange);
}
// Follows the mouse and the keyboard in every window of the application (done by the first call of shows()).
void install();

} // namespace focusframe
