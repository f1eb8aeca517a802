/*
 * Loads the case counters of the selected organisation and converts them into the form the page
 * reads. The constructor stores counters converted without a record, so the accessor has a value
 * before the first load.
 */
#include "view_model/home/case_status_model.h"

#include <QPointer>

#include "net/service/case_status_service.h"
#include "view_model/base/company_select_model.h"

CaseStatusModel::CaseStatusModel(QObject *parent) : BaseModel(parent), _pageCaseStatusInfo(convertPageCaseStatus()) {}

void CaseStatusModel::initData() { (void)loadCaseStatus(); }

QCoro::Task<void> CaseStatusModel::loadCaseStatus() {
    const auto &company = CompanySelectModel::sCompany();
    if (!company)
        co_return;
    QPointer<CaseStatusModel> self(this);
    // If a second load starts during the wait, the number goes from 1 to 2 and the first answer,
    // or its error, is dropped.
    const auto generation = ++_generation;
    try {
        const CaseStatusInfo info = co_await caseStatusService().getCaseInfoByEmployee(company->id);
        if (!self || self->_generation != generation)
            co_return;
        self->_pageCaseStatusInfo = convertPageCaseStatus(info);
        self->notifyListeners();
    } catch (...) {
        const auto e = std::current_exception();
        if (self && self->_generation == generation)
            self->setError(e);
    }
}
