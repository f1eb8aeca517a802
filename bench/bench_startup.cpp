// Time from process start to the first painted frame, and resident memory at that moment, of the
// client's start-up (the same steps as the client's main: flavour, toolkit, Chinese texts, theme,
// preferences store, root,
// the route "splash") beside a bare Qt Widgets window, each started as its own process, in the same run.
//
//   bench_startup [runs]   (default 5 runs each; median printed; offscreen unless QT_QPA_PLATFORM or DISPLAY)
#include <QApplication>
#include <QLabel>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <time.h>

#include "bench_list_rss.h"
#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "res/theme.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/widgets/page_stack.h"

namespace {
qint64 nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Reports the first paint of the watched widget, then ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QTimer::singleShot(0, qApp, [] { // after the frame has been drawn
                QTextStream(stdout) << "painted " << nowNs() << " rss " << benchResidentKiB() << Qt::endl;
                qApp->quit();
            });
        }
        return false;
    }

private:
    bool _seen = false;
};

int child(int argc, char *argv[], const QByteArray &kind) {
    QApplication app(argc, argv);
    FirstPaint probe;
    if (kind == "bare") {
        QLabel label(QStringLiteral("Orvalin律师"));
        label.resize(1334, 750);
        label.installEventFilter(&probe);
        label.show();
        return app.exec();
    }
    buildConfig().flavor = Flavor::production;
    appsetup::installChinese(app);
    appsetup::applyTheme(app);
    QCoro::waitFor(StorageManager::init());
    MyApp root;
    root.resize(1334, 750);
    ScreenUtil::init(667, 375, QSizeF(1334, 750), root.devicePixelRatioF());
    root.openInitialRoute(QStringLiteral("splash"));
    root.rootStack()->top()->widget()->installEventFilter(&probe);
    root.show();
    return app.exec();
}

struct Run {
    double ms = 0;
    double rssMiB = 0;
};

Run launch(const QString &self, const QString &kind) {
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = nowNs();
    p.start(self, {QStringLiteral("--child"), kind});
    p.waitForFinished(30000);
    const QStringList parts = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    Run r;
    if (parts.size() >= 4 && parts[0] == QLatin1String("painted")) {
        r.ms = (parts[1].toLongLong() - start) / 1e6;
        r.rssMiB = parts[3].trimmed().toLong() / 1024.0;
    }
    return r;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}
} // namespace

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    const QString self = QCoreApplication::applicationFilePath();
    launch(self, QStringLiteral("bare")); // warm the file cache once
    std::vector<double> cms, crss, bms, brss;
    for (int i = 0; i < runs; ++i) {
        const Run c = launch(self, QStringLiteral("client"));
        const Run b = launch(self, QStringLiteral("bare"));
        cms.push_back(c.ms);
        crss.push_back(c.rssMiB);
        bms.push_back(b.ms);
        brss.push_back(b.rssMiB);
    }
    QTextStream out(stdout);
    out << "start-up (median of " << runs << " runs, platform " << qgetenv("QT_QPA_PLATFORM") << ")\n";
    out << "                          client     bare Qt Widgets window\n";
    out << QStringLiteral("start to first paint  %1 ms  %2 ms\n").arg(median(cms), 8, 'f', 1).arg(median(bms), 8, 'f', 1);
    out << QStringLiteral("resident memory       %1 MiB %2 MiB\n").arg(median(crss), 8, 'f', 1).arg(median(brss), 8, 'f', 1);
    return 0;
}
