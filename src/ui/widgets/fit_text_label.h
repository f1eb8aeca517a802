#pragma once
// One line of text that shrinks its font, a point at a time, until it fits its width, and never
// below its smallest size.
#include <QWidget>

class FitTextLabel : public QWidget {
    Q_OBJECT
public:
    FitTextLabel(const QString &text, int maxPixelSize, int minPixelSize, QColor color, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return _text; }
    // The size the text is drawn with at the current width.
    int fittedPixelSize() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString _text;
    int _max, _min;
    QColor _color;
};
