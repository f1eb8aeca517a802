#pragma once
// What the client sets up before its first page: the Chinese texts of Qt's own controls, the
// locale, the application font and the common look, and what goes to the console.
#include <functional>

class QApplication;
class QWidget;

namespace appsetup {
// Who reads the console: a developer's (Debug) build prints the developer lines, any other build is
// the one users run and keeps them off it.
enum class Console { developer, release };
#ifdef QT_NO_DEBUG
inline constexpr Console kThisBuild = Console::release;
#else
inline constexpr Console kThisBuild = Console::developer;
#endif
// The developer lines are the debug level of every logging category (a view model disposed, a reply
// that is no envelope, the socket's session with the user and device ids, each toast): printed for a
// developer, off for a release, which prints warnings alone. QT_LOGGING_RULES still overrides both
// for one run.
void setUpConsole(Console console);

// Called before the QApplication is made: Qt's own dialogs (the dates of the file dialog) follow the
// system locale, which Qt reads from the environment once, while the application starts. It is read as
// zh_CN whatever the desktop's locale, and the C library keeps the user's own; installChinese gives
// the environment back.
void chineseSystemLocale();
// Fixes the locale to zh_CN and installs Qt's Chinese translations.
void installChinese(QApplication &app);
// The application font (the installed CJK font at a fixed pixel size, so the system text scale never
// changes the layout) and the palette of the one light theme.
void applyTheme(QApplication &app);
// Runs `then` once the window's first frame has been drawn (after the first paint of any of its
// widgets, from a clean event loop), or after a second when the window is not painted at all
// (started minimised): for start-up work the first frame does not show.
void afterFirstFrame(QWidget *window, std::function<void()> then);
} // namespace appsetup
