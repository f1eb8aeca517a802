/*
 * Ties two route names to a transition and a factory that ignores its argument and returns a new,
 * parentless page, which its caller must own.
 */
#include "ui/pages/home/home_routes.h"

#include "ui/pages/home/case_status_page.h"
#include "ui/widgets/route_registry.h"

void homeroutes::registerRoutes() {
    routes::add(myCase, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new MyCasePage; });
    routes::add(caseStatus, RouteTransition::none, [](const QVariant &) -> QWidget * { return new CaseStatusPage; });
}
