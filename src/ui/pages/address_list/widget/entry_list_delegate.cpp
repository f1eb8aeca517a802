/*
 * Makes the items of an icon-and-label list and paints them as rows. The factory puts the label,
 * icon path, icon size and a selected flag on the item, and painting reads them back through the
 * same roles, so the two must agree on each role's type. The grey selected look follows
 * SelectedRole alone, not the view's own selection: whoever moves the selection has to set that
 * role on the items.
 */
#include "ui/pages/address_list/widget/entry_list_delegate.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItem>
#include <QSvgRenderer>

QStandardItem *EntryListDelegate::makeItem(const QString &label, const QString &icon, int iconSize) {
    auto *item = new QStandardItem(label);
    item->setEditable(false);
    item->setData(icon, IconRole);
    item->setData(iconSize, IconSizeRole);
    item->setData(false, SelectedRole);
    item->setData(label, Qt::AccessibleTextRole);
    item->setData(label, Qt::ToolTipRole); // the whole name where a narrow column cuts it
    return item;
}

QSize EntryListDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const {
    return {option.rect.width() > 0 ? option.rect.width() : 200, kRowHeight};
}

void EntryListDelegate::paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const {
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect r = option.rect.adjusted(6, 0, -6, 0);
    const bool selected = index.data(SelectedRole).toBool();
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const bool focused = view && focusframe::shows(view) && view->currentIndex() == index;
    if (selected || focused) {
        QPainterPath path;
        path.addRoundedRect(QRectF(r).adjusted(0, 2, 0, -2), 4, 4);
        // A row that is both selected and focused keeps the selected fill and gains the outline.
        p->fillPath(path, selected ? Colours::argb(Colours::kSelectedRow) : Colours::argb(Colours::kChipTint));
        if (focused) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->drawPath(path);
        }
    }
    const int iconSize = index.data(IconSizeRole).toInt();
    QSvgRenderer svg(index.data(IconRole).toString());
    const QRectF iconRect(r.left() + 12, r.center().y() - iconSize / 2.0 + 0.5, iconSize, iconSize);
    svg.render(p, iconRect);
    QFont f = option.font;
    f.setPixelSize(13);
    if (selected)
        f.setWeight(QFont::Medium);
    p->setFont(f);
    p->setPen(Colours::argb(Colours::kText));
    // In a row 200 wide, r spans x 6 to 193; a 24 icon starts at 18 and ends at 42, so the text
    // starts at 52 and gets 193 - 42 - 18 = 133.
    const QRect textRect(int(iconRect.right()) + 10, r.top(), r.right() - int(iconRect.right()) - 18, r.height());
    const QString text = QFontMetrics(f).elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, textRect.width());
    p->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text);
    p->restore();
}
