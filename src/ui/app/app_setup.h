#pragma once
// What the client sets up before its first page: the Chinese texts of Qt's own controls, the
// locale, the application font and the common look, and what goes to the console.
#include <functional>
#include <memory>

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

// The toolkit as the client starts it, the first thing the process does with Qt: the console (above),
// the application, Chinese throughout and the theme (below). Qt's own dialogs (the dates of the file
// dialog) follow the system locale, which Qt reads from the environment once, the first time anything
// asks for it: here it is read as zh_CN, whatever the desktop's locale, before any other Qt call can
// read it. The C library keeps the user's own locale (with a UTF-8 character set, as Qt needs), and the
// programs the client starts get the user's environment.
std::unique_ptr<QApplication> startApplication(int &argc, char **argv, Console console = kThisBuild);
// Fixes the locale to zh_CN and installs Qt's Chinese translations (part of startApplication; for
// programs that make their application themselves).
void installChinese(QApplication &app);
// The application font (the installed CJK font at a fixed pixel size, so the system text scale never
// changes the layout) and the palette of the one light theme.
void applyTheme(QApplication &app);
// Runs `then` once the window's first frame has been drawn (after the first paint of any of its
// widgets, from a clean event loop), or after a second when the window is not painted at all
// (started minimised): for start-up work the first frame does not show.
void afterFirstFrame(QWidget *window, std::function<void()> then);
} // namespace appsetup
