#include "ui/pages/home/home_page.h"
#include "ui/widgets/fill_background.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSvgWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "model/entity/case_status.h"
#include "res/image_names.h"
#include "res/theme.h"
#include "ui/pages/home/external_mediation/case_stat.h"
#include "ui/pages/home/home_links.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/pages/home/startup_dialogs.h"
#include "ui/pages/home/todo/todo_helper.h"
#include "ui/pages/message/message_routes.h"
#include "ui/pages/mine/mine_routes.h"
#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/home/widget/home_remind_widget.h"
#include "ui/pages/home/widget/home_section_list.h"
#include "ui/pages/home/widget/newest_dynamic_widget.h"
#include "ui/pages/home/widget/status_tile.h"
#include "ui/router/app_router.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/auto_scroll_list.h"
#include "ui/widgets/decorated_box.h"
#include "ui/dialog/update_dialog.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fit_text_label.h"
#include "ui/widgets/my_app_bar.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/provider_widget.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/company_select_dialog.h"
#include "ui/widgets/view_state_widget.h"
#include "util/string_utils.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"
#include "view_model/base/company_select_model.h"
#include "view_model/home/home_model.h"

namespace {
const QString kGreyText = QStringLiteral("color:" QSS_LABEL_GREY ";");

QLabel *label(const QString &text, int px, const QString &style = {}, QWidget *parent = nullptr) {
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("font-size:%1px;").arg(px) + style);
    return l;
}

QLabel *cardTitle(const QString &text) {
    return label(text, 20, QStringLiteral("font-weight:bold;color:" QSS_TEXT_BLACK ";"));
}

DecoratedBox *card() { return new DecoratedBox(getCardBoxDecoration()); }

// A one-line text that ends with an ellipsis where it does not fit.
QWidget *elided(const QString &text, const QString &style) {
    auto *w = new ElidedText(text, 1);
    w->setStyleSheet(style);
    w->setAccessibleName(text);
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return w;
}

// The blue earnings panel.
class EarningsPanel : public QWidget {
public:
    EarningsPanel(double month, double total) {
        setAttribute(Qt::WA_StyledBackground);
        setObjectName(QStringLiteral("earningsPanel"));
        setStyleSheet(QStringLiteral("#earningsPanel{background:" QSS_THEME ";border-radius:5px;}"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 16, 16, 16);
        row->setSpacing(16);
        row->addLayout(column(QStringLiteral("本月预估收益(元)"), month, QStringLiteral("monthAmount")), 1);
        auto *divider = new QWidget(this);
        divider->setFixedSize(1, 28);
        divider->setStyleSheet(QStringLiteral("background:" QSS_WHITE_SOFT ";"));
        row->addWidget(divider, 0, Qt::AlignVCenter);
        row->addLayout(column(QStringLiteral("累计收益(元)"), total, QStringLiteral("totalAmount")), 1);
    }

private:
    QVBoxLayout *column(const QString &caption, double amount, const QString &name) {
        auto *col = new QVBoxLayout;
        col->setSpacing(6);
        col->addWidget(label(caption, 11, QStringLiteral("color:white;"), this));
        auto *value = new FitTextLabel(StringUtils::formatAmount(amount), 20, 12, Qt::white, this);
        value->setObjectName(name);
        value->setAccessibleName(caption + QLatin1Char(' ') + StringUtils::formatAmount(amount));
        col->addWidget(value);
        return col;
    }
};

QString bannerKey(const QList<BannerInfo> &banners, bool autoplay) {
    QString key = autoplay ? QStringLiteral("1") : QStringLiteral("0");
    for (const BannerInfo &b : banners)
        key += QLatin1Char('|') + b.fileId + QLatin1Char('>') + b.articleAddress;
    return key;
}
} // namespace

