#pragma once
// The external-mediation section of the case tab: "待接单" (offered packages, received by an
// administrator after the cooperation agreement) and, for "调解中" and "已完成", the organisation's
// packages on the left with the selected package's cases on the right.
#include "ui/pages/case/case_list_slot.h"
#include "view_model/external_mediation/external_mediation_list_models.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QGridLayout;
class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

using SearchGetter = std::function<QString()>;

// A vertical scroll of rows that loads the next page when scrolled to its end and reloads on F5.
class PagedScrollArea : public QWidget {
    Q_OBJECT
public:
    explicit PagedScrollArea(QWidget *parent = nullptr);
    QScrollArea *scroll() const { return _scroll; }
    QWidget *content() const { return _content; }
    std::function<void()> onRefresh;
    std::function<void()> onLoadMore;

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    // Up and Down move the focus to the previous or next row's control, scrolled into view.
    bool moveFocus(int step);
    QScrollArea *_scroll;
    QWidget *_content;
};

class ExternalMediatePendingListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    // onReceived moves the case tab to "调解中"; `company` is for tests.
    ExternalMediatePendingListPage(std::function<void()> onReceived, extmed::CompanyGetter company = {},
                                   QWidget *parent = nullptr);
    ~ExternalMediatePendingListPage() override;

    ExternalMediationPendingListModel *model() const { return _model; }
    QList<QAbstractButton *> receiveButtons() const { return _receive; }
    void caseTabRebuilt(bool caseTabShown) override;
    void refresh();
    // "接单" on the package of a card.
    void receive(int index);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void rebuild();
    ExternalMediationPendingListModel *_model;
    extmed::CompanyGetter _company;
    std::function<void()> _onReceived;
    QStackedLayout *_stack;
    PagedScrollArea *_list;
    QGridLayout *_grid;
    QWidget *_state = nullptr;
    QList<QWidget *> _cards;
    QList<QAbstractButton *> _receive;
    int _columns = 1;
};

class ExternalMediateCaseListPage;

// The package pane: one row per package, the selected one highlighted.
class ExternalMediateAssetListWidget : public QWidget {
    Q_OBJECT
public:
    ExternalMediateAssetListWidget(ExternalMediationAssetListModel *model, SearchGetter search,
                                   QWidget *parent = nullptr);
    QList<QAbstractButton *> rows() const { return _rows; }
    void rebuild();

private:
    QPointer<ExternalMediationAssetListModel> _model;
    SearchGetter _search;
    PagedScrollArea *_list;
    QVBoxLayout *_column;
    QList<QAbstractButton *> _rows;
};

// The case pane: the selected package's cases as a table with "查看" and, while mediating, "更新".
class ExternalMediateCaseListPage : public QWidget {
    Q_OBJECT
public:
    ExternalMediateCaseListPage(ExternalMediationAssetListModel *assets, SearchGetter search,
                                extmed::CompanyGetter company, QWidget *parent = nullptr);
    ~ExternalMediateCaseListPage() override;
    ExternalMediationCaseListModel *model() const { return _model; }
    QList<QAbstractButton *> viewButtons() const { return _view; }
    QList<QAbstractButton *> updateButtons() const { return _update; }
    void refresh(bool isInit = true);
    void openDetail(int row);
    void openUpdate(int row);

private:
    void rebuild();
    QPointer<ExternalMediationAssetListModel> _assets;
    ExternalMediationCaseListModel *_model;
    SearchGetter _search;
    extmed::CompanyGetter _company;
    int _listenerId = 0;
    QStackedLayout *_stack;
    QWidget *_table;
    PagedScrollArea *_list;
    QVBoxLayout *_rowsColumn;
    QWidget *_state = nullptr;
    QList<QWidget *> _rows;
    QList<QAbstractButton *> _view, _update;
};

class ExternalMediateListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    ExternalMediateListPage(ExternalMediationCaseStatus status, SearchGetter search,
                            extmed::CompanyGetter company = {}, QWidget *parent = nullptr);
    ~ExternalMediateListPage() override;

    ExternalMediationAssetListModel *model() const { return _model; }
    ExternalMediateAssetListWidget *assetPane() const { return _assetPane; }
    ExternalMediateCaseListPage *casePane() const { return _casePane; }
    void caseTabRebuilt(bool caseTabShown) override;
    // Reloads the packages with the search text (busy first when init).
    void refresh(bool init = false);

private:
    void rebuild();
    ExternalMediationAssetListModel *_model;
    SearchGetter _search;
    extmed::CompanyGetter _company;
    QVBoxLayout *_layout;
    QWidget *_current = nullptr;
    QPointer<ExternalMediateAssetListWidget> _assetPane;
    QPointer<ExternalMediateCaseListPage> _casePane;
};
