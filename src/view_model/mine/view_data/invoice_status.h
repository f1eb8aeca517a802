#pragma once
// Where the invoice of an agent fee stands.
#include <QString>

enum class InvoiceStatus {
    received,  // "1": the platform has the invoice and pays
    unReceive, // "2": submitted, the platform has still to confirm it
    unOpen,    // any other code: no invoice yet
};

InvoiceStatus getInvoiceStatus(const QString &code);
QString invoiceStatusText(InvoiceStatus status);
