#pragma once
// A page that is one frameless scroll area, scrolling only up and down, over a column of one
// background. Gives the column's layout; the column (its parent widget) parents what goes in it.
#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

inline QVBoxLayout *fillWithScrollColumn(QWidget *page, const QString &columnName,
                                         const QString &background = QStringLiteral("white")) {
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *column = new QWidget(scroll);
    column->setObjectName(columnName);
    column->setStyleSheet(QStringLiteral("#%1{background:%2;}").arg(columnName, background));
    auto *v = new QVBoxLayout(column);
    scroll->setWidget(column);
    outer->addWidget(scroll);
    return v;
}
