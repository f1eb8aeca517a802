#pragma once
// The litigation case counters of the selected organisation for the case-status page.
#include <QCoroTask>
#include <cstdint>

#include "model/entity/case_status_info.h"
#include "view_model/base/base_model.h"

class CaseStatusModel : public BaseModel {
    Q_OBJECT
public:
    explicit CaseStatusModel(QObject *parent = nullptr);

    const PageCaseStatusInfo &pageCaseStatusInfo() const { return _pageCaseStatusInfo; }

    // Starts the load and returns at once.
    void initData();
    // Without a selected organisation nothing is asked. A failure records the error; the counters stay.
    QCoro::Task<void> loadCaseStatus();

private:
    PageCaseStatusInfo _pageCaseStatusInfo;
    std::uint64_t _generation = 0;
};
