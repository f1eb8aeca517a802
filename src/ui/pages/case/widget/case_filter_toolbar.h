#pragma once
// The chip bar above the litigation and court-mediation lists: by case stage, with "筛选". It
// remembers its chosen chip and reports a tap.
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
