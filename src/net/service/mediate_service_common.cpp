#include "net/service/mediate_service_common.h"

#include "model/entity/case_review_status.h"
#include "util/json_transform_util.h"

namespace mediateservice {

json::array annexList(const QList<CaseAnnex> &annexes) {
    json::array out;
    out.reserve(std::size_t(annexes.size()));
    for (const CaseAnnex &annex : annexes)
        out.push_back(annex.toJson());
    return out;
}

QList<CaseReviewCountInfo> reviewCounts(json::value counts) {
    const json::object map = JsonTransformUtil::transformMap(std::move(counts));
    QList<CaseReviewCountInfo> out;
    out.reserve(qsizetype(map.size()));
    for (const auto &entry : map)
        out.append(CaseReviewCountInfo(caseReviewStatusFromCode(jsonutil::toQString(entry.key())),
                                       JsonTransformUtil::parseInt(entry.value())));
    return out;
}

} // namespace mediateservice
