#pragma once
// A list of painted cards with pull-to-refresh and load-more. Only the rows on screen are painted
// (model/view, uniform row heights unless a list turns them off), so 100000 cards scroll as smoothly
// as 100. It is dragged with the mouse as well as the wheel; F5 refreshes from the keyboard.
#include <QListView>
#include <QScroller>

#include "view_model/base/refresh_controller.h"

class QLabel;
class SettledLayout;

class RefreshListView : public QListView, public RefreshController {
    Q_OBJECT
public:
    enum class HeaderState { idle, pulling, armed, refreshing, completed, failed };
    enum class FooterState { idle, armed, loading, noMore, failed };

    explicit RefreshListView(QWidget *parent = nullptr);

    void setEnablePullDown(bool on) { _pullDown = on; }
    // Rows that are widgets (index widgets, such as cards with buttons): assistive technology sees
    // the row widgets themselves in row order instead of painted cells. Set it in the constructor;
    // an interface Qt made for the list before (and would keep) is dropped.
    void setRowsAreWidgets(bool on);
    bool rowsAreWidgets() const { return _rowsAreWidgets; }
    // The controls inside the rows' widgets that Tab visits, in row order.
    QList<QWidget *> rowWidgetTabChain() const;
    // Brings the row of a control inside a row into view and gives the control the focus.
    void focusRowControl(QWidget *target, Qt::FocusReason reason);
    void setEnablePullUp(bool on);
    // Starts a refresh as if the list had been pulled (the header shows "刷新中…").
    void requestRefresh();

    // RefreshController: the model reports each load's outcome here.
    void refreshCompleted(bool resetFooter = false) override;
    void refreshFailed() override;
    void loadComplete() override;
    void loadNoData() override;
    void loadFailed() override;

    HeaderState headerState() const { return _header; }
    FooterState footerState() const { return _footer; }
    QString headerText() const;
    QString footerText() const;
    bool footerShown() const;

    static constexpr int kHeaderHeight = 50;
    static constexpr int kFooterHeight = 50;

signals:
    void refreshRequested();
    void loadMoreRequested();

protected:
    void updateGeometries() override;
    bool viewportEvent(QEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;
    bool focusNextPrevChild(bool next) override;
    void focusInEvent(QFocusEvent *e) override;

private:
    void setHeader(HeaderState s);
    void setFooter(FooterState s);
    void onScrollerState(QScroller::State s);
    // A list inside this one takes the drag: this one lets it go.
    void yieldDrag();
    bool innerListDragged() const;
    void placeIndicators();
    void maybeAutoLoad();
    bool contentFillsViewport() const;
    int contentHeight() const;

    HeaderState _header = HeaderState::idle;
    FooterState _footer = FooterState::idle;
    bool _rowsAreWidgets = false;
    bool _pullDown = true;
    bool _pullUp = true;
    SettledLayout *_geometries = nullptr; // a resize's updateGeometries, once the size has settled
    int _rowsWidth = -1;                  // the viewport's width the rows were last laid out at
    int _pull = 0; // how far the list is pulled past its top (> 0) or bottom (< 0)
    QScroller::State _scrollerState = QScroller::Inactive;
    QLabel *_headerLabel = nullptr;
    QLabel *_footerLabel = nullptr;
};
