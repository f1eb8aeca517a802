#pragma once
// The home tab: the organisation switch, the earnings and the newest service notices (or, without
// an organisation, the cooperation intentions), the banners and news, the settlement ticker and the
// case distribution whose tiles jump into the case tab. The content lies on the pull-to-refresh
// list: a pull past its top or F5 reloads it.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "view_model/root/tab_model.h"

#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/home/widget/newest_dynamic_widget.h"
class CaseIndexRegisterNotifyModel;
class CompanySelectModel;
class HomeModel;
#include "ui/pages/home/widget/home_section_list.h"
class RippleWidget;
class StartupDialogs;
template <typename M>
class ProviderWidget;

class HomePage : public QWidget {
    Q_OBJECT
public:
    explicit HomePage(TabModel *tabModel, QWidget *parent = nullptr);
    ~HomePage() override;

    HomeModel *model() const;
    RippleWidget *companySwitch() const { return _switch; }
    bool bannerAutoplay() const { return _bannerAutoplay; }
    NewEstDynamicWidget *dynamics() const { return _dynamics; }
    // Pull-to-refresh: reloads the organisations and waits for the notices.
    QCoro::Task<void> refresh();
    // The scrolling content (null while the page shows its busy or error view).
    HomeSectionList *sectionList() const { return _list; }
    BannerCarousel *carousel() const { return _carousel; }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    QWidget *build(HomeModel *model, QWidget *current);
    void rebuildSections();
    void updateSwitch();
    void onCompanySwitch();
    void showCaseIndexNotify();
    void askCaseIndexOnce();
    void pushRoute(const QString &name);
    void openBanner(const BannerInfo &banner);
    int carouselHeight() const;
    QCoro::Task<void> pullRefresh();
    QWidget *buildEarningsCard(HomeModel *m);
    QWidget *buildNoticeCard(HomeModel *m);
    QWidget *buildCooperationCard(HomeModel *m);
    QWidget *buildNewsCard(HomeModel *m);
    QWidget *buildDistributionCard(HomeModel *m);

    CompanySelectModel *_companyModel;
    QPointer<TabModel> _tabModel;
    CaseIndexRegisterNotifyModel *_caseIndexModel;
    ProviderWidget<HomeModel> *_provider = nullptr;
    QPointer<HomeModel> _model;
    TabModel::ListenerHandle _homeTabListener;
    bool _bannerAutoplay = false;
    bool _loadAfterOrganisations = false; // the first load waits for the organisations being fetched
    StartupDialogs *_startup = nullptr;
    bool _caseIndexAsked = false;

    RippleWidget *_switch = nullptr;
    QPointer<HomeSectionList> _list; // the page below the title bar while there is something to show
    QPointer<NewEstDynamicWidget> _dynamics;
    QPointer<BannerCarousel> _carousel;
    QString _carouselKey;
};
