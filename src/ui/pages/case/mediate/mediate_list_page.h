#pragma once
// A status tab of the court-attached mediation section: the chip bar over the cards of the tab, and on
// "待接单" the floating "接单" that receives the checked cases in one batch.
#include "model/entity/case_status.h"
#include "ui/pages/case/case_list_slot.h"
#include "ui/widgets/provider_widget.h"
#include "view_model/case/mediate/mediate_list_model.h"

#include <QWidget>
#include <functional>

class AppBottomButton;
class CaseFilterToolbar;
class MediateCardList;

class MediateListPage : public QWidget, public CaseListSlot {
    Q_OBJECT
public:
    MediateListPage(CaseStatus status, std::function<void()> goNext, std::function<QString()> searchKey,
                    std::function<void()> clearSearch, QWidget *parent = nullptr);

    MediateListModel *model() const { return _body->model(); }
    CaseFilterToolbar *toolbar() const { return _toolbar; }
    AppBottomButton *receiveButton() const { return _receive; }
    // The card list while rows are shown, else null.
    MediateCardList *cardList() const;

    // The case tab rebuilt: a changed search or organisation loads page 1 again.
    void caseTabRebuilt(bool caseTabShown) override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *buildMainWidget(MediateListModel *m, QWidget *current);
    QCoro::Task<void> _refresh();
    QCoro::Task<void> receive();
    void openCase(const MediateInfo &row);
    void placeFloatButton();
    QString searchKey() const { return _searchKey ? _searchKey() : QString(); }

    CaseStatus _status;
    std::function<void()> _goNext;
    std::function<QString()> _searchKey;
    std::function<void()> _clearSearch;
    ProviderWidget<MediateListModel> *_body;
    CaseFilterToolbar *_toolbar;
    AppBottomButton *_receive;
    QString _loadedSearch;
    QString _loadedCompany;
};
