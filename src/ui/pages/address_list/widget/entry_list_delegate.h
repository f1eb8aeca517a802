#pragma once
// The rows of the address book's column: an icon and a label on a 44-high row, the selected entry on
// light grey, the keyboard's row framed.
#include <QStyledItemDelegate>

class QStandardItem;

class EntryListDelegate : public QStyledItemDelegate {
public:
    static constexpr int kRowHeight = 44;
    enum Role { IconRole = Qt::UserRole + 1, IconSizeRole, SelectedRole };

    using QStyledItemDelegate::QStyledItemDelegate;
    static QStandardItem *makeItem(const QString &label, const QString &icon, int iconSize);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
