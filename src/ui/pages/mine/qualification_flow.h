#pragma once
// The qualification flow's side windows, all titled "资质认证": which window a state opens first,
// and each step replacing the window before it on the same page stack.
#include "view_model/mine/view_data/certification_status.h"

#include <QString>

class QWidget;
class Route;

namespace qualificationflow {
inline const QString kTitle = QStringLiteral("资质认证");
// The identity-card step, the certificate step (without identity-card files) or the status page.
QWidget *makePage(certification::Step step);
// Opens the page in a side window titled "资质认证" beside the opener.
Route *open(QWidget *opener, QWidget *page);
// Closes the side window that holds `current`, then opens `next` in its place.
void replace(QWidget *current, QWidget *next);
} // namespace qualificationflow
