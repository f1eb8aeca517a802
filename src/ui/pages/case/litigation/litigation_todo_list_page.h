#pragma once
// The litigation cases with a to-do of one kind on one day, as a table in a side window: overdue
// updates (with stage chips), court fees to confirm, hearings, judgments taking effect. A row opens
// its case, confirms its court fee, or confirms or puts off its judgment.
#include "ui/widgets/provider_widget.h"
#include "view_model/case/litigation/litigation_todo_list_model.h"

#include <QWidget>

class CaseFilterToolbar;
class CaseTableView;

class LitigationTodoListPage : public QWidget {
    Q_OBJECT
public:
    LitigationTodoListPage(TodoType type, QDate day, QWidget *parent = nullptr);

    LitigationTodoListModel *model() const { return _model; }
    CaseFilterToolbar *toolbar() const { return _toolbar; } // only for the overdue updates
    QWidget *content() const { return _body->content(); }
    CaseTableView *table() const; // null while busy, failed or empty

    // The fee type's text of a fee row ("立案费", "立案公告费", "判决公告费", else "公告费").
    static QString paymentTypeText(const std::optional<QString> &type);

    QCoro::Task<void> refresh();

private:
    QWidget *build(LitigationTodoListModel *m, QWidget *current);
    void onAction(int row, int action);
    QCoro::Task<void> openCase(CaseTodoInfo row);
    QCoro::Task<void> confirmFee(CaseTodoInfo row);
    QCoro::Task<void> confirmJudgment(CaseTodoInfo row);
    QCoro::Task<void> delayReminder(CaseTodoInfo row);

    TodoType _type;
    LitigationTodoListModel *_model;
    ProviderWidget<LitigationTodoListModel> *_body;
    CaseFilterToolbar *_toolbar = nullptr;
};
