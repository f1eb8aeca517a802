// Layouts that follow their width, checked once the size has settled (SettledLayout), under resizes:
//   - a page of 1,000 tiles in a scroll column, each with a layout of its own that stands its halves one above
//     the other below 1,000 wide: the window resized 1400 → 900 → 400 → 1100 → 1400 wide; every resize asks
//     the 1,000 layouts in one turn. Figures: the UI thread's longest stretch from the resize until every
//     layout has settled (goal: at most 100 ms), and whether each tile laid out at most once a resize;
//   - the bank-card page with 600 cards from the loopback platform, resized the same way (its tiles stand their
//     halves one above the other at 400): the UI thread's longest stretch (goal: at most 100 ms), with the rows
//     on screen checked after each resize (laid out at the list's width, in the form their width asks), how many
//     rows were laid out at once, and (told, not judged) the longest stretch while the page opened its 600 cards.
// Each stretch is judged by the worst of `runs` rounds (the median and best are printed beside it). Every goal is
// judged met or NOT met; the last line counts those not met, as does the exit status.
// Usage: bench_settled_layout [runs]   (default 5)
#include <QApplication>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QScrollArea>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

#include "support/loopback_platform.h"
#include "support/platform_server.h"
#include "ui/pages/mine/bank_card_page.h"
#include "ui/pages/mine/bill/finance_row_list.h"
#include "ui/widgets/settled_layout.h"

