// One input is a news body, written as a small program that expands to HTML (news_body_program.h). The body is
// shown the way a reader meets it: set into a shown NewsBodyBrowser and waited for until it is shown (a long body
// is made apart from the UI thread), then the window made narrow and wide, each step followed until the UI thread
// has nothing left to do for it. What each step takes of the UI thread's own processor time is measured, and so is
// the longest single turn of its event loop: a step past kStepBoundMs or a turn past kTurnBoundMs is a finding
// (abort, so that libFuzzer keeps the input), as is any crash or sanitizer report. The time is the thread's
// processor time, not the clock's: another process on the machine makes it no longer, so a verdict holds on a
// loaded machine. What this sanitized build finds, the release benchmark replays against the goal itself
// (bench_news_body --replay, NEWS_BODY_REPLAY=folder).
//
// Given files to run (libFuzzer's own way of replaying inputs), the target prints each step's time for each of
// them; with NEWS_BODY_FUZZ_MEASURE=1 it only measures and prints, and fails nothing.
#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QObject>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <pthread.h>
#include <random>
#include <string>
#include <thread>

#include "config/build_config.h"
#include "news_body_program.h"
#include "support/test_env.h"
#include "ui/widgets/news_body/news_body_browser.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t *data, size_t size, size_t maxSize);

namespace {

// The bound of one step's processor time on the UI thread, in this build (the suite's: -O0, AddressSanitizer and
// UndefinedBehaviorSanitizer on the client's own code, Qt the system's optimised library). The client's goal is that
// no body holds the UI thread for more than a tenth of a second at a time in the optimised build; Qt's import and
// layout spread a long body over several turns of the event loop, and a step here is all of its turns. Here an
// ordinary article at the length bound takes 0.6 to 1 s to set and 0.2 to 0.3 s to lay out at a new width, on a
// machine busy with other builds; a body of 20,000 short lines or 3,800 pictures in paragraphs about 1.2 s to set.
// A step is waited for until the body is shown and laid out to its end, every slice of it: the costliest seeds
// within the bounds (20,000 list items, 20,000 short lines, an article at the length bound) take 0.8 to 1.1 s of
// it on a quiet machine, and half as much again when a busy neighbour shares the core. Three seconds leaves those
// room, and the unbounded shapes pass it many times over (a 200,000-character word: about 6 s; thousands of
// columns: minutes); the longest single turn, what the reader meets as a frozen window, is bounded apart, tighter.
constexpr qint64 kStepBoundMs = 3000;
// The bound of the UI thread's longest single turn (the processor time between two turns of its event loop), in
// this build. The goal in the optimised build is a tenth of a second; here the client's own code runs up to ten
// times slower. On a machine busy with other builds the bodies within the bounds take at most about 1.1 s in one
// turn (a cell of colspan 10,000 above a hundred rows, 20,000 short lines), while the shapes no bound counted take
// 6 to 19 s (a row of 256 cells then 340 empty rows, which Qt pads to 87,000 cells) or never end one. A step of
// many short turns keeps the window alive; one long turn is what the reader meets as a frozen window. The release
// benchmark judges every seed and finding against the goal itself (bench_news_body --replay).
constexpr qint64 kTurnBoundMs = 1500;
// A step that the browser never finishes (its event loop never goes quiet) is let go after this much of the
// clock, and judged on the processor time it took until then.
constexpr qint64 kStepWallCapMs = 30'000;
// Quiet for this long, the step is done: well past Qt's lazy layout's wait between its turns (10 ms) and the
// browser's own short timers (16 ms), so that work the browser spreads over turns of the event loop a few tens of
// milliseconds apart (an import in slices) is counted to the step that asked for it. A timer due earlier than the
// quiet one fires before it, however late the loop turns on a loaded machine, so a step is never cut short.
constexpr int kQuietMs = 50;
// The last step waits out the browser's settling after a resize (its pictures decoded anew at the new width,
// NewsBodyBrowser::kResizeSettleMs = 200 ms, a coarse timer: up to 5 % late) as well.
constexpr int kSettledQuietMs = 230;
// The window: the body set at 800 px, as the news page shows it, then the narrowest body the window leaves
// (a portrait window's column) and the widest (a 1400 px window's full width).
constexpr int kStartWidth = 800;
constexpr int kNarrowWidth = 360;
constexpr int kWideWidth = 1400;
constexpr int kHeight = 700;

enum Step { setBodyStep, narrowStep, wideStep, stepCount };
const char *const kStepNames[stepCount] = {"setBody at 800 px", "resize to 360 px", "resize to 1400 px"};

// Features libFuzzer counts beside coverage: how long each step took (a power of two of microseconds) and how
// long the body was. An input that takes a step into a slower bracket is kept and mutated further, so a run climbs
// towards the costly shapes rather than waiting to stumble on one.
// The longest turn of each step counts as well.
constexpr int kBrackets = 32;
__attribute__((used, section("__libfuzzer_extra_counters"))) uint8_t g_features[2 * stepCount + 1][kBrackets];

int bracketOf(qint64 value) {
    int b = 0;
    while (value > 1 && b < kBrackets - 1) {
        value >>= 1;
        ++b;
    }
    return b;
}

clockid_t g_uiClock;
bool g_printTimes = false;
bool g_measureOnly = false;

qint64 cpuNs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The step under way, for the watchdog: its number (-1: none), the UI thread's processor time at its start and at
// the start of the turn under way.
std::atomic<int> g_step{-1};
std::atomic<qint64> g_stepStart{0};
std::atomic<qint64> g_turnStart{0};
std::atomic<std::size_t> g_bodyBytes{0};

// Fails a step as soon as it, or one turn of it, passes its bound (an unbounded shape may hold the thread for
// minutes): the UI thread's clock is read from a thread of its own. Measuring only, it lets a step run as long as
// its wall-clock cap.
void watch() {
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const int step = g_step.load();
        if (step < 0)
            continue;
        const qint64 now = cpuNs(g_uiClock);
        const qint64 spent = (now - g_stepStart.load()) / 1'000'000;
        const qint64 turn = (now - g_turnStart.load()) / 1'000'000;
        const qint64 bound = g_measureOnly ? kStepWallCapMs : kStepBoundMs;
        const qint64 turnBound = g_measureOnly ? kStepWallCapMs : kTurnBoundMs;
        if ((spent > bound || turn > turnBound) && g_step.load() == step) {
            if (spent > bound)
                std::fprintf(stderr,
                             "news body of %zu bytes: %s took more than %lld ms of the UI thread (bound %lld ms)\n",
                             g_bodyBytes.load(), kStepNames[step], (long long)spent, (long long)kStepBoundMs);
            else
                std::fprintf(stderr,
                             "news body of %zu bytes: one turn of %s took more than %lld ms of the UI thread (bound "
                             "%lld ms)\n",
                             g_bodyBytes.load(), kStepNames[step], (long long)turn, (long long)kTurnBoundMs);
            std::abort();
        }
    }
}

