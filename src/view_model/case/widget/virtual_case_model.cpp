/*
 * Fetches one page of cooperation cases from the system service per call.
 */
#include "view_model/case/widget/virtual_case_model.h"

#include "net/service/system_service.h"

QCoro::Task<QList<CooperationCase>> VirtualCaseModel::loadData(int pageNum) {
    co_return co_await systemService().cooperationCaseInfo(pageNum);
}
