#include "view_model/mine/view_data/bill_type.h"

#include "model/entity/bill_info.h"

BillType getBillType(const QString &code) { return code == u"1" ? BillType::court : BillType::agent; }

// The entity's text table is the one place the labels live.
QString billTypeLabel(BillType type) { return billTypeText(type == BillType::court ? QStringLiteral("1") : QString()); }
