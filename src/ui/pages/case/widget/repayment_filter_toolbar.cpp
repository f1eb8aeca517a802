#include "ui/pages/case/widget/repayment_filter_toolbar.h"

#include "ui/pages/case/widget/status_chip_bar.h"

#include <QHBoxLayout>

// ---- RepaymentFilterToolbar ------------------------------------------------------------------------

RepaymentFilterToolbar::RepaymentFilterToolbar(const std::optional<CaseRepaymentSearchCondition> &condition,
                                               std::function<void(std::optional<CaseRepaymentStatus>)> onChanged,
                                               QWidget *parent)
    : QWidget(parent), _condition(condition), _onChanged(std::move(onChanged)) {
    auto *l = chipToolbarLayout(this, 44);
    _chips = new StatusChipBar(StatusChipStyle{44, 14, 11}, this);
    l->addWidget(_chips, 1);
    connect(_chips, &StatusChipBar::chipActivated, this, [this](int i) {
        _chosen = _statusAt.value(i);
        if (_onChanged)
            _onChanged(_chosen);
    });
    rebuild();
}

void RepaymentFilterToolbar::setCondition(const std::optional<CaseRepaymentSearchCondition> &condition) {
    _condition = condition;
    rebuild();
}

void RepaymentFilterToolbar::rebuild() {
    _statusAt = {std::nullopt};
    QStringList texts{statusChipText(QStringLiteral("全部"), _condition ? _condition->totalElements : 0)};
    if (_condition)
        for (const auto &[status, count] : _condition->processNumber) {
            _statusAt << status;
            texts << statusChipText(getCaseRepaymentStatusDesc(status), count);
        }
    _chips->setChips(texts);
    _chips->setChosen(int(_statusAt.indexOf(_chosen)));
}
