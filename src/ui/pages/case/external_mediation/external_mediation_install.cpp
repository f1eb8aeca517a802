/*
 * Registers a factory that picks the list widget for a mediation section's tab: tab 0 is pending
 * cases, 1 those in mediation, 2 the completed ones.
 */
#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/case_page.h"
#include "ui/pages/case/external_mediation/external_mediate_list_pages.h"

namespace casepages {

void installExternalMediationPages() {
    CasePage::setListFactory(CaseHandleType::externalMediate, [](const CaseListContext &c) -> QWidget * {
        // Tabs 1 and 2 share one page class, told apart by status, and take the search text; tab 0
        // takes nextTab instead.
        switch (c.tabIndex) {
        case 0:
            return new ExternalMediatePendingListPage(c.nextTab);
        case 1:
            return new ExternalMediateListPage(ExternalMediationCaseStatus::mediating, c.searchText);
        case 2:
            return new ExternalMediateListPage(ExternalMediationCaseStatus::completed, c.searchText);
        default:
            return nullptr; // "案件审核": the section's review list
        }
    });
}

} // namespace casepages