HomePage::HomePage(TabModel *tabModel, QWidget *parent)
    : QWidget(parent), _companyModel(&CompanySelectModel::instance()), _tabModel(tabModel),
      _caseIndexModel(&CaseIndexRegisterNotifyModel::instance()) {
    setObjectName(QStringLiteral("HomePage"));
    fillBackground(this, Colours::argb(Colours::kPageBackground));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);

    // Title bar: 70 high, white, the title at the left and the organisation switch at the right.
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("homeTitleBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#homeTitleBar{background:white;}"));
    bar->setFixedHeight(70);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(20, 0, 20, 0);
    barRow->addWidget(new AppBarTitle(QStringLiteral("首页"), bar));
    barRow->addStretch(1);
    auto *pill = new QWidget;
    auto *pillRow = new QHBoxLayout(pill);
    pillRow->setContentsMargins(14, 0, 6, 0);
    pillRow->setSpacing(2);
    auto *name = label(QString(), 13, QStringLiteral("color:" QSS_TEXT_BLACK ";"), pill);
    name->setObjectName(QStringLiteral("companyName"));
    pillRow->addWidget(name);
    auto *arrow = new QSvgWidget(ImageNames::iconArrowRight, pill);
    arrow->setFixedSize(20, 20);
    pillRow->addWidget(arrow);
    _switch = new RippleWidget(pill, [this] { onCompanySwitch(); }, Qt::white, 16);
    _switch->setObjectName(QStringLiteral("companySwitch"));
    _switch->setFixedHeight(32);
    _switch->setStyleSheet(QStringLiteral("#companySwitch{border:1px solid " QSS_TRACK ";border-radius:16px;}"));
    _switch->setAttribute(Qt::WA_StyledBackground);
    barRow->addWidget(_switch, 0, Qt::AlignVCenter);
    col->addWidget(bar);
    updateSwitch();

    // Opening: the organisation listener, the case-index reminder, the newest notice. The dialogs of
    // the start take their turns, one at a time.
    _startup = new StartupDialogs(this);
    connect(_companyModel, &BaseModel::changed, this, [this] {
        updateSwitch();
        _loadAfterOrganisations = false; // this run is the one it waited for
        if (HomeModel *m = model())
            (void)m->initData();
        rebuildSections();
        askCaseIndexOnce();
    });
    connect(_caseIndexModel, &BaseModel::changed, this, [this] { showCaseIndexNotify(); });
    askCaseIndexOnce();
    _startup->offerWhenFound(StartupDialogs::newestNotice, checkNewestNotice(QPointer<QWidget>(this)),
                             &openNewestNoticeDialog);

    // The view model, bound once.
    _provider = new ProviderWidget<HomeModel>(
        new HomeModel, [this](ProviderWidget<HomeModel> *, HomeModel *m, QWidget *current) { return build(m, current); },
        [this](HomeModel *m) {
            if (_companyModel->isLoading()) {
                // The sign-in's preload is fetching the organisations already: the page takes that
                // answer, and its data follow it once (through the listener above when the list
                // changed, here when it did not), not once before and once after.
                _loadAfterOrganisations = true;
                connect(
                    _companyModel, &CompanySelectModel::loadEnded, this,
                    [this] {
                        if (!_loadAfterOrganisations)
                            return;
                        _loadAfterOrganisations = false;
                        if (HomeModel *hm = model())
                            (void)hm->initData();
                    },
                    Qt::SingleShotConnection);
            } else {
                (void)_companyModel->loadData();
                (void)m->initData();
            }
            // Once, 2 seconds after the model is ready: a newer build of the client.
            _startup->offerWhenFound(StartupDialogs::update, checkUpdateAtStart(QPointer<QWidget>(this)),
                                     &openUpdateDialog);
            if (_tabModel) {
                QPointer<HomePage> self(this);
                _homeTabListener = std::make_shared<TabModel::Listener>([self](int index) {
                    if (!self || index != 0)
                        return;
                    (void)self->_companyModel->loadData();
                    if (HomeModel *hm = self->model())
                        (void)hm->initData();
                });
                _tabModel->addPageChangedListener(_homeTabListener);
            }
        },
        this);
    col->addWidget(_provider, 1);
}

HomePage::~HomePage() {
    if (_tabModel && _homeTabListener)
        _tabModel->removePageChangedListener(_homeTabListener);
    // The model's listeners go with the page; the provider disposes the model.
    disconnect(_companyModel, nullptr, this, nullptr);
    disconnect(_caseIndexModel, nullptr, this, nullptr);
}

HomeModel *HomePage::model() const { return _model; }

namespace {
// The sections, top to bottom, on the list's rows.
enum Section { topRow, newsRow, dynamicsRow, distributionRow };
} // namespace

