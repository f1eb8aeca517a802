#pragma once
// A page that is one frameless scroll area, scrolling only up and down, over a column of one
// background; and the rule every scroll area of the application follows for the Tab key.
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

// A scroll area over controls (fields, buttons, rows) is no Tab stop: the controls are, and the area
// scrolls to the one that takes the focus. A Tab stop there would show nothing focused and say nothing.
void scrollsControls(QScrollArea *area);
// A scroll area over text alone stays a Tab stop, so that the arrow keys and Page Up/Down scroll it: it
// carries the page's visible title as its name for a screen reader and a thin frame while it has the focus.
void scrollsText(QAbstractScrollArea *area, const QString &title);
// One of the two, by what the area holds now (content built once for each state of its page).
void scrollsWhatItHolds(QScrollArea *area, const QString &title);

// Gives the column's layout; the column (its parent widget) parents what goes in it. The pages built on it
// hold controls; one that shows text alone calls scrollsText on the area (the column's grandparent).
inline QVBoxLayout *fillWithScrollColumn(QWidget *page, const QString &columnName,
                                         const QString &background = QStringLiteral("white")) {
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(scroll);
    auto *column = new QWidget(scroll);
    column->setObjectName(columnName);
    column->setStyleSheet(QStringLiteral("#%1{background:%2;}").arg(columnName, background));
    auto *v = new QVBoxLayout(column);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    return v;
}
