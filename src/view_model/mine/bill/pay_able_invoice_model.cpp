#include "view_model/mine/bill/pay_able_invoice_model.h"

#include "view_model/base/my_toast.h"
#include "util/string_utils.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {
// Whole cents of an amount in yuan; none for amounts a 64-bit count of cents cannot hold exactly.
std::optional<qint64> toCents(double yuan) {
    if (!std::isfinite(yuan) || std::fabs(yuan) > 1e13)
        return std::nullopt;
    return qint64(std::llround(yuan * 100.0));
}

// a / b rounded half away from zero, b > 0.
qint64 divideRounded(qint64 a, qint64 b) {
    const qint64 q = (std::llabs(a) * 2 + b) / (2 * b);
    return a < 0 ? -q : q;
}
} // namespace

QString invoiceAmountRefusedText() { return QStringLiteral("账单金额有误，无法预估"); }

QStringList invoiceTypeNames() {
    QStringList names;
    for (const auto &row : kInvoiceTypes)
        names << QString::fromUtf8(row.type);
    return names;
}

std::optional<int> invoiceTypeIndexOf(const QString &code) {
    bool ok = false;
    const int n = code.toInt(&ok);
    if (!ok || QString::number(n) != code || n < 1 || n > int(kInvoiceTypes.size()))
        return std::nullopt;
    return n - 1;
}

QString invoiceEstimateText(double applyAmount, std::optional<int> index) {
    if (!index || *index < 0 || *index >= int(kInvoiceTypes.size()))
        return QStringLiteral("-");
    const int mon = kInvoiceTypes[std::size_t(*index)].monHundredths;
    // An amount no bill can hold (past ten trillion yuan, or no number at all) has no estimate.
    const auto cents = toCents(applyAmount);
    if (!cents)
        return invoiceAmountRefusedText();
    return StringUtils::formatAmount(double(divideRounded(*cents * mon, 106)) / 100.0);
}

PayAbleInvoiceModel::PayAbleInvoiceModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<bool> PayAbleInvoiceModel::openInvoice(OpenInvoiceParams params) {
    try {
        co_await withdrawalApplyService().openInvoice(std::move(params));
        co_return true;
    } catch (...) {
        MyToast::show(QStringLiteral("开票失败"));
        co_return false;
    }
}

QString PayAbleInvoiceModel::joinedIds(const QList<FileUploadInfo> &files) {
    QStringList ids;
    for (const auto &f : files)
        ids << f.id.value_or(QString());
    return ids.join(u',');
}

QString PayAbleInvoiceModel::joinedNames(const QList<FileUploadInfo> &files) {
    QStringList names;
    for (const auto &f : files) {
        QString name = f.fileName.value_or(QString());
        if (name.isEmpty())
            name = f.id.value_or(QString());
        // A comma inside a name would split it into two on the platform's side.
        names << filelist::entryName(name);
    }
    return names.join(u',');
}

QCoro::Task<bool> PayAbleInvoiceModel::submit(PayAbleBill *bill, InvoiceForm form) {
    if (!bill || _submitting)
        co_return false;
    if (!form.uploadComplete) {
        MyToast::showInfo(QStringLiteral("正在上传发票，请稍后再试"));
        co_return false;
    }
    if (form.files.isEmpty()) {
        MyToast::showInfo(QStringLiteral("请先上传发票"));
        co_return false;
    }
    // An id holding a comma would name two files: nothing is sent.
    if (!filelist::areListable(form.files)) {
        MyToast::showInfo(filelist::unlistableIdText());
        co_return false;
    }
    const QString ids = joinedIds(form.files);
    const QString names = joinedNames(form.files);
    if (!form.typeIndex || *form.typeIndex < 0 || *form.typeIndex >= int(kInvoiceTypes.size())) {
        MyToast::showErrorToast(nullptr, QStringLiteral("请选择发票类型"));
        co_return false;
    }
    const QString invoiceType = QString::number(*form.typeIndex + 1);
    if (bill->id.isEmpty()) {
        // A bill without an id cannot be named to the platform; nothing is sent.
        MyToast::show(QStringLiteral("开票失败"));
        co_return false;
    }
    QPointer<PayAbleInvoiceModel> self(this);
    _submitting = true;
    OpenInvoiceParams params;
    params.courierNote = form.courierNote;
    params.id = bill->id;
    params.invoice = ids;
    params.invoiceName = names;
    params.invoiceType = invoiceType;
    const bool ok = co_await openInvoice(std::move(params));
    if (!self)
        co_return false;
    _submitting = false;
    if (!ok)
        co_return false;
    if (bill->invoiceStatus != u"1" && bill->invoiceStatus != u"2")
        bill->invoiceStatus = QStringLiteral("2");
    bill->invoice = ids;
    bill->invoiceType = invoiceType;
    bill->courierNote = form.courierNote;
    MyToast::showSuccess(QStringLiteral("提交成功"));
    co_return true;
}