QWidget *HomePage::build(HomeModel *m, QWidget *current) {
    _model = m;
    // Automatic play starts with the first notification that brings more than one banner, before
    // the carousel is made, so the carousel is made once and not again when the play starts.
    if (!_bannerAutoplay && m->bannerList().size() > 1)
        _bannerAutoplay = true;
    // Until the notices have come the page has nothing to show: before the first load starts (the
    // model is still idle then) as while it runs. No section, and so no ticker, is made to be
    // thrown away when the load starts.
    if (!m->noticeLoaded() && !m->isError()) {
        _list = nullptr;
        return new ViewStateBusyWidget;
    }
    if (m->isError() && !m->noticeLoaded()) {
        _list = nullptr;
        QPointer<HomeModel> model(m);
        return new ViewStateErrorWidget(m->viewStateError(), [model] {
            if (model)
                (void)model->initData();
        });
    }
    if (!_list || current != _list) {
        // Inset 22 left and right, 20 at the top and the bottom, 20 between the sections (the
        // ticker brings its own space above it).
        _list = new HomeSectionList({QMargins(22, 20, 22, 0), QMargins(22, 20, 22, 0), QMargins(22, 0, 22, 0),
                                     QMargins(22, 20, 22, 20)});
        QPointer<HomePage> self(this);
        connect(_list, &RefreshListView::refreshRequested, this, [self] {
            if (self)
                (void)self->pullRefresh();
        });
        if (!_dynamics)
            _dynamics = new NewEstDynamicWidget(_tabModel);
        _list->sectionLayout(dynamicsRow)->addWidget(_dynamics);
    }
    rebuildSections();
    return _list;
}

void HomePage::rebuildSections() {
    HomeModel *m = model();
    if (!_list || !m)
        return;
    // Where the keyboard focus was, so the control that takes its place gets it back.
    QWidget *focused = QApplication::focusWidget();
    QString focusClass, focusName;
    if (focused && _list->isAncestorOf(focused) && !(_dynamics && _dynamics->isAncestorOf(focused))) {
        focusClass = QString::fromLatin1(focused->metaObject()->className());
        focusName = focused->accessibleName();
    }
    // Keep the long-lived pieces; everything else is laid out anew from the model.
    const QString key = bannerKey(m->bannerList(), _bannerAutoplay);
    if (_carousel) {
        _carousel->setParent(nullptr);
        if (key != _carouselKey) {
            delete _carousel;
            _carousel = nullptr;
        }
    }
    for (Section s : {topRow, newsRow, distributionRow}) {
        QVBoxLayout *l = _list->sectionLayout(s);
        while (QLayoutItem *item = l->takeAt(0)) {
            if (QWidget *w = item->widget()) {
                w->hide();
                w->deleteLater();
            }
            delete item;
        }
    }
    if (!_companyModel->companies().isEmpty()) {
        auto *row = new QWidget;
        row->setFixedHeight(198);
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(20);
        if (!isExternalMediationStaff())
            rl->addWidget(buildEarningsCard(m), 1);
        rl->addWidget(buildNoticeCard(m), 1);
        _list->sectionLayout(topRow)->addWidget(row);
    } else {
        _list->sectionLayout(topRow)->addWidget(buildCooperationCard(m));
    }
    _list->sectionLayout(newsRow)->addWidget(buildNewsCard(m));
    _list->sectionLayout(distributionRow)->addWidget(buildDistributionCard(m));
    // The new cards show once the event loop runs; the rows are measured then.
    _list->scheduleRemeasure();
    if (focusClass.isEmpty())
        return;
    // The keyboard goes back once the new cards are shown (and measured).
    // (Taking the old controls away moves it to the next control of the page, as Qt does; a window
    // or side window opened meanwhile keeps it.)
    QPointer<HomeSectionList> list(_list);
    QPointer<HomePage> self(this);
    QTimer::singleShot(0, _list, [self, list, focusClass, focusName] {
        if (!list || !self)
            return;
        if (QWidget *f = QApplication::focusWidget(); f && f != self && !self->isAncestorOf(f))
            return;
        for (QWidget *w : list->findChildren<QWidget *>()) {
            if (w->isVisible() && w->accessibleName() == focusName &&
                QString::fromLatin1(w->metaObject()->className()) == focusClass) {
                w->setFocus();
                list->ensureWidgetVisible(w);
                break;
            }
        }
    });
}

