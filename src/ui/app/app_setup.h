#pragma once
// What the client sets up before its first page: the Chinese texts of Qt's own controls, the
// locale, the application font and the common look.
class QApplication;

namespace appsetup {
// Fixes the locale to zh_CN and installs Qt's Chinese translations.
void installChinese(QApplication &app);
// The application font (the installed CJK font at a fixed pixel size, so the system text scale never
// changes the layout) and the palette of the one light theme.
void applyTheme(QApplication &app);
} // namespace appsetup
