#pragma once
// The chip bar above the review list: by review state.
#include "model/entity/case_review_info.h"

#include <QWidget>
#include <functional>
#include <optional>

class StatusChipBar;

class CaseReviewFilterToolbar : public QWidget {
    Q_OBJECT
public:
    CaseReviewFilterToolbar(const QList<CaseReviewCountInfo> &counts,
                            std::function<void(std::optional<CaseReviewStatus>)> onChanged, QWidget *parent = nullptr);
    void setCounts(const QList<CaseReviewCountInfo> &counts);
    StatusChipBar *chips() const { return _chips; }
    // The chosen index: 0 "全部", else the position of the entry (from 1).
    int chosen() const { return _chosen; }

private:
    void rebuild();
    QList<CaseReviewCountInfo> _counts;
    std::function<void(std::optional<CaseReviewStatus>)> _onChanged;
    StatusChipBar *_chips;
    int _chosen = 0;
    QList<int> _positionAt; // chip -> entry position (0 for "全部")
};

// The review-state chip labels ("审核中", "审核通过", "审核不通过", "已取消").
QString caseReviewChipLabel(CaseReviewStatus status);
