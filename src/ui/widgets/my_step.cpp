#include "ui/widgets/my_step.h"

#include "res/theme.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
const QColor kBlue = Colours::argb(Colours::kTheme);
const QColor kInactive = Colours::argb(Colours::kDisabledGrey);
} // namespace

MyStep::MyStep(std::optional<int> index, const QString &title, const std::optional<QString> &content, StepType type,
               bool isFirst, bool isLast, bool isActive, QWidget *parent)
    : QWidget(parent), _index(index), _title(title), _content(content.value_or(QString())), _type(type),
      _first(isFirst), _last(isLast), _active(isActive) {
    setAccessibleName(_content.isEmpty() ? _title : _title + QLatin1Char(' ') + _content);
    setSizePolicy(QSizePolicy::Expanding, type == StepType::vertical ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

QSize MyStep::sizeHint() const { return _type == StepType::horizontal ? QSize(120, 22 + 10 + 18) : QSize(300, 64); }

void MyStep::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    if (_type == StepType::horizontal) {
        const QColor c = _active ? kBlue : kInactive;
        const double cx = width() / 2.0;
        const QRectF circle(cx - 11, 0, 22, 22);
        if (!_first)
            p.fillRect(QRectF(0, 10, circle.left(), 2), c);
        if (!_last)
            p.fillRect(QRectF(circle.right(), 10, width() - circle.right(), 2), c);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawEllipse(circle);
        f.setPixelSize(12);
        p.setFont(f);
        if (_index) {
            p.setPen(Qt::white);
            p.drawText(circle, Qt::AlignCenter, QString::number(*_index));
        }
        p.setPen(Colours::argb(Colours::kLabelGrey));
        p.drawText(QRectF(0, 32, width(), height() - 32), Qt::AlignHCenter | Qt::AlignTop, _title);
        return;
    }
    const QColor line = _active ? kBlue : QColor::fromRgba(Colours::kCyanWash);
    const double cx = width() / 2.0, cy = height() / 2.0;
    const QRectF circle(cx - 11, cy - 11, 22, 22);
    if (!_first)
        p.fillRect(QRectF(cx - 1, 0, 2, circle.top()), line);
    if (!_last)
        p.fillRect(QRectF(cx - 1, circle.bottom(), 2, height() - circle.bottom()), line);
    p.setPen(Qt::NoPen);
    p.setBrush(_active ? kBlue : Colours::argb(Colours::kStepBackground));
    p.drawEllipse(circle);
    f.setPixelSize(13);
    p.setFont(f);
    if (_index) {
        p.setPen(_active ? QColor(Qt::white) : Colours::argb(Colours::kTextMuted));
        p.drawText(circle, Qt::AlignCenter, QString::number(*_index));
    }
    p.setPen(Qt::black);
    p.drawText(QRectF(0, 0, circle.left() - 16, height()), Qt::AlignRight | Qt::AlignVCenter, _title);
    p.setPen(Colours::argb(Colours::kText));
    p.drawText(QRectF(circle.right() + 16, 0, width() - circle.right() - 16, height()), Qt::AlignLeft | Qt::AlignVCenter,
               _content);
}

StepContainer::StepContainer(QWidget *child, double dotRadius, double lineWidth, QWidget *parent)
    : QWidget(parent), _dot(dotRadius), _line(lineWidth) {
    auto *l = new QVBoxLayout(this);
    // The line runs 10 past the content, so stacked entries join from dot to dot.
    l->setContentsMargins(30, 0, 0, 10);
    l->addWidget(child);
    setMinimumHeight(qRound(10 + dotRadius) + 10);
}

void StepContainer::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(QRectF(10 - _line / 2, 10, _line, height() - 10), kBlue);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    p.drawEllipse(QPointF(10, 10), _dot, _dot);
}

SemicircleWidget::SemicircleWidget(Direction direction, QColor color, double size, QWidget *parent)
    : QWidget(parent), _direction(direction), _color(color), _size(size) {
    const int s = qRound(size);
    if (direction == Direction::top || direction == Direction::bottom)
        setFixedSize(2 * s, s);
    else
        setFixedSize(s, 2 * s);
}

void SemicircleWidget::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    const double r = _size;
    QRectF disc;
    int start = 0;
    switch (_direction) {
    case Direction::top: disc = QRectF(width() / 2.0 - r, height() - r, 2 * r, 2 * r); start = 0; break;
    case Direction::bottom: disc = QRectF(width() / 2.0 - r, -r, 2 * r, 2 * r); start = 180; break;
    case Direction::left: disc = QRectF(width() - r, height() / 2.0 - r, 2 * r, 2 * r); start = 90; break;
    case Direction::right: disc = QRectF(-r, height() / 2.0 - r, 2 * r, 2 * r); start = 270; break;
    }
    p.drawPie(disc, start * 16, 180 * 16);
}
