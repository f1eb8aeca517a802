#pragma once
// One line of text that shrinks its font, a point at a time, until it fits its width, and never
// below its smallest size.
#include <QFont>
#include <QString>
#include <QWidget>

// The largest pixel size from maxPixelSize down to minPixelSize at which `text` in `font` is at most
// `width` wide; minPixelSize when none is.
int fittingPixelSize(QFont font, const QString &text, int width, int maxPixelSize, int minPixelSize);

class FitTextLabel : public QWidget {
    Q_OBJECT
public:
    FitTextLabel(const QString &text, int maxPixelSize, int minPixelSize, QColor color, QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return _text; }
    // Where the text stands in the label's width (left by default).
    void setAlignment(Qt::Alignment alignment);
    // Whether the text is drawn whole (at some size from the largest down to the smallest, not cut).
    bool isWhole() const;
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
    Qt::Alignment _alignment = Qt::AlignLeft;
};
