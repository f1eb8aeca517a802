#include "ui/widgets/route_registry.h"

#include <QDebug>
#include <QHash>
#include <QLabel>
#include <QLoggingCategory>
#include <QVBoxLayout>

#include "ui/widgets/fill_background.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/ripple_widget.h"

UnknownRoutePage::UnknownRoutePage(const QString &name, QWidget *parent) : QWidget(parent) {
    fillBackground(this, Qt::white);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    // A page pushed on a stack is never a trap: the title bar's back button, Escape and the mouse's back
    // button return to the page that opened it, which kept its state.
    _bar = new MyAppBar(QString(), Qt::white, this);
    l->addWidget(_bar);
    auto *text = new QLabel(QStringLiteral("No route defined for ") + name, this);
    text->setAlignment(Qt::AlignCenter);
    text->setObjectName(QStringLiteral("unknownRouteText"));
    l->addWidget(text, 1);
}

QWidget *UnknownRoutePage::backButton() const { return _bar->backButton(); }

namespace routes {
namespace {
struct Entry {
    RouteTransition transition;
    Maker make;
};

QHash<QString, Entry> &table() {
    static QHash<QString, Entry> t;
    return t;
}
} // namespace

// The named routes' arguments, for a developer who turns the category on
// (QT_LOGGING_RULES="orvalin.router.debug=true"); silent otherwise.
Q_LOGGING_CATEGORY(lcRouter, "orvalin.router", QtInfoMsg)

void add(const QString &name, RouteTransition transition, Maker maker) {
    table().insert(name, Entry{transition, std::move(maker)});
}

bool has(const QString &name) { return table().contains(name); }

RouteTransition transitionFor(const QString &name) {
    const auto it = table().constFind(name);
    return it != table().cend() ? it->transition : RouteTransition::slide;
}

MadeRoute make(const RouteSettings &settings) {
    qCDebug(lcRouter).noquote() << QStringLiteral("arguments：") +
                                       (settings.arguments.isValid() ? settings.arguments.toString()
                                                                     : QStringLiteral("null"));
    const auto it = table().constFind(settings.name);
    if (it != table().cend() && it->make)
        return {it->make(settings.arguments), it->transition};
    return {new UnknownRoutePage(settings.name), RouteTransition::slide};
}

Route *push(PageStack *stack, const QString &name, const QVariant &arguments) {
    const MadeRoute r = make({name, arguments});
    return stack->push(r.page, r.transition);
}

} // namespace routes
