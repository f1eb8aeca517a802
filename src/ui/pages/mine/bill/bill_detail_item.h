#pragma once
// One case of the fee details: the defendant, the case number and the case's state as the header of
// a row that opens to show the case's bills, each with its kind, amount and state.
#include "model/entity/bill_info.h"

#include <QWidget>
#include <functional>

class MyExpansionTile;

class BillDetailItem : public QWidget {
    Q_OBJECT
public:
    explicit BillDetailItem(const BillDetailListItem &item, QWidget *parent = nullptr);
    MyExpansionTile *tile() const { return _tile; }
    // The tag at the right: the case state, else the cost name, else nothing.
    static QString tagText(const BillDetailListItem &item);
    // "被告：… 案件编号：… tag" and, per bill, "费用类型：… 账单金额：…元 state".
    static QString accessibleText(const BillDetailListItem &item);
    static QString billLine(const ExpenditureBill &bill);

signals:
    void toggled(bool expanded);

private:
    MyExpansionTile *_tile;
};
