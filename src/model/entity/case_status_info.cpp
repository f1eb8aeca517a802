#include "model/entity/case_status_info.h"
#include "model/entity/record_reading.h"

#include <array>

using namespace recordjson;

namespace {
struct CounterKey {
    const char *key;
    qint64 CaseStatusInfo::*field; // nullptr: checked like a counter but not kept
};

// In reading order.
constexpr std::array<CounterKey, 27> kCounterKeys{{
    {"beforeDisposal", &CaseStatusInfo::beforeDisposal},
    {"disposal", &CaseStatusInfo::disposal},
    {"afterDisposal", &CaseStatusInfo::afterDisposal},
    {"caseSendStatus", &CaseStatusInfo::caseSendStatus},
    {"litigation411", &CaseStatusInfo::litigation411},
    {"litigation412", &CaseStatusInfo::litigation412},
    {"litigation420", &CaseStatusInfo::litigation420},
    {"litigation421", &CaseStatusInfo::litigation421},
    {"litigation431", &CaseStatusInfo::litigation431},
    {"litigation440", &CaseStatusInfo::litigation440},
    {"execution520", &CaseStatusInfo::execution520},
    {"mediation", &CaseStatusInfo::mediation},
    {"litigation491", &CaseStatusInfo::litigation491},
    {"litigation494", &CaseStatusInfo::litigation494},
    {"litigation496", &CaseStatusInfo::litigation496},
    {"litigation492", &CaseStatusInfo::litigation492},
    {"litigation493", &CaseStatusInfo::litigation493},
    {"litigation495", &CaseStatusInfo::litigation495},
    {"execution593", &CaseStatusInfo::execution593},
    {"execution592", &CaseStatusInfo::execution592},
    {"caseSendStatus290", &CaseStatusInfo::caseSendStatus290},
    {"execution591", &CaseStatusInfo::execution591},
    {"mediation391", nullptr},
    {"dataStatus110", nullptr},
    {"dataStatus120", nullptr},
    {"caseSendStatus210", nullptr},
    {"execution500", &CaseStatusInfo::execution500},
}};

struct Leaf {
    const char *text; // for a leaf without a stage
    std::optional<LitigationStatus> status;
    qint64 CaseStatusInfo::*counter;
};

struct Group {
    const char *text;
    qint64 CaseStatusInfo::*counter;
    QList<Leaf> leaves;
};

PageCaseStatus node(QString name, qint64 count, std::optional<LitigationStatus> status) {
    return PageCaseStatus{std::move(name), count, status, {}};
}

PageCaseStatus build(const Group &g, const CaseStatusInfo &info) {
    PageCaseStatus group = node(QString::fromUtf8(g.text), info.*g.counter, std::nullopt);
    for (const auto &leaf : g.leaves)
        // A leaf with a stage is named by the stage's own text.
        group.children.push_back(node(leaf.status ? getLitigationStatusDescription(leaf.status) : QString::fromUtf8(leaf.text),
                                      info.*leaf.counter, leaf.status));
    return group;
}
} // namespace

CaseStatusInfo CaseStatusInfo::fromJson(const json::object &o) {
    CaseStatusInfo r;
    for (const auto &k : kCounterKeys) {
        const qint64 n = optStrictInt(jsonutil::member(o, k.key), k.key).value_or(0);
        if (k.field)
            r.*k.field = n;
    }
    return r;
}

PageCaseStatusInfo convertPageCaseStatus(const std::optional<CaseStatusInfo> &statusInfo) {
    const CaseStatusInfo info = statusInfo ? *statusInfo : CaseStatusInfo::fromJson(json::object());
    using S = LitigationStatus;
    using C = CaseStatusInfo;
    const Group pending{"待处置", &C::beforeDisposal, {{"待接单", std::nullopt, &C::caseSendStatus}}};
    const Group process{"处置中",
                        &C::disposal,
                        {{nullptr, S::pending, &C::caseSendStatus290},
                         {nullptr, S::mediateFirst, &C::litigation411},
                         {nullptr, S::register_, &C::litigation412},
                         {nullptr, S::noticeOfCourtOpening, &C::litigation420},
                         {nullptr, S::inCourt, &C::litigation421},
                         {nullptr, S::win, &C::litigation431},
                         {nullptr, S::judgmentTakesEffect, &C::litigation440},
                         {nullptr, S::executeCase, &C::execution520},
                         {nullptr, S::executePending, &C::execution500}}};
    const Group completed{"已完成",
                          &C::afterDisposal,
                          {{nullptr, S::compromise, &C::mediation},
                           {nullptr, S::withdrawalOfRepayment, &C::litigation494},
                           {nullptr, S::executionOfJudgment, &C::litigation496},
                           {nullptr, S::executionRepayment, &C::execution593},
                           {nullptr, S::disagreeToRegister, &C::litigation491},
                           {nullptr, S::lawsuitRejected, &C::litigation492},
                           {nullptr, S::withdrawalOfNonRepayment, &C::litigation493},
                           {nullptr, S::failed, &C::litigation495},
                           {nullptr, S::notExecuteCase, &C::execution591},
                           {nullptr, S::executionEnd, &C::execution592}}};
    return PageCaseStatusInfo{build(pending, info), build(process, info), build(completed, info)};
}
