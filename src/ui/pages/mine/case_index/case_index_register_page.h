#pragma once
// A law firm's case-index registrations of one chosen month: the add row, the year choice beside the
// strip of months, and the month's registrations as cards in as many columns as the width allows. A
// card that may still be edited, or the add row for this month or a later one, opens the form.
#include <QAbstractButton>
#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/widgets/provider_widget.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/settled_layout.h"
#include "view_model/mine/case_index/case_index_register_model.h"

class QLabel;
class QPropertyAnimation;
class QScrollArea;
class RippleWidget;
template <class T>
class ItemListAdapter;

// One cell of the month strip: 52 by 52, the chosen month white inside a blue circle.
class MonthCell : public QAbstractButton {
    Q_OBJECT
public:
    MonthCell(int month, QWidget *parent = nullptr);
    int month() const { return _month; }
    void setChosen(bool chosen);
    bool chosen() const { return _chosen; }
    QSize sizeHint() const override { return {52, 52}; }

protected:
    void paintEvent(QPaintEvent *) override;
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    int _month;
    bool _chosen = false;
};

// At an end of the month strip while more months lie beyond it: tells that the strip scrolls, and
// scrolls it by a click.
class StripArrow : public QAbstractButton {
    Q_OBJECT
public:
    StripArrow(bool later, QWidget *parent = nullptr);
    bool later() const { return _later; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    bool _later;
};

// The registrations as cards in a grid (columns of at least 296, 20 apart).
class CaseIndexCardList : public RefreshListView {
    Q_OBJECT
public:
    static constexpr int kMinColumnWidth = 296;
    static constexpr int kGap = 20;
    static constexpr int kCardHeight = 116;

    explicit CaseIndexCardList(QWidget *parent = nullptr);
    // A list area W wide (the scroll bar's room not taken off) shows ⌊W ÷ 296⌋ columns, at least one.
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    void layCells(SettledLayout::Grid grid);
    SettledLayout *_cells = nullptr;
    int _columns = 1;
};

class CaseIndexRegisterPage : public QWidget {
    Q_OBJECT
public:
    // `today` is read at every rebuild (tests pass their own day).
    explicit CaseIndexRegisterPage(std::function<QDate()> today = {}, QWidget *parent = nullptr);

    CaseIndexRegisterModel *model() const { return _provider->model(); }
    QWidget *content() const { return _provider->content(); }
    int selectedYear() const { return _selectedYear; }
    int selectedMonth() const { return _selectedMonth; }
    RippleWidget *addRow() const { return _addRow; }
    RippleWidget *yearButton() const { return _yearButton; }
    MonthCell *monthCell(int month) const { return _months.value(month - 1); }
    QScrollArea *monthStrip() const { return _strip; }
    // The card grid; null while the busy, error or empty view shows.
    CaseIndexCardList *cardList() const;
    // Whether the add row reacts: the chosen month is this month or a later one.
    bool canAdd() const;

    void selectYear(int year);
    void selectMonth(int month);
    QCoro::Task<void> showYearPicker();
    // Opens the form for a card (only an editable one) or for a new registration of the chosen month.
    QCoro::Task<void> editCaseIndex(int row);
    QCoro::Task<void> addCaseIndex();

    // The arrow at an end of the month strip, shown while months lie beyond that end.
    QAbstractButton *stripArrow(bool later) const { return later ? _laterArrow : _earlierArrow; }
    // Whether a month's cell is wholly in the strip's view.
    bool monthInView(int month) const;

protected:
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *build(CaseIndexRegisterModel *m, QWidget *current);
    QWidget *buildMonthRow();
    void refreshChoices();
    void scrollToMonth(int month, bool animated);
    void animateStripTo(int value);
    void placeStripArrows();
    QDate today() const;

    std::function<QDate()> _today;
    int _selectedYear;
    int _selectedMonth;
    bool _stripPlaced = false;
    RippleWidget *_addRow = nullptr;
    RippleWidget *_yearButton = nullptr;
    QLabel *_yearLabel = nullptr;
    QScrollArea *_strip = nullptr;
    QAbstractButton *_earlierArrow = nullptr;
    QAbstractButton *_laterArrow = nullptr;
    QPointer<QPropertyAnimation> _stripAnimation;
    QList<MonthCell *> _months;
    ItemListAdapter<CaseIndexInfo> *_adapter = nullptr;
    ProviderWidget<CaseIndexRegisterModel> *_provider = nullptr;
};

namespace caseindexpage {
// The text of a card's region: province and city, and the county when there is one, joined by "-".
QString regionText(const CaseIndexInfo &info);
} // namespace caseindexpage
