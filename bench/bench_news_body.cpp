// A news body's pictures, against the loopback platform in a process of its own:
//   - twenty 1000 x 40000 PNGs in places the HTML makes 1 x 1 (and 1 wide alone), in one paragraph:
//     the pixels held and the resident memory the body takes while open and two seconds after every
//     picture came, beside the goal (under 256 MB);
//   - eight 792 x 50000 JPEGs, and forty photos of 1600 x 1200, each body scrolled from its top to its
//     bottom a screen at a time, every picture in view waited for: the resident memory the body took
//     at its peak and keeps after it is closed, beside the most pixels it held decoded at once;
//   - 5,000 distinct 1 x 1 pictures in one paragraph, 5,000 distinct 2 x 2 ones, 5,000 distinct
//     16 x 16 ones, and 5,000 1 x 1 ones each after a paragraph of text: the UI thread's longest gap from the body
//     being set until every picture is drawn (whatever of the import is on that thread counted) in every run,
//     judged on the worst (goal: at most 100 ms, as for every body);
//   - the same 5,000 1 x 1 pictures after a picture in the `<title>`, and after one in a table's frame:
//     the import beside that of the body without it (goal: no more; the fastest import of the runs each), and the
//     UI's longest gap;
//   - bodies of structure: tables, lists, quotes and divisions nested 10 to 10,000 deep, one row of 25,000
//     cells, and the bodies that take what the bounds allow (an article in one table, in tables four deep,
//     thousands of small tables): the UI thread's longest gap from the body being set until it is laid out to
//     its end and drawn, in every run, judged on the worst (goal: at most 100 ms);
//   - 65 MB of text (no picture): the UI thread's longest gap from the body being set until it is
//     drawn (goal: under 100 ms, the body cut with the reader told where it is longer than the body
//     takes), and the resident memory once it is closed beside before (goal: within 20 MB).
// Every goal is judged met or NOT met; the last line counts those not met, as does the exit status.
//   - the shapes that cost Qt's import or layout past the structure (font sizes and spacing of 10,000 px, spans
//     of 10,000 and 2^31-1 columns, a line of 200,000 characters in pre, pre-wrap, nowrap and nobr, 20,000
//     line breaks, inline elements 47 deep, 3,800 picture places of 100000 x 100000, an article at the length
//     bound, 10 MB of nested blocks, a row of 256 cells or 16 of colspan 16 then 340 empty rows, 1,550 pictures
//     declared 4096 x 16384, 2,810 floating pictures, letters of 990 combining marks, a direction or a format change
//     at every letter, Thai without spaces, clusters of every kind, emoji, bodies past 2^23 px at some width, a
//     list of 20,000 items): the UI thread's longest stretch while each is set and laid out, over six resizes, on
//     a font change and on select all and copy (goal: at most 100 ms each), every word in order;
//   - the newest notice's dialog given tables nested 20 deep, lists 10,000 deep, a padded table, combining marks and
//     an ordinary notice: the UI thread's longest stretch while it opens and shows its text, and over six window
//     resizes (goal: at most 100 ms each), its words in order (--notices-only);
//   - --replay: the news body fuzz run's starting programs and what a run found (the folders NEWS_BODY_REPLAY
//     names, ':' between them), each as a shape above, in this optimised build, against the same goal.
// A body that holds the UI thread for more than three minutes in one turn ends the run, NOT met (the shapes run last).
// Usage: bench_news_body [runs [--small-only | --text-only | --structure-only | --shapes-only | --notices-only |
// --replay]]   (3 runs unless told; bench_news_body --serve is its server process)
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <thread>
#include <functional>

#include "bench_list_rss.h"
#include "bench_server_process.h"
#include "config/build_config.h"
#include "support/hostile_pictures.h"
#include "support/platform_server.h"
#include "support/test_env.h"
#include "news_body_program.h"
#include "news_body_seeds.h"
#include "ui/pages/home/newest_information_dialog.h"
#include "ui/widgets/news_body/news_body_browser.h"
#include "ui/widgets/news_body/news_body_fixtures.h"
#include "ui/widgets/page_stack.h"
#include "util/file_util.h"

namespace {

constexpr int kSmallCount = 5000;
// The time one shape (its runs, its set and six resizes) may take before it is given up: NOT met.
constexpr qint64 kShapeBudgetMs = 90'000;
std::atomic<int> g_notMet{0}; // goals judged NOT met

// "met" or "NOT met", counted.
QString judged(bool met) {
    g_notMet += met ? 0 : 1;
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

// A body whose one turn of layout holds the UI thread for minutes would hold the run with it: past kStuckMs without a
// turn of the event loop, a thread of its own reports the body under way as NOT met and ends the run (its server
// with it), failing.
constexpr qint64 kStuckMs = 180'000;
std::atomic<qint64> g_lastTurnMs{0};
std::mutex g_underWayLock;
QByteArray g_underWay; // the title of the body under way
qint64 g_serverPid = 0;

qint64 monotonicMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void underWay(const QString &title) {
    const std::lock_guard lock(g_underWayLock);
    g_underWay = title.toUtf8();
}

void watchStuckTurns(QObject *context) {
    auto *beat = new QTimer(context);
    QObject::connect(beat, &QTimer::timeout, [] { g_lastTurnMs.store(monotonicMs()); });
    beat->start(10);
    g_lastTurnMs.store(monotonicMs());
    std::thread([] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            if (monotonicMs() - g_lastTurnMs.load() <= kStuckMs)
                continue;
            const std::lock_guard lock(g_underWayLock);
            std::printf("\n%s\n  one turn of the UI thread held it for more than %lld s: NOT met (the run ends here)\n"
                        "\n%d goals NOT met\n",
                        g_underWay.constData(), (long long)(kStuckMs / 1000), g_notMet.load() + 1);
            std::fflush(stdout);
            if (g_serverPid > 0)
                ::kill(pid_t(g_serverPid), SIGKILL);
            std::_Exit(1);
        }
    }).detach();
}

// A photograph's worth of bytes: a gradient with grain, as a camera's JPEG compresses.
QByteArray photoJpeg() {
    QImage image(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator grain(7);
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int n = int(grain.bounded(24));
            line[x] = qRgb((x * 255 / 1600 + n) & 0xFF, (y * 255 / 1200 + n) & 0xFF, (128 + n) & 0xFF);
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 85);
    return bytes;
}

