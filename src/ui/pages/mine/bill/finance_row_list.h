#pragma once
// The list of the finance pages, whose cards are real widgets of their own heights (cards that open
// and close, action texts and buttons inside a card), with paging and Enter on the current row. The
// lists are short (a page of 20 at a time, the user's own cards and organisations), so each row keeps
// its widget.
#include "ui/widgets/widget_row_list.h"

#include <QList>
#include <QPair>
#include <functional>

class FinanceRowList : public WidgetRowList {
    Q_OBJECT
public:
    struct Row {
        QWidget *widget;
        QString text; // the row's visible text, for screen readers
    };

    explicit FinanceRowList(QWidget *parent = nullptr);

    // Replaces every row. The list takes the widgets.
    void setRows(const QList<Row> &rows);
    // Adds rows after the last one; the scroll position stays.
    void appendRows(const QList<Row> &rows);
    // Shows `count` items: after expectAppend() only the items past the rows on show are added (a
    // load-more keeps the scroll position); otherwise every row is made again.
    void showItems(int count, const std::function<Row(int index)> &make);
    void expectAppend() { _append = true; }
    // Binds the list to a paged model: pull-down and F5 run `refresh`, "more" runs `loadMore` once a
    // first page is on show and keeps the scroll position; the model's refresh controller ends both.
    template <class Model>
    void bindPaged(Model *m, std::function<void()> refresh, std::function<void()> loadMore) {
        m->refreshController().attach(this);
        connect(this, &RefreshListView::refreshRequested, this, std::move(refresh));
        connect(this, &RefreshListView::loadMoreRequested, this, [this, m, loadMore = std::move(loadMore)] {
            if (m->list().isEmpty())
                return;
            expectAppend();
            loadMore();
        });
    }
    template <class Model>
    void bindPaged(Model *m) {
        bindPaged(m, [m] { (void)m->refresh(); }, [m] { (void)m->loadMore(); });
    }
signals:
    // Enter, Return or Space on the current row.
    void rowActivated(int row);

private:
    bool _append = false;
};
