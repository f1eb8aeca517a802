/*
 * Registers one list factory for litigation and one for execution cases with CasePage; both end in
 * makeList, which picks the page from the tab index.
 */
#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/case_page.h"
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/litigation/litigation_pending_list_page.h"

namespace casepages {

namespace {
// "待接单", "处置中" and "已完成" of a section; "案件审核" stays with the case tab's review list.
QWidget *makeList(const CaseListContext &context, bool execution) {
    switch (context.tabIndex) {
    case 0:
        return new LitigationPendingListPage(execution, context.nextTab, context.searchText, context.clearSearch);
    case 1:
        return new LitigationListPage(CaseStatus::doing, execution, context.searchText, context.clearSearch);
    case 2:
        return new LitigationListPage(CaseStatus::completed, execution, context.searchText, context.clearSearch);
    default:
        // Any other index, such as 3, gives null instead of a page.
        return nullptr;
    }
}
} // namespace

void installLitigationListPages() {
    // The two factories differ in the execution flag alone, which is passed on to whichever page
    // is built.
    CasePage::setListFactory(CaseHandleType::litigation, [](const CaseListContext &c) { return makeList(c, false); });
    CasePage::setListFactory(CaseHandleType::execution, [](const CaseListContext &c) { return makeList(c, true); });
}

} // namespace casepages
