#pragma once
// The platform's help articles, each expandable to its text, under the row that opens the feedback
// form. A pull on the list (or F5) reloads the articles.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/mine/help_feedback_model.h"

class MyExpansionTile;
class NewsBodyBrowser;

class HelpFeedbackPage : public QWidget {
    Q_OBJECT
public:
    explicit HelpFeedbackPage(QWidget *parent = nullptr);
    HelpFeedbackModel *model() const { return _provider->model(); }
    QList<MyExpansionTile *> articles() const;
    // The body of the article at a position; null when none.
    NewsBodyBrowser *articleBody(int index) const;
    QWidget *addFeedbackRow() const;
    // The pull-to-refresh list of the articles; null while the first load is busy.
    FinanceRowList *list() const { return _list; }
    // What F5 does: the list's pull-down (reload, whatever the outcome).
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *build(HelpFeedbackModel *m, QWidget *current);
    QCoro::Task<void> pullRefresh();
    ProviderWidget<HelpFeedbackModel> *_provider;
    QPointer<FinanceRowList> _list;
};
