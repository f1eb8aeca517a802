/*
 * Makes the labels, tags and pictures of the finance cards. The plain and the elided text share
 * styled(), which sets font, colour and accessible name; tag() and labelValue() build on text().
 * The widgets come back without a parent, so the caller has to place them in a layout or give them
 * an owner.
 */
#include "ui/pages/mine/bill/finance_widgets.h"

#include "ui/widgets/elided_label.h"
#include "ui/widgets/file_tile.h"
#include "ui/widgets/icon_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace financeui {

namespace {
// Styles a label of the finance pages: its size, weight and colour, named by its text for screen readers.
QLabel *styled(QLabel *l, const QString &content, int pixelSize, QColor color, bool bold) {
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    l->setFont(f);
    // HexArgb keeps the colour's alpha, so half-transparent greys come out as given.
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(color.name(QColor::HexArgb)));
    l->setAccessibleName(content);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}
} // namespace

QLabel *elidedText(const QString &content, int pixelSize, QColor color, bool bold) {
    QLabel *l = styled(new ElidedLabel(content), content, pixelSize, color, bold);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

QLabel *text(const QString &content, int pixelSize, QColor color, bool bold) {
    return styled(new QLabel(content), content, pixelSize, color, bold);
}

QLabel *picture(const QString &assetPath, int size) {
    auto *l = new QLabel;
    // The leading "assets/" is cut by length without a check: "assets/images/x.svg" becomes
    // ":/images/x.svg".
    const QString resource = QStringLiteral(":/") + assetPath.mid(int(qstrlen("assets/")));
    l->setPixmap(IconStore::pixmap(resource, QSize(size, size)));
    l->setFixedSize(size, size);
    l->setScaledContents(true);
    l->setStyleSheet(QStringLiteral("background:transparent;"));
    return l;
}

QLabel *tag(const QString &content, QColor color, int pixelSize) {
    auto *l = text(content, pixelSize, color);
    QColor ground = color;
    ground.setAlpha(31);
    // This replaces the whole style sheet set by text(), so the text colour has to be given again.
    // An alpha of 31 out of 255 is about 12 percent.
    l->setStyleSheet(QStringLiteral("color:%1;background:%2;border-radius:10px;padding:2px 10px;")
                         .arg(color.name(QColor::HexArgb), ground.name(QColor::HexArgb)));
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QWidget *labelValue(const QString &label, const QString &value, int pixelSize, QColor color) {
    auto *w = new QWidget;
    w->setAttribute(Qt::WA_TranslucentBackground);
    auto *h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    auto *l = text(label, pixelSize, color);
    auto *v = text(value, pixelSize, color);
    v->setWordWrap(true);
    // Top alignment keeps the label beside the value's first line when the value wraps.
    h->addWidget(l, 0, Qt::AlignTop);
    h->addWidget(v, 1, Qt::AlignTop);
    w->setAccessibleName(label + value);
    return w;
}

int textWidth(const QString &content, int pixelSize) {
    // Measures in the default font at its normal weight; the same text shown bold may need more.
    QFont f;
    f.setPixelSize(pixelSize);
    return QFontMetrics(f).horizontalAdvance(content);
}

} // namespace financeui
