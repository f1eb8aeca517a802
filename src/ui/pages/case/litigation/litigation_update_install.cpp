#include "ui/pages/case/case_pages_install.h"

#include "ui/pages/case/dialog/case_update_dialog.h"
#include "ui/pages/case/litigation/litigation_update_page.h"

namespace casepages {

void installLitigationUpdatePages() {
    setLitigationUpdatePageMaker([](const QString &caseId, const QList<LitigationStatus> &initStatusList) -> QWidget * {
        // An empty preset list is no preset: the platform's tasks decide.
        return new LitigationUpdatePage(caseId, initStatusList.isEmpty()
                                                    ? std::nullopt
                                                    : std::optional<QList<LitigationStatus>>(initStatusList));
    });
}

} // namespace casepages
