#include "view_model/mine/view_data/cost_type.h"

#include "model/entity/bill_info.h"

#include <array>

namespace {
// The court fees' sub-kinds, by their code "1" to "4".
constexpr std::array<const char *, 4> kCourtFees{"立案费", "公告费", "保全费", "执行立案费"};
} // namespace

QString convertBillSubTypeLabel(const QString &billType, const QString &subBillType) {
    if (billType == u"1") {
        bool ok = false;
        const int code = subBillType.toInt(&ok);
        // A sub-kind the list does not know reads as nothing rather than a neighbour's label.
        if (!ok || code < 1 || code > int(kCourtFees.size()) || subBillType != QString::number(code))
            return QString();
        return QString::fromUtf8(kCourtFees[std::size_t(code - 1)]);
    }
    if (billType == u"2")
        return QStringLiteral("代理费");
    if (billType == u"3")
        return QStringLiteral("风险提成");
    return QStringLiteral("激励金");
}

BillStatusLook billStatusLook(const QString &status) {
    QRgb color = 0xFFFA8C16;
    if (status == u"3")
        color = 0xFF1890FF;
    else if (status == u"8")
        color = 0xFF52C41A;
    else if (status == u"-1")
        color = 0xFFFF4D4F;
    return {billStatusText(status), color};
}
