#pragma once
// The case tab: the sections of the selected organisation, the status tabs of each with their lists,
// the debtor search, the organisation chip and, over the lists, the receive-order notice. Without an
// organisation the whole tab is the list of cooperation cases.
#include "ui/pages/case/case_list_slot.h"
#include "view_model/case/case_page_model.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class CompanySelectModel;
class TabModel;
class QStackedWidget;
class QHBoxLayout;
class StatusChipBar;
class CaseSearchWidget;
class ReceiveOrderInfoSettingsNotify;
class VirtualCasePage;

// A section tab of the title row: its text at 17 points and, when shown, the blue half-disc below.
class CaseSectionTab : public QAbstractButton {
    Q_OBJECT
public:
    CaseSectionTab(const QString &text, QWidget *parent = nullptr);
    void setCurrent(bool current);
    bool isCurrent() const { return _current; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    bool _current = false;
};

class CasePage : public QWidget {
    Q_OBJECT
public:
    // The main window's tab model and the application's organisation choice unless given.
    explicit CasePage(TabModel *tabModel = nullptr, CompanySelectModel *companies = nullptr, QWidget *parent = nullptr);
    ~CasePage() override;

    CasePageModel *model() const { return _model; }
    VirtualCasePage *virtualPage() const { return _virtual; }
    QList<CaseSectionTab *> sectionTabs() const { return _sectionTabs; }
    QAbstractButton *companyChip() const { return _chip; }
    StatusChipBar *statusTabs() const { return _statusTabs; }
    CaseSearchWidget *searchBox() const { return _search; }
    ReceiveOrderInfoSettingsNotify *notice() const { return _notice; }
    QWidget *titleBar() const { return _titleBar; }
    // The list page of a status tab of the section shown, or null while it was never shown.
    QWidget *listPage(int tabIndex) const;
    QWidget *currentListPage() const;

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void render();
    void renderSections();
    void renderList();
    CaseListContext contextFor(int tabIndex);
    QWidget *makeList(int tabIndex);

    QPointer<TabModel> _tabModel;
    CompanySelectModel *_companies;
    CasePageModel *_model;
    QStackedWidget *_stack;
    VirtualCasePage *_virtual = nullptr;
    QWidget *_workbench;
    QWidget *_titleBar;
    QHBoxLayout *_sectionRow;
    QList<CaseSectionTab *> _sectionTabs;
    QList<QWidget *> _sectionDividers;
    QList<CaseHandleType> _shownSections;
    QAbstractButton *_chip;
    QWidget *_statusRow;
    StatusChipBar *_statusTabs;
    CaseSearchWidget *_search;
    QWidget *_body;
    QStackedWidget *_lists = nullptr;
    std::optional<CaseHandleType> _listsSection;
    QList<QWidget *> _listSlots;
    ReceiveOrderInfoSettingsNotify *_notice = nullptr;
};
