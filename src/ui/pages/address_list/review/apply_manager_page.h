#pragma once
// The pending applications to join one organisation, each with "拒绝" (asks for a reason) and "同意".
// Opens in the side window "新的成员"; closes it with true after a refusal.
#include "view_model/address_list/review/apply_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QWidget>

class MyButton;
class QStackedLayout;
class WidgetRowList;

class ApplyManagerPage : public QWidget {
    Q_OBJECT
public:
    explicit ApplyManagerPage(std::optional<QString> companyId, QWidget *parent = nullptr);
    ~ApplyManagerPage() override;

    ApplyListModel *model() const { return _model; }
    const QString &companyId() const { return _companyId; }
    WidgetRowList *list() const { return _list; }
    QWidget *stateView() const { return _stateView; }
    // Per row, in the list's order.
    QList<MyButton *> approveButtons() const { return _approve; }
    QList<MyButton *> refuseButtons() const { return _refuse; }

    void reload();
    QCoro::Task<void> approve(int row);
    QCoro::Task<void> refuse(int row);

private:
    void rebuild();

    QString _companyId;
    ApplyListModel *_model;
    QStackedLayout *_stack;
    WidgetRowList *_list;
    QPointer<QWidget> _stateView;
    QList<MyButton *> _approve;
    QList<MyButton *> _refuse;
    bool _running = false;
};
