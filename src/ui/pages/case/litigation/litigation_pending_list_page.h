#pragma once
// The "待接单" tab of the litigation and execution sections: every package the platform offers the
// organisation, in two grids of cards: those it can take at once ("待接单案件", "接单" after signing
// the supplier agreement) and those it must apply for ("可申领案件", "申请代理案件" for chosen areas,
// or "查看申领详情" of an application made).
#include "ui/pages/case/case_list_slot.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/litigation/litigation_list_model.h"

#include <QPointer>
#include <QWidget>

class CaseFilterToolbar;
class LitigationPendingItem;
class RefreshListView;
class QStandardItemModel;

// The two groups as rows of the recycling list: a header row, rows of cards, a header, rows of cards.
class PendingGridView;

class LitigationPendingListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    LitigationPendingListPage(bool execution, std::function<void()> nextPage, std::function<QString()> searchKey,
                              std::function<void()> clearSearch, QWidget *parent = nullptr);

    LitigationListModel *model() const { return _model; }
    CaseFilterToolbar *toolbar() const { return _toolbar; }
    QWidget *content() const { return _body->content(); }
    // Null while the list shows its busy, error or empty view.
    RefreshListView *grid() const;
    // The cards on show, in order (first group, then second).
    QList<LitigationPendingItem *> cards() const;
    // The group headers as shown ("待接单案件(n)", "可申领案件(m)").
    QStringList headers() const;

    // The search of the case tab does not reach this tab.
    void caseTabRebuilt(bool) override {}

    QCoro::Task<void> refresh(bool clearSearchKey = false);

    // The action a card offers: "接单", "申请代理案件" or "查看申领详情".
    static QString actionText(const CaseAssetPackageInfo &package);

    // The width of one card of `columns` sharing `room`.
    static int cardWidthFor(int room, int columns);

private:
    QWidget *build(LitigationListModel *m, QWidget *current);
    QCoro::Task<void> caseReceiving(CaseAssetPackageInfo package);
    QCoro::Task<void> caseApply(CaseAssetPackageInfo package);
    QCoro::Task<void> seeApplyDetail(CaseAssetPackageInfo package);
    QCoro::Task<void> seeSample(CaseAssetPackageInfo package);
    LitigationPendingItem *buildPendingItem(const CaseAssetPackageInfo &package);

    bool _execution;
    std::function<void()> _nextPage;
    std::function<QString()> _searchKey;
    std::function<void()> _clearSearch;
    LitigationListModel *_model = nullptr;
    ProviderWidget<LitigationListModel> *_body;
    CaseFilterToolbar *_toolbar;
    friend class PendingGridView;
};
