/*
 * Builds the mine tab's menu from the selected organisation and loads the pending amount. The menu
 * functions are pure and depend only on their arguments, so they can be called again whenever the
 * selection changes. The amount has two ways in: initData numbers its requests, notifies and
 * reports errors itself, while loadIncomeStatistics just stores the figure and leaves failures to
 * its caller.
 */
#include "view_model/mine/mine_model.h"

#include <QPointer>
#include <algorithm>

#include "model/entity/record_reading.h"
#include "net/service/case_service.h"
#include "view_model/base/my_toast.h"
#include "view_model/base/company_select_model.h"

namespace minemenu {

// The order of the appends is the order of the menu. A law firm gets all eight entries; no
// organisation gets five, without the three law-firm pages; external mediation gets four, as the
// organisation bill also goes, and its staff three, without the bank cards.
QList<MineMenuEntry> entries(const std::optional<Company> &selected) {
    const bool lawFirm = selected && selected->companyType() == CompanyType::lawFirm;
    const bool external = selected && selected->companyType() == CompanyType::externalMediation;
    const bool externalStaff = external && selected->isStaff();
    QList<MineMenuEntry> out;
    if (!external)
        out.append(MineMenuEntry{MineMenuItem::organBill, QStringLiteral("机构账单"), QStringLiteral(":/images/mine/icon_mine_item_organ.svg"), std::nullopt, false});
    if (!externalStaff)
        out.append(MineMenuEntry{MineMenuItem::bankCard, QStringLiteral("银行卡管理"), QStringLiteral(":/images/mine/icon_mine_item_bank.svg"), std::nullopt, false});
    if (lawFirm) {
        out.append(MineMenuEntry{MineMenuItem::caseIndexRegister, QStringLiteral("立案指标登记"), kCaseIndexIcon, std::nullopt, false});
        out.append(MineMenuEntry{MineMenuItem::capabilityAssessment, QStringLiteral("律师能力评估"),
                    QStringLiteral(":/images/mine/icon_capability_assessment.svg"), 20.0, false});
        out.append(MineMenuEntry{MineMenuItem::applyReceiveCaseHistory, QStringLiteral("案件申领记录"),
                    QStringLiteral(":/images/mine/icon_history.svg"), 20.0, false});
    }
    // Shown for every organisation; the title and the lawFirm flag come from the same test, so the
    // entry's name and its set of documents agree.
    out.append(MineMenuEntry{MineMenuItem::proxyRules,
                lawFirm ? QStringLiteral("律师律所代理管理办法") : QStringLiteral("调解供应商代理管理办法"),
                QStringLiteral(":/images/mine/important_doc.svg"), 20.0, lawFirm});
    out.append(MineMenuEntry{MineMenuItem::helpFeedback, QStringLiteral("帮助与反馈"), QStringLiteral(":/images/mine/icon_mine_item_help.svg"), std::nullopt, false});
    out.append(MineMenuEntry{MineMenuItem::systemSetting, QStringLiteral("系统设置"), QStringLiteral(":/images/mine/icon_mine_item_settings.svg"), std::nullopt, false});
    return out;
}

// With five entries, 7 becomes 4 and -1 becomes 0. An empty list gives 0, which is then not a
// valid index.
int clampSelection(int selected, int count) {
    // Must come before std::clamp, whose behaviour is undefined when the upper bound, here count -
    // 1, is below the lower one.
    if (count <= 0)
        return 0;
    return std::clamp(selected, 0, count - 1);
}

} // namespace minemenu

MineModel::MineModel(QObject *parent) : BaseModel(parent) {}

QCoro::Task<void> MineModel::loadIncomeStatistics() {
    QPointer<MineModel> self(this);
    const IncomeExpensesStatistics stats = co_await caseService().getSumByApplierId();
    // Listeners are not notified here, so a view does not learn of the new amount from this call.
    if (self)
        self->_pendingAmount = recordjson::toDouble(stats.repaymentAmount);
}

QCoro::Task<void> MineModel::initData() {
    if (isExternalMediationStaff())
        co_return; // the amount reads "***" for them; it is not fetched at all
    QPointer<MineModel> self(this);
    const auto generation = ++_generation;
    try {
        const IncomeExpensesStatistics stats = co_await caseService().getSumByApplierId();
        // A newer initData has taken over, so this answer is dropped without a notification.
        if (!self || self->_generation != generation)
            co_return;
        self->_pendingAmount = recordjson::toDouble(stats.repaymentAmount);
        self->notifyListeners();
    } catch (...) {
        // The same check as on success: an overtaken request must not put an error or a toast over
        // the newer one's result.
        if (!self || self->_generation != generation)
            co_return;
        self->setError(std::current_exception());
        if (self->viewStateError())
            MyToast::show(self->viewStateError()->message);
    }
}
