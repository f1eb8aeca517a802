/*
 * Registers a factory that gives the repayment section a new list page, whatever the context
 * passed in.
 */
#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/case_page.h"
#include "ui/pages/case/repayment/repayment_list_page.h"

namespace casepages {

void installRepaymentPages() {
    CasePage::setListFactory(CaseHandleType::repayment,
                             [](const CaseListContext &) -> QWidget * { return new RepaymentListPage; });
}

} // namespace casepages
