#pragma once
// The record of a payment that a debtor made outside the platform ("被告线下转账"): who received it,
// how, how much and when, with its vouchers. The platform stores the record for review.
#include "model/entity/company.h"
#include "model/entity/file_upload_info.h"
#include "model/entity/repayment_info.h"
#include "util/input_formatter.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <functional>
#include <optional>

// What the form's fields hold when it is submitted, as typed or picked.
struct UnLineRepaymentForm {
    QString direction;   // the receiving party's name
    QString paymentMode; // one of UnLineRepaymentModel::paymentModes()
    QString amount;
    QString repaymentDate; // yyyy-MM-dd
    QString serialNo;
    QString payeeBankCardNo;
    QString remark;
};

class UnLineRepaymentModel : public BaseModel {
    Q_OBJECT
public:
    using CompanyGetter = std::function<std::optional<Company>()>;

    // `company` is read when submitting; without it the application-wide organisation choice.
    UnLineRepaymentModel(QString caseId, QString caseNo, CompanyGetter company = {}, QObject *parent = nullptr);

    const QString &caseId() const { return _caseId; }
    const QString &caseNo() const { return _caseNo; }

    // "银行转账", "微信", "支付宝", "现金", "其他": the payment mode sent is the position from 1.
    static const QStringList &paymentModes();
    // What the amount field lets through: digits without a leading zero, at most two decimals.
    static InputFormatters amountFormatters();
    // The longest text of every field.
    static constexpr int kMaxLength = 50;

    // The case's parties that may receive the repayment; none until loaded.
    const std::optional<RepaymentChannel> &channel() const { return _channel; }
    // The receiving party's name as the direction field shows it; empty without a channel.
    QString directionText() const;
    bool isChannelLoading() const { return _channelLoading; }

    // Loads the channel once: true when it is there. A failure is a plain toast of the error's text.
    // While a load runs, a second call waits for nothing and gives false.
    QCoro::Task<bool> loadChannel();
    // The direction picker chose party A (0) or party B (1).
    void chooseDirection(int index);

    // The first failing check's toast text, in the form's order, then a voucher whose id cannot be
    // listed (filelist::isListableId); none when the form may be sent.
    static std::optional<QString> invalid(const QList<FileUploadInfo> &uploads, bool uploadComplete,
                                          const UnLineRepaymentForm &form);
    // The vouchers' names and ids, each joined by ";" in the same order, so the n-th name belongs to
    // the n-th id. A ";" or "," inside a name is written in its full-width form, so no name can split
    // into two and shift the pairs after it.
    static QString certificateNames(const QList<FileUploadInfo> &uploads);
    static QString certificateUrls(const QList<FileUploadInfo> &uploads);

    bool isSubmitting() const { return _submitting; }
    // Sends the record (one at a time): true when the platform stored it ("确认成功" shown); false
    // after a failure, shown as a plain toast, or while another submission runs.
    QCoro::Task<bool> submit(QList<FileUploadInfo> uploads, UnLineRepaymentForm form);

signals:
    void channelChanged();

private:
    QString _caseId;
    QString _caseNo;
    CompanyGetter _company;
    std::optional<RepaymentChannel> _channel;
    bool _channelLoading = false;
    bool _submitting = false;
};
