#pragma once
// An entry of the menu column of the case pages (litigation, court-attached mediation, external
// mediation): filled with the application's blue and white text while chosen, light grey with grey
// text otherwise. The three pages share it, so their menus carry the one accent colour.
#include <QPushButton>

class CaseMenuButton : public QPushButton {
    Q_OBJECT
public:
    explicit CaseMenuButton(const QString &text, bool selected = false, QWidget *parent = nullptr);
    // The colour of the chosen entry.
    static QColor accent();
};
