#pragma once
// The address book, the third tab of the main window: a column of the member search entry "查询",
// four fixed entries ("加入机构", "创建律所", "创建调解机构", "申请历史") and one entry per
// organisation of the user, and beside it the
// view of the chosen entry. The page owns the user's address book (AddressListModel) and reloads it
// when the tab is chosen, on a pull-down or F5, and after an organisation's profile changed something.
#include "model/entity/company_review_info.h"
#include "ui/pages/address_list/create/create_company_controller.h"
#include "view_model/address_list/address_list_model.h"
#include "view_model/root/tab_model.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QListView;
class QScrollArea;
class QStackedWidget;
class QStandardItemModel;
class RefreshListView;

class AddressBookPage : public QWidget {
    Q_OBJECT
public:
    // The four fixed entries come first; organisation i is entry kFirstCompany + i.
    static constexpr int kJoin = 0;
    static constexpr int kCreateLawFirm = 1;
    static constexpr int kCreateMediation = 2;
    static constexpr int kHistory = 3;
    static constexpr int kFirstCompany = 4;

    // tabModel: the main window's tab model, whose changes to tab 2 reload the book; without one, the
    // open main window's is used, if any.
    explicit AddressBookPage(TabModel *tabModel = nullptr, QWidget *parent = nullptr);
    ~AddressBookPage() override;

    // The mounted address book (the newest, when several are), or null.
    static AddressBookPage *addressBookPageKey();

    // Shows the creation form again with the data of an earlier application: the external-mediation
    // form for an application of that type, else the law-firm form.
    void showCreateCompany(const CompanyCreateInfo &info);
    // A refused creation sent again (from the history or from its notice): the main window's address
    // book tab comes forward with its creation form filled in.
    static void resubmitCreation(const CompanyCreateInfo &info);

    AddressListModel *model() const { return _model; }
    // The entry shown (null before the first load ended).
    std::optional<int> selectedIndex() const;
    // The organisation shown, when an organisation's entry is selected.
    std::optional<QString> selectedCompanyId() const { return _selectedCompanyId; }
    const std::optional<CompanyCreateInfo> &resubmitInfo() const { return _resubmitInfo; }
    CreateCompanyController *lawFirmController() { return &_lawFirmController; }
    CreateCompanyController *externalMediationController() { return &_externalMediationController; }

    // What a click (or Enter) on entry k does: nothing for the shown entry; with unsubmitted data in a
    // creation form, the question "当前页面存在未提交的数据，是否要切换页面。" first.
    QCoro::Task<void> tapEntry(int index);
    // Reloads without the busy view (tab change, the organisation profile).
    void refresh();
    // A pull-down or F5: reloads and shows the failure as a toast.
    void pullRefresh();

    QWidget *currentView() const { return _view; }
    // The entry "查询" at the top of the column, which opens the member search.
    QWidget *searchEntry() const { return _searchEntry; }
    void openMemberSearch();
    QListView *fixedEntries() const { return _fixedList; }
    RefreshListView *companyEntries() const { return _companyList; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void rebuildEntries();
    void showView(bool recreate);
    QWidget *makeView(int index) const;
    int resolvedIndex() const;
    void select(int index);

    AddressListModel *_model;
    QPointer<TabModel> _tabModel;
    TabModel::ListenerHandle _tabListener;
    CreateCompanyController _lawFirmController;
    CreateCompanyController _externalMediationController;
    std::optional<CompanyCreateInfo> _resubmitInfo;
    // The selection: a fixed entry by its index, an organisation by its id (so that a reload that
    // reorders or shortens the list keeps the same organisation, or falls back to the first one).
    std::optional<int> _selectedFixed;
    std::optional<QString> _selectedCompanyId;
    int _shownIndex = -1;
    std::optional<QString> _shownCompanyId;

    QStackedWidget *_stack;
    QWidget *_body;
    QScrollArea *_columnScroll;
    QWidget *_busy;
    QListView *_fixedList;
    QStandardItemModel *_fixedItems;
    RefreshListView *_companyList;
    QStandardItemModel *_companyItems;
    QWidget *_viewHost;
    QWidget *_searchEntry;
    QPointer<QWidget> _view;
};
