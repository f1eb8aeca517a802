/*
 * Makes the page for a step, opens it beside its opener, and swaps one window of the flow for the
 * next.
 */
#include "ui/pages/mine/qualification_flow.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/mine/auth_qualification_idcard_page.h"
#include "ui/pages/mine/auth_qualification_page.h"
#include "ui/pages/mine/auth_qualification_status_page.h"

namespace qualificationflow {

QWidget *makePage(certification::Step step) {
    switch (step) {
    case certification::Step::idCard: return new AuthQualificationIdCardPage;
    case certification::Step::licence: return new AuthQualificationPage;
    case certification::Step::status: break;
    }
    return new AuthQualificationStatusPage;
}

Route *open(QWidget *opener, QWidget *page) { return DialogHelper::openRightWindow(page, opener, kTitle); }

// The stack is looked up while `current` is still open, since it is needed after the close.
// Without a stack `next` has nowhere to go, so it is deleted here and `current` stays open; the
// caller must not use `next` afterwards.
void replace(QWidget *current, QWidget *next) {
    PageStack *stack = PageStack::of(current);
    if (!stack) {
        delete next;
        return;
    }
    // Closed first: closing the next window then returns to the page below the flow.
    DialogHelper::close(current);
    stack->pushOverlay(new SideWindow(next, kTitle, 2.6));
}

} // namespace qualificationflow
