#include "ui/router/app_router.h"

#include "ui/pages/address_list/address_list_routes.h"
#include "ui/pages/case/case_routes.h"
#include "ui/pages/common_routes.h"
#include "ui/pages/home/home_routes.h"
#include "ui/pages/login/login_routes.h"
#include "ui/pages/message/message_routes.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/pages/root/root_routes.h"

void AppRouter::registerAll() {
    static bool done = false;
    if (done)
        return;
    done = true;
    loginroutes::registerRoutes();
    rootroutes::registerRoutes();
    homeroutes::registerRoutes();
    caseroutes::registerRoutes();
    messageroutes::registerRoutes();
    addresslistroutes::registerRoutes();
    mineroutes::registerRoutes();
    commonroutes::registerRoutes();
}

MadeRoute AppRouter::generateRoute(const RouteSettings &settings) {
    registerAll();
    return routes::make(settings);
}

RouteTransition AppRouter::transitionFor(const QString &name) {
    registerAll();
    return routes::transitionFor(name);
}

Route *AppRouter::pushNamed(PageStack *stack, const QString &name, const QVariant &arguments) {
    registerAll();
    return routes::push(stack, name, arguments);
}
