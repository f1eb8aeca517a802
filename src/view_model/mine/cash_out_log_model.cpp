/*
 * Loads a page of withdrawal records together with two side figures, the total income and the
 * summary of other fees. The records decide whether the load succeeds, while the side requests go
 * through quietly, which turns a failure into an empty optional. The figures are stored under a
 * generation check, but the records are returned to the caller either way.
 */
#include "view_model/mine/cash_out_log_model.h"

#include "net/service/case_service.h"
#include "net/service/withdrawal_apply_service.h"

#include <QDebug>
#include <QLocale>
#include <QPointer>
#include <cmath>

namespace {
// Runs a task to its end and keeps its value; a failure is only printed.
template <class T>
QCoro::Task<std::optional<T>> quietly(QCoro::Task<T> task, const char *what) {
    try {
        co_return co_await std::move(task);
    } catch (const std::exception &e) {
        qDebug().noquote() << what << "failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << what << "failed";
    }
    co_return std::nullopt;
}

// Gives later pages a task of the same type as the real request, so both branches of the
// conditional match.
QCoro::Task<std::optional<WithdrawBillOtherInfo>> noSummary() { co_return std::nullopt; }
} // namespace

// The 'f' format avoids exponents and the shortest precision drops trailing zeros, so 100.0 first
// becomes "100" and then "100.0", while 12.34 stays "12.34". Infinity and NaN give "0.0".
QString CashOutLogModel::plainAmount(double amount) {
    if (!std::isfinite(amount))
        return QStringLiteral("0.0");
    QString text = QString::number(amount, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.'))
        text += QStringLiteral(".0");
    return text;
}

QCoro::Task<QList<WithdrawalBillInfo>> CashOutLogModel::loadData(int pageNum) {
    QPointer<CashOutLogModel> self(this);
    const auto generation = ++_generation;
    // All three are on the wire before the first answer is awaited.
    auto records = withdrawalApplyService().getCashLog(pageNum);
    // QCoro tasks start running when called, so this request does not wait for the records.
    auto total = quietly(caseService().getSumByApplierId(), "the total income");
    auto summary = pageNum == 1 ? quietly(withdrawalApplyService().getOtherCashLog(1, 1), "the other fees")
                                : noSummary();
    // Held back rather than thrown at once, so that the two side figures are still awaited and
    // stored when the records fail.
    std::exception_ptr failure;
    QList<WithdrawalBillInfo> list;
    try {
        list = co_await std::move(records);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto totalValue = co_await std::move(total);
    const auto summaryValue = co_await std::move(summary);
    // A slower earlier load never overwrites the figures of a newer one.
    if (self && !self->isDisposed() && generation == _generation) {
        if (totalValue)
            _totalIncome = recordjson::toDouble(totalValue->settle);
        if (summaryValue)
            _otherBills = summaryValue;
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return list;
}
