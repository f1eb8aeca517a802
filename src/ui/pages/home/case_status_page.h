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

class MyCasePage : public QWidget {
    Q_OBJECT
public:
    explicit MyCasePage(QWidget *parent = nullptr);
    int currentTab() const;
    void setCurrentTab(int index);

private:
    class QTabBar *_tabs;
    class QStackedWidget *_views;
};
