#pragma once
// Plain filled lines.
#include <QMargins>
#include <QPainter>
#include <QWidget>

#include "res/theme.h"

class HDivider : public QWidget {
public:
    explicit HDivider(QColor color = Colours::argb(Colours::kDivider), double height = 0.8, QMargins margin = {},
                      QWidget *parent = nullptr)
        : QWidget(parent), _color(color), _height(height), _margin(margin) {
        setFixedHeight(std::max(1, static_cast<int>(std::ceil(height))) + margin.top() + margin.bottom());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
    double thickness() const { return _height; }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(_margin.left(), _margin.top(), width() - _margin.left() - _margin.right(), _height), _color);
    }

private:
    QColor _color;
    double _height;
    QMargins _margin;
};

class VDivider : public QWidget {
public:
    // height < 0: fill the row
    explicit VDivider(QColor color = Colours::argb(Colours::kDivider), double width = 1, double height = -1,
                      QMargins margin = {}, QWidget *parent = nullptr)
        : QWidget(parent), _color(color), _width(width), _margin(margin) {
        setFixedWidth(std::max(1, static_cast<int>(std::ceil(width))) + margin.left() + margin.right());
        if (height >= 0)
            setFixedHeight(static_cast<int>(std::ceil(height)) + margin.top() + margin.bottom());
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.fillRect(QRectF(_margin.left(), _margin.top(), _width, height() - _margin.top() - _margin.bottom()), _color);
    }

private:
    QColor _color;
    double _width;
    QMargins _margin;
};
