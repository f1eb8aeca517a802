/*
 * Binds the address-book tab's route names to page factories in the route registry. A factory
 * builds its page without a parent, and the pages that need an id read it from a map inside the
 * QVariant argument. registerRoutes() has to run before one of these names can be opened.
 */
#include "ui/pages/address_list/address_list_routes.h"

#include "ui/pages/address_list/add_organ_page.h"
#include "ui/pages/address_list/address_book_page.h"
#include "ui/pages/address_list/detail/address_list_search_page.h"
#include "ui/pages/address_list/review/apply_manager_page.h"
#include "ui/pages/address_list/review/company_review_detail_page.h"
#include "ui/pages/address_list/review/join_company_review_page.h"
#include "ui/widgets/route_registry.h"

void addresslistroutes::registerRoutes() {
    routes::add(addressList, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new AddressBookPage; });
    routes::add(organization, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new OrganSearchPage(false); });
    routes::add(addressListSelect, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new AddressListSearchPage; });
    // Opened from the notice "申请加入机构通知".
    routes::add(applyManager, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        // A missing companyId gives an invalid QVariant and an empty one an empty string; both
        // become nullopt, so the page gets either a non-empty id or none.
        const QVariant id = a.toMap().value(QStringLiteral("companyId"));
        return new ApplyManagerPage(id.isValid() && !id.toString().isEmpty() ? std::optional<QString>(id.toString())
                                                                              : std::nullopt);
    });
    // Opened from the notices of an application's result.
    routes::add(companyJoinReview, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        // Without an id in the map the page gets an empty string, not an absent value.
        return new CompanyJoinReviewPage(a.toMap().value(QStringLiteral("id")).toString());
    });
    routes::add(companyReviewDetail, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        return new CompanyReviewDetailPage(a.toMap().value(QStringLiteral("id")).toString());
    });
}