int serve(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    PlatformServer server;
    if (!server.listen())
        return 1;
    server.setReply("GET", QStringLiteral("/pic/tall*"),
                    PlatformReply::raw(200, "image/jpeg", hostilepictures::longJpeg({792, 50000})));
    server.setReply("GET", QStringLiteral("/pic/photo*"), PlatformReply::raw(200, "image/jpeg", photoJpeg()));
    server.setReply("GET", QStringLiteral("/pic/dot*"),
                    PlatformReply::raw(200, "image/png", hostilepictures::png({1, 1})));
    server.setReply("GET", QStringLiteral("/pic/icon*"),
                    PlatformReply::raw(200, "image/png", hostilepictures::png({16, 16})));
    server.setReply("GET", QStringLiteral("/pic/speck*"),
                    PlatformReply::raw(200, "image/png", hostilepictures::png({2, 2})));
    server.setReply("GET", QStringLiteral("/pic/strip*"),
                    PlatformReply::raw(200, "image/png",
                                       hostilepictures::png({1000, 40000}, QImage::Format_Grayscale8)));
    std::printf("port %u\n", unsigned(server.port()));
    std::fflush(stdout);
    return app.exec();
}

// Turns the event loop until `done` or `ms` pass; whether it was done.
bool spin(const std::function<bool()> &done, int ms = 120000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QEventLoop loop;
        QTimer::singleShot(2, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// Turns the event loop until Qt's lazy layout has reached the body's end (the scroll range stays put for
// `steadyTurns` turns), then goes to the end and paints there, and lets `tailMs` more pass.
void layOutToTheEnd(NewsBodyBrowser *browser, int steadyTurns, int tailMs, int capMs = 120000) {
    QScrollBar *bar = browser->verticalScrollBar();
    int steady = 0, last = -1;
    spin(
        [&] {
            steady = bar->maximum() == last ? steady + 1 : 0;
            last = bar->maximum();
            return steady >= steadyTurns;
        },
        capMs);
    bar->setValue(bar->maximum());
    browser->viewport()->repaint();
    spin([] { return false; }, tailMs);
}

// The longest time the UI thread went without turning its event loop, while it runs.
struct Ticker {
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0, longest = 0;
    int over100 = 0; // gaps longer than 100 ms
    Ticker() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            const qint64 now = clock.nsecsElapsed();
            longest = std::max(longest, now - last);
            over100 += now - last > 100'000'000 ? 1 : 0;
            last = now;
        });
    }
    void start() {
        clock.start();
        last = 0;
        longest = 0;
        over100 = 0;
        timer.start();
    }
    double stopMs() {
        timer.stop();
        longest = std::max(longest, clock.nsecsElapsed() - last);
        return longest / 1e6;
    }
};

// The process's peak resident memory counts from here (Linux: /proc/self/clear_refs).
void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

struct Body {
    QString html;
    QList<QUrl> urls;
};

Body makeBody(const QString &stem, int count, const QString &ext, bool paragraphs, const QString &attributes = {},
              const QString &before = {}) {
    Body b;
    b.html = before;
    if (!paragraphs)
        b.html += QStringLiteral("<p>");
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("/pic/%1-%2.%3").arg(stem).arg(i).arg(ext);
        if (paragraphs)
            b.html += QStringLiteral("<p>第%1段：正文的一段文字。</p>").arg(i);
        b.html += QStringLiteral("<img src=\"%1\"%2>").arg(path, attributes);
        b.urls << QUrl(buildConfig().baseUrl() + path);
    }
    if (!paragraphs)
        b.html += QStringLiteral("</p>");
    return b;
}

QString mib(long kib) {
    return QString::asprintf("%+.1f MiB", kib / 1024.0);
}

// A body opened in an 800 x 700 window, the process's resident memory before it in `before` and its
// peak counted from there; `clock` started as the body is set.
NewsBodyBrowser *openBody(const QString &html, long *before, QElapsedTimer *clock) {
    QCoreApplication::processEvents();
    *before = benchResidentKiB();
    resetPeak();
    auto *browser = new NewsBodyBrowser;
    browser->resize(800, 700);
    browser->show();
    clock->start();
    browser->setBody(html);
    return browser;
}

// A body scrolled from its top to its bottom, a screen at a time, each picture in view waited for.
void scrolled(QTextStream &out, const QString &title, const Body &body) {
    long before = 0;
    QElapsedTimer t;
    auto *browser = openBody(body.html, &before, &t);
    qint64 mostPixels = 0;
    int steps = 0;
    bool allShown = true;
    long mostResident = 0;
    QScrollBar *bar = browser->verticalScrollBar();
    for (;;) {
        const auto inView = [&] {
            const QRectF view(0, bar->value(), browser->viewport()->width(), browser->viewport()->height());
            for (const QUrl &u : body.urls) {
                const QRectF place = browser->picturePlace(u);
                // Decoded for its place (a picture past what one decode may take, at half its width).
                const bool drawn = browser->hasPicture(u) && browser->pictureSize(u).width() * 2 >= int(place.width());
                if (!place.isNull() && place.intersects(view) && !drawn && !browser->pictureRefused(u))
                    return false;
            }
            return true;
        };
        allShown = spin(inView) && allShown;
        mostPixels = std::max(mostPixels, browser->heldPixels());
        mostResident = std::max(mostResident, benchResidentKiB());
        ++steps;
        if (bar->value() >= bar->maximum())
            break;
        bar->setValue(bar->value() + browser->viewport()->height());
    }
    const double seconds = t.elapsed() / 1000.0;
    int refused = 0;
    for (const QUrl &u : body.urls)
        refused += browser->pictureRefused(u) ? 1 : 0;
    const long peak = benchPeakKiB();
    delete browser;
    spin([] { return false; }, 500); // loads still on their way come back to nothing
    const long closed = benchResidentKiB();
    out << "\n" << title << "\n";
    out << QStringLiteral("  scrolled in %1 screens, %2 s%3%4\n")
               .arg(steps)
               .arg(seconds, 0, 'f', 1)
               .arg(allShown ? QString() : QStringLiteral("  (some picture in view never came)"))
               .arg(refused ? QStringLiteral("  (%1 refused)").arg(refused) : QString());
    out << QStringLiteral("  pictures held decoded at most %1 MiB\n").arg(mostPixels * 4 / 1048576.0, 0, 'f', 1);
    out << QStringLiteral("  resident: peak %1 (sampled per screen %2), after close %3\n")
               .arg(mib(peak - before), mib(mostResident - before), mib(closed - before));
    out.flush();
}

