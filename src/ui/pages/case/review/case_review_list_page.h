#pragma once
// The submitted reports of one case section with their review state: chips by review state with
// their counts, a grid of report cards, and the review detail in the side window on a card.
#include "ui/pages/case/case_list_slot.h"
#include "view_model/case/case_handle_type.h"
#include "view_model/review/case_review_list_model.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>

class QAbstractButton;
class QGridLayout;
class QScrollArea;
class QStackedLayout;
class QHBoxLayout;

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
    QList<QAbstractButton *> chips() const { return _chips; }
    QList<QAbstractButton *> cards() const { return _cards; }

    // The case tab rebuilt the page (a search was submitted): reload with its search text.
    void searchChanged();
    // Reloads when the case tab is shown and its search text is not the one last loaded.
    void caseTabRebuilt(bool caseTabShown) override;
    // The organisation choice changed: the search is cleared and the list reloaded.
    void companyChanged();
    // Reloads page 1 with the current search text (pull-down, retry, after the detail closes).
    void reload();
    // Opens the report of one row in the side window; the list reloads when it closes.
    void openDetail(int row);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString _loadedKeyword;
    void rebuildChips();
    void rebuildRows();
    void refresh(QString keyword);
    void chooseChip(std::optional<CaseReviewStatus> status);

    CaseReviewListModel *_model;
    SearchGetter _search;
    ClearSearch _clearSearch;
    QHBoxLayout *_chipBar;
    QList<QAbstractButton *> _chips;
    QList<QAbstractButton *> _cards;
    QStackedLayout *_stack;
    QScrollArea *_scroll;
    QWidget *_grid;
    QGridLayout *_gridLayout;
    QWidget *_stateView = nullptr;
    int _columns = 1;
};
