#pragma once
// The service areas of the creation form are chosen in the area selector: several regions, without
// their parents, over the full tree, with the earlier choice (region ids joined by ",") ticked.
#include "model/entity/address_info.h"

#include <QCoroTask>
#include <QList>
#include <optional>

class QWidget;

// The chosen regions (an empty list when the user confirmed nothing), or none when closed.
QCoro::Task<std::optional<QList<AddressInfo>>> selectServiceAreas(QWidget *context, std::optional<QString> preselected);
