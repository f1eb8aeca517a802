#include "ui/pages/case/widget/case_review_filter_toolbar.h"

#include "ui/pages/case/widget/status_chip_bar.h"

#include <QHBoxLayout>

QString caseReviewChipLabel(CaseReviewStatus status) {
    switch (status) {
    case CaseReviewStatus::underReview:
        return QStringLiteral("审核中");
    case CaseReviewStatus::passed:
        return QStringLiteral("审核通过");
    case CaseReviewStatus::rejected:
        return QStringLiteral("审核不通过");
    case CaseReviewStatus::cancelled:
        return QStringLiteral("已取消");
    }
    return QString();
}

// ---- CaseReviewFilterToolbar -----------------------------------------------------------------------

CaseReviewFilterToolbar::CaseReviewFilterToolbar(const QList<CaseReviewCountInfo> &counts,
                                                 std::function<void(std::optional<CaseReviewStatus>)> onChanged,
                                                 QWidget *parent)
    : QWidget(parent), _counts(counts), _onChanged(std::move(onChanged)) {
    auto *l = chipToolbarLayout(this, 44);
    _chips = new StatusChipBar(StatusChipStyle{44, 14, 11}, this);
    l->addWidget(_chips, 1);
    connect(_chips, &StatusChipBar::chipActivated, this, [this](int i) {
        _chosen = _positionAt.value(i);
        if (!_onChanged)
            return;
        _onChanged(_chosen > 0 ? _counts[_chosen - 1].reviewStatus : std::nullopt);
    });
    rebuild();
}

void CaseReviewFilterToolbar::setCounts(const QList<CaseReviewCountInfo> &counts) {
    _counts = counts;
    rebuild();
}

void CaseReviewFilterToolbar::rebuild() {
    _positionAt = {0};
    QStringList chips;
    qint64 sum = 0;
    for (int i = 0; i < _counts.size(); ++i) {
        const auto &c = _counts[i];
        if (!c.reviewStatus)
            continue;
        sum += c.number;
        _positionAt << i + 1;
        chips << statusChipText(caseReviewChipLabel(*c.reviewStatus), c.number);
    }
    chips.prepend(statusChipText(QStringLiteral("全部"), sum));
    _chips->setChips(chips);
    _chips->setChosen(int(_positionAt.indexOf(_chosen)));
}
