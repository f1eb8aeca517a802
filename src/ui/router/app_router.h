#pragma once
// The application's named routes: start-up has every area add its own to the route registry
// (ui/widgets/route_registry.h); the router itself knows no page.
#include "ui/widgets/route_registry.h"

class AppRouter {
public:
    // Has every area add its routes; the first call does it, later calls do nothing.
    static void registerAll();
    // Names are compared exactly; a name no area added gives a page with "No route defined for " and the name.
    static MadeRoute generateRoute(const RouteSettings &settings);
    // The transition of a name: "splash", "/" and "caseStatus" none, "login" full-screen dialog,
    // every other name (unknown ones included) slides.
    static RouteTransition transitionFor(const QString &name);
    // Pushes the named route on `stack`; returns its route (its end carries the page's result).
    static Route *pushNamed(PageStack *stack, const QString &name, const QVariant &arguments = {});
};