// The UI thread's longest turn of its event loop: the processor time between the ticks of a timer that fires at
// every turn (a turn that delivers several short events counts as one, never shorter than it was).
class TurnClock : public QObject {
public:
    qint64 longestNs = 0;
    QTimer timer;
    TurnClock() {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, &TurnClock::tick);
    }
    void start() {
        longestNs = 0;
        g_turnStart.store(cpuNs(g_uiClock));
        timer.start();
    }
    void tick() {
        const qint64 now = cpuNs(g_uiClock);
        longestNs = std::max(longestNs, now - g_turnStart.load());
        g_turnStart.store(now);
    }
    qint64 stopMs() {
        tick();
        timer.stop();
        return longestNs / 1'000'000;
    }
};
TurnClock *g_turns = nullptr;

// Whether the event loop delivered something (the quiet timer's own tick aside) since it was last asked.
class EventWatch : public QObject {
public:
    QObject *quietTimer = nullptr;
    QObject *turnTimer = nullptr;
    bool delivered = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched != quietTimer && watched != turnTimer)
            delivered = true;
        return false;
    }
};
EventWatch *g_events = nullptr;

// Turns the event loop until `ready` and it has had nothing to deliver for `quietMs` since it last finished
// delivering something: then the step has done all it posted, Qt's lazy layout included (its next turn is due 10 ms
// after the last one ended, however long that one took). Whether it went quiet (and ready) within kStepWallCapMs.
bool settle(int quietMs, const std::function<bool()> &ready = [] { return true; }) {
    QElapsedTimer clock;
    clock.start();
    qint64 lastMs = 0;
    QTimer quiet;
    quiet.setSingleShot(true);
    quiet.setTimerType(Qt::PreciseTimer);
    g_events->quietTimer = &quiet;
    for (;;) {
        qint64 now = clock.elapsed();
        if (now - lastMs >= quietMs && ready())
            return true;
        if (now > kStepWallCapMs)
            return false;
        // Quiet, not ready yet (a body made apart from the UI thread): another wait, until what it posts.
        quiet.start(int(now - lastMs >= quietMs ? quietMs : lastMs + quietMs - now));
        while (quiet.isActive()) {
            g_events->delivered = false;
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
            if (g_events->delivered)
                lastMs = clock.elapsed();
        }
    }
}

