#include <QtTest>

#include <QAccessible>
#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextDocument>
#include <QVBoxLayout>

#include "../../../view_model/home/home_fixture.h"
#include "../../../view_model/model_test_support.h"
#include "support/loopback_platform.h"
#include "support/test_env.h"
#include "support/ui_waits.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/home/case_status_page.h"
#include "ui/pages/home/external_mediation/case_stat.h"
#include "ui/pages/home/home_links.h"
#include "ui/pages/home/home_page.h"
#include "ui/pages/message/news_detail_page.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/pages/home/widget/banner_carousel.h"
#include "ui/pages/home/widget/status_tile.h"
#include "ui/router/app_router.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/company_select_dialog.h"
#include "ui/widgets/ripple_widget.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"
#include "view_model/home/case_status_model.h"
#include "view_model/home/home_model.h"

using namespace homefixture;

namespace {
const QString kCompanies = QStringLiteral("/user-service/companyI/getLoginUserFirmAndMediationOrg");

json::value wire(const QList<Company> &list) {
    json::array a;
    for (const Company &c : list)
        a.push_back(c.toJson());
    return a;
}

StatusTile *tileNamed(QWidget *root, const QString &name) {
    for (StatusTile *t : root->findChildren<StatusTile *>())
        if (t->name() == name && t->isVisible())
            return t;
    return nullptr;
}


qint64 countOn(QWidget *root, const QString &name) {
    StatusTile *t = tileNamed(root, name);
    return t ? t->count() : -1;
}

template <class T>
int visibleCount(QWidget *root, const QString &name = {}) {
    int n = 0;
    for (T *w : root->findChildren<T *>(name))
        if (w->isVisible())
            ++n;
    return n;
}
} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
    PlatformServer _server;
    std::unique_ptr<QWidget> _window;
    PageStack *_stack = nullptr;
    std::unique_ptr<TabModel> _tabs;

    // The organisations the user belongs to, held by the model and answered by the platform alike.
    void belongTo(const QList<Company> &companies) {
        _server.replyEnvelope("GET", kCompanies, wire(companies));
        select(companies);
        if (!companies.isEmpty())
            CompanySelectModel::instance().upSelectedCompany(companies.first(), false);
    }

    // Opens the home page and waits until every load it starts has been answered and shown: each answer
    // lays the cards out anew, and one that lands while a test clicks or measures (a loaded machine
    // answers late) changes the page under it. Answers the fixture withholds (an empty organisation
    // list) are not waited for; a test that withholds more waits out the time-out here.
    HomePage *openPage() {
        auto *page = new HomePage(_tabs.get());
        _stack->push(page, RouteTransition::none);
        (void)QTest::qWaitFor([page] { return loadsShown(page); }, 10000);
        return page;
    }

    static bool loadsShown(HomePage *page) {
        const HomeModel *m = page->model();
        if (!m || !m->noticeLoaded() || CompanySelectModel::instance().isLoading() || m->bannerList().isEmpty() ||
            m->informationList().isEmpty() || m->scrollPanelList().isEmpty())
            return false;
        if (CompanySelectModel::sCompany()) {
            if (isExternalMediation()) {
                if (!m->mediationDistributionInfo())
                    return false;
            } else {
                const PageCaseStatusInfo &tree = m->pageCaseStatusInfo();
                qint64 counted = 0;
                for (const PageCaseStatus *group : {&tree.pending, &tree.process, &tree.completed}) {
                    counted += group->count;
                    for (const PageCaseStatus &child : group->children)
                        counted += child.count;
                }
                if (m->totalAmount() == 0.0 || counted == 0)
                    return false;
            }
        }
        // The cards of the last answer are on screen.
        for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("distributionCard")))
            if (w->isVisible())
                return true;
        return false;
    }

