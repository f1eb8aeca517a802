/*
 * Loads one tab of a case section. reload() takes a snapshot of the search text, clears the chosen
 * chips and filter, then runs the counts and the first rows side by side; the apply methods store
 * one choice and refresh the rows alone. loadData() picks the service call by section first and
 * tab second, and turns every answer into CaseListRow, so packages, debtors, reviews and
 * repayments share one row shape. Tabs 0 to 2 stand for case states, tab 3 for the review list.
 */
#include "view_model/case/case_list_model.h"

#include "net/service/case_service.h"
#include "net/service/litigation_service.h"
#include "net/service/mediate_service.h"
#include "util/string_utils.h"
#include "view_model/base/company_select_model.h"

namespace {
std::optional<Company> selected() { return CompanySelectModel::sCompany(); }
// Read at the start of each load, so a request carries the organisation selected at that moment;
// null when none is selected.
std::optional<QString> companyId() {
    const auto c = selected();
    return c ? std::optional<QString>(c->id) : std::nullopt;
}
// Null in two cases: no organisation is selected, or the selected one has no role.
std::optional<QString> role() {
    const auto c = selected();
    return c ? c->role : std::nullopt;
}
// An empty search box must reach the services as "no value", not as an empty string to match.
std::optional<QString> orNull(const QString &s) { return s.isEmpty() ? std::nullopt : std::optional<QString>(s); }
QString text(const std::optional<QString> &s) { return s.value_or(QString()); }
QString line(const QString &label, const QString &value) { return label + QStringLiteral("：") + value; }

// Shared by external mediation and by litigation and execution, whose rows are packages, not
// single cases. The status stays empty because a package row shows no state.
CaseListRow packageRow(const CaseAssetPackageInfo &p) {
    return CaseListRow{text(p.id), text(p.pkgName),
                       {line(QStringLiteral("债权方"), text(p.creditorName)),
                        line(QStringLiteral("案件数量"), QString::number(p.pkgSize) + QStringLiteral("件")),
                        line(QStringLiteral("件均标的额"), StringUtils::formatAmount(p.averageDisposalAmount) + QStringLiteral("元")),
                        line(QStringLiteral("管辖区域"), text(p.jurisdictions))},
                       QString()};
}
CaseListRow mediateRow(const MediateInfo &m) {
    return CaseListRow{m.mediateId, text(m.debtorName),
                       {line(QStringLiteral("债权方"), text(m.creditorName)),
                        line(QStringLiteral("标的额"), StringUtils::formatAmount(m.disposalAmount) + QStringLiteral("元")),
                        line(QStringLiteral("管辖区域"), text(m.jurisdictions))},
                       getMediateStatusDescription(m.mediationStatus)};
}
// Looks the state up in the shared table; a missing state, or one the table does not hold, gives
// an empty text and so a row without a status.
QString reviewText(std::optional<CaseReviewStatus> s) {
    for (const auto &row : kCaseReviewStatusTable)
        if (s && row.value == *s)
            return QString::fromUtf8(row.text);
    return QString();
}
} // namespace

CaseListModel::CaseListModel(CaseHandleType section, int tabIndex, std::function<QString()> searchText,
                             QObject *parent)
    : BaseRefreshListModel<CaseListRow>(parent), _section(section), _tabIndex(tabIndex),
      _searchText(std::move(searchText)) {
    // False for court mediation alone; execution, external mediation and repayment count as
    // litigation here too. reload() and applyFilter() replace the whole filter and therefore set
    // this flag again.
    _filter.isLitigation = section != CaseHandleType::mediate;
}

// The order of the tests matters. Repayment has no status tabs, so its tab index must not be
// looked at; the review tab is tested before external mediation because that section has review
// chips on tab 3 but none on tabs 0 to 2. Litigation on tab 1 ends at caseStage.
CaseListModel::ChipKind CaseListModel::chipKind() const {
    if (_section == CaseHandleType::repayment)
        return ChipKind::repayment;
    if (_tabIndex == 3)
        return ChipKind::review;
    if (_section == CaseHandleType::externalMediate)
        return ChipKind::none;
    return ChipKind::caseStage;
}

// Tab 1 gives "1"; the review tab is no case state and gives null. The range check also keeps the
// cast below within the three states.
std::optional<QString> CaseListModel::statusCode() const {
    if (_tabIndex < 0 || _tabIndex > 2)
        return std::nullopt;
    return caseStatusCode(static_cast<CaseStatus>(_tabIndex));
}

