// The heap the signed-in main window keeps across organisation switches, over the demo's data set served
// by a process of its own: the case tab's organisation chip opens the switch menu, the next organisation
// of the user's list is chosen there, and the switch is left to settle (the chip names it, the lists of
// the tab have loaded, every layout has run, what was deleted later is gone). The demo user's organisations
// are a law firm, a mediation committee, an external mediation centre and a law firm: three switches of a
// round build the case tab's lists afresh, the fourth reloads them.
//
// After a warm-up round the heap in use (malloc's blocks in use, mapped blocks included) is read after
// every switch and printed every ten (BENCH_EVERY=1: every one). Judged: the heap `switches` switches keep,
// each organisation's median over five visits set beside its median over five visits `switches` switches
// later (goal: within 100 KB). The switches run in a process of their own with glibc's per-thread cache of
// freed blocks off (see measureInChild); --with-cache measures with it on, as the client runs. With
// --until-level the switching goes on until a hundred switches keep no more than 25 KB (at most a thousand),
// and prints where the heap levels.
//
//   bench_org_switch [switches] [--until-level] [--with-cache]   (default 100 switches; offscreen unless
//                                                                  QT_QPA_PLATFORM)
//   bench_org_switch --measure [switches] [--until-level]        the switches in this process
//   bench_org_switch --serve                                     the demo platform: prints its port
//
// For a heap profiler: BENCH_EXIT_AT_ONCE=1 heaptrack bench_org_switch --measure N ends the process right after
// the switches, so that what they kept is reported as not freed (compare two runs of different N).
#include <QApplication>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_server_process.h"
#include "config/build_config.h"
#include "manager/sp_helper.h"
#include "manager/storage_manager.h"
#include "net/api/decode_worker.h"
#include "support/demo_platform.h"
#include "support/resize_watch.h"
#include "support/task_runner.h"
#include "support/test_env.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/pages/case/case_page.h"
#include "ui/pages/root/tab_page.h"
#include "ui/router/app_router.h"
#include "ui/widgets/company_select_dialog.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/company_select_model.h"

