#pragma once
// Whether the user takes orders: sent as "1" (taking) or "2" (not taking).
#include <QString>

enum class ReceiveOrderStatus { receive, unReceive };

namespace receiveorder {
inline QString value(ReceiveOrderStatus s) { return s == ReceiveOrderStatus::receive ? QStringLiteral("1") : QStringLiteral("2"); }
// "1" takes orders; any other stored value does not.
inline ReceiveOrderStatus fromCode(const QString &code) {
    return code == u"1" ? ReceiveOrderStatus::receive : ReceiveOrderStatus::unReceive;
}
// What the profile and the mine page show.
inline QString label(const QString &code) {
    return fromCode(code) == ReceiveOrderStatus::receive ? QStringLiteral("接单中") : QStringLiteral("停止接单");
}
} // namespace receiveorder