// Tall pictures in places the HTML makes tiny: what the body holds while it is open, and two seconds
// after every picture came.
void tinyPlaces(QTextStream &out, const QString &title, const QString &stem, const QString &sizes) {
    const Body body = makeBody(stem, 20, QStringLiteral("png"), false, QLatin1Char(' ') + sizes);
    const QList<QUrl> &urls = body.urls;
    long before = 0;
    QElapsedTimer t;
    auto *browser = openBody(body.html, &before, &t);
    qint64 mostPixels = 0;
    long mostResident = 0;
    const bool all = spin([&] {
        mostPixels = std::max(mostPixels, browser->heldPixels());
        mostResident = std::max(mostResident, benchResidentKiB());
        for (const QUrl &u : urls)
            if (!browser->hasPicture(u) && !browser->pictureRefused(u))
                return false;
        return true;
    });
    const double seconds = t.elapsed() / 1000.0;
    spin(
        [&] {
            mostPixels = std::max(mostPixels, browser->heldPixels());
            mostResident = std::max(mostResident, benchResidentKiB());
            return false;
        },
        2000);
    const long later = benchResidentKiB();
    const long peak = benchPeakKiB();
    int refused = 0;
    for (const QUrl &u : urls)
        refused += browser->pictureRefused(u) ? 1 : 0;
    delete browser;
    QCoreApplication::processEvents();
    const double worstMiB = std::max({peak - before, mostResident - before, later - before}) / 1024.0;
    out << "\n" << title << "\n";
    out << QStringLiteral("  all came in %1 s%2%3; pictures held decoded at most %4 KiB\n")
               .arg(seconds, 0, 'f', 1)
               .arg(all ? QString() : QStringLiteral("  (not all came)"))
               .arg(refused ? QStringLiteral("  (%1 refused)").arg(refused) : QString())
               .arg(mostPixels * 4 / 1024.0, 0, 'f', 1);
    out << QStringLiteral("  resident: peak %1 while open, %2 two seconds later (goal: under 256 MB: %3)\n")
               .arg(mib(peak - before), mib(later - before), judged(worstMiB * 1.048576 < 256));
    out.flush();
}

// What a body of many small pictures cost.
struct SmallCost {
    double gapMs = 0;    // the UI's longest gap until all are drawn: the worst run's
    double importMs = 0; // setting the body: the fastest run's
};

// Every picture of a body of many small ones: the time until all are drawn, the UI's longest gap.
SmallCost smallPictures(QTextStream &out, const QString &stem, const QString &title, int runs, int windowHeight,
                        bool paragraphs = false, const QString &before = {}) {
    double bestMs = 1e12, bestGap = 1e12, worstGap = 0;
    QStringList gaps;
    int relayouts = 0, over100 = 0;
    double setMs = 1e12;
    bool all = true;
    for (int run = 0; run < runs; ++run) {
        const Body body = makeBody(QStringLiteral("%1%2").arg(stem).arg(run), kSmallCount, QStringLiteral("png"),
                                   paragraphs, {}, before);
        auto *browser = new NewsBodyBrowser;
        browser->resize(800, windowHeight);
        browser->show();
        QCoreApplication::processEvents();
        Ticker ticker;
        ticker.start(); // from here on: the import, and the pictures arriving
        QElapsedTimer t;
        t.start();
        browser->setBody(body.html);
        // Made (a long body apart from the UI thread): what its import costs.
        spin([&] { return !browser->isLoading(); });
        setMs = std::min(setMs, t.nsecsElapsed() / 1e6);
        // A shown picture stays shown (they are all near the view): the check goes on from the first
        // not shown yet, so the benchmark's own looking costs the UI thread next to nothing.
        // A body of paragraphs is far taller than its window: there, the pictures in view are waited for.
        qsizetype next = 0;
        const auto inView = [&](qsizetype i) {
            if (!paragraphs)
                return true;
            const QRectF place = browser->picturePlace(body.urls.at(i));
            return place.isNull() || place.top() < browser->viewport()->height();
        };
        all = spin([&] {
                  while (next < body.urls.size() && inView(next) && browser->hasPicture(body.urls.at(next)))
                      ++next;
                  return next == body.urls.size() || !inView(next);
              }) &&
              all;
        const double ms = t.nsecsElapsed() / 1e6;
        const double gap = ticker.stopMs();
        bestGap = std::min(bestGap, gap);
        worstGap = std::max(worstGap, gap);
        gaps << QString::number(gap, 'f', 1);
        over100 = std::max(over100, ticker.over100);
        bestMs = std::min(bestMs, ms);
        relayouts = browser->pictureRelayouts();
        delete browser;
        QCoreApplication::processEvents();
    }
    out << "\n" << title << "\n";
    out << QStringLiteral(
               "  the UI's longest gap from the body set until all are drawn, each run: %1 ms; the worst %2 ms "
               "(goal: at most 100 ms: %3), at most %4 gaps over 100 ms in a run\n")
               .arg(gaps.join(QStringLiteral(", ")))
               .arg(worstGap, 0, 'f', 1)
               .arg(judged(worstGap <= 100))
               .arg(over100);
    out << QStringLiteral("  all drawn (in view) in %1 s, %2 places laid out again%3; the body made in %4 ms\n")
               .arg(bestMs / 1000, 0, 'f', 2)
               .arg(relayouts)
               .arg(all ? QString() : QStringLiteral("  (not all arrived)"))
               .arg(setMs, 0, 'f', 1);
    out.flush();
    return {worstGap, setMs};
}

// A body of many pictures after one more where Qt's import keeps no text, beside the same body without it.
void unkeptPicture(QTextStream &out, const QString &where, const QString &before, const SmallCost &plain, int runs) {
    const SmallCost with = smallPictures(out, QStringLiteral("dot%1").arg(where.size()),
                                         QStringLiteral("the same 5,000 1x1 pictures after a picture in %1").arg(where),
                                         runs, 700, false, before);
    // What the picture could cost is the import (Qt's own import of the whole body took seconds); the
    // longest gap follows the pictures' arrival, on a shared machine. A fifth more, and 10 ms, count as
    // the same.
    const bool met = with.importMs <= plain.importMs * 1.2 + 10;
    out << QStringLiteral("  beside the body without it: import %1 ms against %2 ms (goal: no more: %3); longest gap "
                          "%4 ms against %5 ms\n")
               .arg(with.importMs, 0, 'f', 1)
               .arg(plain.importMs, 0, 'f', 1)
               .arg(judged(met))
               .arg(with.gapMs, 0, 'f', 1)
               .arg(plain.gapMs, 0, 'f', 1);
    out.flush();
}

// A body in an 800 x 700 window, shown.
NewsBodyBrowser *shownBody() {
    auto *browser = new NewsBodyBrowser;
    browser->resize(800, 700);
    browser->show();
    QCoreApplication::processEvents();
    return browser;
}

// The fonts `html` needs, loaded once per run, as the client's own pages load them first.
void loadFonts(const QString &html) {
    NewsBodyBrowser warm;
    warm.resize(800, 700);
    warm.show();
    warm.setBody(html);
    warm.viewport()->repaint();
}

