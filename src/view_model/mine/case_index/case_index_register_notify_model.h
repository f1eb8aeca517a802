#pragma once
// The application-wide case-index reminder: the month a law firm still has to register, and whether
// the home page has shown its alert in this run of the application.
#include <QCoroTask>
#include <cstdint>
#include <optional>

#include "model/entity/case_index_info.h"
#include "view_model/base/base_model.h"

class CaseIndexRegisterNotifyModel : public BaseModel {
    Q_OBJECT
public:
    explicit CaseIndexRegisterNotifyModel(QObject *parent = nullptr);
    static CaseIndexRegisterNotifyModel &instance();

    const std::optional<CaseIndexNotify> &caseIndexNotify() const { return _notify; }
    bool alertShown() const { return _alertShown; }
    // Set once the home page has shown the alert; never cleared while the application runs.
    void setAlertShown() { _alertShown = true; }

    // Only for a law firm: asks the platform for the month to register, keeps it (none on failure)
    // and notifies. For any other organisation, or none, nothing happens.
    QCoro::Task<void> loadNotifyAddCaseIndex();

    // A fresh start of the application for a test that runs several starts in one process: no month
    // (listeners are told when one goes), the alert not yet shown, a load still on its way dropped.
    // Signing out does not call it: the alert comes at most once in a run of the application.
    void resetForTesting();

private:
    std::optional<CaseIndexNotify> _notify;
    bool _alertShown = false;
    std::uint64_t _generation = 0;
};
