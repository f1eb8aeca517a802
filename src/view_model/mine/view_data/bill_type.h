#pragma once
// The kind of a payable bill or withdrawal: court fees the supplier advanced, or an agent fee, which the
// platform pays only against an invoice.
#include <QString>

enum class BillType { court, agent };

// "1" is a court fee; every other code (none included) an agent fee.
BillType getBillType(const QString &code);
// "法院费用" or "代理费用".
QString billTypeLabel(BillType type);
