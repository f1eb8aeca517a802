#include "ui/widgets/elided_label.h"

#include <QPainter>
#include <QStyle>

ElidedLabel::ElidedLabel(const QString &text, QWidget *parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::NoTextInteraction);
    setAccessibleName(text);
    _namedAs = text;
}

ElidedLabel *ElidedLabel::line(const QString &text, int pixelSize, QColor color, QWidget *parent) {
    auto *l = new ElidedLabel(text, parent);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    l->setMinimumWidth(1);
    l->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return l;
}

bool ElidedLabel::isElided() const {
    return fontMetrics().horizontalAdvance(text()) > contentsRect().width();
}

QSize ElidedLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("……")), QLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent *) {
    // The text may have changed since the last resize (QLabel::setText is not virtual): every change repaints.
    followText();
    QPainter p(this);
    const QRect r = contentsRect();
    // Through the style, so that a colour from a style sheet, the label's own or a container's, is the one drawn.
    style()->drawItemText(&p, r, int(alignment()), palette(), isEnabled(),
                          fontMetrics().elidedText(text(), Qt::ElideRight, r.width()), foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent *e) {
    QLabel::resizeEvent(e);
    followText();
}

void ElidedLabel::followText() {
    const QString tip = isElided() ? text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
    if (accessibleName() == _namedAs && _namedAs != text()) {
        setAccessibleName(text());
        _namedAs = text();
    }
}
