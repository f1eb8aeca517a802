#include "ui/pages/root/root_routes.h"

#include "ui/pages/root/tab_page.h"
#include "ui/widgets/route_registry.h"

void rootroutes::registerRoutes() {
    routes::add(tabs, RouteTransition::none, [](const QVariant &) -> QWidget * { return new TabPage; });
}
