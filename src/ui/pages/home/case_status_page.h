#pragma once
// The litigation counters of the selected organisation in two groups; a click on a tile with cases
// closes the page with that stage. F5 reloads.
#include <QWidget>

#include "model/entity/case_litigation_status.h"

class CaseStatusModel;
template <typename M>
class ProviderWidget;
class StatusTileGrid;

class CaseStatusPage : public QWidget {
    Q_OBJECT
public:
    explicit CaseStatusPage(QWidget *parent = nullptr);
    CaseStatusModel *model() const;
    QList<StatusTileGrid *> grids() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *build(CaseStatusModel *m, QWidget *current);
    ProviderWidget<CaseStatusModel> *_provider;
};

class AddressListModel;
class RefreshListView;

// "案件状态" with the tabs "诉讼", "执行" and "调解": the first lists the user's organisations from
// his address book (busy, error with "重试", empty, or the list with its pull-down).
class MyCasePage : public QWidget {
    Q_OBJECT
public:
    explicit MyCasePage(QWidget *parent = nullptr);
    int currentTab() const;
    void setCurrentTab(int index);
    AddressListModel *model() const;
    // The first tab's list; null while it shows a busy, error or empty view.
    RefreshListView *organisationList() const;

private:
    QWidget *buildOrganisations(AddressListModel *m, QWidget *current);
    class QTabBar *_tabs;
    class QStackedWidget *_views;
    ProviderWidget<AddressListModel> *_organisations;
};
