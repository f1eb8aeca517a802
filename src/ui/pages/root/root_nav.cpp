#include "ui/pages/root/root_nav.h"

#include "ui/app/my_app.h"
#include "ui/router/app_router.h"
#include "ui/widgets/page_stack.h"

Route *rootnav::openAndRemoveAll(QWidget *context, const QString &name) {
    PageStack *stack = MyApp::instance() ? MyApp::instance()->rootStack() : nullptr;
    if (!stack) {
        stack = context ? PageStack::of(context) : nullptr;
        while (stack && PageStack::of(stack))
            stack = PageStack::of(stack);
    }
    if (!stack)
        return nullptr;
    const MadeRoute made = AppRouter::generateRoute({name, {}});
    return stack->pushAndRemoveAll(made.page, made.transition);
}
