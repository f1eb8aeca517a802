#pragma once
// The chip bar above the repayment list: by repayment state.
#include "model/entity/case_repayment_info.h"

#include <QWidget>
#include <functional>
#include <optional>

class StatusChipBar;

class RepaymentFilterToolbar : public QWidget {
    Q_OBJECT
public:
    RepaymentFilterToolbar(const std::optional<CaseRepaymentSearchCondition> &condition,
                           std::function<void(std::optional<CaseRepaymentStatus>)> onChanged,
                           QWidget *parent = nullptr);
    void setCondition(const std::optional<CaseRepaymentSearchCondition> &condition);
    StatusChipBar *chips() const { return _chips; }
    std::optional<CaseRepaymentStatus> chosen() const { return _chosen; }

private:
    void rebuild();
    std::optional<CaseRepaymentSearchCondition> _condition;
    std::function<void(std::optional<CaseRepaymentStatus>)> _onChanged;
    StatusChipBar *_chips;
    std::optional<CaseRepaymentStatus> _chosen;
    QList<std::optional<CaseRepaymentStatus>> _statusAt;
};
