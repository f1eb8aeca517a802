#include "ui/widgets/decorated_box.h"

#include <QPainter>
#include <QVBoxLayout>

void BoxDecoration::paint(QPainter &p, const QRectF &r) const {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double half = borderWidth > 0 ? borderWidth / 2 : 0;
    const QRectF box = r.adjusted(half, half, -half, -half);
    p.setPen(borderWidth > 0 ? QPen(borderColor, borderWidth) : Qt::NoPen);
    p.setBrush(color);
    p.drawRoundedRect(box, radius, radius);
    p.restore();
}

QString BoxDecoration::styleSheet(const QString &selector) const {
    QString s = selector + QStringLiteral("{background:%1;border-radius:%2px;").arg(color.name(QColor::HexArgb)).arg(radius);
    if (borderWidth > 0)
        s += QStringLiteral("border:%1px solid %2;").arg(borderWidth).arg(borderColor.name(QColor::HexArgb));
    else
        s += QStringLiteral("border:none;");
    return s + QLatin1Char('}');
}

BoxDecoration getCardBoxDecoration(QColor color, double radius) { return BoxDecoration{color, radius, Qt::transparent, 0}; }

BoxDecoration getOutLineDecoration(QColor borderColor, double radius) {
    return BoxDecoration{Qt::white, radius, borderColor, 0.5};
}

DecoratedBox::DecoratedBox(const BoxDecoration &d, QWidget *parent) : QFrame(parent), _d(d) {}

void DecoratedBox::setDecoration(const BoxDecoration &d) {
    _d = d;
    update();
}

void DecoratedBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    _d.paint(p, QRectF(rect()));
}

QWidget *buildCardWidget(QWidget *child, QWidget *parent, int sidePadding) {
    auto *outer = new QWidget(parent);
    auto *ol = new QVBoxLayout(outer);
    ol->setContentsMargins(14, 12, 14, 0);
    auto *card = new DecoratedBox(getCardBoxDecoration(), outer);
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(sidePadding, 10, sidePadding, 10);
    cl->addWidget(child);
    ol->addWidget(card);
    return outer;
}
