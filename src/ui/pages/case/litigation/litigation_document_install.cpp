#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/litigation/group_volume_page.h"
#include "ui/pages/case/litigation/litigation_info_material_page.h"
#include "ui/pages/case/litigation/litigation_info_root_page.h"
#include "ui/pages/case/litigation/litigation_list_hooks.h"
#include "view_model/litigation/case_material_model.h"
#include "view_model/litigation/litigation_info_model.h"

#include <QPointer>

namespace casepages {

// The template page is built by its route; the case page's "组卷列表" and the list's "组卷" are
// installed here.
void installLitigationDocumentPages() {
    setLitigationMaterialViewMaker([](LitigationInfoModel *info, const QString &caseId) -> QWidget * {
        auto *model = new CaseMaterialModel(caseId);
        model->setDocuments(info->documents()); // the case page's list: nothing ticked
        auto *page = new LitigationInfoMaterialPage(model);
        model->setParent(page);
        QPointer<LitigationInfoModel> owner(info);
        page->setReloadAfterTemplate([owner] {
            if (owner)
                owner->getCaseTemplateInfo();
        });
        return page;
    });
    litigationlists::setGroupVolumePageMaker(
        [](const CaseAssetPackageInfo &package) -> QWidget * { return new GroupVolumePage(package); });
}

} // namespace casepages