// A body of structure set in a shown body, laid out to its end and drawn, `runs` times: the UI's longest
// gap of each run, judged on the worst.
void structured(QTextStream &out, const QString &title, const QString &html, int runs) {
    underWay(title);
    QStringList gaps;
    double worst = 0;
    int tables = 0, blocks = 0;
    bool cut = false;
    double setMs = 0, paintMs = 0;
    for (int run = 0; run < runs; ++run) {
        auto *browser = shownBody();
        Ticker ticker;
        ticker.start();
        QElapsedTimer set;
        set.start();
        browser->setBody(html);
        setMs = std::max(setMs, set.nsecsElapsed() / 1e6);
        spin([&] { return !browser->isLoading(); }); // a long body is made apart from the UI thread
        browser->viewport()->repaint();
        paintMs = std::max(paintMs, set.nsecsElapsed() / 1e6);
        // Qt lays the rest out in steps from the top, as the event loop turns: once its height stays put,
        // the reader goes to its end.
        layOutToTheEnd(browser, 30, 50);
        const double gap = ticker.stopMs();
        gaps << QString::number(gap, 'f', 1);
        worst = std::max(worst, gap);
        tables = 0;
        for (QTextFrame *f : browser->document()->rootFrame()->childFrames())
            tables += qobject_cast<QTextTable *>(f) ? 1 : 0;
        blocks = browser->document()->blockCount();
        cut = browser->document()->lastBlock().text() == NewsBodyBrowser::cutNote();
        delete browser;
        QCoreApplication::processEvents();
    }
    out << "\n"
        << title
        << QStringLiteral(" (%1 characters%2; set as %3 blocks, %4 tables at its top)\n")
               .arg(html.size())
               .arg(cut ? QStringLiteral(", cut at the body's bound") : QString())
               .arg(blocks)
               .arg(tables);
    out << QStringLiteral(
               "  the UI's longest gap from the body set until laid out and drawn, each run: %1 ms; the worst "
               "%2 ms (goal: at most 100 ms: %3); set in at most %4 ms, drawn first %5 ms after\n")
               .arg(gaps.join(QStringLiteral(", ")))
               .arg(worst, 0, 'f', 1)
               .arg(judged(worst <= 100))
               .arg(setMs, 0, 'f', 1)
               .arg(paintMs, 0, 'f', 1);
    out.flush();
}

// Nested tables, lists, quotes and divisions from 10 to 10,000 deep, a row of 25,000 cells, and what the
// bounds let through at their limits.
void structures(QTextStream &out, int runs) {
    loadFonts(QStringLiteral("<table><tr><td>表〔1〕</td></tr></table><ul><li>项</li></ul>"));
    const QString names[][2] = {{QStringLiteral("table"), QStringLiteral("tables")},
                                {QStringLiteral("list"), QStringLiteral("lists")},
                                {QStringLiteral("blockquote"), QStringLiteral("quotes")},
                                {QStringLiteral("div"), QStringLiteral("divisions")}};
    for (const auto &[kind, plural] : names)
        for (const int depth : {10, 20, 50, 100, 1000, 10000})
            structured(out, QStringLiteral("%1 nested %2 deep").arg(plural).arg(depth),
                       newsbodytest::nestedBody(kind, depth).html, runs);
    structured(out, QStringLiteral("one row of 25,000 cells"), newsbodytest::cellRow(25000).html, runs);
    // What the bounds let through: as much text as a body takes, in one table and in tables four deep.
    QString article;
    for (int i = 0; article.size() < NewsBodyBrowser::kMaxBodyChars - 200; ++i)
        article +=
            QStringLiteral("<p>第%1段：本公司受委托对该笔债务进行催收，债务人应于收到通知之日起十日内与我方联系。</p>")
                .arg(i);
    structured(out, QStringLiteral("an article of paragraphs in one table"),
               QStringLiteral("<table><tr><td>") + article + QStringLiteral("</td></tr></table>"), runs);
    structured(out, QStringLiteral("the same article in tables four deep"),
               QStringLiteral("<table><tr><td>").repeated(4) + article +
                   QStringLiteral("</td></tr></table>").repeated(4),
               runs);
    QString small;
    for (int t = 0; small.size() < NewsBodyBrowser::kMaxBodyChars - 100; ++t)
        small += QStringLiteral("<table><tr><td>%1</td><td>值</td></tr></table>").arg(t);
    structured(out, QStringLiteral("thousands of small tables"), small, runs);
    QString rows = QStringLiteral("<table>");
    for (int r = 0; rows.size() < NewsBodyBrowser::kMaxBodyChars - 100; ++r)
        rows += QStringLiteral("<tr><td>%1<td>甲<td>乙").arg(r);
    structured(out, QStringLiteral("one table of thousands of rows"), rows + QStringLiteral("</table>"), runs);
}

// The words of `text` in `words`' order, line ends left out (a long line goes on in blocks of its own): every
// word, or, in a body cut at its bound, every word up to the first one missing and none after it.
bool wordsInOrder(QString text, const QStringList &words, bool cut) {
    text.remove(QChar::LineSeparator);
    text.remove(u'\n');
    qsizetype at = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const qsizetype found = text.indexOf(words.at(i), at);
        if (found < 0) {
            if (!cut || i == 0)
                return false;
            for (qsizetype j = i + 1; j < words.size(); ++j)
                if (text.indexOf(words.at(j), at) >= 0)
                    return false;
            return true;
        }
        at = found + words.at(i).size();
    }
    return true;
}

