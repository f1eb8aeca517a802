/*
 * Ties each route name of the personal centre to a function that builds its page from the single
 * QVariant an opener passes. Registering builds no page; each call of a function makes a new one.
 * The functions unpack the argument themselves, and a QVariant that cannot be converted gives a
 * default value instead of an error, so openers must pass the type the route expects.
 */
#include "ui/pages/mine/mine_routes.h"

#include "ui/pages/mine/account_cancellation_page.h"
#include "ui/pages/mine/bank_add_verify_phone_page.h"
#include "ui/pages/mine/bank_card_detail_page.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/capability_assessment_page.h"
#include "ui/pages/mine/case_index/case_index_edit_page.h"
#include "ui/pages/mine/case_index/case_index_register_page.h"
#include "ui/pages/mine/feedback_page.h"
#include "ui/pages/mine/info_page.h"
#include "ui/pages/mine/qualification_flow.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/route_registry.h"

void mineroutes::registerRoutes() {
    // The case-index notice's registration; it opens in the side window titled "立案指标登记".
    routes::add(caseIndexEdit, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        const QVariantMap args = a.toMap();
        // Both entries are needed, since a missing one reads as 0: {"reportYear": 2024,
        // "reportMonth": 5} becomes fresh(2024, 5).
        return new CaseIndexEditPage(CaseIndexInfo::fresh(args.value(QStringLiteral("reportYear")).toLongLong(),
                                                          args.value(QStringLiteral("reportMonth")).toLongLong()));
    });
    routes::add(caseIndexRegister, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new CaseIndexRegisterPage; });
    routes::add(personInfo, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new PersonInfoPage; });
    routes::add(bankCardAddVerifyPhone, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return new BankCardAddVerifyPhonePage(a.toString()); });
    // The variant must hold a BankCardInfo itself; an empty one gives the page a
    // default-constructed card.
    routes::add(bankCardDetail, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return new BankCardDetailPage(a.value<BankCardInfo>()); });
    routes::add(accountCancellation, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new AccountCancellationPage; });
    routes::add(qualification, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        // The cast checks no range, so the number must be that of an existing step; an empty
        // argument reads as 0.
        return qualificationflow::makePage(static_cast<certification::Step>(a.toInt()));
    });
    routes::add(bankCard, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new BankCardPage; });
    // Without an argument toBool() gives false, the same mode as the page opened from the menu.
    routes::add(capabilityAssessment, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return new CapabilityAssessmentPage(a.toBool()); });
    routes::add(feedback, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new FeedbackPage; });
}
