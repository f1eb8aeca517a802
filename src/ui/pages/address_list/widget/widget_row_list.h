#pragma once
// The pull-to-refresh list with real widgets as its rows (rows with buttons, grids of cells): each row
// is one item of the recycling list with its own height, and its widget lies on it.
#include "ui/widgets/refresh_list_view.h"

class QStandardItemModel;

class WidgetRowList : public RefreshListView {
    Q_OBJECT
public:
    explicit WidgetRowList(QWidget *parent = nullptr);
    void clearRows();
    // The row takes the full width; `text` is its accessible text.
    void addRow(QWidget *row, int height, const QString &text);
    int rowCountShown() const;
    QWidget *rowWidget(int row) const;

private:
    QStandardItemModel *_rows;
};