QCoro::Task<void> CaseListModel::reload() {
    _loadedCompanyId = text(companyId());
    // Later pages reuse this text, so typing between page 1 and page 2 does not mix two searches
    // in one list.
    _loadedSearch = _searchText ? _searchText() : QString();
    // A new organisation or search starts from all cases: the chosen chip belongs to the old counts.
    _filter = CaseSearchCondition();
    _filter.isLitigation = _section != CaseHandleType::mediate;
    _repaymentStatus.reset();
    _reviewStatus.reset();
    QPointer<CaseListModel> self(this);
    // A QCoro task starts when it is called, so the counts request is already under way while the
    // rows load. Awaiting it last keeps reload() unfinished until both are done; a failed counts
    // request is caught inside loadCounts() and does not surface here.
    auto counts = loadCounts();
    co_await initData();
    co_await std::move(counts);
}

QCoro::Task<void> CaseListModel::applyFilter(CaseSearchCondition filter) {
    _filter = std::move(filter);
    // The caller's filter may carry another value; the section alone decides this flag.
    _filter.isLitigation = _section != CaseHandleType::mediate;
    // The options show what narrows the list now: the chosen ones ticked, the rest not.
    if (_condition) {
        const auto untick = [](auto &list) {
            for (auto &o : list)
                o.selected = false;
        };
        untick(_condition->projectList);
        untick(_condition->creditors);
        untick(_condition->areas);
        untick(_condition->litigationStatusList);
        untick(_condition->mediateStatusList);
        // Has to follow the unticking, which would otherwise wipe the ticks of the new choice.
        _condition->merge(&_filter);
    }
    co_await refresh(true);
}

// Null lifts the narrowing. The choice is stored before the refresh because loadData() reads it
// from the member.
QCoro::Task<void> CaseListModel::applyRepaymentStatus(std::optional<CaseRepaymentStatus> status) {
    _repaymentStatus = status;
    co_await refresh(true);
}

QCoro::Task<void> CaseListModel::applyReviewStatus(std::optional<CaseReviewStatus> status) {
    _reviewStatus = status;
    co_await refresh(true);
}

QCoro::Task<void> CaseListModel::loadCounts() {
    QPointer<CaseListModel> self(this);
    // Each call takes the next number, and an answer is kept only while its number is still the
    // latest. If load 1 is slow and load 2 starts meanwhile, the answer to 1 finds the counter at
    // 2 and is dropped.
    const auto generation = ++_countsGeneration;
    const auto org = companyId();
    const auto search = orNull(_loadedSearch);
    try {
        switch (chipKind()) {
        case ChipKind::none:
            co_return;
        case ChipKind::caseStage: {
            CaseSearchCondition c;
            // Court mediation accepts a null organisation, while the litigation call takes a plain
            // string and gets an empty one instead.
            if (_section == CaseHandleType::mediate)
                c = co_await mediateService().getFilterCondition(org, statusCode());
            else
                c = co_await caseService().getFilterCondition(std::nullopt, execution(), text(org), role(), statusCode());
            // The self test must come first: the model may have been destroyed during the wait,
            // and the counter is one of its members.
            if (!self || generation != _countsGeneration)
                co_return;
            // The tab index is a valid state here, since chipKind() has already sent tab 3 to the
            // review branch.
            c.caseStatus = static_cast<CaseStatus>(_tabIndex);
            _condition = std::move(c);
            break;
        }
        case ChipKind::repayment: {
            const auto c = selected();
            auto r = co_await caseService().getRepaymentSearchCondition(c ? c->businessType : std::nullopt, org, search);
            if (!self || generation != _countsGeneration)
                co_return;
            _repayment = std::move(r);
            break;
        }
        case ChipKind::review: {
            QList<CaseReviewCountInfo> counts;
            if (_section == CaseHandleType::mediate)
                counts = co_await mediateService().getMediateReviewCondition(org);
            else if (_section == CaseHandleType::externalMediate)
                counts = co_await mediateService().getExternalMediationReviewCondition(org, role());
            else
                counts = co_await caseService().findPageCount(execution(), text(org));
            if (!self || generation != _countsGeneration)
                co_return;
            _reviewCounts = std::move(counts);
            break;
        }
        }
    } catch (...) {
        // The chips keep their last counts; the list shows its own error.
        co_return;
    }
    // Reached only when fresh counts were stored, so the chips can update without waiting for the
    // rows.
    notifyListeners();
}

