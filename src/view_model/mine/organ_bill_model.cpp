/*
 * Loads the ranking in one request and turns member positions, counted from 0, into rank marks.
 * Positions 0 to 2 have a picture; the others get an empty path.
 */
#include "view_model/mine/organ_bill_model.h"

#include "net/service/withdrawal_apply_service.h"

QString OrganBillModel::rankPicture(int position) {
    if (position < 0 || position > 2)
        return QString();
    return QStringLiteral("assets/images/icon_ranking_") + QString::number(position + 1) + QStringLiteral(".svg");
}

// Position 3 gives "04" and position 9 gives "10".
QString OrganBillModel::rankText(int position) {
    const int rank = position + 1;
    return rank < 10 ? QStringLiteral("0") + QString::number(rank) : QString::number(rank);
}

QCoro::Task<QList<OrganBillRankInfo>> OrganBillModel::loadData(int) {
    QList<OrganBillRankInfo> list = co_await withdrawalApplyService().getOrganBillRank();
    // first() must not be called on an empty list.
    if (!list.isEmpty())
        list.first().expanded = true;
    co_return list;
}
