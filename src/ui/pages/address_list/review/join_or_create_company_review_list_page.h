#pragma once
// The address book's view "申请历史": every application of the user to create or to join an
// organisation, creation applications first, in a grid of cards with their review status. A card
// opens the application's result in the side window "申请结果"; the list reloads when the window
// closes, except after "重新提交" of a refused creation, which goes on to the creation form.
#include "model/entity/company_review_info.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/refresh_list_view.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class CompanyApplyModel;
template <class M>
class ProviderWidget;

// The history's cards in as many columns as 275 fits into the width (at least one).
class SettledLayout;

class ApplicationGridView : public RefreshListView {
    Q_OBJECT
public:
    explicit ApplicationGridView(QWidget *parent = nullptr);
    static constexpr int kColumnWidth = 275; // a grid W wide shows ⌊W ÷ 275⌋ columns, at least one
    int columns() const { return _columns; }

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    // The columns follow the width once it has settled.
    SettledLayout *_widthLayout = nullptr;

    void relayout();
    int _columns = 1;
};

class JoinCompanyReviewListPage : public QWidget {
    Q_OBJECT
public:
    explicit JoinCompanyReviewListPage(QWidget *parent = nullptr);

    CompanyApplyModel *model() const;
    // The grid while applications are shown, else null.
    ApplicationGridView *gridView() const;
    // What a tap on the application at `row` does.
    QCoro::Task<void> open(int row);

private:
    QWidget *build(CompanyApplyModel *m, QWidget *current);

    ProviderWidget<CompanyApplyModel> *_provider;
    QPointer<ItemListAdapter<CompanyReviewInfo>> _adapter;
};
