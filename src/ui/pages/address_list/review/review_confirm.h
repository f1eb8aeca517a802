#pragma once
// Asks before an application is withdrawn: it cannot be undone.
#include <QCoroTask>

class QWidget;

namespace reviewcard {
// True when the user chose "确定".
QCoro::Task<bool> confirmCancel(QWidget *opener);
} // namespace reviewcard