QWidget *HomePage::buildEarningsCard(HomeModel *m) {
    auto *c = card();
    c->setObjectName(QStringLiteral("earningsCard"));
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(20, 20, 20, 16);
    l->setSpacing(0);
    l->addWidget(cardTitle(QStringLiteral("收益统计")));
    l->addSpacing(20);
    l->addWidget(new EarningsPanel(m->monthAmount(), m->totalAmount()));
    l->addStretch(1);
    return c;
}

QWidget *HomePage::buildNoticeCard(HomeModel *m) {
    auto *c = card();
    c->setObjectName(QStringLiteral("noticeCard"));
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(20, 20, 20, 10);
    l->setSpacing(0);
    auto *header = new QWidget;
    auto *hl = new QHBoxLayout(header);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->addWidget(cardTitle(QStringLiteral("服务通知")));
    hl->addStretch(1);
    hl->addWidget(label(QStringLiteral("详情"), 13, kGreyText));
    auto *arrow = new QSvgWidget(ImageNames::iconArrowRight);
    arrow->setFixedSize(24, 24);
    hl->addWidget(arrow);
    auto *headerTap = new RippleWidget(header, [this] { pushRoute(messageroutes::serviceNotice); });
    headerTap->setObjectName(QStringLiteral("serviceNoticeHeader"));
    headerTap->setAccessibleName(QStringLiteral("服务通知 详情"));
    l->addWidget(headerTap);
    l->addSpacing(14);
    if (m->noticeList().isEmpty()) {
        auto *empty = new QWidget;
        auto *el = new QVBoxLayout(empty);
        el->setSpacing(4);
        auto *pic = new QSvgWidget(QStringLiteral(":/images/home/no_notice.svg"));
        pic->setFixedSize(48, 48);
        el->addWidget(pic, 0, Qt::AlignHCenter);
        el->addWidget(label(QStringLiteral("暂无通知"), 12, kGreyText), 0, Qt::AlignHCenter);
        l->addWidget(empty, 1, Qt::AlignCenter);
        return c;
    }
    for (const MessageInfo &n : m->noticeList().mid(0, HomeModel::kNoticePageSize)) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("noticeRow"));
        auto *rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        rl->setSpacing(12);
        const QColor colour = TodoHelper::getMessageTitleColor(n.command);
        auto *tag = label(getMessageCommandDesc(n.command), 10,
                          QStringLiteral("color:%1;background:rgba(%2,%3,%4,31);border-radius:2px;padding:2px 7px 3px 7px;")
                              .arg(colour.name())
                              .arg(colour.red())
                              .arg(colour.green())
                              .arg(colour.blue()));
        tag->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        rl->addWidget(tag);
        const QString title = n.title().value_or(QString());
        rl->addWidget(elided(title, QStringLiteral("font-size:12px;") + kGreyText), 1);
        row->setAccessibleName(getMessageCommandDesc(n.command) + QLatin1Char(' ') + title);
        l->addWidget(row);
        l->addSpacing(12);
    }
    l->addStretch(1);
    return c;
}

QWidget *HomePage::buildCooperationCard(HomeModel *m) {
    auto *c = card();
    c->setObjectName(QStringLiteral("cooperationCard"));
    auto *l = new QHBoxLayout(c);
    l->setContentsMargins(15, 10, 15, 10);
    l->setSpacing(20);
    auto *pic = new QSvgWidget(QStringLiteral(":/images/home/img_virtual_case_bg.svg"));
    pic->setFixedSize(296, 69);
    pic->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *tap = new RippleWidget(pic, [this] {
        if (_tabModel)
            _tabModel->changeSelectPage(1);
    }, QColor(), 6);
    tap->setObjectName(QStringLiteral("cooperationPicture"));
    tap->setAccessibleName(QStringLiteral("合作案源"));
    l->addWidget(tap, 0, Qt::AlignVCenter);
    QList<QWidget *> lines;
    for (const CooperationScrollPanel &p : m->scrollPanelList()) {
        auto *line = new QLabel(p.content.value_or(QString()));
        line->setStyleSheet(QStringLiteral("font-size:13px;") + kGreyText);
        line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        lines.append(line);
    }
    auto *ticker = new AutoScrollListView(lines, 28, 3);
    ticker->setObjectName(QStringLiteral("cooperationTicker"));
    ticker->setAccessibleName(QStringLiteral("合作意向"));
    l->addWidget(ticker, 1, Qt::AlignVCenter);
    return c;
}