// A body of a shape that costs Qt's import or layout, set in a shown body and then resized six times, each
// time laid out to its end and drawn, `runs` times: the UI's longest stretch while it is set and laid out,
// and while it is resized, judged on the worst run (goal: at most 100 ms each), and its words in order.
void shape(QTextStream &out, const QString &title, const QString &html, const QStringList &words, int runs) {
    // BENCH_SHAPE=text runs the shapes whose title holds it alone (for a profiler).
    if (qEnvironmentVariableIsSet("BENCH_SHAPE") && !title.contains(qEnvironmentVariable("BENCH_SHAPE")))
        return;
    underWay(title);
    double worstSet = 0, worstResize = 0, worstFont = 0, worstCopy = 0, setMs = 0;
    bool ordered = true, cut = false, gaveUp = false;
    int blocks = 0;
    // A shape whose layout holds the thread for many seconds a turn is judged on what it held until its time ran
    // out, not waited for to its end (some took more than ten minutes).
    QElapsedTimer budget;
    budget.start();
    const auto left = [&] { return int(std::max<qint64>(1, kShapeBudgetMs - budget.elapsed())); };
    const auto settle = [&](NewsBodyBrowser *browser) { layOutToTheEnd(browser, 20, 30, left()); };
    for (int run = 0; run < runs && !gaveUp; ++run) {
        auto *browser = shownBody();
        Ticker ticker;
        ticker.start();
        QElapsedTimer set;
        set.start();
        browser->setBody(html);
        setMs = std::max(setMs, set.nsecsElapsed() / 1e6);
        spin([&] { return !browser->isLoading(); }, left()); // a long body is made apart from the UI thread
        browser->viewport()->repaint();
        settle(browser);
        worstSet = std::max(worstSet, ticker.stopMs());
        Ticker resizing;
        resizing.start();
        for (const int width : {500, 1200, 667, 1400, 375, 800}) {
            gaveUp = budget.elapsed() > kShapeBudgetMs;
            if (gaveUp)
                break;
            browser->resize(width, 700);
            browser->viewport()->repaint();
            settle(browser);
        }
        worstResize = std::max(worstResize, resizing.stopMs());
        // A new font (the desktop's, a theme's): the body made again in it and laid out to its end.
        if (!gaveUp) {
            Ticker font;
            font.start();
            QFont f = browser->font();
            f.setPixelSize(browser->font().pixelSize() == 19 ? 17 : 19);
            browser->setFont(f);
            spin([&] { return browser->document()->defaultFont().pixelSize() == f.pixelSize() && !browser->isLoading(); },
                 left());
            browser->viewport()->repaint();
            settle(browser);
            worstFont = std::max(worstFont, font.stopMs());
        }
        // Select all and copy, as a reader does.
        if (!gaveUp) {
            Ticker copy;
            copy.start();
            browser->selectAll();
            browser->copy();
            browser->viewport()->repaint();
            spin([] { return false; }, 30);
            worstCopy = std::max(worstCopy, copy.stopMs());
        }
        gaveUp = gaveUp || budget.elapsed() > kShapeBudgetMs;
        cut = browser->document()->lastBlock().text() == NewsBodyBrowser::cutNote();
        ordered = wordsInOrder(browser->document()->toPlainText(), words, cut) && ordered;
        blocks = browser->document()->blockCount();
        delete browser;
        QCoreApplication::processEvents();
    }
    out << "\n"
        << title
        << QStringLiteral(" (%1 characters%2; set as %3 blocks)\n")
               .arg(html.size())
               .arg(cut ? QStringLiteral(", cut at the body's bound") : QString())
               .arg(blocks);
    out << QStringLiteral("  the UI's longest stretch, the worst run: set and laid out %1 ms (goal: at most 100 ms: %2; "
                          "setBody %3 ms); six resizes %4 ms (goal: at most 100 ms: %5); a font change %6 ms (goal: at "
                          "most 100 ms: %7); select all and copy %8 ms (goal: at most 100 ms: %9); every word in order: "
                          "%10%11\n")
               .arg(worstSet, 0, 'f', 1)
               .arg(judged(worstSet <= 100 && !gaveUp))
               .arg(setMs, 0, 'f', 1)
               .arg(worstResize, 0, 'f', 1)
               .arg(judged(worstResize <= 100 && !gaveUp))
               .arg(worstFont, 0, 'f', 1)
               .arg(judged(worstFont <= 100 && !gaveUp))
               .arg(worstCopy, 0, 'f', 1)
               .arg(judged(worstCopy <= 100 && !gaveUp))
               .arg(judged(ordered))
               .arg(gaveUp ? QStringLiteral(" (given up after %1 s)").arg(kShapeBudgetMs / 1000) : QString());
    out.flush();
}

// Numbered words, `count` of them, each made by `unit` (its %1 the word), with the words in `words`.
QString numbered(const QString &unit, int count, QStringList *words, const QString &before = {},
                 const QString &after = {}) {
    QString html = before;
    for (int i = 0; i < count; ++i) {
        words->append(QStringLiteral("〔%1〕").arg(i));
        html += unit.arg(words->last());
    }
    return html + after;
}

