#include "ui/pages/common_routes.h"

#include "ui/pages/big_image_page.h"
#include "ui/widgets/big_image_route.h"
#include "ui/widgets/route_registry.h"

void commonroutes::registerRoutes() {
    routes::add(kBigImagePreviewRoute, RouteTransition::slide,
                [](const QVariant &a) -> QWidget * { return BigImagePage::fromArguments(a); });
}
