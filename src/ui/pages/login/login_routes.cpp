/*
 * Ties each route name of the sign-in road to its transition and to a function that makes a new
 * page on every call and ignores the argument passed to it.
 */
#include "ui/pages/login/login_routes.h"

#include "ui/pages/login/login_page.h"
#include "ui/pages/login/register_page.h"
#include "ui/pages/login/splash_page.h"
#include "ui/widgets/route_registry.h"

void loginroutes::registerRoutes() {
    routes::add(splash, RouteTransition::none, [](const QVariant &) -> QWidget * { return new SplashPage; });
    routes::add(login, RouteTransition::fullScreenDialog, [](const QVariant &) -> QWidget * { return new LoginPage; });
    routes::add(registerPage, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new RegisterPage; });
}
