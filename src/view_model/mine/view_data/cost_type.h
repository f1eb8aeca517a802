#pragma once
// The labels of fee kinds and the colours of bill states shown by the withdrawal and fee pages.
#include <QRgb>
#include <QString>

// The label of a fee by its kind and sub-kind: court fees by sub-kind ("立案费", "公告费", "保全费",
// "执行立案费", an empty text for a sub-kind outside that list), "代理费", "风险提成", else "激励金".
QString convertBillSubTypeLabel(const QString &billType, const QString &subBillType);

// A bill or withdrawal state: its text ("已审核", "已支付", "已作废", else "待审核") and its colour.
struct BillStatusLook {
    QString text;
    QRgb color;
};
BillStatusLook billStatusLook(const QString &status);
