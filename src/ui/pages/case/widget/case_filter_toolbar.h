#pragma once
// The chip bars above the case lists: by case stage with "筛选" (litigation and court mediation), by
// repayment state, and by review state. Each remembers its chosen chip and reports a tap.
#include "model/entity/case_repayment_info.h"
#include "model/entity/case_review_info.h"
#include "model/entity/case_search_condition.h"

#include <QWidget>
#include <functional>
#include <optional>

class StatusChipBar;
class QAbstractButton;

class CaseFilterToolbar : public QWidget {
    Q_OBJECT
public:
    using InitStatus = std::function<std::optional<LitigationStatus>()>;
    using OnCondition = std::function<void(const CaseSearchCondition &)>;

    CaseFilterToolbar(const std::optional<CaseSearchCondition> &condition, InitStatus initStatus,
                      OnCondition onStatusChanged, OnCondition onFilter, bool showFilter, QWidget *parent = nullptr);
    // The owner's rebuild with new options (asks initStatus again).
    void setCondition(const std::optional<CaseSearchCondition> &condition);
    const std::optional<CaseSearchCondition> &condition() const { return _condition; }
    StatusChipBar *chips() const { return _chips; }
    QAbstractButton *filterButton() const { return _filter; }
    // Index of the chosen chip: 0 "全部", -1 none.
    int chosen() const;

private:
    void rebuild();
    void openFilter();
    std::optional<CaseSearchCondition> _condition;
    InitStatus _initStatus;
    OnCondition _onStatusChanged;
    OnCondition _onFilter;
    StatusChipBar *_chips;
    QAbstractButton *_filter = nullptr;
    QList<int> _optionAt; // chip i (from 1) -> option index in the stage list
};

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
