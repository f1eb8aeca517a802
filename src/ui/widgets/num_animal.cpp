#include "ui/widgets/num_animal.h"

#include <QVariantAnimation>

AnimatedNumWidget::AnimatedNumWidget(Formatter format, int durationMs, QWidget *parent)
    : QLabel(parent), _format(std::move(format)), _animation(new QVariantAnimation(this)) {
    _animation->setDuration(durationMs);
    _animation->setEasingCurve(QEasingCurve::Linear);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    connect(_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &progress) { show(_value * progress.toDouble()); });
    // The last frame shows the value exactly.
    connect(_animation, &QVariantAnimation::finished, this, [this] { show(_value); });
    show(0);
}

void AnimatedNumWidget::setValue(double value) {
    _value = value;
    restart();
}

void AnimatedNumWidget::restart() {
    _animation->stop();
    show(0);
    _animation->start();
}

void AnimatedNumWidget::show(double number) {
    _shown = number;
    const QString text = _format ? _format(number) : QString::number(number);
    setText(text);
    setAccessibleName(_format ? _format(_value) : QString::number(_value));
    emit numberShown(number);
}