// Members are read before each co_await and only locals after it, so the code that builds the rows
// does not touch the model once the answer is in. Keep to that when adding a branch.
QCoro::Task<QList<CaseListRow>> CaseListModel::loadData(int pageNum) {
    const auto org = companyId();
    const auto search = orNull(_loadedSearch);
    QList<CaseListRow> rows;
    // Comes before the tab test because repayment has a single list, whatever tab index the model
    // was given.
    if (_section == CaseHandleType::repayment) {
        const auto c = selected();
        const auto code = getCaseRepaymentStatusCode(_repaymentStatus);
        const auto list = co_await caseService().getRepaymentList(c ? c->businessType : std::nullopt, org, pageNum,
                                                                  search, code);
        for (const auto &r : list)
            rows.append(CaseListRow{text(r.caseId), text(r.debtorName),
                                    {line(QStringLiteral("债权方"), text(r.creditorName)),
                                     line(QStringLiteral("约定还款"), StringUtils::formatAmount(r.agreedRepaymentAmount) + QStringLiteral("元")),
                                     line(QStringLiteral("约定还款日"), text(r.agreedRepaymentDate))},
                                    getCaseRepaymentStatusDesc(r.repaymentStatus)});
        co_return rows;
    }
    // The enum's numeric value is sent as text, so the values of CaseReviewStatus are part of the
    // request format. Null means no review chip is chosen.
    const auto reviewCode = _reviewStatus ? std::optional<QString>(QString::number(int(*_reviewStatus))) : std::nullopt;
    if (_tabIndex == 3) {
        if (_section == CaseHandleType::mediate) {
            const auto page = co_await mediateService().getCaseReviewList(search, org, pageNum, reviewCode);
            for (const auto &m : page.content)
                rows.append(CaseListRow{m.mediateId, text(m.debtorName), {line(QStringLiteral("债权方"), text(m.creditorName))},
                                        reviewText(m.reviewStatus)});
        } else if (_section == CaseHandleType::externalMediate) {
            const auto list = co_await mediateService().getExternalMediationReviewList(search, org, pageNum, reviewCode, role());
            for (const auto &r : list)
                rows.append(CaseListRow{text(r.id), text(r.debtorName), {line(QStringLiteral("更新进度"), text(r.stageText))},
                                        reviewText(r.reviewStatus)});
        } else {
            // Litigation and execution share this call; the execution() flag tells them apart.
            const auto list = co_await litigationService().getCaseReviewList(search, execution(), org, pageNum, reviewCode);
            for (const auto &r : list)
                rows.append(CaseListRow{text(r.id), text(r.debtorName),
                                        {line(QStringLiteral("更新进度"), r.getStatusDesc()),
                                         line(QStringLiteral("提交时间"), text(r.createTime))},
                                        reviewText(r.reviewStatus)});
        }
        co_return rows;
    }
    // The stored filter is not sent here: these tabs offer no chips, so state and search text are
    // what narrows the list.
    if (_section == CaseHandleType::externalMediate) {
        const auto list = co_await mediateService().getExternalMediationList(org, pageNum, role(), search, statusCode());
        for (const auto &p : list)
            rows.append(packageRow(p));
        co_return rows;
    }
    // Works on a copy, so tab state, organisation and search text do not leak into _filter, which
    // holds only what the user chose and is handed out by filter().
    CaseSearchCondition sent = _filter;
    sent.caseStatus = static_cast<CaseStatus>(_tabIndex);
    sent.lawyerCoId = org;
    sent.likeStr = search;
    if (_section == CaseHandleType::mediate) {
        const auto page = co_await mediateService().filterMediateInfo(pageNum, sent.toMediateJson());
        for (const auto &m : page.content)
            rows.append(mediateRow(m));
        co_return rows;
    }
    json::object example = sent.toLitigationJson();
    // The page size is given explicitly in this call alone; the other row requests send just the
    // page number.
    const auto list = co_await caseService().filterAssetPackages(execution(), pageNum, kPageSize, role(), example,
                                                                 std::nullopt);
    for (const auto &p : list)
        rows.append(packageRow(p));
    co_return rows;
}
