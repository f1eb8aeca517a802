#pragma once
// What the case tab shows: the section of the selected organisation, the status tab remembered per
// section, the debtor search text, and the jump requests the home page leaves in the tab model.
// No widgets: the case page draws it and the tests drive it headless.
#include "model/entity/company.h"
#include "view_model/case/case_handle_type.h"
#include "view_model/case/case_list_status.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <array>
#include <optional>

class TabModel;
class CompanySelectModel;

class CasePageModel : public QObject {
    Q_OBJECT
public:
    CasePageModel(TabModel *tabModel, CompanySelectModel *companies, QObject *parent = nullptr);

    // The sections an organisation type offers, left to right, and the one shown first; any other
    // type, or none, counts as a law firm.
    static QList<CaseHandleType> sectionsFor(std::optional<CompanyType> type);
    static CaseHandleType defaultSectionFor(std::optional<CompanyType> type);
    // The status tab titles of a section; none for repayment.
    static QStringList statusTitlesFor(CaseHandleType section);

    bool hasCompany() const;
    std::optional<Company> company() const;
    // The organisation chip: the name, or "请先加入机构" without one.
    QString companyChipText() const;
    QList<CaseHandleType> sections() const;
    std::optional<CaseHandleType> section() const { return _section; }
    int rememberedIndex(CaseHandleType section) const;
    // The status tab shown: the remembered index of the section (0 in repayment and before the first build).
    int statusIndex() const;
    QStringList statusTitles() const;
    bool hasStatusTabs() const { return _section && *_section != CaseHandleType::repayment; }
    // Never on "待接单" and never in the repayment section (its list has its own box).
    bool searchVisible() const { return hasStatusTabs() && statusIndex() != 0; }

    QString searchText() const { return _searchText; }
    // Typing: no rebuild.
    void setSearchText(const QString &text);
    // A list page's clear-search: empties the text without a rebuild.
    void clearSearch();
    // The box's submit: a rebuild, so the shown list reloads with the text.
    void submitSearch();

    // Every rebuild of the page: applies the jump requests, settles the section, then tells the page.
    void build();
    // A tap on a section tab.
    void selectSection(CaseHandleType section);
    // The status tab controller moved: remember it, empty the search and rebuild.
    void changeStatusIndex(int index);
    // The next-tab callbacks of the pending lists after a successful claim.
    void goNextPage(CaseStatus status);
    void externalMediationGoNextPage(ExternalMediationCaseStatus status);

    int buildCount() const { return _buildCount; }

signals:
    void rebuilt();
    void searchTextChanged(const QString &text);

private:
    void applyJumps();
    void onCompanyChanged();
    int *slot(CaseHandleType section);

    QPointer<TabModel> _tabModel;
    QPointer<CompanySelectModel> _companies;
    std::optional<CaseHandleType> _section;
    // litigation, execution, court mediation, external mediation
    std::array<int, 4> _indexes{0, 0, 0, 0};
    QString _searchText;
    int _buildCount = 0;
};
