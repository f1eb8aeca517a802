#include "ui/pages/address_list/create/service_area_select.h"

QCoro::Task<std::optional<QList<AddressInfo>>> selectServiceAreas(QWidget *context, std::optional<QString> preselected) {
    Q_UNUSED(context)
    Q_UNUSED(preselected)
    co_return std::nullopt; // wired to the area selector when it lands
}