struct Measured {
    qint64 ms[stepCount] = {};
    qint64 turnMs[stepCount] = {};
    bool settled[stepCount] = {};
};

template <typename Action>
void runStep(Step step, Measured &m, int quietMs, Action action,
             const std::function<bool()> &ready = [] { return true; }) {
    g_stepStart.store(cpuNs(g_uiClock));
    g_turns->start();
    g_step.store(step);
    action();
    g_turns->tick(); // what the step asked at once is a turn of its own
    m.settled[step] = settle(quietMs, ready);
    const qint64 ns = cpuNs(g_uiClock) - g_stepStart.load();
    m.turnMs[step] = g_turns->stopMs();
    g_step.store(-1);
    m.ms[step] = ns / 1'000'000;
    g_features[step][bracketOf(ns / 1000)] = 1;
    g_features[stepCount + 1 + step][bracketOf(m.turnMs[step] * 1000)] = 1;
}

// Whether libFuzzer was given files to run (rather than a corpus folder to fuzz from).
bool replaying(int argc, char **argv) {
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] != '-' && QFileInfo(QString::fromLocal8Bit(argv[i])).isFile())
            return true;
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    g_printTimes = replaying(*argc, *argv) || qEnvironmentVariableIntValue("NEWS_BODY_FUZZ_MEASURE") == 1;
    g_measureOnly = qEnvironmentVariableIntValue("NEWS_BODY_FUZZ_MEASURE") == 1;
    // Qt reads no option of libFuzzer's; the application lives as long as the process.
    static int qtArgc = 1;
    static char *qtArgv[] = {(*argv)[0], nullptr};
    new QApplication(qtArgc, qtArgv);
    testenv::isolateSettings();
    // No picture is fetched: the platform's address is no web address, so a source resolved against it is none, and
    // only the platform's own pictures are asked for. A picture's place is then what its HTML gives, the same in
    // every run; a fetch that failed would arrive in whichever step the network and the loader's threads let it,
    // and move what a step costs from one run to the next. What pictures cost is the picture benchmarks' to judge.
    BuildConfig::setBaseUrlOverrideForTesting(QStringLiteral("offline:"));
    g_events = new EventWatch;
    qApp->installEventFilter(g_events);
    pthread_getcpuclockid(pthread_self(), &g_uiClock);
    g_turns = new TurnClock;
    g_events->turnTimer = &g_turns->timer;
    std::thread(watch).detach();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const std::string html = newsbodyprogram::expand({reinterpret_cast<const char *>(data), size});
    g_bodyBytes.store(html.size());
    const QString body = QString::fromUtf8(html);
    auto *browser = new NewsBodyBrowser;
    browser->setPlatformPicturesOnly(true);
    browser->resize(kStartWidth, kHeight);
    browser->show();
    settle(kQuietMs);
    Measured m;
    // Set, and followed until the body is shown: what the reader waits for, however long it is made apart.
    bool shown = false;
    QObject::connect(browser, &NewsBodyBrowser::bodyShown, [&shown] { shown = true; });
    runStep(setBodyStep, m, kQuietMs, [&] { browser->setBody(body); }, [&shown] { return shown; });
    runStep(narrowStep, m, kQuietMs, [&] { browser->resize(kNarrowWidth, kHeight); });
    runStep(wideStep, m, kSettledQuietMs, [&] { browser->resize(kWideWidth, kHeight); });
    delete browser;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    g_features[stepCount][bracketOf(qint64(html.size()))] = 1;
    if (g_printTimes)
        std::fprintf(stderr,
                     "news body of %zu bytes (%lld characters): %lld / %lld / %lld ms, longest turn %lld / %lld / "
                     "%lld ms (%s / %s / %s)%s%s\n",
                     html.size(), (long long)body.size(), (long long)m.ms[0], (long long)m.ms[1], (long long)m.ms[2],
                     (long long)m.turnMs[0], (long long)m.turnMs[1], (long long)m.turnMs[2], kStepNames[0],
                     kStepNames[1], kStepNames[2], shown ? "" : ", never shown",
                     m.settled[0] && m.settled[1] && m.settled[2] ? "" : ", a step never went quiet");
    for (int step = 0; step < stepCount && !g_measureOnly; ++step)
        if (m.ms[step] > kStepBoundMs || m.turnMs[step] > kTurnBoundMs) {
            std::fprintf(stderr,
                         "news body of %zu bytes: %s took %lld ms of the UI thread, its longest turn %lld ms "
                         "(bounds %lld and %lld ms)\n",
                         html.size(), kStepNames[step], (long long)m.ms[step], (long long)m.turnMs[step],
                         (long long)kStepBoundMs, (long long)kTurnBoundMs);
            std::abort();
        }
    return 0;
}

