#pragma once
// The user's claim applications ("案件申领记录"): the package card of each in a grid on the recycling
// pull-to-refresh list, 20 a page with load-more; a card opens the application's detail in the side
// window.
#include "view_model/case/litigation/apply_receive_case_history_model.h"

#include <QWidget>

class ApplyHistoryGridView;
class RefreshListView;
class LitigationPendingItem;
template <typename M>
class ProviderWidget;

class ApplyReceiveCaseHistoryPage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kColumnWidth = 260; // a list W wide shows ⌊W ÷ 260⌋ columns, at least one
    static constexpr int kCardHeight = 118;
    static constexpr int kGap = 20;

    explicit ApplyReceiveCaseHistoryPage(QWidget *parent = nullptr);
    ApplyReceiveCaseHistoryModel *model() const { return _model; }
    // Null while the busy, error or empty view is shown.
    RefreshListView *grid() const;
    // The cards on show, in list order.
    QList<LitigationPendingItem *> cards() const;
    void openDetail(int row);

private:
    QWidget *build(ApplyReceiveCaseHistoryModel *m, QWidget *current);
    ApplyReceiveCaseHistoryModel *_model;
    ProviderWidget<ApplyReceiveCaseHistoryModel> *_provider;
};
