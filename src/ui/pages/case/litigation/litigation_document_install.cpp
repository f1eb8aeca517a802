#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/litigation/group_volume_page.h"
#include "ui/pages/case/litigation/litigation_list_hooks.h"

namespace casepages {

// The template page is built by its route; the list's "组卷" is installed here.
void installLitigationDocumentPages() {
    litigationlists::setGroupVolumePageMaker(
        [](const CaseAssetPackageInfo &package) -> QWidget * { return new GroupVolumePage(package); });
}

} // namespace casepages
