/*
 * Fetches the month a law firm still has to register and keeps it, with the alert flag, in one
 * process-wide object. Loads and the reset share a counter: a load takes the next number and
 * stores its answer only while that number is still the latest.
 */
#include "view_model/mine/case_index/case_index_register_notify_model.h"

#include <QPointer>

#include "net/service/case_service.h"
#include "view_model/base/company_select_model.h"

CaseIndexRegisterNotifyModel::CaseIndexRegisterNotifyModel(QObject *parent) : BaseModel(parent) {}

CaseIndexRegisterNotifyModel &CaseIndexRegisterNotifyModel::instance() {
    // Created on first use and never deleted, so it is not torn down with other statics at exit.
    static auto *model = new CaseIndexRegisterNotifyModel;
    return *model;
}

QCoro::Task<void> CaseIndexRegisterNotifyModel::loadNotifyAddCaseIndex() {
    const auto &company = CompanySelectModel::sCompany();
    if (!company || company->companyType() != CompanyType::lawFirm)
        co_return;
    QPointer<CaseIndexRegisterNotifyModel> self(this);
    const auto generation = ++_generation;
    std::optional<CaseIndexNotify> answer;
    try {
        answer = co_await caseService().getCaseIndexNotify();
    } catch (...) {
        answer.reset();
    }
    if (!self || self->_generation != generation)
        co_return;
    self->_notify = answer;
    self->notifyListeners();
}

void CaseIndexRegisterNotifyModel::resetForTesting() {
    // A load still waiting now holds an outdated number and drops its answer.
    ++_generation;
    _alertShown = false;
    if (!_notify)
        return;
    _notify.reset();
    notifyListeners();
}
