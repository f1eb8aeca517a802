#pragma once
// Painted progress marks: a numbered step, a time-line entry with its dot and line, and a half disc.
#include <QWidget>
#include <optional>

enum class StepType { horizontal, vertical };
enum class Direction { top, bottom, left, right };

class MyStep : public QWidget {
    Q_OBJECT
public:
    MyStep(std::optional<int> index, const QString &title, const std::optional<QString> &content, StepType type,
           bool isFirst, bool isLast, bool isActive, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    std::optional<int> _index;
    QString _title, _content;
    StepType _type;
    bool _first, _last, _active;
};

class StepContainer : public QWidget {
    Q_OBJECT
public:
    StepContainer(QWidget *child, double dotRadius = 10, double lineWidth = 4, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    double _dot, _line;
};

class SemicircleWidget : public QWidget {
    Q_OBJECT
public:
    SemicircleWidget(Direction direction, QColor color, double size = 8, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *) override;

private:
    Direction _direction;
    QColor _color;
    double _size;
};