QWidget *HomePage::buildNewsCard(HomeModel *m) {
    auto *c = card();
    c->setObjectName(QStringLiteral("newsCard"));
    auto *l = new QHBoxLayout(c);
    l->setContentsMargins(20, 15, 20, 15);
    l->setSpacing(40);
    auto *left = new QWidget;
    auto *ll = new QVBoxLayout(left);
    ll->setContentsMargins(0, 0, 0, 0);
    if (!m->bannerList().isEmpty()) {
        if (!_carousel) {
            QPointer<HomePage> self(this);
            _carousel = new BannerCarousel(m->bannerList(), _bannerAutoplay, [self](const BannerInfo &b) {
                if (self)
                    self->openBanner(b);
            });
            _carousel->setObjectName(QStringLiteral("bannerCarousel"));
            _carouselKey = bannerKey(m->bannerList(), _bannerAutoplay);
        }
        _carousel->setFixedHeight(carouselHeight());
        ll->setContentsMargins(0, 12, 0, 20);
        ll->addWidget(_carousel);
    }
    l->addWidget(left, 1);
    QList<QWidget *> lines;
    for (const InformationInfo &info : m->informationList().mid(0, HomeModel::kInformationPageSize))
        lines.append(buildNewsLine(info.title));
    auto *news = new HomeRemindWidget(lines, [this] { pushRoute(messageroutes::newsList); });
    news->setObjectName(QStringLiteral("newsList"));
    l->addWidget(news, 1);
    return c;
}

QWidget *HomePage::buildDistributionCard(HomeModel *m) {
    auto *c = card();
    c->setObjectName(QStringLiteral("distributionCard"));
    auto *l = new QVBoxLayout(c);
    l->setContentsMargins(20, 20, 20, 0);
    l->setSpacing(0);
    l->addWidget(cardTitle(QStringLiteral("案件分布")));
    l->addSpacing(20);
    QPointer<TabModel> tabs = _tabModel;
    if (isExternalMediation()) {
        l->addWidget(new MediationCaseStatWidget(m->mediationDistributionInfo(), [tabs](CaseStatus s) {
            if (tabs)
                tabs->showCasePage(s);
        }));
        return c;
    }
    auto *grid = new StatusTileGrid({120, 1.6, 19, 10, 15, false});
    grid->setObjectName(QStringLiteral("distributionGrid"));
    const PageCaseStatusInfo &tree = m->pageCaseStatusInfo();
    const auto &company = CompanySelectModel::sCompany();
    if (company && company->companyType() == CompanyType::mediation) {
        const PageCaseStatus *groups[] = {&tree.pending, &tree.process, &tree.completed};
        const CaseStatus statuses[] = {CaseStatus::pending, CaseStatus::doing, CaseStatus::completed};
        for (int i = 0; i < 3; ++i) {
            auto *tile = new StatusTile(groups[i]->name, groups[i]->count, Colours::argb(Colours::kTheme));
            const CaseStatus s = statuses[i];
            connect(tile, &QAbstractButton::clicked, this, [tabs, s] {
                if (tabs)
                    tabs->showCasePage(s);
            });
            grid->addTile(tile);
        }
    } else {
        const struct {
            const PageCaseStatus *group;
            QRgb colour;
        } groups[] = {
            {&tree.pending, Colours::kRefuse}, {&tree.process, Colours::kTheme}, {&tree.completed, Colours::kTextDone}};
        for (const auto &g : groups) {
            for (const PageCaseStatus &child : g.group->children) {
                auto *tile = new StatusTile(child.name, child.count, QColor::fromRgba(g.colour));
                const auto status = child.status;
                connect(tile, &QAbstractButton::clicked, this, [tabs, status] {
                    if (!tabs)
                        return;
                    if (status)
                        tabs->showCaseLitigationPage(status);
                    else
                        tabs->showCasePage(CaseStatus::pending);
                });
                grid->addTile(tile);
            }
        }
    }
    l->addWidget(grid);
    return c;
}

