#pragma once
// The delegate of a list whose rows are widgets (index widgets): it paints nothing under them and
// gives each row the size its item holds (Qt::SizeHintRole), which the list sets from its widget.
#include <QStyledItemDelegate>

class WidgetRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override {
        return index.data(Qt::SizeHintRole).toSize();
    }
};
