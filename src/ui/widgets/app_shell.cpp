#include "ui/widgets/app_shell.h"

#include "ui/widgets/page_stack.h"

namespace {
AppShell *g_shell = nullptr;
}

AppShell::~AppShell() {
    if (g_shell == this)
        g_shell = nullptr;
}

AppShell *AppShell::instance() { return g_shell; }

void AppShell::install(AppShell *shell) { g_shell = shell; }

PageStack *AppShell::stackFor(const QWidget *opener) {
    if (auto *s = qobject_cast<PageStack *>(const_cast<QWidget *>(opener)))
        return s;
    if (auto *s = PageStack::of(opener))
        return s;
    return g_shell ? g_shell->rootStack() : nullptr;
}

PageStack *AppShell::windowStackFor(const QWidget *opener) {
    if (g_shell)
        if (PageStack *root = g_shell->rootStack())
            return root;
    PageStack *stack = stackFor(opener);
    while (stack && PageStack::of(stack))
        stack = PageStack::of(stack);
    return stack;
}

QWidget *AppShell::overlayHost(const QWidget *w) {
    if (g_shell)
        return g_shell->shellWidget();
    return w ? w->window() : nullptr;
}
