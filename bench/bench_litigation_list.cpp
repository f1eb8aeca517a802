// The litigation "处置中" list with 10000 cases beside 100: one page of 20 packages comes from the
// loopback platform (500 or 5 cases each) into the real LitigationListPage (package column and
// recycling case table). Prints the time to the first painted table, the time per painted frame
// while scrolling top to bottom, the heap the page holds and the widgets the table holds, for
// both sizes, with the ratios.
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include <malloc.h>

#include "bench_scroll.h"
#include "support/platform_server.h"
#include "ui/app/app_setup.h"
#include "ui/pages/case/litigation/litigation_list_page.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "view_model/base/company_select_model.h"

namespace {
struct Figures {
    double firstPaintMs = 0;
    double perFrameMs = 0;
    double heapMiB = 0; // heap in use while the page is shown, beyond what was in use before
    int widgets = 0;
};

json::value packages(int casesPerPackage) {
    json::array content;
    for (int p = 0; p < 20; ++p) {
        json::array cases;
        cases.reserve(size_t(casesPerPackage));
        for (int c = 0; c < casesPerPackage; ++c)
            cases.push_back(json::object{{"caseId", jsonutil::fromQString(QStringLiteral("c%1-%2").arg(p).arg(c))},
                                         {"partyACoName", "招商银行股份有限公司"},
                                         {"debtorName", jsonutil::fromQString(QStringLiteral("债务人%1").arg(c))},
                                         {"debtorDomicileArea", "杭州市西湖区"},
                                         {"sueAmount", 35800.5},
                                         {"litigationStatus", "412"},
                                         {"lawyerId", "u1"}});
        content.push_back(json::object{{"id", jsonutil::fromQString(QStringLiteral("p%1").arg(p))},
                                       {"pkgName", jsonutil::fromQString(QStringLiteral("资产包%1").arg(p))},
                                       {"pkgSize", casesPerPackage},
                                       {"pkgMaxSize", casesPerPackage},
                                       {"caseInfoList", cases}});
    }
    return json::object{{"content", content}};
}

Figures measure(PlatformServer &server, int cases) {
    Figures f;
    server.replyEnvelope("POST", QStringLiteral("/order-service/assetPackage/condition/findPage"), packages(cases / 20));
    // Heap in use rather than resident memory: freed pages of earlier runs are reused, so the
    // resident figure would hide what the page holds.
    const auto before = mallinfo2().uordblks;
    QElapsedTimer t;
    t.start();
    auto *page = new LitigationListPage(CaseStatus::doing, false, [] { return QString(); }, [] {});
    page->resize(1400, 760);
    page->show();
    while (!page->caseTable() || page->caseTable()->model()->rowCount() < cases)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    CaseTableView *table = page->caseTable();
    table->viewport()->repaint();
    f.firstPaintMs = t.nsecsElapsed() / 1e6;
    f.perFrameMs = benchScrollFrameMs(table, 400);
    f.heapMiB = (double(mallinfo2().uordblks) - double(before)) / (1024.0 * 1024.0);
    f.widgets = int(table->findChildren<QWidget *>().size());
    delete page;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return f;
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    appsetup::installChinese(app);
    appsetup::applyTheme(app);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.installAsPlatform();
    // Filter options and members are not part of the figures.
    server.replyEnvelope("POST", QStringLiteral("/order-service/assetPackage/condition"), json::object{});
    server.replyEnvelope("GET", QStringLiteral("/user-service/employeeCompanyI/getAllEmployeeByCompanyId"), json::array{});
    Company firm;
    firm.id = QStringLiteral("law");
    firm.businessType = QStringLiteral("2");
    firm.role = QStringLiteral("1");
    CompanySelectModel companies;
    companies.setSelectedCompanies({firm}, false);

    measure(server, 100); // warm-up outside the figures
    Figures small, large;
    small.firstPaintMs = large.firstPaintMs = 1e9;
    for (int run = 0; run < 3; ++run) { // the best of three (the machine is shared)
        const Figures s = measure(server, 100);
        const Figures l = measure(server, 10000);
        if (s.firstPaintMs < small.firstPaintMs)
            small = s;
        if (l.firstPaintMs < large.firstPaintMs)
            large = l;
    }
    QTextStream out(stdout);
    out << "litigation list              100 cases      10000 cases\n";
    out << QStringLiteral("load and first paint   %1 ms   %2 ms   ratio %3 (JSON decode included; goal: well under 100)\n")
               .arg(small.firstPaintMs, 10, 'f', 1).arg(large.firstPaintMs, 12, 'f', 1)
               .arg(large.firstPaintMs / std::max(small.firstPaintMs, 1e-6), 0, 'f', 2);
    out << QStringLiteral("per painted frame      %1 ms   %2 ms   ratio %3 (goal: near 1)\n")
               .arg(small.perFrameMs, 10, 'f', 3).arg(large.perFrameMs, 12, 'f', 3)
               .arg(large.perFrameMs / std::max(small.perFrameMs, 1e-6), 0, 'f', 2);
    out << QStringLiteral("heap held by the page  %1 MiB  %2 MiB   %3 KiB a case (records, rows and JSON left to free)\n")
               .arg(small.heapMiB, 10, 'f', 2).arg(large.heapMiB, 12, 'f', 2)
               .arg((large.heapMiB - small.heapMiB) * 1024.0 / 9900.0, 0, 'f', 2);
    out << QStringLiteral("widgets in the table   %1       %2\n").arg(small.widgets, 10).arg(large.widgets, 12);
    return 0;
}
