#include "ui/pages/case/case_pages_install.h"

namespace casepages {

void installAll() {
    installLitigationUpdatePages();
    installLitigationListPages();
    installMediatePages();
    installExternalMediationPages();
    installRepaymentPages();
}

} // namespace casepages
