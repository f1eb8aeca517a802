// The service-notice list with 10000 messages beside 100: the messages come from the loopback
// platform as the page of the real ServiceNoticeListPage (same recycling list and delegate as the
// shell), then the list is scrolled top to bottom in a fixed number of painted frames. Prints the
// time per frame, the resident memory and the widgets the list holds, for both sizes, and the ratio.
#include <QApplication>
#include <QElapsedTimer>
#include <QTextStream>

#include "bench_list_rss.h"
#include "bench_scroll.h"
#include "res/theme.h"
#include "support/platform_server.h"
#include "ui/app/app_setup.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/widgets/refresh_list_view.h"

namespace {
struct Figures {
    double loadMs = 0;
    double perFrameMs = 0;
    long rssDeltaKiB = 0;
    int widgets = 0;
};

json::value inbox(int n) {
    json::array content;
    content.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
        json::object m;
        m["id"] = jsonutil::fromQString(QStringLiteral("m%1").arg(i));
        m["command"] = i % 5 == 0 ? "CL0201" : "1030101";
        m["title"] = jsonutil::fromQString(QStringLiteral("案件审核通知 %1").arg(i));
        m["businessRecordId"] = "2026-12-16";
        m["createTime"] = "2026-12-13 17:42:10";
        m["content"] = json::object{{"案件编号", jsonutil::fromQString(QStringLiteral("AJ2026%1").arg(i, 7, 10, QLatin1Char('0')))},
                                    {"债务人", "王建国"},
                                    {"extras", json::object{{"infoId", "rv-1"}}}};
        content.push_back(std::move(m));
    }
    return json::object{{"content", content}};
}

Figures measure(PlatformServer &server, int n) {
    Figures f;
    server.replyEnvelope("POST", QStringLiteral("/msg-service/msgRecord/findPage"), inbox(n));
    const long before = benchResidentKiB();
    QElapsedTimer t;
    t.start();
    auto *page = new ServiceNoticeListPage(false);
    page->resize(1100, 760);
    page->show();
    while (!page->listView() || page->listView()->model()->rowCount() < n)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    RefreshListView *list = page->listView();
    list->viewport()->repaint();
    f.loadMs = t.nsecsElapsed() / 1e6;
    f.perFrameMs = benchScrollFrameMs(list, 600);
    f.rssDeltaKiB = benchResidentKiB() - before;
    f.widgets = int(list->findChildren<QWidget *>().size());
    delete page;
    return f;
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    appsetup::installChinese(app);
    appsetup::applyTheme(app);
    ScreenUtil::init(667, 375, QSizeF(1334, 750));
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.installAsPlatform();

    measure(server, 100); // warm-up outside the figures
    Figures small, large;
    small.perFrameMs = large.perFrameMs = 1e9;
    for (int run = 0; run < 3; ++run) { // the best of three (the machine is shared)
        const Figures s = measure(server, 100);
        const Figures l = measure(server, 10000);
        if (s.perFrameMs < small.perFrameMs)
            small = s;
        if (l.perFrameMs < large.perFrameMs)
            large = l;
    }
    QTextStream out(stdout);
    out << "service notices             100 messages   10000 messages\n";
    out << QStringLiteral("load and first paint   %1 ms   %2 ms   (JSON decode and records included)\n")
               .arg(small.loadMs, 10, 'f', 1).arg(large.loadMs, 12, 'f', 1);
    out << QStringLiteral("per painted frame      %1 ms   %2 ms   ratio %3 (goal: near 1)\n")
               .arg(small.perFrameMs, 10, 'f', 3).arg(large.perFrameMs, 12, 'f', 3)
               .arg(large.perFrameMs / std::max(small.perFrameMs, 1e-6), 0, 'f', 2);
    out << QStringLiteral("memory added           %1 MiB  %2 MiB\n").arg(small.rssDeltaKiB / 1024.0, 10, 'f', 1).arg(large.rssDeltaKiB / 1024.0, 12, 'f', 1);
    out << QStringLiteral("widgets in the list    %1       %2\n").arg(small.widgets, 10).arg(large.widgets, 12);
    return 0;
}
