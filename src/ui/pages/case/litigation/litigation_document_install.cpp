#include "ui/pages/case/case_pages_install.h"

namespace casepages {

// The materials view, the template page and the package checklist are made where they are opened:
// - the in-progress list's "组卷" button: new GroupVolumePage(package) in a side window titled
//   "材料列表", width divisor 2.2;
// - the route "caseDocumentTemplate" (the route table builds DocumentTemplatePage itself);
// - the case page's "组卷列表" entry, through the case page's maker of its material view. Once
//   setLitigationMaterialViewMaker (litigation_info_root_page.h) is in, it is installed here:
//
//     setLitigationMaterialViewMaker([](LitigationInfoModel *info, const QString &caseId) -> QWidget * {
//         auto *model = new CaseMaterialModel(caseId);
//         model->setDocuments(info->documents()); // the case page's list: nothing ticked
//         auto *page = new LitigationInfoMaterialPage(model);
//         model->setParent(page);
//         QPointer<LitigationInfoModel> owner(info);
//         page->setReloadAfterTemplate([owner] { if (owner) owner->getCaseTemplateInfo(); });
//         return page;
//     });
//
//   Until then LitigationInfoMaterialPage::create(caseId, assetPkgId, projectEvidenceId) makes a
//   self-loading view.
void installLitigationDocumentPages() {}

} // namespace casepages
