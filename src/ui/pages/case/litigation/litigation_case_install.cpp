#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/litigation_list_hooks.h"

namespace casepages {

// The case page and the claim-application pages are reached by their routes; the claimable-package
// list's "查看申领详情" is joined here. The capability assessment is the personal centre's page,
// installed by it.
void installLitigationCasePages() {
    litigationlists::setApplyDetailPageMaker([](const QString &assetPkgId, const std::optional<QString> &applyId) -> QWidget * {
        return new ApplyReceiveCaseDetailPage(assetPkgId.isEmpty() ? std::nullopt : std::optional(assetPkgId),
                                              applyId);
    });
}

} // namespace casepages
