#pragma once
// The named routes: a route name turns into a page and its transition. The registry knows no page:
// each area of the client adds its own routes at start (its `<area>_routes.cpp`), and a page opens a
// page of another area by pushing that page's name. Inside an area a page constructs the page itself.
#include <QString>
#include <QVariant>
#include <functional>

#include "ui/widgets/page_stack.h"

class MyAppBar;

struct RouteSettings {
    QString name;
    QVariant arguments;
};

struct MadeRoute {
    QWidget *page = nullptr;
    RouteTransition transition = RouteTransition::slide;
};

namespace routes {

// Makes the page of a route from its arguments; the page receives them only here.
using Maker = std::function<QWidget *(const QVariant &arguments)>;

// Adds (or replaces) the route `name`. Names are compared as exact texts: "Login" is not "login".
void add(const QString &name, RouteTransition transition, Maker maker);
bool has(const QString &name);
// The transition of a name; a name nobody added slides.
RouteTransition transitionFor(const QString &name);
// The page and transition of a name; a name nobody added gives a page with "No route defined for " and
// the name.
MadeRoute make(const RouteSettings &settings);
// Pushes the named route on `stack`; returns its route (its end carries the page's result).
Route *push(PageStack *stack, const QString &name, const QVariant &arguments = {});

} // namespace routes

// The page for a name no area added.
class UnknownRoutePage : public QWidget {
    Q_OBJECT
public:
    UnknownRoutePage(const QString &name, QWidget *parent = nullptr);
    QWidget *backButton() const;

private:
    MyAppBar *_bar;
};
