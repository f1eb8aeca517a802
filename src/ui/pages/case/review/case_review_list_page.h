#pragma once
// The submitted reports of one case section with their review state: the review toolbar's chips by
// review state with their counts, a grid of report cards on the recycling pull-to-refresh list
// (pull-down and F5 reload, the "more" footer loads the next page), and the review detail in the side
// window on a card.
#include "ui/pages/case/case_list_slot.h"
#include "ui/widgets/refresh_list_view.h"
#include "view_model/case/case_handle_type.h"
#include "view_model/case/review/case_review_list_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QStackedLayout;
class CaseReviewFilterToolbar;
template <class T>
class ItemListAdapter;

// The report cards: as many 270-wide columns as fit, 20 apart, each card 78 high.
class SettledLayout;

class CaseReviewGridView : public RefreshListView {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 270;
    static constexpr int kCardHeight = 78;
    static constexpr int kGap = 20;

    explicit CaseReviewGridView(QWidget *parent = nullptr);
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    // The columns follow the width once it has settled.
    SettledLayout *_widthLayout = nullptr;

    void relayout();
    int _columns = 1;
};

// The last status tab ("案件审核") of every section of the case tab.
class CaseReviewListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    using SearchGetter = std::function<QString()>;
    using ClearSearch = std::function<void()>;

    // `company` is for tests; the page otherwise follows the application-wide organisation choice.
    CaseReviewListPage(CaseHandleType handleType, SearchGetter search, ClearSearch clearSearch,
                       CaseReviewListModel::CompanyGetter company = {}, QWidget *parent = nullptr);
    ~CaseReviewListPage() override;

    CaseReviewListModel *model() const { return _model; }
    CaseReviewFilterToolbar *toolbar() const { return _toolbar; }
    // The review-state chips, "全部" first.
    QList<QAbstractButton *> chips() const;
    CaseReviewGridView *grid() const { return _grid; }
    // The error or empty view while one is shown, else null.
    QWidget *stateView() const { return _stateView; }

    // The case tab rebuilt the page (a search was submitted): reload with its search text.
    void searchChanged();
    // Reloads when the case tab is shown and its search text is not the one last loaded.
    void caseTabRebuilt(bool caseTabShown) override;
    // The organisation choice changed: the search is cleared and the list reloaded.
    void companyChanged();
    // Reloads page 1 with the current search text (pull-down, F5, retry, after the detail closes).
    void reload();
    // Opens the report of one row in the side window; the list reloads when it closes.
    void openDetail(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString searchText() const { return _search ? _search() : QString(); }
    void refresh(QString keyword);
    void loadMore();
    void chooseChip(std::optional<CaseReviewStatus> status);
    void modelChanged();

    QString _loadedKeyword;
    CaseReviewListModel *_model;
    SearchGetter _search;
    ClearSearch _clearSearch;
    CaseReviewFilterToolbar *_toolbar;
    QStackedLayout *_stack;
    CaseReviewGridView *_grid;
    QWidget *_gridArea;
    ItemListAdapter<CaseReviewItemData> *_adapter;
    QWidget *_stateView = nullptr;
    bool _appending = false;
};
