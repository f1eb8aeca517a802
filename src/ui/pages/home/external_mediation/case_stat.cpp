#include "ui/pages/home/external_mediation/case_stat.h"

#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/pages/home/widget/status_tile.h"

qint64 MediationCaseStatWidget::countOf(const json::value &v) {
    if (const auto *i = v.if_int64())
        return *i;
    if (const auto *u = v.if_uint64())
        return qint64(*u);
    if (const auto *d = v.if_double())
        return qint64(*d);
    return 0;
}

MediationCaseStatWidget::MediationCaseStatWidget(const std::optional<MediationDistributionInfo> &statistics,
                                                 std::function<void(CaseStatus)> onTap, QWidget *parent)
    : QWidget(parent) {
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    _grid = new StatusTileGrid({120, 1.6, 15, 10, 15, false}, this);
    l->addWidget(_grid);
    const MediationDistributionInfo s = statistics.value_or(MediationDistributionInfo{});
    struct Row {
        const char16_t *label;
        const json::value *count;
        QRgb colour;
        CaseStatus status;
    };
    const Row rows[] = {
        {u"待接单", &s.waitReceive, Colours::kRefuse, CaseStatus::pending},
        {u"调解中", &s.mediation, Colours::kTheme, CaseStatus::doing},
        {u"已完成", &s.end, Colours::kTextDone, CaseStatus::completed},
    };
    for (const Row &r : rows) {
        auto *tile = new StatusTile(QString::fromUtf16(r.label), countOf(*r.count), QColor::fromRgba(r.colour));
        const CaseStatus status = r.status;
        QObject::connect(tile, &QAbstractButton::clicked, this, [onTap, status] {
            if (onTap)
                onTap(status);
        });
        _grid->addTile(tile);
    }
}