namespace {

constexpr double kGoalMs = 100;
const QList<int> kWidths{1400, 900, 400, 1100, 1400};
int g_notMet = 0; // goals judged NOT met

QString judged(bool met) {
    g_notMet += met ? 0 : 1;
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

// Runs the event loop until `done` holds (looked at every millisecond) or `ms` pass; whether it held.
bool waitUntil(const std::function<bool()> &done, int ms = 600000) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    look.start(1);
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// The UI thread's longest stretch without turning its event loop: the longest gap between the ticks of a
// 1-ms timer while it runs.
class BusyClock {
public:
    BusyClock() {
        _tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_tick, &QTimer::timeout, [this] { mark(); });
    }
    void start() {
        _clock.start();
        _last = _longest = 0;
        _tick.start(1);
    }
    double stopMs() {
        _tick.stop();
        mark();
        return _longest / 1e6;
    }

private:
    void mark() {
        const qint64 now = _clock.nsecsElapsed();
        _longest = std::max(_longest, now - std::exchange(_last, now));
    }
    QTimer _tick;
    QElapsedTimer _clock;
    qint64 _last = 0, _longest = 0;
};

// A tile with a layout of its own, as a list of cards each deciding its arrangement by its width would have.
class Tile : public QWidget {
public:
    explicit Tile(int i) {
        _halves = new QBoxLayout(QBoxLayout::LeftToRight, this);
        _halves->addWidget(new QLabel(QStringLiteral("招商银行 %1").arg(i)));
        _halves->addWidget(new QLabel(QStringLiteral("**** **** **** %1").arg(1000 + i)));
        layout = new SettledLayout(this, {.key = [](int width) { return width < 1000 ? 1 : 0; },
                                          .layout =
                                              [this](int width) {
                                                  _halves->setDirection(width < 1000 ? QBoxLayout::TopToBottom
                                                                                     : QBoxLayout::LeftToRight);
                                              }});
    }
    SettledLayout *layout;

protected:
    void resizeEvent(QResizeEvent *e) override {
        QWidget::resizeEvent(e);
        layout->schedule();
    }

private:
    QBoxLayout *_halves;
};

struct Stretch {
    QList<double> runs; // the longest stretch of each round
    bool once = true;   // every layout laid out at most once a resize
    int wrong = 0;      // rows on screen not laid out at the list's width or in the wrong form, after a resize
    int mostLaidOut = 0; // the most rows laid out at once after a resize
    double loadMs = 0;   // the longest stretch while the page opened and showed its rows
    double worst() const { return runs.isEmpty() ? 0 : *std::max_element(runs.begin(), runs.end()); }
    double median() const {
        QList<double> s = runs;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s[s.size() / 2];
    }
    // Judged by the worst round: a resize that froze the window once is a resize that freezes it.
    void print(QTextStream &out, const QString &what) const {
        const double w = worst();
        out << QStringLiteral("%1: the UI thread's longest stretch per round of resizes %2 ms worst (median %3, best "
                              "%4; goal: at most %5 ms in every round: %6)\n")
                   .arg(what)
                   .arg(w, 0, 'f', 1)
                   .arg(median(), 0, 'f', 1)
                   .arg(runs.isEmpty() ? 0 : *std::min_element(runs.begin(), runs.end()), 0, 'f', 1)
                   .arg(kGoalMs, 0, 'f', 0)
                   .arg(judged(!runs.isEmpty() && w <= kGoalMs));
    }
};

// Resizes `window` through the widths, each time until every layout has settled; the longest stretch.
double resizeRound(QWidget &window, const std::function<void()> &afterEach = {}) {
    BusyClock busy;
    busy.start();
    for (const int w : kWidths) {
        window.resize(w, 800);
        if (!waitUntil([] { return SettledLayout::pendingCount() == 0; }))
            std::fprintf(stderr, "layouts never settled at %d\n", w);
        if (afterEach)
            afterEach();
    }
    return busy.stopMs();
}

Stretch thousandTiles(int runs) {
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    auto *tiles = new QVBoxLayout(content);
    QList<Tile *> all;
    for (int i = 0; i < 1000; ++i) {
        all << new Tile(i);
        tiles->addWidget(all.last());
    }
    scroll->setWidget(content);
    column->addWidget(scroll);
    window.resize(kWidths.last(), 800);
    window.show();
    waitUntil([] { return SettledLayout::pendingCount() == 0; });
    Stretch out;
    for (int r = 0; r < runs; ++r) {
        QHash<Tile *, int> before;
        for (Tile *t : std::as_const(all))
            before[t] = t->layout->sizeLayouts();
        out.runs << resizeRound(window, [&] {
            for (Tile *t : std::as_const(all)) {
                if (t->layout->sizeLayouts() - before[t] > 1)
                    out.once = false;
                before[t] = t->layout->sizeLayouts();
            }
        });
    }
    return out;
}

Stretch bankCards(PlatformServer &server, int runs) {
    json::array cards;
    for (int i = 0; i < 600; ++i)
        cards.push_back(json::object{{"id", std::to_string(i)},
                                     {"type", "2"},
                                     {"employeeId", "u1"},
                                     {"bankAccountName", "杭州明衡律师事务所"},
                                     {"bankName", "招商银行"},
                                     {"bankCardNo", "622588" + std::to_string(1000000000 + i)}});
    server.setReply("GET", QStringLiteral("/user-service/bankCard/getBankCard"), PlatformReply::envelope(cards));
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    auto *page = new BankCardPage;
    column->addWidget(page);
    window.resize(kWidths.last(), 800);
    BusyClock loading;
    loading.start();
    window.show();
    Stretch out;
    if (!waitUntil(
            [page] {
                return page->model()->isIdle() && page->list() && page->list()->isVisible() &&
                       page->list()->rowLaidOut(0) && page->cardTiles().size() == 600;
            },
            120000)) {
        std::fprintf(stderr, "the bank-card page never showed its 600 cards\n");
        out.runs << 1e9;
        return out;
    }
    waitUntil([] { return SettledLayout::pendingCount() == 0; });
    out.loadMs = loading.stopMs();
    // After each resize (inside the timed round, so the work it flushes counts) the rows on screen are laid out:
    // at the viewport's width, a card's number below its bank's name exactly when the card is narrow.
    const auto check = [page, &out] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        FinanceRowList *list = page->list();
        int laidOut = 0;
        for (int r = 0; r < list->rowCount(); ++r) {
            laidOut += list->rowLaidOut(r) ? 1 : 0;
            QWidget *row = list->rowWidget(r);
            if (!row->geometry().intersects(list->viewport()->rect()))
                continue;
            if (!list->rowLaidOut(r) || row->width() != list->viewport()->width()) {
                ++out.wrong;
                continue;
            }
            auto *tile = row->findChild<BankCardTile *>();
            auto *bank = tile ? tile->findChild<QWidget *>(QStringLiteral("bankName")) : nullptr;
            auto *number = tile ? tile->findChild<QWidget *>(QStringLiteral("maskedNumber")) : nullptr;
            if (!bank || !number)
                continue;
            const bool below = number->mapTo(tile, QPoint()).y() >= bank->mapTo(tile, QPoint(0, bank->height())).y();
            if (below != BankCardTile::narrowAt(tile->width()))
                ++out.wrong;
        }
        out.mostLaidOut = std::max(out.mostLaidOut, laidOut);
    };
    for (int r = 0; r < runs; ++r)
        out.runs << resizeRound(window, check);
    return out;
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTextStream out(stdout);
    PlatformServer server;
    if (!testsupport::startPlatform(server)) {
        out << "the loopback platform does not listen\n";
        return 2;
    }
    out << QStringLiteral("Resizes %1 wide, %2 rounds\n")
               .arg([] {
                   QStringList w;
                   for (int x : kWidths)
                       w << QString::number(x);
                   return w.join(QStringLiteral(" → "));
               }())
               .arg(runs);
    out.flush();

    const Stretch tiles = thousandTiles(runs);
    tiles.print(out, QStringLiteral("1,000 tiles, a layout each"));
    out << QStringLiteral("1,000 tiles, a layout each: each laid out at most once a resize: %1\n")
               .arg(judged(tiles.once));
    out.flush();

    const Stretch bank = bankCards(server, runs);
    bank.print(out, QStringLiteral("the bank-card page, 600 cards"));
    out << QStringLiteral("the bank-card page, 600 cards: at most %1 of its rows laid out at once; rows on screen "
                          "not laid out at the list's width or in the wrong form after a resize: %2 (%3)\n")
               .arg(bank.mostLaidOut)
               .arg(bank.wrong)
               .arg(judged(bank.wrong == 0));
    out << QStringLiteral("the bank-card page, 600 cards: the UI thread's longest stretch while it opened and showed "
                          "them %1 ms (told, not judged)\n")
               .arg(bank.loadMs, 0, 'f', 1);

    out << QStringLiteral("goals NOT met: %1\n").arg(g_notMet);
    out.flush();
    return g_notMet == 0 ? 0 : 1;
}
