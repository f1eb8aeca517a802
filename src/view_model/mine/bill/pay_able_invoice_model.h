#pragma once
// The invoice of an agent fee: the invoice types with their settlement estimate, the form's checks
// and the submission, which updates the payable list's own bill on success.
#include "model/entity/bill_info.h"
#include "model/entity/file_upload_info.h"
#include "net/service/withdrawal_apply_service.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <array>
#include <optional>

// One invoice type: the name shown and the estimate's multiplier in hundredths ("mon" 1.03 is 103).
struct InvoiceTypeRow {
    const char *type;
    int monHundredths;
};
// The position counted from 1 is the code sent as "invoiceType". The fourth name begins with a blank.
inline constexpr std::array<InvoiceTypeRow, 4> kInvoiceTypes{{
    {"普票", 100},
    {"专票1%", 101},
    {"专票3%", 103},
    {" 专票6%", 106},
}};

QStringList invoiceTypeNames();
// The table index of a code "1" to "4"; any other code (none, "0", "5", "1.0", "abc") has none.
std::optional<int> invoiceTypeIndexOf(const QString &code);
// The settlement to expect for a bill of `applyAmount` yuan with the invoice type at `index`:
// the amount divided by 1.06 and multiplied by the type's multiplier, in exact decimal arithmetic on
// whole cents (rounded half away from zero), formatted with thousands separators and two decimals.
// "-" while no type (or an index outside the table) is chosen; invoiceAmountRefusedText() for an
// amount the platform cannot mean (not finite, or past ten trillion yuan).
QString invoiceEstimateText(double applyAmount, std::optional<int> index);
QString invoiceAmountRefusedText();

// What the form holds when "确认" is pressed.
struct InvoiceForm {
    bool uploadComplete = true;
    QList<FileUploadInfo> files; // the upload control's files, initial ones first
    std::optional<int> typeIndex;
    QString courierNote; // untrimmed, may be empty
};

class PayAbleInvoiceModel : public BaseModel {
    Q_OBJECT
public:
    explicit PayAbleInvoiceModel(QObject *parent = nullptr);

    // PUT the invoice. True on success; any failure shows "开票失败" and gives false.
    QCoro::Task<bool> openInvoice(OpenInvoiceParams params);

    // The form's checks in their order; the first failure's toast is shown and false returned:
    // an upload still running, no file, no type (an error toast). Otherwise sends the invoice and,
    // on success, writes the submission into `bill` (an invoice not yet issued becomes "2"), toasts
    // "提交成功" and gives true. A failure leaves the bill as it was. One submission at a time.
    QCoro::Task<bool> submit(PayAbleBill *bill, InvoiceForm form);
    bool isSubmitting() const { return _submitting; }

    // The ids and names of the files, joined by "," in the control's order. A file carried over
    // from an earlier submission is known by its id alone, which then stands for its name too. A
    // name is written so that it stays one entry (filelist::entryName); submit() refuses a file
    // whose id would not (filelist::unlistableIdText(), nothing sent).
    static QString joinedIds(const QList<FileUploadInfo> &files);
    static QString joinedNames(const QList<FileUploadInfo> &files);

private:
    bool _submitting = false;
};
