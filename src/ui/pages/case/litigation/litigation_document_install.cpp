#include "ui/pages/case/case_pages_install.h"

namespace casepages {

// The materials view, the template page and the package checklist are made where they are opened:
// - the case page's "组卷列表" entry: LitigationInfoMaterialPage::create(caseId, assetPkgId,
//   projectEvidenceId), or a LitigationInfoMaterialPage over the case page's own CaseMaterialModel;
// - the in-progress list's "组卷" button: new GroupVolumePage(package) in a side window titled
//   "材料列表", width divisor 2.2;
// - the route "caseDocumentTemplate" (the route table builds DocumentTemplatePage itself).
// The case page takes its material view through a factory setter of its own once it has one; this
// is where that setter is called.
void installLitigationDocumentPages() {}

} // namespace casepages
