#pragma once
// The mine tab's own figure (the amount waiting for the platform's payment) and its menu: which
// entries the selected organisation and the user's role in it give, in the menu's order.
#include "model/entity/company.h"
#include "view_model/base/base_model.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The pages of the menu, in the menu's order.
enum class MineMenuItem {
    organBill,
    bankCard,
    caseIndexRegister,
    capabilityAssessment,
    applyReceiveCaseHistory,
    proxyRules,
    helpFeedback,
    systemSetting,
};

struct MineMenuEntry {
    MineMenuItem item;
    QString title;
    QString icon;                // the entry's picture (a resource path)
    std::optional<double> width; // the icon's width; its own size when none
    bool lawFirm = false;        // the rule documents: a law firm's set, else the mediators'
};

namespace minemenu {
// The entries for the selected organisation (none: no organisation).
QList<MineMenuEntry> entries(const std::optional<Company> &selected);
// The entry that carries the case-index reminder's red dot.
inline const QString kCaseIndexIcon = QStringLiteral(":/images/mine/icon_mine_item_case.svg");
// A selection that stays inside a list of `count` entries (the last one when it lay past the end).
int clampSelection(int selected, int count);
} // namespace minemenu

class MineModel : public BaseModel {
    Q_OBJECT
public:
    explicit MineModel(QObject *parent = nullptr);

    double pendingAmount() const { return _pendingAmount; }

    // Reads the income statistics and keeps their repayment amount. Throws what the request threw.
    QCoro::Task<void> loadIncomeStatistics();
    // Loads the amount and notifies; a failure sets the error state and shows its text, and the
    // amount keeps its value. External-mediation staff may not see the amount: nothing is asked.
    QCoro::Task<void> initData();

private:
    double _pendingAmount = 0.0;
    std::uint64_t _generation = 0;
};
