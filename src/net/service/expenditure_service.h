#pragma once
// The selected organisation's earnings totals for the home page.
#include <QCoroTask>
#include <QString>
#include <optional>

class ExpenditureService {
public:
    // data must be a JSON number.
    QCoro::Task<double> getPaymentAmount(std::optional<QString> companyId) const;
    QCoro::Task<double> getAllPaymentAmount(std::optional<QString> companyId) const;
};

ExpenditureService &expenditureService();