private slots:
    void initTestCase() {
        QVERIFY(testsupport::startPlatform(_server));
        QVERIFY(testsupport::startSessionStore());
        PageStack::setAnimationsEnabled(false);
        _server.setFallback([](const RecordedRequest &) { return PlatformReply::envelope(nullptr, 404); });
    }

    void init() {
        setNewestNoticeDelayForTesting(50);
        _server.clearRoutes();
        _server.clearRequests();
        answerAll(_server);
        _window = std::make_unique<QWidget>();
        _window->resize(1200, 900);
        auto *l = new QVBoxLayout(_window.get());
        l->setContentsMargins(0, 0, 0, 0);
        _stack = new PageStack(_window.get());
        l->addWidget(_stack);
        _stack->push(new QWidget, RouteTransition::none);
        _tabs = std::make_unique<TabModel>([](int) {});
        _window->show();
        QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    }

    void cleanup() {
        _window.reset();
        _tabs.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void pageForEachKindOfUser_data() {
        QTest::addColumn<QString>("type"); // "" for no organisation
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("switchText");
        QTest::addColumn<bool>("earnings");
        QTest::addColumn<bool>("notices");
        QTest::addColumn<bool>("cooperation");
        QTest::addColumn<int>("tiles");
        QTest::addColumn<bool>("statistics");
        QTest::newRow("law firm") << "2" << "-1" << "机构c1" << true << true << false << 20 << false;
        QTest::newRow("mediation organisation") << "1" << "-1" << "机构c1" << true << true << false << 3 << false;
        QTest::newRow("external mediation staff") << "4.1" << "1" << "机构c1" << false << true << false << 3 << true;
        QTest::newRow("no organisation") << "" << "" << "请先加入机构" << false << false << true << 20 << false;
    }
    void pageForEachKindOfUser() {
        QFETCH(QString, type);
        QFETCH(QString, role);
        QFETCH(QString, switchText);
        QFETCH(bool, earnings);
        QFETCH(bool, notices);
        QFETCH(bool, cooperation);
        QFETCH(int, tiles);
        QFETCH(bool, statistics);
        belongTo(type.isEmpty() ? QList<Company>{} : QList<Company>{company("c1", type, role)});
        HomePage *page = openPage();
        QCOMPARE(page->companySwitch()->accessibleName(), switchText);
        QTRY_COMPARE(visibleCount<QWidget>(page, "earningsCard"), earnings ? 1 : 0);
        QTRY_COMPARE(visibleCount<QWidget>(page, "noticeCard"), notices ? 1 : 0);
        QTRY_COMPARE(visibleCount<QWidget>(page, "cooperationCard"), cooperation ? 1 : 0);
        QTRY_COMPARE(visibleCount<StatusTile>(page), tiles);
        QTRY_COMPARE(visibleCount<MediationCaseStatWidget>(page), statistics ? 1 : 0);
        if (notices)
            QTRY_COMPARE(visibleCount<QWidget>(page, "noticeRow"), 2);
        if (earnings) {
            const auto shownMonth = [page] {
                for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("monthAmount")))
                    if (w->isVisible())
                        return w->accessibleName();
                return QString();
            };
            QTRY_COMPARE(shownMonth(), QStringLiteral("本月预估收益(元) 1,234.50"));
        }
        if (type == "2")
            QTRY_COMPARE(countOn(page, QStringLiteral("已立案")), 3);
        // The news and the banners.
        QTRY_COMPARE(visibleCount<QWidget>(page, "newsList"), 1);
        QVERIFY(page->findChild<QWidget *>(QStringLiteral("bannerCarousel")));
        QVERIFY(page->bannerAutoplay()); // two banners
    }

    void newestNoticeOpensAfterASecondOnlyOnce() {
        setNewestNoticeDelayForTesting(1000);
        belongTo({company("c1", "2")});
        QString content = QStringLiteral("<p>") + QString(200, QChar(u'通')) + QStringLiteral("</p><p>第二段</p>");
        json::object notice{{"id", "n9"}, {"title", "平台公告"}, {"content", jsonutil::toJson(content)}};
        _server.replyEnvelope("GET", kNewestNotice, notice);
        QElapsedTimer clock;
        clock.start();
        auto *page = new HomePage(_tabs.get());
        _stack->push(page, RouteTransition::none);
        // Looked for from the start, so the time it is seen is the time it showed: not before its delay (a
        // coarse timer may fire up to 5 % early). A loaded machine only shows it later.
        QVERIFY(QTest::qWaitFor([this] { return _window->findChildren<NewestInformationDialog *>().size() == 1; }));
        QVERIFY2(clock.elapsed() >= 950, qPrintable(QString::number(clock.elapsed())));
        auto *dialog = _window->findChildren<NewestInformationDialog *>().first();
        QVERIFY(_server.requestsTo(QStringLiteral("/user-service/informationI/getLastInformation/c1")).size() == 1);
        // The first paragraph's text, cut at 180 characters.
        QTRY_COMPARE(dialog->textBody()->accessibleName(), QString(180, QChar(u'通')) + QStringLiteral("..."));
        // Selecting the home tab again reloads the data but shows no second dialog.
        _tabs->changeSelectPage(0);
        QTest::qWait(1300); // no second dialog may show within this time
        QCOMPARE(_window->findChildren<NewestInformationDialog *>().size(), 1);
        dialog->dismiss();
        QTRY_COMPARE(_window->findChildren<NewestInformationDialog *>().size(), 0);
    }

    // "点击查看详情" of the newest notice (pressed as a screen reader does) and a banner that points
    // at a news item open the news detail page, which loads the whole item.
    void noticeAndBannerOpenTheNewsDetail_data() {
        QTest::addColumn<bool>("fromNotice");
        QTest::newRow("the notice's link") << true;
        QTest::newRow("a banner's news item") << false;
    }
    void noticeAndBannerOpenTheNewsDetail() {
        QFETCH(bool, fromNotice);
        belongTo({company("c1", "2")});
        json::object notice{{"id", "n9"}, {"title", "平台公告"}, {"content", "<p>开头</p>"}};
        _server.replyEnvelope("GET", kNewestNotice, fromNotice ? json::value(notice) : json::value(nullptr));
        _server.replyEnvelope("GET", "/user-service/informationI/getInformationById/n9",
                              json::object{{"id", "n9"}, {"title", "平台公告"}, {"content", "<p>全文</p>"}, {"readNum", 12}});
        HomePage *page = openPage();
        if (fromNotice) {
            QTRY_COMPARE(_window->findChildren<NewestInformationDialog *>().size(), 1);
            auto *dialog = _window->findChildren<NewestInformationDialog *>().first();
            QAccessibleInterface *link = QAccessible::queryAccessibleInterface(dialog->detailLink());
            QCOMPARE(link->text(QAccessible::Name), QStringLiteral("点击查看详情"));
            QVERIFY(link->actionInterface());
            link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        } else {
            InformationInfo info;
            info.id = QStringLiteral("n9");
            homelinks::openNewsDetail(page, info, QStringLiteral("最新公告"));
        }
        NewsDetailPage *detail = nullptr;
        QTRY_VERIFY((detail = _window->findChild<NewsDetailPage *>()) != nullptr);
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/getInformationById/n9")).size(), 1);
        QTRY_VERIFY(detail->body()->toPlainText().contains(QStringLiteral("全文")));
    }

    // The news card is a button named by its link: a screen reader offers it as one and presses it, as a click
    // or Enter does, and each opens the news list.
    void newsCardOpensTheNewsList_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("screen reader") << "press";
        QTest::newRow("click") << "click";
        QTest::newRow("Enter") << "enter";
    }
    void newsCardOpensTheNewsList() {
        QFETCH(QString, how);
        belongTo({company("c1", "2")});
        HomePage *page = openPage();
        // The card shown now: each reply that lands lays the cards out anew (the old one hides, then goes).
        const auto shownCard = [page]() -> QWidget * {
            for (QWidget *w : page->findChildren<QWidget *>(QStringLiteral("newsList")))
                if (w->isVisible())
                    return w;
            return nullptr;
        };
        QWidget *news = nullptr;
        QTRY_VERIFY((news = shownCard()) != nullptr);
        QAccessibleInterface *ai = QAccessible::queryAccessibleInterface(news);
        QCOMPARE(ai->role(), QAccessible::Button);
        QCOMPARE(ai->text(QAccessible::Name), QStringLiteral("详情"));
        QVERIFY(ai->actionInterface());
        const int depth = _stack->depth();
        // A late reply may take the card away before the action reaches it (a screen reader's press clicks
        // 100 ms later); then the card that took its place is used.
        for (int attempt = 0; attempt < 5 && _stack->depth() == depth; ++attempt) {
            QTRY_VERIFY((news = shownCard()) != nullptr);
            QPointer<QWidget> used(news);
            if (how == "press") {
                QAccessible::queryAccessibleInterface(news)->actionInterface()->doAction(
                    QAccessibleActionInterface::pressAction());
            } else if (how == "click") {
                // A click lands on what the window shows there: the card, once its row has its height.
                QTRY_VERIFY(!used || used->visibleRegion().contains(QPoint(10, 10)));
                if (used)
                    QTest::mouseClick(news, Qt::LeftButton, {}, QPoint(10, 10));
            } else {
                news->setFocus();
                QTest::keyClick(news, Qt::Key_Return);
            }
            QTRY_VERIFY(_stack->depth() == depth + 1 || !used || !used->isVisible());
        }
        QCOMPARE(_stack->depth(), depth + 1);
        QCOMPARE(_stack->top()->widget()->metaObject()->className(), "NewsListPage");
    }

    void noNoticeNoDialog() {
        belongTo({});
        _server.replyEnvelope("GET", kNewestNotice, nullptr, 500, QStringLiteral("坏了"));
        openPage();
        QTest::qWait(300); // no dialog may show within 300 ms
        QCOMPARE(_window->findChildren<NewestInformationDialog *>().size(), 0);
        QCOMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/getLastInformation/")).size(), 1);
    }

    void tilesLeaveJumpRequests() {
        belongTo({company("c1", "2")});
        HomePage *page = openPage();
        QTRY_VERIFY(tileNamed(page, QStringLiteral("判决生效")));
        QTest::mouseClick(tileNamed(page, QStringLiteral("判决生效")), Qt::LeftButton);
        QCOMPARE(_tabs->index(), 1);
        QCOMPARE(_tabs->getInitLitigationStatus(true), std::optional(LitigationStatus::judgmentTakesEffect));
        _server.clearRequests();
        _tabs->changeSelectPage(0);
        // The reload the home tab starts is answered and shown before a tile is pressed: an answer that
        // lands later lays the tiles out anew under the key.
        QTRY_VERIFY(!_server.requestsTo(totalPath("c1")).isEmpty() && !_server.requestsTo(kScrollPanel).isEmpty());
        QVERIFY(_server.waitUntilAnswered());
        QTRY_VERIFY(loadsShown(page));
        QTRY_VERIFY(tileNamed(page, QStringLiteral("待接单")));
        // A zero count leads on as well.
        QCOMPARE(tileNamed(page, QStringLiteral("待接单"))->count(), 0);
        StatusTile *waiting = tileNamed(page, QStringLiteral("待接单"));
        QSignalSpy clicked(waiting, &QAbstractButton::clicked);
        waiting->setFocus();
        QTest::keyClick(waiting, Qt::Key_Return);
        QTRY_COMPARE(clicked.size(), 1);
        QTRY_COMPARE(_tabs->index(), 1);
        QCOMPARE(_tabs->getInitCaseStatus(), std::optional(CaseStatus::pending));
        QCOMPARE(_tabs->getInitLitigationStatus(), std::nullopt);
    }

    void groupTilesOfMediationAndStatistics_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("tile");
        QTest::addColumn<int>("status");
        QTest::newRow("mediation: 已完成") << "1" << "已完成" << int(CaseStatus::completed);
        QTest::newRow("mediation: 待处置") << "1" << "待处置" << int(CaseStatus::pending);
        QTest::newRow("external: 调解中") << "4.1" << "调解中" << int(CaseStatus::doing);
    }
    void groupTilesOfMediationAndStatistics() {
        QFETCH(QString, type);
        QFETCH(QString, tile);
        QFETCH(int, status);
        belongTo({company("c1", type)});
        HomePage *page = openPage();
        QTRY_VERIFY(tileNamed(page, tile));
        QTest::mouseClick(tileNamed(page, tile), Qt::LeftButton);
        QCOMPARE(_tabs->index(), 1);
        QCOMPARE(_tabs->getInitCaseStatus(), std::optional(CaseStatus(status)));
    }

    // The switch opens the menu; a choice by keyboard selects that organisation, and the earnings
    // of the previous one leave the screen at once.
    void switchOrganisationByKeyboard() {
        belongTo({company("c1", "2"), company("c2", "2")});
        answerAll(_server, "c2", 7.0, 8.0);
        HomePage *page = openPage();
        QTRY_COMPARE(page->model()->totalAmount(), 98765.25);
        page->companySwitch()->setFocus();
        QTest::keyClick(page->companySwitch(), Qt::Key_Return);
        CompanySelectMenu *menu = nullptr;
        QTRY_VERIFY((menu = _window->findChild<CompanySelectMenu *>()));
        QCOMPARE(menu->list()->count(), 2);
        QCOMPARE(menu->list()->item(0)->text(), QStringLiteral("机构c1"));
        QTRY_VERIFY(menu->list()->hasFocus());
        _server.setReply("GET", monthPath("c2"), PlatformReply::envelope(7.0).delayed(300));
        QTest::keyClick(menu->list(), Qt::Key_Down);
        QTest::keyClick(menu->list(), Qt::Key_Return);
        QTRY_COMPARE(CompanySelectModel::sCompany()->id, QStringLiteral("c2"));
        QCOMPARE(page->model()->totalAmount(), 0.0); // cleared at once
        QCOMPARE(page->companySwitch()->accessibleName(), QStringLiteral("机构c2"));
        QTRY_COMPARE_WITH_TIMEOUT(page->model()->totalAmount(), 8.0, 3000);
        QTRY_VERIFY(!_window->findChild<CompanySelectMenu *>());
    }

    void menuEscapeChangesNothing() {
        belongTo({company("c1", "2"), company("c2", "2")});
        HomePage *page = openPage();
        QTest::mouseClick(page->companySwitch(), Qt::LeftButton);
        CompanySelectMenu *menu = nullptr;
        QTRY_VERIFY((menu = _window->findChild<CompanySelectMenu *>()));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTRY_VERIFY(!_window->findChild<CompanySelectMenu *>());
        QCOMPARE(CompanySelectModel::sCompany()->id, QStringLiteral("c1"));
    }

    void noOrganisationShowsNoMenu() {
        belongTo({});
        HomePage *page = openPage();
        _server.clearRequests();
        QTest::mouseClick(page->companySwitch(), Qt::LeftButton);
        QTest::qWait(100); // no menu may open within 100 ms
        QVERIFY(!_window->findChild<CompanySelectMenu *>());
    }

    // The content lies on the pull-to-refresh list: a pull past its top (started on a card) and F5
    // (wherever the keyboard is on the page) reload the organisations and the home data, the header
    // saying "刷新中…" until the notices are back. The home page has no pages to load: no footer.
    void pullDownAndF5Reload_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("pull on a card") << "pull";
        QTest::newRow("F5 on the organisation switch") << "switch";
        QTest::newRow("F5 on a tile") << "tile";
    }
    void pullDownAndF5Reload() {
        QFETCH(QString, how);
        belongTo({company("c1", "2")});
        HomePage *page = openPage();
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        HomeSectionList *list = page->sectionList();
        QVERIFY(list);
        QVERIFY(!list->footerShown());
        QTRY_VERIFY(tileNamed(page, QStringLiteral("已立案")));
        // The notices answer slowly, so the header is seen while it waits.
        _server.setHandler("POST", kMessages, [](const RecordedRequest &) {
            return PlatformReply::envelope(messagesPage({QStringLiteral("新通知")})).delayed(300);
        });
        _server.clearRequests();
        QSignalSpy spy(list, &RefreshListView::refreshRequested);
        if (how == "pull") {
            // On the first section, over its cards (the section's holder stays while its cards are
            // laid out anew on every notification of the model).
            QWidget *section = list->section(0);
            QVERIFY(section);
            // QScroller follows the pointer on its own frame timer; a loaded machine may miss a pull.
            for (int attempt = 0; attempt < 3 && spy.isEmpty(); ++attempt) {
                testsupport::handDrag(section, QPoint(80, 50), QPoint(80, 320), 20, [&] {
                    return list->headerState() == RefreshListView::HeaderState::armed;
                });
                (void)QTest::qWaitFor([&] { return !spy.isEmpty(); }, 3000);
            }
        } else {
            QWidget *target = how == "switch" ? static_cast<QWidget *>(page->companySwitch())
                                              : tileNamed(page, QStringLiteral("已立案"));
            target->setFocus();
            QTest::keyClick(target, Qt::Key_F5);
        }
        QCOMPARE(spy.count(), 1);
        QCOMPARE(list->headerText(), QStringLiteral("刷新中…"));
        QTRY_COMPARE(_server.requestsTo(kCompanies).size(), 1);
        QTRY_COMPARE(_server.requestsTo(kMessages).size(), 1);
        QTRY_VERIFY(list->headerState() != RefreshListView::HeaderState::refreshing);
        QCOMPARE(list->headerText(), QStringLiteral("刷新成功"));
        QTRY_COMPARE(visibleCount<QWidget>(page, "noticeRow"), 1);
        QTRY_VERIFY(_server.requestsTo(countersPath("c1")).size() >= 1);
        QCOMPARE(page->sectionList(), list); // the same list, refreshed in place
    }

    // At the largest and the smallest window every section is as tall as its content at the list's
    // width, so nothing is cut: every tile and card lies inside the list's content, none wider than
    // it; scrolled to the end, the last tile is on screen. With HOME_SHOTS set to a folder, the
    // window is saved there at the top and at the end.
    void sectionsFitAtBothWindowSizes_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("type");
        QTest::newRow("1400x900 law firm") << QSize(1400, 900) << "2";
        QTest::newRow("667x375 law firm") << QSize(667, 375) << "2";
        QTest::newRow("667x375 no organisation") << QSize(667, 375) << "";
    }
    void sectionsFitAtBothWindowSizes() {
        QFETCH(QSize, size);
        QFETCH(QString, type);
        _server.replyEnvelope("GET", kDynamics, testsupport::parseQuotedJson("[{'applierName':'陈明','applyAmount':1234.5}]"));
        belongTo(type.isEmpty() ? QList<Company>{} : QList<Company>{company("c1", type)});
        _window->resize(size);
        HomePage *page = openPage();
        HomeSectionList *list = page->sectionList();
        QVERIFY(list);
        QTRY_VERIFY(page->dynamics() && !page->dynamics()->dynamics().isEmpty());
        QTRY_VERIFY(visibleCount<StatusTile>(page) == 20);
        QVERIFY(testsupport::laidOutAt(_window.get(), size));
        // The rows follow their sections' measures once the event loop is free.
        for (int i = 0; i < list->sectionCount(); ++i)
            QTRY_COMPARE(list->section(i)->height(), list->sectionHeight(i));
        for (int i = 0; i < list->sectionCount(); ++i) {
            QWidget *section = list->section(i);
            QCOMPARE(section->height(), list->sectionHeight(i));
            for (QWidget *w : section->findChildren<QWidget *>()) {
                if (!w->isVisibleTo(section) || w->parentWidget() != section)
                    continue;
                const QRect r(w->mapTo(section, QPoint(0, 0)), w->size());
                QVERIFY2(section->rect().contains(r), qPrintable(w->objectName()));
            }
            QVERIFY(section->width() <= list->viewport()->width());
        }
        const QString dir = qEnvironmentVariable("HOME_SHOTS");
        const QString tag = QStringLiteral("%1x%2%3").arg(size.width()).arg(size.height()).arg(type.isEmpty() ? "_none" : "");
        if (!dir.isEmpty())
            _window->grab().save(dir + QStringLiteral("/home_top_") + tag + QStringLiteral(".png"));
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
        QVERIFY(testsupport::laidOutAt(_window.get(), size));
        // Sections measure themselves once shown, and the end moves with them: at the end the list
        // stays at the end until the last tile is in sight.
        (void)QTest::qWaitFor([&] {
            list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
            for (StatusTile *t : page->findChildren<StatusTile *>())
                if (t->isVisible() && t->name() == QStringLiteral("执行终本"))
                    return list->viewport()->rect().contains(QRect(t->mapTo(list->viewport(), QPoint(0, 0)), t->size()));
            return false;
        });
        StatusTile *last = nullptr;
        for (StatusTile *t : page->findChildren<StatusTile *>())
            if (t->isVisible() && t->name() == QStringLiteral("执行终本"))
                last = t;
        QVERIFY(last);
        const QRect lr(last->mapTo(list->viewport(), QPoint(0, 0)), last->size());
        QVERIFY(list->viewport()->rect().contains(lr));
        if (!dir.isEmpty())
            _window->grab().save(dir + QStringLiteral("/home_end_") + tag + QStringLiteral(".png"));
        // The other window size: the banners stay an eighth of the window's width high and every
        // row follows its section.
        const QSize other = size.width() > 1000 ? QSize(667, 375) : QSize(1400, 900);
        _window->resize(other);
        QTRY_COMPARE(page->carousel()->height(), std::max(60, other.width() / 8));
        for (int i = 0; i < list->sectionCount(); ++i)
            QTRY_COMPARE(list->section(i)->height(), list->sectionHeight(i));
    }

    // At the smallest window Tab walks the page's controls from the organisation switch in reading
    // order (the notices' header, the banners, the news, the ticker, the 20 tiles) and each focused
    // control is scrolled fully into view; Shift+Tab walks back the same way.
    void tabWalksThePageInReadingOrder() {
        _server.replyEnvelope("GET", kDynamics, testsupport::parseQuotedJson("[{'applierName':'陈明','applyAmount':1234.5}]"));
        belongTo({company("c1", "2")});
        _window->resize(667, 375);
        HomePage *page = openPage();
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        HomeSectionList *list = page->sectionList();
        QTRY_VERIFY(page->dynamics() && page->dynamics()->ticker());
        QTRY_COMPARE(visibleCount<StatusTile>(page), 20);
        // The keys below arrive within one turn of the event loop, which a hand's never do: the list lays its
        // sections out first, as it has long done before a hand reaches Tab.
        for (int i = 0; i < list->sectionCount(); ++i)
            QTRY_COMPARE(list->section(i)->height(), list->sectionHeight(i));
        page->companySwitch()->setFocus();
        QTRY_VERIFY(page->companySwitch()->hasFocus());
        QList<QWidget *> visited;
        for (int i = 0; i < 40; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *f = QApplication::focusWidget();
            if (!f || !list->isAncestorOf(f))
                break;
            if (f == list)
                continue; // the list itself, before its first control
            const QRect r(f->mapTo(list->viewport(), QPoint(0, 0)), f->size());
            QVERIFY2(list->viewport()->rect().contains(r), qPrintable(f->accessibleName()));
            visited << f;
        }
        QStringList names;
        for (QWidget *w : visited)
            names << w->accessibleName();
        QVERIFY2(names.size() >= 23, qPrintable(names.join(QLatin1Char('|'))));
        QCOMPARE(names.first(), QStringLiteral("服务通知 详情"));
        QVERIFY(qobject_cast<BannerCarousel *>(visited.at(1)));
        QCOMPARE(names.last(), QStringLiteral("执行终本 0")); // a tile is named by its name and count
        const qsizetype firstTile = names.indexOf(QStringLiteral("待接单 0"));
        QVERIFY(firstTile > 1);
        QCOMPARE(names.size() - firstTile, 20);
        // Back again from the last tile.
        visited.last()->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), visited.last());
        for (int i = int(visited.size()) - 2; i >= 0; --i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), visited.at(i));
            const QRect r(visited.at(i)->mapTo(list->viewport(), QPoint(0, 0)), visited.at(i)->size());
            QVERIFY(list->viewport()->rect().contains(r));
        }
    }

    // A click on a banner opens its own news item in the side window and ends the automatic play.
    // Escape closes the window and gives the keyboard back to the banners; the next banner chosen by
    // the arrow key and opened by Enter at once (while it still slides in) is the one opened, and so
    // is the banner a click lands on or a screen reader presses.
    void bannerClicksOpenTheirOwnItems_data() {
        QTest::addColumn<bool>("animated");
        QTest::newRow("without page animations") << false;
        QTest::newRow("with page animations") << true;
    }
    void bannerClicksOpenTheirOwnItems() {
        QFETCH(bool, animated);
        belongTo({company("c1", "2")});
        _server.replyEnvelope("GET", kBanners,
                              testsupport::parseQuotedJson("[{'fileId':'f1','articleAddress':'b1'},"
                                                           "{'fileId':'f2','articleAddress':'b2'}]"));
        HomePage *page = openPage();
        _window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(_window.get()));
        BannerCarousel *carousel = nullptr;
        QTRY_VERIFY((carousel = page->carousel()) != nullptr);
        QTRY_VERIFY(carousel->isPlaying());
        PageStack::setAnimationsEnabled(animated);
        const auto openedId = [this]() -> QString {
            NewsDetailPage *d = _window->findChild<NewsDetailPage *>();
            return d && d->model()->info() ? d->model()->info()->id : QString();
        };
        const auto closeWithEscape = [this, page] {
            QTRY_VERIFY(_window->findChild<SideWindow *>() && _window->findChild<SideWindow *>()->progress() == 1.0); // slid in
            QTest::qWait(20); // and what the click on the banner left queued has run (nothing shows when)
            // A late answer of the page's loads lays its cards out anew behind the side window, and the new
            // cards show one turn of the event loop later: the keyboard goes back to the banners once they show.
            QTRY_VERIFY(page->carousel() && page->carousel()->isVisible());
            auto *side = _window->findChild<SideWindow *>();
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(side && focus && (focus == side || side->isAncestorOf(focus)));
            QTest::keyClick(focus, Qt::Key_Escape);
            QVERIFY(QTest::qWaitFor([this] { return !_window->findChild<NewsDetailPage *>(); }, 3000));
        };
        QTRY_COMPARE(carousel->shownIndex(), 0);
        QTest::mouseClick(carousel, Qt::LeftButton, {}, carousel->rect().center());
        QTRY_COMPARE(openedId(), QStringLiteral("b1"));
        QVERIFY(!carousel->isPlaying());
        QVERIFY(!carousel->autoplays());
        closeWithEscape();
        QTRY_COMPARE(QApplication::focusWidget(), carousel);
        QTest::keyClick(carousel, Qt::Key_Right);
        QTest::keyClick(carousel, Qt::Key_Return);
        QTRY_COMPARE(openedId(), QStringLiteral("b2"));
        QTRY_COMPARE(_server.requestsTo(QStringLiteral("/user-service/informationI/getInformationById/b2")).size(), 1);
        closeWithEscape();
        QTRY_COMPARE(QApplication::focusWidget(), carousel);
        QTest::keyClick(carousel, Qt::Key_Left);
        QTRY_COMPARE(carousel->current(), 0);
        QTest::mouseClick(carousel, Qt::LeftButton, {}, carousel->rect().center());
        QTRY_COMPARE(openedId(), QStringLiteral("b1"));
        closeWithEscape();
        // A screen reader presses the banner shown.
        QAccessibleInterface *a = QAccessible::queryAccessibleInterface(carousel);
        QCOMPARE(a->role(), QAccessible::Button);
        QCOMPARE(a->text(QAccessible::Name), QStringLiteral("轮播图 1/2"));
        QVERIFY(a->actionInterface());
        a->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(openedId(), QStringLiteral("b1"));
        PageStack::setAnimationsEnabled(false);
    }

    void caseIndexAlertOnce() {
        belongTo({company("c1", "2")});
        _server.replyEnvelope("GET", kCaseIndexPush, json::object{{"reportYear", 2026}, {"reportMonth", 3}});
        auto &reminder = CaseIndexRegisterNotifyModel::instance();
        openPage();
        CenterAlert *alert = nullptr;
        QTRY_VERIFY((alert = _window->findChild<CenterAlert *>()));
        QVERIFY(reminder.alertShown());
        bool found = false;
        for (QLabel *l : alert->findChildren<QLabel *>())
            found = found || l->text().contains(QStringLiteral("请填写您所在区域3月份的立案指标"));
        QVERIFY(found);
        QCOMPARE(alert->cancelButton()->text(), QStringLiteral("暂不填写"));
        QTest::mouseClick(alert->cancelButton(), Qt::LeftButton);
        QTRY_VERIFY(!_window->findChild<CenterAlert *>());
        (void)reminder.loadNotifyAddCaseIndex();
        QTest::qWait(300); // no reminder may show within 300 ms
        QVERIFY(!_window->findChild<CenterAlert *>());
    }

    void caseStatusPageHandsBackTheStage() {
        belongTo({company("c1", "2")});
        json::object counters{{"disposal", 3}, {"litigation440", 3}};
        _server.replyEnvelope("GET", countersPath("c1"), counters);
        Route *route = AppRouter::pushNamed(_stack, QStringLiteral("caseStatus"));
        auto *page = qobject_cast<CaseStatusPage *>(route->widget());
        QVERIFY(page);
        QTRY_COMPARE(countOn(page, QStringLiteral("判决生效")), 3);
        QCOMPARE(page->grids().size(), 2); // "处置中" and "已完成"
        QVERIFY(!tileNamed(page, QStringLiteral("待接单")));
        QCOMPARE(page->grids().first()->columns(), SettledLayout::columnsFor(_window->width(), 105));
        QTest::mouseClick(tileNamed(page, QStringLiteral("执行终本")), Qt::LeftButton); // 0: nothing
        QTest::qWait(50); // nothing may be handed back within 50 ms
        QVERIFY(!route->isFinished());
        QSignalSpy finished(route, &Route::finished);
        QTest::mouseClick(tileNamed(page, QStringLiteral("判决生效")), Qt::LeftButton);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().value<LitigationStatus>(), LitigationStatus::judgmentTakesEffect);
    }

    void caseStatusPageWithoutOrganisation() {
        belongTo({});
        Route *route = AppRouter::pushNamed(_stack, QStringLiteral("caseStatus"));
        auto *page = qobject_cast<CaseStatusPage *>(route->widget());
        QTest::qWait(100); // nothing may be sent within 100 ms
        QVERIFY(_server.requestsTo(countersPath("c1")).isEmpty());
        QTRY_COMPARE(countOn(page, QStringLiteral("已立案")), 0);
        QTest::mouseClick(tileNamed(page, QStringLiteral("已立案")), Qt::LeftButton);
        QTest::qWait(50); // nothing may be handed back within 50 ms
        QVERIFY(!route->isFinished());
    }

    // "myCase" lists the organisations of the user's address book, not the organisations the app
    // happens to hold: the busy view while the book loads, its organisations, the empty text for a
    // user without any, and the error view whose "重试" loads again.
    void myCasePage_data() {
        QTest::addColumn<QString>("reply"); // "book", "empty" or "error"
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("two organisations") << "book" << QStringList{QStringLiteral("簿中律所"), QStringLiteral("簿中调委会")};
        QTest::newRow("none") << "empty" << QStringList{};
        QTest::newRow("failed, then retried") << "error" << QStringList{QStringLiteral("簿中律所"), QStringLiteral("簿中调委会")};
    }
    void myCasePage() {
        QFETCH(QString, reply);
        QFETCH(QStringList, rows);
        // The app holds another organisation: the page does not list it.
        belongTo({company("c9", "2")});
        const QString bookPath = QStringLiteral("/user-service/employeeAppI/getAppEmployeeCompanyList");
        const auto entry = [](const char *id, const char *name) {
            return json::object{{"companyId", id},
                                {"company", json::object{{"id", id}, {"companyName", name}}},
                                {"empList", json::array{json::object{{"id", "e1"}, {"role", "1"}, {"ecId", "ec1"}, {"employeeName", "张律师"}}}}};
        };
        const json::array book{entry("b1", "簿中律所"), entry("b2", "簿中调委会")};
        if (reply == u"error")
            _server.replyEnvelope("POST", bookPath, nullptr, 500, QStringLiteral("通讯录服务繁忙"));
        else
            _server.setReply("POST", bookPath, PlatformReply::envelope(reply == u"book" ? book : json::array{}).delayed(200));
        Route *route = AppRouter::pushNamed(_stack, QStringLiteral("myCase"));
        auto *page = qobject_cast<MyCasePage *>(route->widget());
        QVERIFY(page);
        if (reply != u"error")
            QTRY_VERIFY(page->findChild<ViewStateBusyWidget *>());
        if (reply == u"error") {
            ViewStateErrorWidget *error = nullptr;
            QTRY_VERIFY((error = page->findChild<ViewStateErrorWidget *>()) && error->isVisible());
            _server.replyEnvelope("POST", bookPath, book);
            QAbstractButton *retry = nullptr;
            for (QAbstractButton *b : error->findChildren<QAbstractButton *>())
                if (b->text() == QStringLiteral("重试"))
                    retry = b;
            QVERIFY(retry);
            QTest::mouseClick(retry, Qt::LeftButton);
        }
        if (rows.isEmpty()) {
            bool found = false;
            QTRY_VERIFY(([&] {
                for (QLabel *l : page->findChildren<QLabel *>())
                    found = found || (l->isVisible() && l->text() == QStringLiteral("暂无数据，请先创建或加入机构"));
                return found;
            }()));
        } else {
            QTRY_VERIFY(page->organisationList());
            QAbstractItemModel *items = page->organisationList()->model();
            QCOMPARE(items->rowCount(), rows.size());
            for (int i = 0; i < rows.size(); ++i)
                QVERIFY2(items->index(i, 0).data().toString().startsWith(rows.at(i)),
                         qPrintable(items->index(i, 0).data().toString()));
            // A pull (F5) asks the book again.
            const qsizetype asked = _server.requestsTo(bookPath).size();
            page->organisationList()->setFocus();
            QTest::keyClick(page->organisationList(), Qt::Key_F5);
            QTRY_COMPARE(_server.requestsTo(bookPath).size(), asked + 1);
        }
        page->setCurrentTab(2);
        QCOMPARE(page->currentTab(), 2);
    }
};

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