void HomePage::updateSwitch() {
    auto *name = _switch->findChild<QLabel *>(QStringLiteral("companyName"));
    const auto &company = _companyModel->selectedCompany();
    const QString text = company ? company->companyName.value_or(QString()) : QStringLiteral("请先加入机构");
    name->setText(text);
    _switch->setAccessibleName(text);
    _switch->setToolTip(text); // the whole name where a narrow window cuts it
}

void HomePage::onCompanySwitch() {
    if (!_companyModel->companies().isEmpty()) {
        (void)CompanySelectDialog::show(this, _companyModel);
        return;
    }
    if (TabModel *tabs = TabModel::mainWindowModel())
        tabs->selectTab(2);
}

// The platform knows which month a law firm still has to register only for a known organisation, so
// the question waits for the first one (at the first sign-in the list arrives after the page opens).
void HomePage::askCaseIndexOnce() {
    if (_caseIndexAsked || !CompanySelectModel::sCompany())
        return;
    _caseIndexAsked = true;
    (void)_caseIndexModel->loadNotifyAddCaseIndex();
}

void HomePage::showCaseIndexNotify() {
    if (!_caseIndexModel->caseIndexNotify() || _caseIndexModel->alertShown())
        return;
    QPointer<HomePage> self(this);
    // Shown in its turn; the month is read when it shows, so a registration made meanwhile counts.
    _startup->offer(StartupDialogs::caseIndexReminder, [self]() -> Route * {
        if (!self)
            return nullptr;
        const auto &notify = self->_caseIndexModel->caseIndexNotify();
        if (!notify || self->_caseIndexModel->alertShown())
            return nullptr;
        self->_caseIndexModel->setAlertShown();
        const QVariantMap month{{QStringLiteral("reportYear"), qlonglong(notify->reportYear)},
                                {QStringLiteral("reportMonth"), qlonglong(notify->reportMonth)}};
        CenterAlertOptions options;
        options.cancel = QStringLiteral("暂不填写");
        options.content = QStringLiteral("为了更好的为您所在的区域提供案源和服务，请填写您所在区域") +
                          QString::number(notify->reportMonth) + QStringLiteral("月份的立案指标");
        options.confirmCallback = [self, month] {
            // The personal centre's registration form, in the side window it always opens in.
            if (self)
                DialogHelper::openRightWindow(AppRouter::generateRoute({mineroutes::caseIndexEdit, month}).page, self,
                                              QStringLiteral("立案指标登记"));
        };
        return CenterAlert::open(self, QStringLiteral("去填写"), QStringLiteral("立案指标登记"), std::move(options));
    });
}

void HomePage::pushRoute(const QString &name) {
    if (PageStack *stack = PageStack::of(this))
        AppRouter::pushNamed(stack, name);
}

void HomePage::openBanner(const BannerInfo &b) {
    if (b.articleAddress.startsWith(QLatin1String("http"))) {
        homelinks::openWeb(b.articleAddress);
        return;
    }
    // Any other address is the id of a news item.
    InformationInfo info;
    info.id = b.articleAddress;
    homelinks::openNewsDetail(this, info, QStringLiteral("最新公告"));
}

QCoro::Task<void> HomePage::pullRefresh() {
    QPointer<HomePage> self(this);
    co_await refresh();
    if (!self || !self->_list)
        co_return;
    HomeModel *m = self->model();
    if (m && m->isError())
        self->_list->refreshFailed();
    else
        self->_list->refreshCompleted();
}

QCoro::Task<void> HomePage::refresh() {
    (void)_companyModel->loadData();
    if (HomeModel *m = model())
        co_await m->initData();
}

int HomePage::carouselHeight() const { return std::max(60, window()->width() / 8); }

void HomePage::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    // The banners are an eighth of the window's width high; their row follows.
    if (_carousel && _carousel->height() != carouselHeight())
        _carousel->setFixedHeight(carouselHeight());
}

void HomePage::keyPressEvent(QKeyEvent *e) {
    if (e->key() == Qt::Key_F5) {
        // As a pull does: the list shows that it refreshes.
        if (_list)
            _list->requestRefresh();
        else
            (void)refresh();
        return;
    }
    QWidget::keyPressEvent(e);
}
