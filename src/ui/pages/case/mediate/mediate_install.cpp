#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/case_page.h"
#include "ui/pages/case/mediate/mediate_list_page.h"

namespace casepages {

void installMediatePages() {
    // The first three tabs of the court-mediation section; "案件审核" stays with the review list.
    CasePage::setListFactory(CaseHandleType::mediate, [](const CaseListContext &c) -> QWidget * {
        if (c.tabIndex < 0 || c.tabIndex > 2)
            return nullptr;
        return new MediateListPage(static_cast<CaseStatus>(c.tabIndex), c.nextTab, c.searchText, c.clearSearch);
    });
}

} // namespace casepages
