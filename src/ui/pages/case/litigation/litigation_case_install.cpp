#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/litigation_info_detail_page.h"
#include "ui/pages/case/litigation/litigation_list_hooks.h"
#include "ui/pages/case/mediate/mediate_info_page.h"

namespace casepages {

// The case page and the claim-application pages are reached by their routes; what they open of the
// neighbouring work, and what the neighbours open of them, is joined here. The capability
// assessment is the personal centre's page, installed by it.
void installLitigationCasePages() {
    litigationlists::setApplyDetailPageMaker([](const QString &assetPkgId, const std::optional<QString> &applyId) -> QWidget * {
        return new ApplyReceiveCaseDetailPage(assetPkgId.isEmpty() ? std::nullopt : std::optional(assetPkgId),
                                              applyId);
    });
    // A mediation case's particulars are the litigation case's particulars view.
    MediateCaseInfoPage::setParticularsMaker(
        [](const CaseInfoDetail &info) -> QWidget * { return new LitigationInfoDetailPage(info); });
}

} // namespace casepages
