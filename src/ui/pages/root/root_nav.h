#pragma once
// Opening a route on the window's root stack in place of every other page (sign-in, sign-out,
// start-up): nothing leads back to the pages it replaces.
#include <QString>

class QWidget;
class Route;

namespace rootnav {
// Opens `name` through the route table on the root stack of `context`'s window and removes every
// other route of that stack.
Route *openAndRemoveAll(QWidget *context, const QString &name);
} // namespace rootnav
