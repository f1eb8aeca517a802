/*
 * Keeps the case tab's section, status tab and search text, and brings them into agreement in
 * build(). Section taps, status tab moves, search submits, organisation changes and tab model
 * changes all end there: it applies the jump requests, corrects a section or index that does not
 * fit the organisation, then emits rebuilt(). Typing only emits searchTextChanged(). Each section
 * except repayment remembers its own status index in _indexes.
 */
#include "view_model/case/case_page_model.h"

#include "view_model/base/company_select_model.h"
#include "view_model/root/tab_model.h"

CasePageModel::CasePageModel(TabModel *tabModel, CompanySelectModel *companies, QObject *parent)
    : QObject(parent), _tabModel(tabModel), _companies(companies) {
    // Both models may be null; the page then simply gets no rebuilds from that side.
    if (_tabModel)
        connect(_tabModel, &TabModel::changed, this, &CasePageModel::build);
    if (_companies)
        connect(_companies, &BaseModel::changed, this, &CasePageModel::onCompanyChanged);
}

// An empty optional equals no enum value, so a missing type falls through to the last list. No
// list may be empty, since defaultSectionFor() takes the first entry.
QList<CaseHandleType> CasePageModel::sectionsFor(std::optional<CompanyType> type) {
    if (type == CompanyType::mediation)
        return {CaseHandleType::mediate, CaseHandleType::repayment};
    if (type == CompanyType::externalMediation)
        return {CaseHandleType::externalMediate};
    return {CaseHandleType::litigation, CaseHandleType::execution, CaseHandleType::repayment};
}

CaseHandleType CasePageModel::defaultSectionFor(std::optional<CompanyType> type) { return sectionsFor(type).first(); }

// The order is fixed: CaseListModel treats positions 0 to 2 as case states and position 3 as the
// review list.
QStringList CasePageModel::statusTitlesFor(CaseHandleType section) {
    switch (section) {
    case CaseHandleType::repayment:
        return {};
    case CaseHandleType::externalMediate:
        return {QStringLiteral("待接单"), QStringLiteral("调解中"), QStringLiteral("已完成"), QStringLiteral("案件审核")};
    default:
        return {QStringLiteral("待接单"), QStringLiteral("处置中"), QStringLiteral("已完成"), QStringLiteral("案件审核")};
    }
}

bool CasePageModel::hasCompany() const { return company().has_value(); }

std::optional<Company> CasePageModel::company() const {
    return _companies ? _companies->selectedCompany() : std::nullopt;
}

QString CasePageModel::companyChipText() const {
    const auto c = company();
    // An organisation with a missing or empty name also ends up with the placeholder text.
    const QString name = c && c->companyName ? *c->companyName : QString();
    return name.isEmpty() ? QStringLiteral("请先加入机构") : name;
}

QList<CaseHandleType> CasePageModel::sections() const {
    const auto c = company();
    return sectionsFor(c ? c->companyType() : std::nullopt);
}

// Points straight into _indexes so callers can read or write the entry. Repayment has none and
// gives null, which each caller has to check.
int *CasePageModel::slot(CaseHandleType section) {
    switch (section) {
    case CaseHandleType::litigation:
        return &_indexes[0];
    case CaseHandleType::execution:
        return &_indexes[1];
    case CaseHandleType::mediate:
        return &_indexes[2];
    case CaseHandleType::externalMediate:
        return &_indexes[3];
    case CaseHandleType::repayment:
        return nullptr;
    }
    return nullptr;
}

int CasePageModel::rememberedIndex(CaseHandleType section) const {
    const int *s = const_cast<CasePageModel *>(this)->slot(section);
    return s ? *s : 0;
}

int CasePageModel::statusIndex() const { return _section ? rememberedIndex(*_section) : 0; }

QStringList CasePageModel::statusTitles() const { return _section ? statusTitlesFor(*_section) : QStringList(); }

void CasePageModel::setSearchText(const QString &text) {
    // Equal text emits nothing, so a search box that writes the signalled text back does not start
    // a loop.
    if (text == _searchText)
        return;
    _searchText = text;
    emit searchTextChanged(_searchText);
}

void CasePageModel::clearSearch() { setSearchText(QString()); }

void CasePageModel::submitSearch() { build(); }

