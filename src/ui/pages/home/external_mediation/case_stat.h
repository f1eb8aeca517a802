#pragma once
// The case statistics of an external mediation organisation: three tiles that lead into the case tab.
#include <QWidget>
#include <functional>
#include <optional>

#include "model/entity/case_index_info.h"
#include "model/entity/case_status.h"

class StatusTileGrid;

class MediationCaseStatWidget : public QWidget {
    Q_OBJECT
public:
    MediationCaseStatWidget(const std::optional<MediationDistributionInfo> &statistics,
                            std::function<void(CaseStatus)> onTap, QWidget *parent = nullptr);
    StatusTileGrid *grid() const { return _grid; }
    // A count as shown: whole numbers without decimals, a missing one as 0.
    static qint64 countOf(const json::value &v);

private:
    StatusTileGrid *_grid;
};
