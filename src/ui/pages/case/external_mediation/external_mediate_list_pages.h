#pragma once
// The external-mediation section of the case tab: "待接单" (offered packages, received by an
// administrator after the cooperation agreement) and, for "调解中" and "已完成", the organisation's
// packages on the left with the selected package's cases on the right. Every list sits on the
// recycling pull-to-refresh list (pull down or F5 to reload, the "more" footer for the next page).
// Below a page width of 760 the package pane gives way to a package chooser above the case table.
#include "ui/pages/case/case_list_slot.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/widget_row_list.h"
#include "view_model/case/external_mediation/external_mediation_list_models.h"

#include <QComboBox>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QStackedLayout;
class QVBoxLayout;
class CaseTableView;

using SearchGetter = std::function<QString()>;

// Rows of widgets whose controls Up and Down walk through, each scrolled into view; assistive
// technology sees the rows' own buttons.
class ControlRowList : public WidgetRowList {
    Q_OBJECT
public:
    explicit ControlRowList(QWidget *parent = nullptr);
    // Lays the rows out at once and scrolls back to where the list stood before they were laid anew
    // (a page appended, another package chosen), so the list does not jump to its top.
    void restoreScroll(int position);
    int scrollPosition() const;

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    int _pendingScroll = -1;
};

class ExternalMediatePendingListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    // onReceived moves the case tab to "调解中"; `company` is for tests.
    ExternalMediatePendingListPage(std::function<void()> onReceived, extmed::CompanyGetter company = {},
                                   QWidget *parent = nullptr);
    ~ExternalMediatePendingListPage() override;

    ExternalMediationPendingListModel *model() const { return _model; }
    // The pull-to-refresh list that holds the cards, and the busy, error and empty views too.
    WidgetRowList *list() const { return _list; }
    QList<QAbstractButton *> receiveButtons() const { return _receive; }
    // The card widgets, in package order.
    QList<QWidget *> cards() const { return _cards; }
    int columns() const { return _columns; }
    void caseTabRebuilt(bool caseTabShown) override;
    void refresh();
    // "接单" on the package of a card.
    void receive(int index);

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void rebuild();
    static int cardWidthFor(SettledLayout::Grid grid);
    ExternalMediationPendingListModel *_model;
    extmed::CompanyGetter _company;
    std::function<void()> _onReceived;
    ControlRowList *_list;
    QList<QWidget *> _cards;
    QList<QAbstractButton *> _receive;
    int _columns = 1;
    int _stateHeight = 0;
    SettledLayout *_relay = nullptr; // the cards laid anew once the size has settled
    void relayIfNeeded(int width);
};

class ExternalMediateCaseListPage;

// The package pane: one row per package, the selected one highlighted.
class ExternalMediateAssetListWidget : public QWidget {
    Q_OBJECT
public:
    ExternalMediateAssetListWidget(ExternalMediationAssetListModel *model, SearchGetter search,
                                   QWidget *parent = nullptr);
    QList<QAbstractButton *> rows() const { return _rows; }
    WidgetRowList *list() const { return _list; }
    void rebuild();

private:
    QPointer<ExternalMediationAssetListModel> _model;
    SearchGetter _search;
    ControlRowList *_list;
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
    CaseTableView *table() const { return _table; }
    // Whether the table is on screen (not a busy, error or empty view).
    bool tableShown() const;
    void refresh(bool isInit = true);
    void openDetail(int row);
    void openUpdate(int row);
    // A narrow pane leaves out the case status (the tab's own) and gives the rest the width.
    void setNarrow(bool narrow);

private:
    void rebuild();
    QPointer<ExternalMediationAssetListModel> _assets;
    ExternalMediationCaseListModel *_model;
    SearchGetter _search;
    extmed::CompanyGetter _company;
    int _listenerId = 0;
    QStackedLayout *_stack;
    QWidget *_tableBox;
    CaseTableView *_table;
    QWidget *_state = nullptr;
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
    // In a narrow window the packages are chosen here, above the case table.
    QComboBox *packageChooser() const { return _chooser; }
    bool isNarrow() const { return width() < kNarrowWidth; }
    static constexpr int kNarrowWidth = 760;
    void caseTabRebuilt(bool caseTabShown) override;
    // Reloads the packages with the search text (busy first when init).
    void refresh(bool init = false);

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    SettledLayout *_widthLayout = nullptr;
    void rebuild();
    void applyWidth();
    void syncChooser();
    ExternalMediationAssetListModel *_model;
    SearchGetter _search;
    extmed::CompanyGetter _company;
    QVBoxLayout *_layout;
    QWidget *_current = nullptr;
    QPointer<QWidget> _packageCard;
    QPointer<QWidget> _chooserRow;
    QPointer<QComboBox> _chooser;
    QPointer<ExternalMediateAssetListWidget> _assetPane;
    QPointer<ExternalMediateCaseListPage> _casePane;
};
