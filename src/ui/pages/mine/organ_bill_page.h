#pragma once
// The organisations' bill ranking ("机构账单"): one group per organisation of the user, opened or
// closed as the user left it, each a grid of its members in the server's order with rank, avatar,
// name and total amount.
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/organ_bill_model.h"

#include <QPointer>
#include <QWidget>

#include "ui/pages/mine/bill/finance_row_list.h"
class MyExpansionTile;
class QGridLayout;

// The member cells of one organisation, as many columns as whole 340-wide slots fit into its width.
class OrganMemberGrid : public QWidget {
    Q_OBJECT
public:
    explicit OrganMemberGrid(const QList<OrganBillRankItem> &members, QWidget *parent = nullptr);
    int columns() const { return _columns; }
    // The height of the cells for a width (the grid itself reflows when it is resized).
    int heightFor(int width) const;
    static constexpr int kSlot = 340;
    static constexpr int kCellHeight = 64;
    static constexpr int kGap = 10;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void place(int columns);
    void fit(int width);
    int columnsAt(int width) const;
    QList<QWidget *> _cells;
    class SettledLayout *_widthLayout = nullptr;
    QGridLayout *_grid;
    int _columns = 0;
};

class OrganBillPage : public QWidget {
    Q_OBJECT
public:
    explicit OrganBillPage(QWidget *parent = nullptr);
    OrganBillModel *model() const { return _provider->model(); }
    FinanceRowList *list() const { return _list; }
    QList<MyExpansionTile *> groups() const;

private:
    QWidget *build(OrganBillModel *m, QWidget *current);
    ProviderWidget<OrganBillModel> *_provider;
    QPointer<FinanceRowList> _list;
};
