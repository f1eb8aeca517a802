#pragma once
// The route table: turns a route name and its arguments into a page and its transition.
#include <QString>
#include <QVariant>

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

class AppRouter {
public:
    // Names are compared exactly, in the table's order; a name the table lacks gives a page with
    // "No route defined for " and the name.
    static MadeRoute generateRoute(const RouteSettings &settings);
    // The transition of a name: "splash", "/" and "caseStatus" none, "login" full-screen dialog,
    // every other name (unknown ones included) slides.
    static RouteTransition transitionFor(const QString &name);
    // Pushes the named route on `stack`; returns its route (its end carries the page's result).
    static Route *pushNamed(PageStack *stack, const QString &name, const QVariant &arguments = {});
};

// The page for a name the table lacks.
class UnknownRoutePage : public QWidget {
    Q_OBJECT
public:
    UnknownRoutePage(const QString &name, QWidget *parent = nullptr);
    QWidget *backButton() const;

private:
    MyAppBar *_bar;
};
