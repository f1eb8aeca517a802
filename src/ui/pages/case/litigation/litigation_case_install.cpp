#include "ui/pages/case/case_pages_install.h"

namespace casepages {

// The case page and the claim-application pages are reached by their routes and by direct
// construction; they install nothing themselves. The pieces they leave open are installed by the
// work that owns them: setLitigationMaterialViewMaker (the "组卷列表" view),
// setApplyPackageCardMaker (the package card) and setCapabilityAssessmentPageMaker.
void installLitigationCasePages() {}

} // namespace casepages