namespace {

template <typename T, std::size_t N> const T &pick(const T (&items)[N], std::minstd_rand &rng) {
    return items[rng() % N];
}

std::string value(std::minstd_rand &rng) {
    return std::string(pick(newsbodyprogram::kValues, rng));
}

// An element with, at times, an attribute and a style of extreme values.
std::string openTag(std::minstd_rand &rng, std::string *name) {
    *name = std::string(pick(newsbodyprogram::kTags, rng));
    std::string tag = "<" + *name;
    if (rng() % 2)
        tag += " " + std::string(pick(newsbodyprogram::kAttributes, rng)) + "=\"" + value(rng) + "\"";
    if (rng() % 2)
        tag += " style=\"" + std::string(pick(newsbodyprogram::kProperties, rng)) + ":" + value(rng) + "\"";
    return tag + ">";
}

} // namespace

// Mutations that know the program's shape, beside libFuzzer's own: an element (with attributes and styles of
// extreme values) around a part of the body, a repeat around a part, a repeat's count or a size made extreme, an
// attribute or a style added to a tag.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t *data, size_t size, size_t maxSize, unsigned seed) {
    std::minstd_rand rng(seed);
    const unsigned kind = rng() % 8;
    if (kind < 3 || size == 0)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::string program(reinterpret_cast<const char *>(data), size);
    std::size_t from = rng() % (size + 1), to = rng() % (size + 1);
    if (from > to)
        std::swap(from, to);
    switch (kind) {
    case 3:
    case 4: { // an element around [from, to)
        std::string name;
        const std::string open = openTag(rng, &name);
        program.insert(to, "</" + name + ">");
        program.insert(from, open);
        break;
    }
    case 5: { // a repeat around [from, to)
        program.insert(to, "}}");
        program.insert(from, "{{" + std::to_string(pick(newsbodyprogram::kCounts, rng)) + ":");
        break;
    }
    case 6: { // the number at or after `from` made extreme
        std::size_t at = program.find_first_of("0123456789", from);
        if (at == std::string::npos)
            at = program.find_first_of("0123456789");
        if (at == std::string::npos)
            return LLVMFuzzerMutate(data, size, maxSize);
        std::size_t end = program.find_first_not_of("0123456789", at);
        if (end == std::string::npos)
            end = program.size();
        const bool count = at >= 2 && program.compare(at - 2, 2, "{{") == 0;
        program.replace(at, end - at,
                        count ? std::to_string(pick(newsbodyprogram::kCounts, rng))
                              : std::string(pick(newsbodyprogram::kValues, rng)));
        break;
    }
    default: { // an attribute or a style in the tag at or after `from`
        std::size_t at = program.find('<', from);
        if (at == std::string::npos)
            at = program.find('<');
        if (at == std::string::npos)
            return LLVMFuzzerMutate(data, size, maxSize);
        std::size_t end = at + 1;
        while (end < program.size() && std::isalnum(static_cast<unsigned char>(program[end])))
            ++end;
        const std::string added =
            rng() % 2 ? " " + std::string(pick(newsbodyprogram::kAttributes, rng)) + "=\"" + value(rng) + "\""
                      : " style=\"" + std::string(pick(newsbodyprogram::kProperties, rng)) + ":" + value(rng) + "\"";
        program.insert(end, added);
        break;
    }
    }
    if (program.size() > maxSize)
        return LLVMFuzzerMutate(data, size, maxSize);
    std::copy(program.begin(), program.end(), data);
    return program.size();
}
