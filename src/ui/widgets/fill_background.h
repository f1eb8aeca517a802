#pragma once
// A page or card painted in one colour behind its children.
#include <QColor>
#include <QPalette>
#include <QWidget>

inline void fillBackground(QWidget *w, const QColor &colour) {
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, colour);
    w->setPalette(pal);
}
