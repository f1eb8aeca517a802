#pragma once
// A figure that counts up from 0 to its value in 200 ms whenever it is shown anew; the caller
// formats the figure (for example as an amount).
#include <QLabel>
#include <functional>

class QVariantAnimation;

class AnimatedNumWidget : public QLabel {
    Q_OBJECT
public:
    using Formatter = std::function<QString(double)>;
    explicit AnimatedNumWidget(Formatter format, int durationMs = 200, QWidget *parent = nullptr);

    double value() const { return _value; }
    // Sets the figure and counts up to it from 0; a count still running stops.
    void setValue(double value);
    // Counts up to the current figure again from 0.
    void restart();
    // The number shown at this moment (between 0 and the value).
    double shownNumber() const { return _shown; }

signals:
    void numberShown(double number);

private:
    void show(double number);
    Formatter _format;
    double _value = 0;
    double _shown = 0;
    QVariantAnimation *_animation;
};