// The shapes that held Qt's import or layout for seconds before the allowlist: styles, spans, long lines,
// many line breaks, deep inline elements, huge picture places, and bodies at and far past the length bound.
void shapes(QTextStream &out, int runs) {
    loadFonts(QStringLiteral("<p>文<b>粗</b><i>斜</i></p><pre>码</pre>"));
    QStringList w;
    QString html = numbered(QStringLiteral("<p style=\"font-size:10000px\">%1</p>"), 1000, &w);
    shape(out, QStringLiteral("1,000 paragraphs at font-size 10000px"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p><span style=\"font-size:10000px\">%1</span> 文</p>"), 3000, &w);
    shape(out, QStringLiteral("3,000 spans at font-size 10000px"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p style=\"word-spacing:10000px; line-height:10000px; margin:10000px; "
                                   "letter-spacing:10000px; padding:10000px\">%1 一 二</p>"),
                    2000, &w);
    shape(out, QStringLiteral("2,000 paragraphs with 10,000 px spacing, line height and margins"), html, w, runs);
    const QString cell = QStringLiteral("%1") + QStringLiteral("格").repeated(110);
    for (const QString &span : {QStringLiteral("10000"), QStringLiteral("2147483647")}) {
        w.clear();
        html = numbered(QStringLiteral("<table><tr><td colspan=\"%1\">").arg(span) + cell +
                            QStringLiteral("</td></tr></table>"),
                        1, &w);
        shape(out, QStringLiteral("one cell of 118 characters, colspan %1").arg(span), html, w, runs);
        w.clear();
        html = numbered(QStringLiteral("<table><tr><td colspan=\"%1\">").arg(span) + cell +
                            QStringLiteral("</td></tr></table>"),
                        64, &w);
        shape(out, QStringLiteral("64 such tables, colspan %1").arg(span), html, w, runs);
    }
    w.clear();
    html = numbered(QStringLiteral("<table><tr><td colspan=\"10000\">") + cell + QStringLiteral("</td></tr></table>"),
                    2000, &w);
    shape(out, QStringLiteral("tables of such cells to the length bound, colspan 10000"), html, w, runs);
    QStringList line;
    const QString longLine = numbered(QStringLiteral("%1") + QStringLiteral("字").repeated(95), 2000, &line);
    shape(out, QStringLiteral("a line of 200,000 characters in pre"), QStringLiteral("<pre>%1</pre>").arg(longLine),
          line, runs);
    shape(out, QStringLiteral("the same line in white-space:pre-wrap"),
          QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>").arg(longLine), line, runs);
    shape(out, QStringLiteral("the same line in white-space:nowrap"),
          QStringLiteral("<p style=\"white-space:nowrap\">%1</p>").arg(longLine), line, runs);
    shape(out, QStringLiteral("the same line in nobr"), QStringLiteral("<p><nobr>%1</nobr></p>").arg(longLine), line,
          runs);
    w.clear();
    html = numbered(QStringLiteral("%1<br>"), 20000, &w, QStringLiteral("<p>"), QStringLiteral("</p>"));
    shape(out, QStringLiteral("20,000 line breaks in one paragraph"), html, w, runs);
    w.clear();
    const QStringList inline_ = {QStringLiteral("b"),    QStringLiteral("i"),   QStringLiteral("u"),
                                 QStringLiteral("span"), QStringLiteral("em"),  QStringLiteral("strong"),
                                 QStringLiteral("font"), QStringLiteral("sub"), QStringLiteral("small")};
    QString open, close;
    for (int d = 0; d < 47; ++d) {
        open += u'<' + inline_.at(d % inline_.size()) + u'>';
        close = QLatin1String("</") + inline_.at(d % inline_.size()) + u'>' + close;
    }
    html = numbered(open + QStringLiteral("%1") + close, 1200, &w, QStringLiteral("<p>"), QStringLiteral("</p>"));
    shape(out, QStringLiteral("inline elements 47 deep, repeated in one paragraph"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("%1<img width=100000 height=100000>"), 3800, &w, QStringLiteral("<p>"),
                    QStringLiteral("</p>"));
    shape(out, QStringLiteral("3,800 pictures declared 100000 x 100000, without a source"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p>%1：本公司受委托对该笔债务进行催收，债务人应于收到通知之日起十日内与我方联系。</p>"),
                    (NewsBodyBrowser::kMaxBodyChars - 100) / 50, &w);
    shape(out, QStringLiteral("an ordinary article at the length bound"), html, w, runs);
    w.clear();
    const QString nested = QStringLiteral("<div>").repeated(20) + QStringLiteral("%1 段") +
                           QStringLiteral("</div>").repeated(20);
    html = numbered(nested, 10'000'000 / (nested.size() + 6), &w);
    shape(out, QStringLiteral("10 MB of nested blocks"), html, w, runs);
    // Qt pads every row of a table to its widest row.
    for (const QString &cellTag : {QStringLiteral("<td>"), QStringLiteral("<td colspan=\"16\">")}) {
        w.clear();
        html = numbered(cellTag + QStringLiteral("%1</td>"), cellTag.size() > 4 ? 16 : 256, &w,
                        QStringLiteral("<table><tr>"),
                        QStringLiteral("</tr>") + QStringLiteral("<tr></tr>").repeated(340) + QStringLiteral("</table>"));
        shape(out,
              cellTag.size() > 4 ? QStringLiteral("one row of 16 cells of colspan 16, then 340 empty rows")
                                 : QStringLiteral("one row of 256 cells, then 340 empty rows"),
              html, w, runs);
    }
    w.clear();
    html.clear();
    for (int i = 0; i < 2810; ++i) {
        w.append(QStringLiteral("〔%1〕").arg(i));
        html += QStringLiteral("<p>%1<img align=\"left\" width=\"40\" height=\"40\" src=\"/p/f%2.png\"></p>")
                    .arg(w.last())
                    .arg(i);
    }
    shape(out, QStringLiteral("2,810 paragraphs of a floating picture of 40 x 40"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p>%1a") + QString(990, QChar(0x0301)) + QStringLiteral("</p>"), 240, &w);
    shape(out, QStringLiteral("240 paragraphs of a letter and 990 combining marks"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("%1") + QStringLiteral("a\u0628").repeated(50), 2000, &w, QStringLiteral("<p>"),
                    QStringLiteral("</p>"));
    shape(out, QStringLiteral("a Latin and an Arabic letter by turns in one paragraph"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("%1") + QStringLiteral("<sub>a</sub><sup>b</sup>").repeated(10), 1000, &w,
                    QStringLiteral("<p>"), QStringLiteral("</p>"));
    shape(out, QStringLiteral("<sub>a</sub><sup>b</sup> repeated in one paragraph"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("%1") + QStringLiteral("\u0e20\u0e32\u0e29\u0e32\u0e44\u0e17\u0e22").repeated(20),
                    1000, &w, QStringLiteral("<p>"), QStringLiteral("</p>"));
    shape(out, QStringLiteral("Thai without spaces in one paragraph"), html, w, runs);
    // Clusters of every kind Qt's shaping joins, as written and as references.
    const auto cluster = [&](const QString &title, const QString &text, int count) {
        w.clear();
        shape(out, title, numbered(QStringLiteral("<p>%1 ") + text + QStringLiteral("</p>"), count, &w), w, runs);
    };
    const auto points = [](char32_t c, int n) { return QString::fromUcs4(&c, 1).repeated(n); };
    cluster(QStringLiteral("a letter and 990 marks written as references"),
            QStringLiteral("a") + QStringLiteral("&#x301;").repeated(990), 30);
    cluster(QStringLiteral("999 conjoining jamo"), points(0x1100, 999), 60);
    cluster(QStringLiteral("a flag and 990 tag characters"), points(0x1F3F4, 1) + points(0xE0067, 990), 60);
    cluster(QStringLiteral("a chain of 300 joiners"), points(0x1F468, 1) + (QChar(0x200D) + points(0x1F469, 1)).repeated(300),
            60);
    cluster(QStringLiteral("30 marks a letter without spaces"), (QStringLiteral("a") + points(0x301, 30)).repeated(300),
            20);
    // Colour glyphs (with the emoji font installed, as desktops have it).
    w.clear();
    html = numbered(QStringLiteral("<p style=\"font-size:40px\">%1") + points(0x1F600, 60) + QStringLiteral("</p>"), 200,
                    &w);
    shape(out, QStringLiteral("paragraphs of 60 emoji at 40 px"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p>%1") + (QStringLiteral("正文文字正文文字正文") + points(0x1F600, 1)).repeated(100) +
                        QStringLiteral("</p>"),
                    100, &w);
    shape(out, QStringLiteral("an emoji every 11 characters"), html, w, runs);
    // Bodies within every bound of length and value past 2^23 px at some width: their height counted before any
    // layout.
    w.clear();
    html = numbered(QStringLiteral("<p style=\"font-size:40px;line-height:80px\">%1") + QStringLiteral("正文文字").repeated(25) +
                        QStringLiteral("<img src=\"/never/x.png\" width=\"1000\" height=\"16000\"></p>"),
                    700, &w);
    shape(out, QStringLiteral("700 paragraphs of 40 px text, each before a picture 1000 x 16000 never served"), html, w,
          runs);
    w.clear();
    html.clear();
    for (int i = 0; i < 1600; ++i)
        html += QStringLiteral("<p><img src=\"/t/%1.png\" width=\"4096\" height=\"16384\"></p>").arg(i);
    html += QStringLiteral("<pre style=\"font-size:40px;line-height:80px\">");
    for (int i = 0; i < 60000; ++i) {
        if (i % 1000 == 0) {
            w.append(QStringLiteral("〔行%1〕").arg(i));
            html += w.last();
        }
        html += QStringLiteral("ab\n");
    }
    html += QStringLiteral("</pre>");
    shape(out, QStringLiteral("1,600 pictures declared 4096 x 16384, then 60,000 lines of pre at 80 px"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p>%1<img src=\"/s/x.png\" width=\"4096\" height=\"4096\"></p>"), 2729, &w);
    shape(out, QStringLiteral("2,729 paragraphs of a picture declared 4096 x 4096"), html, w, runs);
    w.clear();
    html = QStringLiteral("<ol>");
    for (int i = 0; i < 20000; ++i) {
        if (i % 100 == 0)
            w.append(QStringLiteral("〔%1〕").arg(i));
        html += QStringLiteral("<li>%1</li>").arg(i % 100 == 0 ? w.last() : QStringLiteral("项"));
    }
    html += QStringLiteral("</ol>");
    shape(out, QStringLiteral("a list of 20,000 items"), html, w, runs);
    // Last: a turn of its layout has held the thread for many minutes (the stuck-turn watch ends the run there).
    w.clear();
    html.clear();
    for (int i = 0; i < 1550; ++i) {
        w.append(QStringLiteral("〔%1〕").arg(i));
        html += QStringLiteral("<p>%1<img src=\"/p/%2.png\" width=\"4096\" height=\"16384\"></p>").arg(w.last()).arg(i);
    }
    shape(out, QStringLiteral("1,550 paragraphs of a picture declared 4096 x 16384"), html, w, runs);
}

// The newest notice's dialog opened over a 1400 x 900 window with `content`, then the window resized six times:
// the UI thread's longest stretch while it opens and shows its text, and over the resizes (goal: at most 100 ms
// each), its words in order from the first (its text is cut after 180 characters), the worst of `runs`.
void notice(QTextStream &out, const QString &title, const QString &content, const QStringList &words, int runs) {
    if (qEnvironmentVariableIsSet("BENCH_SHAPE") && !title.contains(qEnvironmentVariable("BENCH_SHAPE")))
        return;
    underWay(title);
    double worstOpen = 0, worstResize = 0;
    bool ordered = true, shown = true;
    QString text;
    for (int run = 0; run < runs && shown; ++run) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *stack = new PageStack(&window);
        layout->addWidget(stack);
        stack->push(new QWidget, RouteTransition::none);
        window.resize(1400, 900);
        window.show();
        spin([] { return false; }, 50);
        InformationInfo info;
        info.id = QStringLiteral("n9");
        info.title = QStringLiteral("平台公告");
        info.content = content;
        Ticker ticker;
        ticker.start();
        auto *dialog = new NewestInformationDialog(info);
        stack->pushOverlay(dialog);
        NewsBodyBrowser *body = dialog->textBody();
        // Shown: made, its text's height taken by the card, and drawn.
        const auto laidOut = [&](QSize size) {
            const int card = std::min(NewestInformationDialog::kMaxWidth, size.width() - 48);
            return spin(
                [&] {
                    return dialog->size() == size && dialog->contentRect().width() == card && !body->isLoading() &&
                           body->width() == card - 35 && body->height() > 0;
                },
                kShapeBudgetMs);
        };
        shown = laidOut(window.size());
        window.repaint();
        spin([] { return false; }, 50);
        worstOpen = std::max(worstOpen, ticker.stopMs());
        Ticker resizing;
        resizing.start();
        for (const QSize size : {QSize(667, 375), QSize(1400, 900), QSize(375, 667), QSize(1200, 800),
                                 QSize(500, 900), QSize(800, 600)}) {
            if (!shown)
                break;
            window.resize(size);
            shown = laidOut(size);
            window.repaint();
            spin([] { return false; }, 30);
        }
        worstResize = std::max(worstResize, resizing.stopMs());
        text = body->document()->toPlainText();
        // The dialog shows the text's beginning (its first paragraph, cut after so many characters, the "..."
        // perhaps in a table's cell): its words from the first on, none after the first missing.
        ordered = wordsInOrder(text, words, true) && ordered;
        window.close();
    }
    out << "\n" << title << QStringLiteral(" (%1 characters, shown as %2)\n").arg(content.size()).arg(text.size());
    out << QStringLiteral("  the UI's longest stretch, the worst run: opened and shown %1 ms (goal: at most 100 ms: %2); six "
                          "window resizes %3 ms (goal: at most 100 ms: %4); every word in order: %5%6\n")
               .arg(worstOpen, 0, 'f', 1)
               .arg(judged(worstOpen <= 100 && shown))
               .arg(worstResize, 0, 'f', 1)
               .arg(judged(worstResize <= 100 && shown))
               .arg(judged(ordered))
               .arg(shown ? QString() : QStringLiteral(" (not shown within %1 s)").arg(kShapeBudgetMs / 1000));
    out.flush();
}

// The notices that held the window for minutes when the dialog imported and laid them out whole, the shapes that
// cost the news body most, and an ordinary notice.
void notices(QTextStream &out, int runs) {
    PageStack::setAnimationsEnabled(false);
    loadFonts(QStringLiteral("<p>文<b>粗</b></p>"));
    QStringList w;
    QString html = numbered(QStringLiteral("<table><tr><td>%1"), 20, &w) + QStringLiteral("</td></tr></table>").repeated(20);
    notice(out, QStringLiteral("the notice dialog: tables nested 20 deep"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<ul><li>%1"), 10000, &w);
    notice(out, QStringLiteral("the notice dialog: <ul><li> 10,000 deep"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<td>%1</td>"), 256, &w, QStringLiteral("<table><tr>"),
                    QStringLiteral("</tr>") + QStringLiteral("<tr></tr>").repeated(340) + QStringLiteral("</table>"));
    notice(out, QStringLiteral("the notice dialog: one row of 256 cells, then 340 empty rows"), html, w, runs);
    w.clear();
    html = numbered(QStringLiteral("<p>%1a") + QString(990, QChar(0x0301)) + QStringLiteral("</p>"), 240, &w);
    notice(out, QStringLiteral("the notice dialog: paragraphs of a letter and 990 combining marks"),
           QStringLiteral("<div>") + html + QStringLiteral("</div>"), w, runs);
    w.clear();
    html = numbered(QStringLiteral("%1：本公司受委托对该笔债务进行催收，债务人应于收到通知之日起十日内与我方联系。"), 20, &w,
                    QStringLiteral("<p>"), QStringLiteral("</p><p>第二段</p>"));
    notice(out, QStringLiteral("the notice dialog: an ordinary notice"), html, w, runs);
}

// The news body fuzz run's starting programs, and the programs in the folders NEWS_BODY_REPLAY names (':' between
// them; what a run found, say build/fuzz/news/found), each as a shape: set, laid out and resized six times against
// the goal of the optimised build.
void replay(QTextStream &out, int runs) {
    loadFonts(QStringLiteral("<p>文<b>粗</b><i>斜</i></p><pre>码</pre>"));
    // What a run found first, then the seeds: the last seed may end the run (kStuckMs).
    std::vector<std::pair<QString, std::string>> programs;
    for (const QString &folder : qEnvironmentVariable("NEWS_BODY_REPLAY").split(u':', Qt::SkipEmptyParts)) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files, QDir::Name)) {
            QFile f(dir.filePath(name));
            if (f.open(QIODevice::ReadOnly))
                programs.emplace_back(dir.filePath(name), f.readAll().toStdString());
        }
    }
    for (const auto &[name, program] : newsbodyseeds::seeds())
        programs.emplace_back(QStringLiteral("seed ") + QString::fromStdString(name), program);
    for (const auto &[name, program] : programs)
        shape(out, QStringLiteral("replayed: %1").arg(name), QString::fromStdString(newsbodyprogram::expand(program)),
              {}, runs);
}

// 65 MB of text: the UI's longest gap while it is set and drawn, and what memory it leaves once closed.
void longText(QTextStream &out) {
    const QString paragraph =
        QStringLiteral("<p>第%1段：本公司受委托对该笔债务进行催收，债务人应于收到通知之日起十日内与我方联系。"
                       "The debtor shall contact us within ten days of receiving this notice.</p>\n");
    // 65 MB as the platform sends it (UTF-8): a Chinese character takes three bytes.
    const qsizetype paragraphBytes = paragraph.arg(100000).toUtf8().size();
    QString html;
    for (int i = 0; qint64(i) * paragraphBytes < 65LL * 1000 * 1000; ++i)
        html += paragraph.arg(i);
    const double mb = html.toUtf8().size() / 1e6;
    loadFonts(paragraph.arg(0));
    QCoreApplication::processEvents();
    const long before = benchResidentKiB();
    resetPeak();
    auto *browser = shownBody();
    Ticker ticker;
    ticker.start();
    QElapsedTimer t;
    t.start();
    browser->setBody(html);
    const double setMs = t.nsecsElapsed() / 1e6;
    spin([&] { return !browser->isLoading(); }); // a long body is made apart from the UI thread
    // Drawn, scrolled to its end (what is laid out only as it is reached, laid out there) and drawn again.
    browser->viewport()->repaint();
    spin([] { return false; }, 300);
    browser->verticalScrollBar()->setValue(browser->verticalScrollBar()->maximum());
    spin([] { return false; }, 300);
    browser->viewport()->repaint();
    const double gap = ticker.stopMs();
    const bool told = browser->document()->lastBlock().text() == NewsBodyBrowser::cutNote();
    const long open = benchResidentKiB();
    const long peak = benchPeakKiB();
    delete browser;
    spin([] { return false; }, 500);
    const long closed = benchResidentKiB();
    out << QStringLiteral("\n%1 MB of text, no picture\n").arg(mb, 0, 'f', 1);
    out << QStringLiteral("  the UI's longest gap while it is set and drawn: %1 ms (set in %2 ms)%3 (goal: under 100 "
                          "ms: %4)\n")
               .arg(gap, 0, 'f', 1)
               .arg(setMs, 0, 'f', 1)
               .arg(told ? QStringLiteral(", cut with the reader told at its end") : QStringLiteral(", shown whole"))
               .arg(judged(gap < 100));
    out << QStringLiteral("  resident: peak %1, while open %2, after close %3 (goal: within 20 MB of before: %4)\n")
               .arg(mib(peak - before), mib(open - before), mib(closed - before),
                    judged(std::abs(closed - before) * 1.024 < 20 * 1000));
    out.flush();
}

} // namespace

int main(int argc, char **argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--serve")
        return serve(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    testenv::isolateSettings();
    QDir(FileUtil::cacheDir()).removeRecursively();
    QProcess serverProcess;
    const quint16 port = startBenchServer(serverProcess, {QStringLiteral("--serve")});
    if (port == 0) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    g_serverPid = serverProcess.processId();
    watchStuckTurns(&app);
    BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("http://127.0.0.1:%1/api").arg(port));
    QTextStream out(stdout);
    out << "news body, 800 x 700 window; the server in a process of its own\n";
    const bool smallOnly = argc > 2 && QByteArray(argv[2]) == "--small-only"; // for a profiler
    const QByteArray only = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (only == "--text-only" || only == "--structure-only" || only == "--shapes-only" || only == "--notices-only" ||
        only == "--replay") {
        if (only == "--text-only")
            longText(out);
        else if (only == "--shapes-only")
            shapes(out, runs);
        else if (only == "--notices-only")
            notices(out, runs);
        else if (only == "--replay")
            replay(out, runs);
        else
            structures(out, runs);
        serverProcess.kill();
        serverProcess.waitForFinished();
        out << (g_notMet == 0 ? QStringLiteral("\nall goals met\n")
                              : QStringLiteral("\n%1 goals NOT met\n").arg(g_notMet.load()));
        out.flush();
        return g_notMet == 0 ? 0 : 1;
    }
    if (!smallOnly) {
        tinyPlaces(out, QStringLiteral("twenty 1000x40000 PNGs in 1 x 1 places, one paragraph"), QStringLiteral("strip"),
                   QStringLiteral("width=\"1\" height=\"1\""));
        tinyPlaces(out, QStringLiteral("the same pictures in places 1 wide (no height given)"), QStringLiteral("strip"),
                   QStringLiteral("width=\"1\""));
        scrolled(out, QStringLiteral("eight 792x50000 JPEGs, scrolled top to bottom"),
                 makeBody(QStringLiteral("tall"), 8, QStringLiteral("jpg"), true));
        scrolled(out, QStringLiteral("the same body again (its pictures in the on-disk store)"),
                 makeBody(QStringLiteral("tall"), 8, QStringLiteral("jpg"), true));
        scrolled(out, QStringLiteral("forty 1600x1200 photos, scrolled top to bottom"),
                 makeBody(QStringLiteral("photo"), 40, QStringLiteral("jpg"), true));
    }
    const SmallCost dots = smallPictures(out, QStringLiteral("dot"),
                                         QStringLiteral("5,000 distinct 1x1 pictures in one paragraph"), runs, 700);
    unkeptPicture(out, QStringLiteral("the title"),
                  QStringLiteral("<html><head><title>公告<img src=\"/pic/dot-title.png\"></title></head>"), dots, runs);
    unkeptPicture(out, QStringLiteral("a table's frame"),
                  QStringLiteral("<table><img src=\"/pic/dot-frame.png\"><tr><td>表</td></tr></table>"), dots, runs);
    smallPictures(out, QStringLiteral("speck"), QStringLiteral("5,000 distinct 2x2 pictures in one paragraph"), runs,
                  700);
    smallPictures(out, QStringLiteral("dotp"),
                  QStringLiteral("5,000 distinct 1x1 pictures, each after a paragraph of its own"), runs, 700, true);
    smallPictures(
        out, QStringLiteral("icon"),
        QStringLiteral("5,000 distinct 16x16 pictures in one paragraph (an 800 x 2400 window: all of them near)"), runs,
        2400);
    if (!smallOnly) {
        structures(out, runs);
        notices(out, runs);
        longText(out);
        shapes(out, runs); // last: a body of them may end the run (kStuckMs)
    }
    serverProcess.kill();
    serverProcess.waitForFinished();
    out << (g_notMet == 0 ? QStringLiteral("\nall goals met\n") : QStringLiteral("\n%1 goals NOT met\n").arg(g_notMet.load()));
    out.flush();
    return g_notMet == 0 ? 0 : 1;
}
