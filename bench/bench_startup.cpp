// Time from process start to the first painted frame, and resident memory at that moment, of the
// client's start-up (the same steps as the client's main: flavour, toolkit, Chinese texts, theme,
// preferences store, root, the route "splash", the credential store's token after the first frame), and of the signed-in main window (the same start-up
// with the route "/", its tabs holding their pages), beside a bare Qt Widgets window. Each is started
// as its own process, in turn, in the same run; the best of the runs is printed beside its goal.
//
//   bench_startup [runs]   (default 7 runs each; offscreen unless QT_QPA_PLATFORM or DISPLAY)
//   BENCH_STEPS=1 bench_startup --child client|main|bare   one start, with the time of each step, the widgets
//                                                          painted in the first frame and the kinds of memory
//   BENCH_SMAPS=FILE ...                                   also writes the mappings at the first paint to FILE
//
// Every address of the client points at a closed port on loopback: the main window's socket and
// counters fail at once and reach nothing outside the machine.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <time.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "bench_list_rss.h"
#include "config/build_config.h"
#include "manager/storage_manager.h"
#include "net/api/decode_worker.h"
#include "res/theme.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/widgets/page_stack.h"

namespace {
qint64 g_shown = 0;
bool g_steps = false;

qint64 nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return qint64(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Reports the first paint of a watched widget (after the whole frame), then ends the process.
class FirstPaint : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Paint && g_steps)
            QTextStream(stderr) << "paint " << o->metaObject()->className() << " " << o->objectName() << " at "
                                << (nowNs() - g_shown) / 1e6 << " ms after show\n";
        if (e->type() == QEvent::Paint && !_seen) {
            _seen = true;
            QTimer::singleShot(0, qApp, [] { // after the frame has been drawn
                QTextStream(stdout) << "painted " << nowNs() << " rss " << benchResidentKiB() << Qt::endl;
                if (g_steps) {
                    QTextStream(stderr) << "first paint " << (nowNs() - g_shown) / 1e6 << " ms after show\n";
                    // Where the resident memory is: the heap in use, and the kinds of pages.
                    QFile status(QStringLiteral("/proc/self/status"));
                    if (status.open(QIODevice::ReadOnly))
                        for (const QByteArray &line : status.readAll().split('\n'))
                            if (line.startsWith("Rss"))
                                QTextStream(stderr) << line << "\n";
                    if (qEnvironmentVariableIsSet("BENCH_SMAPS")) { // the mappings, for a closer look
                        QFile maps(QStringLiteral("/proc/self/smaps")), out(qEnvironmentVariable("BENCH_SMAPS"));
                        if (maps.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
                            out.write(maps.readAll());
                    }
#if defined(__GLIBC__)
                    QTextStream(stderr) << "heap in use " << mallinfo2().uordblks / 1024 << " KiB, held "
                                        << mallinfo2().arena / 1024 << " KiB\n";
#endif
                }
                qApp->quit();
            });
        }
        return false;
    }

private:
    bool _seen = false;
};

int child(int argc, char *argv[], const QByteArray &kind) {
    g_steps = qEnvironmentVariableIsSet("BENCH_STEPS");
    qint64 last = nowNs();
    const auto step = [&](const char *what) {
        if (g_steps) {
            const qint64 now = nowNs();
            QTextStream(stderr) << what << " " << (now - last) / 1e6 << " ms, rss " << benchResidentKiB() / 1024
                                << " MiB\n";
            last = now;
        }
    };
    QApplication app(argc, argv);
    step("QApplication");
    FirstPaint probe;
    if (kind == "bare") {
        QLabel label(QStringLiteral("Orvalin律师"));
        label.resize(1334, 750);
        label.installEventFilter(&probe);
        g_shown = nowNs();
        label.show();
        return app.exec();
    }
    buildConfig().flavor = Flavor::production;
    BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:1/api"));
    appsetup::installChinese(app);
    step("Chinese texts");
    appsetup::applyTheme(app);
    step("theme");
    StorageManager::openPreferences(true); // the credential store's token comes after the first frame
    step("preferences store");
    MyApp root;
    root.resize(1334, 750);
    ScreenUtil::init(667, 375, QSizeF(1334, 750), root.devicePixelRatioF());
    step("root");
    root.openInitialRoute(kind == "main" ? QStringLiteral("/") : QStringLiteral("splash"));
    step("first page");
    // As the client does; installed before the probe, so the probe's report comes first.
    appsetup::afterFirstFrame(&root, [] { StorageManager::startAccessTokenLoad(); });
    app.installEventFilter(&probe); // the first paint of any widget of the window: the first frame
    g_shown = nowNs();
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

double best(std::vector<double> v) {
    v.erase(std::remove(v.begin(), v.end(), 0.0), v.end()); // a start that never painted
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}
} // namespace

int main(int argc, char *argv[]) {
    decodeworker::keepMemoryWarm(); // as the client's main does
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return child(argc, argv, argv[2]);
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 7;
    const QString self = QCoreApplication::applicationFilePath();
    launch(self, QStringLiteral("bare")); // warm the file cache once
    launch(self, QStringLiteral("main"));
    std::vector<double> cms, crss, mms, mrss, bms, brss;
    for (int i = 0; i < runs; ++i) {
        const Run c = launch(self, QStringLiteral("client"));
        const Run m = launch(self, QStringLiteral("main"));
        const Run b = launch(self, QStringLiteral("bare"));
        cms.push_back(c.ms);
        crss.push_back(c.rssMiB);
        mms.push_back(m.ms);
        mrss.push_back(m.rssMiB);
        bms.push_back(b.ms);
        brss.push_back(b.rssMiB);
    }
    QTextStream out(stdout);
    out << "start-up (best of " << runs << " runs, platform " << qgetenv("QT_QPA_PLATFORM") << ")\n";
    out << "                          first page  main window  bare Qt Widgets window\n";
    out << QStringLiteral("start to first paint  %1 ms %2 ms %3 ms\n")
               .arg(best(cms), 9, 'f', 1).arg(best(mms), 9, 'f', 1).arg(best(bms), 9, 'f', 1);
    out << QStringLiteral("resident memory       %1 MiB%2 MiB%3 MiB\n\n")
               .arg(best(crss), 9, 'f', 1).arg(best(mrss), 9, 'f', 1).arg(best(brss), 9, 'f', 1);
    const double paint = best(cms) / best(bms);
    const double paintMain = best(mms) / best(bms);
    const double rss = best(mrss) / best(brss);
    const double rssFirst = best(crss) / best(brss);
    out << QStringLiteral("%1 %2 %3  %4\n").arg(QStringLiteral("figure"), -52).arg(QStringLiteral("measured"), 10).arg(QStringLiteral("goal"), 10).arg(QStringLiteral("met"));
    const auto row = [&](const char *figure, double v, double goal) {
        out << QStringLiteral("%1 %2 %3  %4\n")
                   .arg(QString::fromLatin1(figure), -52)
                   .arg(v, 10, 'f', 2)
                   .arg(QStringLiteral("<= %1").arg(goal), 10)
                   .arg(v <= goal ? QStringLiteral("yes") : QStringLiteral("NO"));
    };
    row("start to first paint / bare window", paint, 1.2);
    row("resident memory at the main window / bare window", rss, 1.3);
    out << "(for reference: the main window's first paint / bare " << QString::number(paintMain, 'f', 2)
        << ", memory at the first page / bare " << QString::number(rssFirst, 'f', 2) << ")\n";
    return 0;
}
