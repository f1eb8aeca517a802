#pragma once
// The platform's help articles, each expandable to its text, under the row that opens the feedback
// form. F5 reloads the articles.
#include <QWidget>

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
    // What a pull-down does: reload, whatever the outcome.
    void refresh();

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *build(HelpFeedbackModel *m);
    ProviderWidget<HelpFeedbackModel> *_provider;
};