void CasePageModel::build() {
    // Jumps go first because they may change the section and index that the checks below then
    // verify. A litigation jump for a mediation organisation, for example, is turned back to its
    // default section, court mediation.
    applyJumps();
    if (hasCompany()) {
        if (!_section)
            _section = defaultSectionFor(company()->companyType());
        // A section the organisation does not offer (the list changed under it) falls back to the default.
        if (!sections().contains(*_section))
            _section = defaultSectionFor(company()->companyType());
        const int titles = int(statusTitles().size());
        // With four titles the indexes 0 to 3 stay and 4 becomes 0. The lower bound of 1 keeps
        // index 0 valid even where there are no titles.
        if (int *s = slot(*_section); s && (*s < 0 || *s >= std::max(titles, 1)))
            *s = 0;
    }
    // Raised before the signal, so receivers already see the new count. Both happen without an
    // organisation too.
    ++_buildCount;
    emit rebuilt();
}

void CasePageModel::applyJumps() {
    if (!_tabModel)
        return;
    // A case status jump wins over a litigation one. It moves remembered indexes only and leaves
    // the open section as it is.
    if (const auto status = _tabModel->getInitCaseStatus()) {
        switch (*status) {
        case CaseStatus::pending:
            _indexes[2] = 0;
            _indexes[0] = 0;
            _indexes[3] = 0;
            break;
        case CaseStatus::doing:
            _indexes[2] = 1;
            _indexes[3] = 1;
            break;
        case CaseStatus::completed:
            _indexes[2] = 2;
            _indexes[3] = 2;
            break;
        }
        return;
    }
    const auto lit = _tabModel->getInitLitigationStatus(false);
    if (!lit)
        return;
    // Three groups: the compromise states cause no jump, the listed running states open litigation
    // on tab 1, and whatever remains opens it on tab 2. inCourt therefore lands on "处置中". A newly
    // added state falls into the last group unless it is listed here.
    switch (*lit) {
    case LitigationStatus::compromiseBeforeCase:
    case LitigationStatus::compromiseBecauseCase:
    case LitigationStatus::compromiseBecauseExecute:
        return;
    case LitigationStatus::pending:
    case LitigationStatus::application:
    case LitigationStatus::mediateFirst:
    case LitigationStatus::register_:
    case LitigationStatus::filingAnnouncement:
    case LitigationStatus::judgmentAnnouncement:
    case LitigationStatus::noticeOfCourtOpening:
    case LitigationStatus::inCourt:
    case LitigationStatus::judgment:
    case LitigationStatus::win:
    case LitigationStatus::judgmentTakesEffect:
    case LitigationStatus::executeCase:
    case LitigationStatus::executePending:
        _section = CaseHandleType::litigation;
        _indexes[0] = 1;
        return;
    default:
        _section = CaseHandleType::litigation;
        _indexes[0] = 2;
        return;
    }
}

void CasePageModel::selectSection(CaseHandleType section) {
    _section = section;
    build();
}

// The index is stored unchecked; build() resets it to 0 if it is out of range while an
// organisation is selected.
void CasePageModel::changeStatusIndex(int index) {
    if (!_section)
        return;
    if (int *s = slot(*_section))
        *s = index;
    // Must precede build(), so the page is rebuilt with the empty text and not the old search.
    clearSearch();
    build();
}

// A completed case has no next tab here, so that status changes nothing.
void CasePageModel::goNextPage(CaseStatus status) {
    if (!hasStatusTabs())
        return;
    if (status == CaseStatus::pending)
        changeStatusIndex(1);
    else if (status == CaseStatus::doing)
        changeStatusIndex(2);
}

void CasePageModel::externalMediationGoNextPage(ExternalMediationCaseStatus status) {
    if (!hasStatusTabs())
        return;
    // The states sit in tab order, so adding 1 gives the next tab: pending (0) leads to 1,
    // completed (2) to 3, the review tab.
    changeStatusIndex(static_cast<int>(status) + 1);
}

// Puts the section back to the type's own one, even if the user had opened another. Without an
// organisation or a known type nothing changes and no rebuild follows.
void CasePageModel::onCompanyChanged() {
    const auto c = company();
    if (!c)
        return;
    const auto type = c->companyType();
    if (!type)
        return;
    switch (*type) {
    case CompanyType::mediation:
        _section = CaseHandleType::mediate;
        break;
    case CompanyType::lawFirm:
        _section = CaseHandleType::litigation;
        break;
    case CompanyType::externalMediation:
        _section = CaseHandleType::externalMediate;
        break;
    }
    build();
}
