#pragma once
// What the two halves of the mediation service share.
#include "model/entity/case_annex.h"
#include "model/entity/case_review_info.h"
#include "util/json.h"

#include <QList>

namespace mediateservice {

// The annexes through their writer, in order.
json::array annexList(const QList<CaseAnnex> &annexes);

// Review counters from a map of review-state code to count (a JSON text of a map is read as the
// map; any other kind gives none): one counter per entry, in the map's order.
QList<CaseReviewCountInfo> reviewCounts(json::value counts);

} // namespace mediateservice
