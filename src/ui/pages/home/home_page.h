#pragma once
// The home tab: the organisation switch, the earnings and the newest service notices (or, without
// an organisation, the cooperation intentions), the banners and news, the settlement ticker and the
// case distribution whose tiles jump into the case tab. F5 reloads it.
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include "view_model/tab_model.h"

#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/home/widget/newest_dynamic_widget.h"
class CaseIndexRegisterNotifyModel;
class CompanySelectModel;
class HomeModel;
class QScrollArea;
class QVBoxLayout;
class RippleWidget;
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

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    QWidget *build(HomeModel *model, QWidget *current);
    void rebuildSections();
    void updateSwitch();
    void onCompanySwitch();
    void showCaseIndexNotify();
    void pushRoute(const QString &name);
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

    RippleWidget *_switch = nullptr;
    QWidget *_content = nullptr; // the page below the title bar while there is something to show
    QScrollArea *_scroll = nullptr;
    QVBoxLayout *_sections = nullptr;
    QPointer<NewEstDynamicWidget> _dynamics;
    QPointer<BannerCarousel> _carousel;
    QString _carouselKey;
};
