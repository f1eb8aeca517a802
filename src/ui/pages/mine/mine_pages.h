#pragma once
// The pages of the mine tab and of the openers elsewhere that lead to them (the case tab's notices, the home
// page's alerts). Each area of the personal centre installs the makers of its own pages at start, so the mine
// page and the openers ask for a page by kind without knowing the area that builds it.
#include <functional>

class QWidget;

namespace minepages {

enum class Kind {
    // The menu's panel pages, in the menu's order.
    organBill,               // 机构账单
    bankCard,                // 银行卡管理
    caseIndexRegister,       // 立案指标登记
    capabilityAssessment,    // 律师能力评估 (from the menu: not opened from an application detail)
    applyReceiveCaseHistory, // 案件申领记录
    proxyRulesLawFirm,       // 律师律所代理管理办法
    proxyRulesMediation,     // 调解供应商代理管理办法
    helpFeedback,            // 帮助与反馈
    systemSetting,           // 系统设置
    // The pages the header opens in side windows.
    personInfo,   // 个人信息
    payAbleList,  // 待付账单
    billDetailList, // 费用明细
    cashOutLog,   // 累计收益
};

using Maker = std::function<QWidget *()>;

// Installs (or replaces) the maker of a kind.
void setMaker(Kind kind, Maker maker);
// A new page of the kind; nullptr when no maker is installed.
QWidget *make(Kind kind);
// Whether a maker of the kind is installed.
bool has(Kind kind);

// Installs every area's makers; main() calls it once before the first window.
void installAll();

// Each area's install function, defined in that area's own file.
void installPersonalPages(); // mine/personal_pages_install.cpp
void installSettingsPages(); // mine/settings_pages_install.cpp
void installFinancePages();  // mine/bill/finance_pages_install.cpp
void installCaseIndexPages(); // mine/case_index/case_index_pages_install.cpp

} // namespace minepages
