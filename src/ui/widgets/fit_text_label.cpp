#include "ui/widgets/fit_text_label.h"

#include <QPainter>

FitTextLabel::FitTextLabel(const QString &text, int maxPixelSize, int minPixelSize, QColor color, QWidget *parent)
    : QWidget(parent), _max(maxPixelSize), _min(minPixelSize), _color(color) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(text);
}

void FitTextLabel::setText(const QString &text) {
    _text = text;
    setAccessibleName(text);
    updateGeometry();
    update();
}

void FitTextLabel::setAlignment(Qt::Alignment alignment) {
    _alignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

int fittingPixelSize(QFont font, const QString &text, int width, int maxPixelSize, int minPixelSize) {
    for (int size = maxPixelSize; size > minPixelSize; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).horizontalAdvance(text) <= width)
            return size;
    }
    return minPixelSize;
}

int FitTextLabel::fittedPixelSize() const { return fittingPixelSize(font(), _text, width() - 2, _max, _min); }

bool FitTextLabel::isWhole() const {
    QFont f = font();
    f.setPixelSize(fittedPixelSize());
    return QFontMetrics(f).horizontalAdvance(_text) <= width();
}

QSize FitTextLabel::sizeHint() const {
    QFont f = font();
    f.setPixelSize(_max);
    const QFontMetrics fm(f);
    return {fm.horizontalAdvance(_text), fm.height()};
}

QSize FitTextLabel::minimumSizeHint() const {
    QFont f = font();
    f.setPixelSize(_max);
    return {0, QFontMetrics(f).height()};
}

void FitTextLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    QFont f = font();
    const int size = fittedPixelSize();
    f.setPixelSize(size);
    p.setFont(f);
    p.setPen(_color);
    // Only at the smallest size may the text still be too wide: then it ends with an ellipsis.
    const QString shown = size > _min ? _text : QFontMetrics(f).elidedText(_text, Qt::ElideRight, width());
    p.drawText(rect(), int(_alignment | Qt::AlignVCenter), shown);
}
