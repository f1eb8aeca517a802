/*
 * Connects the profile, assessment, rules, help and claim-history pages to the places that open
 * them. Most go into the shared table by kind; the claim application and the receive-order notice
 * have maker hooks of their own, set here too. The makers run when a page is asked for, so
 * installing creates no widgets.
 */
#include "ui/dialog/receive_order_info_settings_notify_dialog.h"
#include "ui/pages/case/litigation/apply_receive_case_detail_page.h"
#include "ui/pages/case/litigation/apply_receive_case_history_page.h"
#include "ui/pages/mine/capability_assessment_page.h"
#include "ui/pages/mine/help_feedback_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/mine_pages.h"
#include "ui/pages/mine/proxy_rules_doc_list_page.h"
#include "ui/pages/mine/qualification_flow.h"

namespace minepages {
void installPersonalPages() {
    setMaker(Kind::personInfo, [] { return new PersonInfoPage; });
    setMaker(Kind::capabilityAssessment, [] { return new CapabilityAssessmentPage(false); });
    setMaker(Kind::proxyRulesLawFirm, [] { return new ProxyRulesDocListPage(true); });
    setMaker(Kind::proxyRulesMediation, [] { return new ProxyRulesDocListPage(false); });
    setMaker(Kind::helpFeedback, [] { return new HelpFeedbackPage; });
    setMaker(Kind::applyReceiveCaseHistory, [] { return new ApplyReceiveCaseHistoryPage; });

    // The claim application's "完善律师能力评估" opens the assessment in its application mode.
    setCapabilityAssessmentPageMaker([] { return new CapabilityAssessmentPage(true); });
    // The receive-order notice's rows: the profile, the qualification flow's first window, the bank cards.
    ReceiveOrderInfoSettingsNotify::setPageMaker([](ReceiveOrderInfoSettingsNotify::Target target) -> QWidget * {
        using Target = ReceiveOrderInfoSettingsNotify::Target;
        switch (target) {
        // Looked up in the table at the time of the call, so the order in which the areas install
        // does not matter; a kind without a maker gives nullptr.
        case Target::personInfo: return make(Kind::personInfo);
        case Target::qualificationLicence: return qualificationflow::makePage(certification::Step::licence);
        case Target::qualificationIdCard: return qualificationflow::makePage(certification::Step::idCard);
        case Target::qualificationStatus: return qualificationflow::makePage(certification::Step::status);
        case Target::bankCard: return make(Kind::bankCard);
        }
        // Reached only by a value outside the listed targets, since every case returns.
        return nullptr;
    });
}
} // namespace minepages
