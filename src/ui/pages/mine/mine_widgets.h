#pragma once
// Small pieces the personal centre's pages share.
#include <QString>
#include <functional>

class QWidget;
class QLabel;
class QPlainTextEdit;

namespace minewidgets {
// Makes the bundled pictures available (every collection, through initUiResources).
void initResources();
// A row with its text in 13 px black and a grey arrow at its end; the whole row reacts to a click
// and to Enter or Space, and is named by its text.
QWidget *arrowRow(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);
// A small SVG picture of the given size.
QWidget *svgIcon(const QString &path, int width, int height, QWidget *parent = nullptr);
// The three-step bar of the qualification flow.
QWidget *qualificationSteps(bool secondActive, bool thirdActive, const QString &secondTitle, QWidget *parent = nullptr);
// Keeps a multi-line field at most maxLength characters long (what goes past is taken back, the
// caret stays where it was) and, with a counter, shows "n/maxLength" in it.
void limitText(QPlainTextEdit *field, int maxLength, QLabel *counter = nullptr);
} // namespace minewidgets