namespace {

constexpr double kGoalKiB = 100;
constexpr double kLevelKiB = 25; // what a hundred switches keep once the heap has levelled: the noise between runs

// Blocks the heap holds for the program now, in KiB: those inside its arenas and those mapped alone.
double heapInUseKiB() {
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / 1024.0;
#else
    return 0;
#endif
}

int serve(int argc, char **argv) {
    QGuiApplication app(argc, argv); // the demo draws its picture codes off screen
    DemoPlatform demo;
    QString error;
    if (!demo.load(QStringLiteral(DEMO_DATA_DIR), &error) || !demo.start(0, &error)) {
        std::fprintf(stderr, "demo platform: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("port %u\n", unsigned(demo.port()));
    std::fflush(stdout);
    return app.exec();
}

class Switcher {
public:
    explicit Switcher(MyApp *app) : _app(app) {}

    TabPage *tabs() const { return _app->findChild<TabPage *>(); }
    CasePage *casePage() const { return _app->findChild<CasePage *>(); }

    // Until no busy view is on show, every layout has settled and what was deleted later is gone.
    bool settle() const {
        const bool loaded = QTest::qWaitFor(
            [this] {
                if (CompanySelectModel::instance().isLoading())
                    return false;
                for (auto *busy : _app->findChildren<ViewStateBusyWidget *>())
                    if (busy->isVisible())
                        return false;
                return true;
            },
            30000);
        const bool laidOut = testsupport::settleLayouts(30000);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return loaded && laidOut;
    }

    // Opens the menu from the chip and chooses the organisation after the selected one; false when a
    // step did not come.
    bool switchOnce() {
        CasePage *page = casePage();
        if (!page)
            return false;
        const QList<Company> companies = CompanySelectModel::instance().companies();
        const auto &selected = CompanySelectModel::instance().selectedCompany();
        if (companies.size() < 2 || !selected)
            return false;
        int at = 0;
        while (at < companies.size() && companies[at].id != selected->id)
            ++at;
        const int next = (at + 1) % int(companies.size());
        const QString name = companies[next].companyName.value_or(QString());

        QTest::mouseClick(page->companyChip(), Qt::LeftButton);
        CompanySelectMenu *menu = nullptr;
        if (!QTest::qWaitFor([&] { return (menu = _app->findChild<CompanySelectMenu *>()) != nullptr; }, 10000))
            return false;
        if (!QTest::qWaitFor([&] { return menu->list()->count() > next && menu->list()->isVisible(); }, 10000))
            return false;
        QListWidget *list = menu->list();
        list->scrollToItem(list->item(next));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(next)).center());
        const bool switched = QTest::qWaitFor(
            [&] {
                return !_app->findChild<CompanySelectMenu *>() && CompanySelectModel::sCompany() &&
                       CompanySelectModel::sCompany()->id == companies[next].id && page->companyChip()->text() == name;
            },
            10000);
        return settle() && switched;
    }

private:
    MyApp *_app;
};

int run(int argc, char **argv) {
    const int switches = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 100;
    bool untilLevel = false;
    for (int i = 1; i < argc; ++i)
        untilLevel = untilLevel || QByteArray(argv[i]) == "--until-level";

    QApplication app(argc, argv);
    appsetup::installChinese(app); // as the client's start does
    appsetup::applyTheme(app);
    QProcess server;
    const quint16 port = startBenchServer(server, {QStringLiteral("--serve")});
    if (port == 0) {
        std::printf("the demo platform did not start\n");
        return 1;
    }
    const auto stopServer = qScopeGuard([&] {
        server.kill(); // the child this benchmark started
        server.waitForFinished(10000);
    });

    testenv::isolateSettings();
    AppRouter::registerAll();
    StorageManager::setKeychainService(testenv::uniqueKeychainService());
    (void)testsupport::runTask(StorageManager::init(), 30000);
    PageStack::setAnimationsEnabled(false);
    ToastLayer::setDurations(1500, 1500);
    BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    DemoPlatform demoData; // only for the account the demo signs in (nothing listens)
    (void)testsupport::runTask(SpHelper::saveUser(demoData.signedInUser()));

    MyApp window;
    window.resize(1400, 900);
    window.openInitialRoute(QStringLiteral("/"));
    window.show();
    Switcher switcher(&window);
    if (!QTest::qWaitForWindowExposed(&window) ||
        !QTest::qWaitFor([&] { return switcher.tabs() && switcher.tabs()->isVisible(); }, 30000)) {
        std::printf("the main window did not open\n");
        return 1;
    }
    switcher.tabs()->changeSelectPage(1);
    if (!QTest::qWaitFor([&] { return switcher.casePage() && switcher.casePage()->isVisible(); }, 30000) ||
        !QTest::qWaitFor([] { return CompanySelectModel::instance().companies().size() >= 2; }, 30000)) {
        std::printf("the case tab or the organisations did not come\n");
        return 1;
    }
    (void)switcher.settle();
    const int round = int(CompanySelectModel::instance().companies().size());
    std::printf("%d organisations; a warm-up round of %d switches, then %d switches%s\n", round, round, switches,
                untilLevel ? " and on until the heap levels" : "");
    std::fflush(stdout);
    for (int i = 0; i < round; ++i)
        if (!switcher.switchOnce()) {
            std::printf("a warm-up switch did not complete\n");
            return 1;
        }

    std::vector<double> heap{heapInUseKiB()};
    std::printf("%8s %16s %12s %8s\n", "switches", "heap in use KiB", "kept KiB", "widgets");
    const auto print = [&](int n) {
        std::printf("%8d %16.1f %+12.1f %8d\n", n, heap[size_t(n)], heap[size_t(n)] - heap[0],
                    int(QApplication::allWidgets().size()));
        std::fflush(stdout);
    };
    print(0);
    // The heap differs by up to a megabyte from one organisation's page to the next, and a little between
    // two visits to the same one (a reply's buffers, a toast): what the switches from `from` to `to` kept is
    // each organisation's median over its five visits from `to` on beside its median over five from `from`.
    const int visits = 5 * round;
    const auto median = [&](int from, int position) {
        std::vector<double> v;
        for (int n = from; n < from + visits; ++n)
            if (n % round == position)
                v.push_back(heap[size_t(n)]);
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v[v.size() / 2];
    };
    const auto keptBetween = [&](int from, int to) {
        double kept = 0;
        for (int position = 0; position < round; ++position)
            kept += median(to, position) - median(from, position);
        return kept / round;
    };
    const int most = untilLevel ? std::max(switches, 1000) + visits : switches + visits;
    int done = 0;
    int levelledAt = -1; // the switch from which a hundred more kept no more than the goal
    for (int n = 1; n <= most; ++n) {
        if (!switcher.switchOnce()) {
            std::printf("switch %d did not complete\n", n);
            return 1;
        }
        heap.push_back(heapInUseKiB());
        done = n;
        if (n % 10 == 0 || qEnvironmentVariableIsSet("BENCH_EVERY"))
            print(n);
        const int last = n - visits + 1; // the first switch of the newest five visits
        if (untilLevel && n >= switches + visits && last - 100 >= 1 && keptBetween(last - 100, last) <= kLevelKiB) {
            levelledAt = last - 100;
            break;
        }
        if (!untilLevel && n >= switches + visits)
            break;
    }

    if (qEnvironmentVariableIsSet("BENCH_EXIT_AT_ONCE")) { // for a heap profiler: what the switches keep stays
        server.kill();
        server.waitForFinished(10000);
        std::_Exit(0);
    }
    const double kept = keptBetween(1, 1 + switches);
    const bool met = kept <= kGoalKiB;
    std::printf("\n%-52s %10s %10s  %s\n", "figure", "measured", "goal", "met");
    std::printf("%-52s %+10.1f %10s  %s\n", qPrintable(QStringLiteral("heap kept by %1 switches, KiB").arg(switches)),
                kept, "<= 100", met ? "met" : "NOT met");
    std::printf("(%.2f KiB a switch; heap in use %.0f KiB after the warm-up)\n", kept / switches, heap[0]);
    if (untilLevel) {
        if (levelledAt >= 0)
            std::printf("levels from switch %d on: %+.1f KiB over the warm-up there, %+.1f KiB in the hundred after\n",
                        levelledAt, keptBetween(1, levelledAt), keptBetween(levelledAt, levelledAt + 100));
        else
            std::printf("has not levelled after %d switches: %+.1f KiB over the warm-up\n", done,
                        keptBetween(1, done - visits + 1));
    }
    return met ? 0 : 1;
}

} // namespace

// The switches run in a process of their own, started with glibc's per-thread cache of freed blocks turned off
// unless --with-cache: that cache counts as in use, and it fills over the first few hundred switches (about
// 200 KB, bounded by its seven blocks of each size) before the heap levels.
int measureInChild(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QStringList arguments{QStringLiteral("--measure")};
    bool withCache = false;
    for (int i = 1; i < argc; ++i) {
        withCache = withCache || QByteArray(argv[i]) == "--with-cache";
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!withCache)
        environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0"));
    std::printf("glibc's per-thread cache of freed blocks %s\n", withCache ? "on, as in the client" : "off");
    std::fflush(stdout);
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit)
        return 1;
    return child.exitCode();
}

int main(int argc, char **argv) {
    decodeworker::keepMemoryWarm(); // as the client's main does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--measure")
        return run(argc - 1, argv + 1);
    return measureInChild(argc, argv);
}
