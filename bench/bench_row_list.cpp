// The list whose rows are widgets (WidgetRowList) with 10,000 rows, each a card of a wrapping title, a line and
// a button, measured at the list's width:
//   - making the 10,000 rows' widgets (the caller's cost), then adding them to a list on show, until the rows near
//     its viewport are laid out: the time and the resident memory of each (told, not judged);
//   - resizes 500 → 340 → 700 → 500 wide, scrolled to the middle, each until the rows on screen are laid out at
//     the new width: the time of each (goal: at most 100 ms);
//   - scroll steps of 40 pixels (a wheel's notch) down and up, each until the list is idle: the time of each
//     (goal: at most 16 ms, a frame);
//   - after each, that every row on screen is laid out at the viewport's width (checked once the clock stopped);
// with the rows measured and placed by each, counted by the list. Each figure is the worst of `runs` rounds (the
// median beside it); every goal is judged met or NOT met, and the exit status counts those not met.
// Usage: bench_row_list [runs]   (default 5)
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTextStream>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

#include "bench_list_rss.h"
#include "ui/widgets/settled_layout.h"
#include "ui/widgets/widget_row_list.h"

namespace {

constexpr int kRows = 10000;
constexpr double kResizeGoalMs = 100;
constexpr double kScrollGoalMs = 16;
constexpr int kStep = 40;
const QList<int> kWidths{340, 700, 500};
int g_notMet = 0;

QString judged(bool met) {
    g_notMet += met ? 0 : 1;
    return met ? QStringLiteral("met") : QStringLiteral("NOT met");
}

QString rowText(int i) {
    return QStringLiteral("招商银行 杭州明衡律师事务所 6225 **** **** %1 用于平台结算代理费").arg(1000 + i);
}

QWidget *makeRow(int i) {
    auto *row = new QWidget;
    auto *v = new QVBoxLayout(row);
    v->setContentsMargins(15, 6, 15, 6);
    auto *title = new QLabel(rowText(i));
    title->setWordWrap(true);
    v->addWidget(title);
    v->addWidget(new QLabel(QStringLiteral("用于平台结算代理费")));
    v->addWidget(new QPushButton(QStringLiteral("解绑")));
    return row;
}

// Delivers what is posted and what the zero timers run until nothing is left (bounded).
void drain() {
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The rows on screen are laid out at the viewport's width (a walk of every row: checked after the clock stops).
bool laidOutOnScreen(const WidgetRowList &list) {
    const QRect area = list.viewport()->rect();
    bool any = false;
    for (int r = 0; r < list.rowCount(); ++r) {
        QWidget *row = list.rowWidget(r);
        if (!row->geometry().intersects(area))
            continue;
        if (!list.rowLaidOut(r) || row->width() != area.width())
            return false;
        any = true;
    }
    return any;
}

int g_wrong = 0; // steps after which a row on screen was not laid out at the viewport's width

// Runs `f` and then the event loop until every layout has settled; the milliseconds it took. Then checks the
// rows on screen.
double timed(const std::function<void()> &f, const WidgetRowList *list = nullptr) {
    QElapsedTimer clock;
    clock.start();
    f();
    QElapsedTimer limit;
    limit.start();
    do
        drain();
    while (SettledLayout::pendingCount() > 0 && limit.elapsed() < 60000);
    const double ms = clock.nsecsElapsed() / 1e6;
    if (list && !laidOutOnScreen(*list))
        ++g_wrong;
    return ms;
}

struct Figures {
    QList<double> values;
    void add(double v) { values << v; }
    double worst() const { return values.isEmpty() ? 0 : *std::max_element(values.begin(), values.end()); }
    double median() const {
        QList<double> s = values;
        std::sort(s.begin(), s.end());
        return s.isEmpty() ? 0 : s[s.size() / 2];
    }
};

struct Work {
    int measured = 0;
    int placed = 0;
    void most(int m, int p) {
        measured = std::max(measured, m);
        placed = std::max(placed, p);
    }
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTextStream out(stdout);
    out << QStringLiteral("WidgetRowList, %1 rows measured at its width, %2 rounds\n").arg(kRows).arg(runs);
    out.flush();

    Figures making, adding, resizes, steps;
    Work resizeWork, stepWork;
    long rowsKiB = 0;
    long memoryKiB = 0;
    for (int round = 0; round < runs; ++round) {
        const long before = benchResidentKiB();
        auto *list = new WidgetRowList;
        list->resize(500, 800);
        list->show();
        drain();
        // The rows are made first: what they cost of themselves is the caller's, told apart from the list's.
        QList<QWidget *> rows;
        making.add(timed(
            [&rows] {
                for (int i = 0; i < kRows; ++i)
                    rows << makeRow(i);
            }));
        const long made = benchResidentKiB();
        rowsKiB = std::max(rowsKiB, made - before);
        adding.add(timed(
            [list, &rows] {
                for (int i = 0; i < kRows; ++i)
                    list->addRow(rows.at(i), 0, rowText(i));
            },
            list));
        memoryKiB = std::max(memoryKiB, benchResidentKiB() - made);

        QScrollBar *bar = list->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        drain();
        for (const int width : kWidths) {
            const int measured = list->measurements();
            const int placed = list->placements();
            resizes.add(timed([list, width] { list->resize(width, 800); }, list));
            resizeWork.most(list->measurements() - measured, list->placements() - placed);
        }
        for (const int direction : {1, -1}) {
            for (int i = 0; i < 25; ++i) {
                const int measured = list->measurements();
                const int placed = list->placements();
                steps.add(timed([bar, direction] { bar->setValue(bar->value() + direction * kStep); }, list));
                stepWork.most(list->measurements() - measured, list->placements() - placed);
            }
        }
        delete list;
        drain();
    }

    out << QStringLiteral("making %1 rows' widgets (the caller's cost): %2 ms worst (median %3), %4 MB resident\n")
               .arg(kRows)
               .arg(making.worst(), 0, 'f', 1)
               .arg(making.median(), 0, 'f', 1)
               .arg(rowsKiB / 1024.0, 0, 'f', 1);
    out << QStringLiteral("adding them to a list on show, until those on screen are laid out: %1 ms worst (median "
                          "%2), %3 MB more resident (told, not judged)\n")
               .arg(adding.worst(), 0, 'f', 1)
               .arg(adding.median(), 0, 'f', 1)
               .arg(memoryKiB / 1024.0, 0, 'f', 1);
    out << QStringLiteral("a resize (500 → 340 → 700 → 500, scrolled to the middle): %1 ms worst (median %2; goal: at "
                          "most %3 ms: %4); at most %5 rows measured and %6 placed by one\n")
               .arg(resizes.worst(), 0, 'f', 1)
               .arg(resizes.median(), 0, 'f', 1)
               .arg(kResizeGoalMs, 0, 'f', 0)
               .arg(judged(!resizes.values.isEmpty() && resizes.worst() <= kResizeGoalMs))
               .arg(resizeWork.measured)
               .arg(resizeWork.placed);
    out << QStringLiteral("a scroll step of %1 px: %2 ms worst (median %3; goal: at most %4 ms: %5); at most %6 rows "
                          "measured and %7 placed by one\n")
               .arg(kStep)
               .arg(steps.worst(), 0, 'f', 1)
               .arg(steps.median(), 0, 'f', 1)
               .arg(kScrollGoalMs, 0, 'f', 0)
               .arg(judged(!steps.values.isEmpty() && steps.worst() <= kScrollGoalMs))
               .arg(stepWork.measured)
               .arg(stepWork.placed);
    out << QStringLiteral("steps after which a row on screen was not laid out at the viewport's width: %1 (%2)\n")
               .arg(g_wrong)
               .arg(judged(g_wrong == 0));
    out << QStringLiteral("goals NOT met: %1\n").arg(g_notMet);
    out.flush();
    return g_notMet == 0 ? 0 : 1;
}
