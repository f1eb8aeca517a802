#pragma once
// The user's claim applications ("案件申领记录"): the package of each, 20 a page with pull-to-refresh
// and load-more; a row opens the application's detail in the side window.
#include "view_model/litigation/apply_receive_case_model.h"

#include <QWidget>

class CaseCardList;
template <typename M>
class ProviderWidget;

class ApplyReceiveCaseHistoryPage : public QWidget {
    Q_OBJECT
public:
    explicit ApplyReceiveCaseHistoryPage(QWidget *parent = nullptr);
    ApplyReceiveCaseHistoryModel *model() const { return _model; }
    CaseCardList *list() const;
    void openDetail(int row);

private:
    ApplyReceiveCaseHistoryModel *_model;
    ProviderWidget<ApplyReceiveCaseHistoryModel> *_provider;
};
