/*
 * Maps an invoice code to a status and the status to its display text; an unrecognised code such
 * as "7" becomes unOpen and reads as waiting for an invoice.
 */
#include "view_model/mine/view_data/invoice_status.h"

InvoiceStatus getInvoiceStatus(const QString &code) {
    if (code == u"1")
        return InvoiceStatus::received;
    if (code == u"2")
        return InvoiceStatus::unReceive;
    return InvoiceStatus::unOpen;
}

QString invoiceStatusText(InvoiceStatus status) {
    switch (status) {
    case InvoiceStatus::received: return QStringLiteral("已收票，平台付款中...");
    case InvoiceStatus::unReceive: return QStringLiteral("等待平台确认");
    case InvoiceStatus::unOpen: return QStringLiteral("等待开票");
    }
    return QStringLiteral("等待开票");
}
