// Opens a list of 100000 cards and of 100 cards and prints, for each: the time to the first painted
// frame, the time of a scroll from top to bottom (a fixed number of painted frames), the resident
// memory, and how many widgets the list holds (it must not grow with the number of cards).
//
//   bench_list            figures, on the offscreen platform unless QT_QPA_PLATFORM says otherwise
//   bench_list --show     a window with the list page and a side window over it (for a look)
#include <QAbstractListModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "bench_list_rss.h"
#include "res/theme.h"
#include "ui/app/app_setup.h"
#include "ui/app/my_app.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/page_stack.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/ui_resources.h"

namespace {

// The strings are stored ready to show, so painting a card formats nothing.
struct CaseCard {
    QString caseNo;
    QString debtor;
    QString amount;
    QString status;
};

// The rows are built in the constructor and never changed afterwards. The pointers that data()
// hands out rely on this.
class CaseCardModel : public QAbstractListModel {
public:
    explicit CaseCardModel(int n) {
        static const char16_t *statuses[] = {u"立案中", u"待开庭", u"已判决", u"执行中", u"已结案"};
        _rows.reserve(n);
        // Each field is derived from i, so every run shows the same cards. Row 42 takes the third
        // surname, the fifth given name, the third status and the amount 1000 + 332598 = 333598.
        // The product is an int; for 100000 rows it reaches 791892081, which fits.
        for (int i = 0; i < n; ++i)
            _rows.push_back({QStringLiteral("案件编号：AJ2026%1").arg(i, 7, 10, QLatin1Char('0')),
                             QStringLiteral("债务人：%1%2").arg(QString(QStringLiteral("张王李赵刘陈杨黄周吴")[i % 10]), QString(QStringLiteral("伟芳娜敏静磊洋勇艳杰")[(i / 10) % 10])),
                             QStringLiteral("委案金额：%1.00元").arg(1000 + (i * 7919) % 900000),
                             QString::fromUtf16(statuses[i % 5])});
    }
    // A flat list: a valid parent is itself a card and has no children.
    int rowCount(const QModelIndex &p = {}) const override { return p.isValid() ? 0 : int(_rows.size()); }
    QVariant data(const QModelIndex &idx, int role) const override {
        if (!idx.isValid() || idx.row() >= int(_rows.size()))
            return {};
        const auto &c = _rows[size_t(idx.row())];
        switch (role) {
        // The spoken text is the same as the display text and leaves the amount out.
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return c.caseNo + QLatin1Char(' ') + c.debtor + QLatin1Char(' ') + c.status;
        // Hands out the address of the card, which spares copying four strings per paint. It is
        // good only while the model lives and _rows is not changed.
        case Qt::UserRole: return QVariant::fromValue(static_cast<const void *>(&c));
        default: return {};
        }
    }

private:
    std::vector<CaseCard> _rows;
};

// Draws the whole card with the painter, so a row needs no widget of its own.
class CaseCardDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The same height for every row, so no text has to be measured to place a card.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {400, 104}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &idx) const override {
        // An index without a card gives a null pointer here, and nothing is drawn.
        const auto *c = static_cast<const CaseCard *>(idx.data(Qt::UserRole).value<const void *>());
        if (!c)
            return;
        // The view uses one painter for all rows, so pen, font and hints must be put back before
        // the next card.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The gap between cards is the 12 pixels at the top of each row; of the 104 pixels the
        // card fills 92.
        const QRectF card = QRectF(opt.rect).adjusted(14, 12, -14, 0);
        getCardBoxDecoration().paint(*p, card);
        if (opt.state & QStyle::State_Selected) {
            p->setPen(QPen(Colours::argb(Colours::kTheme), 1));
            p->setBrush(Qt::NoBrush);
            // The half-pixel inset keeps the 1-pixel outline inside the card's edge.
            p->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
        }
        QFont f = opt.font;
        f.setPixelSize(15);
        f.setBold(true);
        p->setFont(f);
        p->setPen(Qt::black);
        // The text stops 90 pixels before the right edge and the status chip begins at 76, which
        // leaves 14 pixels between them.
        p->drawText(card.adjusted(12, 10, -90, 0), Qt::AlignLeft | Qt::AlignTop, c->caseNo);
        f.setBold(false);
        f.setPixelSize(13);
        p->setFont(f);
        p->setPen(Colours::argb(Colours::kLabelGrey));
        p->drawText(card.adjusted(12, 38, -12, 0), Qt::AlignLeft | Qt::AlignTop, c->debtor);
        p->drawText(card.adjusted(12, 62, -12, 0), Qt::AlignLeft | Qt::AlignTop, c->amount);
        // The chip ends 12 pixels from the card's right edge, like the text on the left. The
        // corner radius of 12 is half its height, so its ends are round.
        const QRectF chip(card.right() - 76, card.top() + 10, 64, 24);
        QPainterPath path;
        path.addRoundedRect(chip, 12, 12);
        p->fillPath(path, QColor(0x62, 0xB9, 0xF6, 0x26));
        f.setPixelSize(12);
        p->setFont(f);
        p->setPen(Colours::argb(Colours::kTheme));
        p->drawText(chip, Qt::AlignCenter, c->status);
        p->restore();
    }
};

struct Figures {
    double modelMs = 0;
    double firstPaintMs = 0;
    double scrollMs = 0;
    int frames = 0;
    long rssKiB = 0;
    int widgets = 0;
};

class PaintProbe : public QObject {
public:
    bool painted = false;
    // Only watches: returning false lets the paint event go on to the viewport.
    bool eventFilter(QObject *, QEvent *e) override {
        if (e->type() == QEvent::Paint)
            painted = true;
        return false;
    }
};

// Builds a fresh model, window and list for n cards, takes the figures and removes them again, so
// calls share no widgets.
Figures measure(int n) {
    Figures f;
    QElapsedTimer t;
    t.start();
    auto *model = new CaseCardModel(n); // the records a list model would hold, built before the list
    f.modelMs = t.nsecsElapsed() / 1e6;
    // Restarted so that building the records stays out of the time to first paint.
    t.restart();
    auto *window = new QWidget;
    window->resize(1334, 750);
    auto *l = new QVBoxLayout(window);
    l->setContentsMargins(0, 0, 0, 0);
    auto *list = new RefreshListView(window);
    list->setItemDelegate(new CaseCardDelegate(list));
    list->setModel(model);
    l->addWidget(list);
    PaintProbe probe;
    list->viewport()->installEventFilter(&probe);
    window->show();
    // The flag is read after the events have been handled, so the time covers the first paint
    // itself. The loop has no time limit: it needs a platform that delivers a paint event.
    while (!probe.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    f.firstPaintMs = t.nsecsElapsed() / 1e6;
    // Read while the model and the window are alive, and before the scroll.
    f.rssKiB = benchResidentKiB();

    // A scroll from top to bottom in a fixed number of painted frames.
    QScrollBar *v = list->verticalScrollBar();
    const int steps = 600;
    t.restart();
    for (int i = 1; i <= steps; ++i) {
        // Multiplying first makes the last step land exactly on the maximum; a maximum of 9000
        // gives 15, 30 and so on up to 9000. The product needs 64 bits: 10 million times 600 is 6
        // billion.
        v->setValue(int(qint64(v->maximum()) * i / steps));
        // repaint() draws at once, where update() could merge several steps into one frame.
        list->viewport()->repaint();
        ++f.frames;
    }
    f.scrollMs = t.nsecsElapsed() / 1e6;
    // Counts the descendants at every depth, but not the list itself.
    f.widgets = list->findChildren<QWidget *>().size();
    // The window takes the list and its delegate with it. The model is not owned by the view, so
    // it goes separately, after its user.
    delete window;
    delete model;
    return f;
}

// Runs until the application quits; root lives on this stack frame for all that time.
int showDemo() {
    MyApp root;
    root.resize(1334, 750);
    auto *page = new QWidget;
    page->setAutoFillBackground(true);
    auto *col = new QVBoxLayout(page);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    auto *bar = new QLabel(QStringLiteral("   诉讼案件"), page);
    bar->setFixedHeight(48);
    bar->setStyleSheet(QStringLiteral("background:#FFFFFF;color:#000000;font-size:17px;font-weight:bold;"));
    col->addWidget(bar);
    auto *list = new RefreshListView(page);
    list->setStyleSheet(QStringLiteral("QListView{background:#EDEDED;}"));
    list->setItemDelegate(new CaseCardDelegate(list));
    auto *model = new CaseCardModel(100000);
    list->setModel(model);
    col->addWidget(list, 1);
    root.rootStack()->push(page, RouteTransition::none);
    root.show();

    // Runs from the event loop, after the window has been shown. With root as context the call is
    // dropped if root is gone.
    QTimer::singleShot(300, &root, [page] {
        auto *form = new QWidget;
        auto *fl = new QVBoxLayout(form);
        fl->setContentsMargins(0, 0, 0, 0);
        fl->setSpacing(0);
        auto *body = new QWidget(form);
        auto *bl = new QVBoxLayout(body);
        bl->setContentsMargins(19, 12, 19, 12);
        bl->setSpacing(10);
        const char16_t *labels[][2] = {{u"案件编号：", u"AJ20260000042"}, {u"债务人：", u"张三"},
                                       {u"委案金额：", u"128,000.00元"}, {u"当前阶段：", u"待开庭"}};
        for (auto &lv : labels) {
            auto *row = new QWidget(body);
            auto *rl = new QHBoxLayout(row);
            rl->setContentsMargins(0, 0, 0, 0);
            auto *k = new QLabel(QString::fromUtf16(lv[0]), row);
            k->setStyleSheet(QStringLiteral("color:rgba(60,60,67,153);font-size:13px;"));
            auto *val = new QLabel(QString::fromUtf16(lv[1]), row);
            val->setStyleSheet(QStringLiteral("color:#000000;font-size:13px;"));
            rl->addWidget(k);
            rl->addWidget(val, 1);
            row->setMinimumHeight(44);
            bl->addWidget(row);
        }
        auto *remark = new QLineEdit(body);
        remark->setPlaceholderText(QStringLiteral("请输入备注"));
        // The field has no label beside it, so a screen reader gets its name from here.
        remark->setAccessibleName(QStringLiteral("备注"));
        remark->setStyleSheet(QStringLiteral("QLineEdit{border:none;border-bottom:1px solid #EDEDED;padding:8px 0;"
                                             "font-size:13px;}QLineEdit:focus{border-bottom:1px solid #62B9F6;}"));
        bl->addWidget(remark);
        bl->addStretch(1);
        // The stretch gives the body all spare height and keeps the buttons at the bottom.
        fl->addWidget(body, 1);
        fl->addWidget(new AppBottomButtons(QStringLiteral("取消"), QStringLiteral("提交"),
                                           [form] { DialogHelper::close(form); },
                                           [form] { DialogHelper::close(form, true); }));
        DialogHelper::openRightWindow(form, page, QStringLiteral("更新诉讼进度"));
    });
    return qApp->exec();
}

} // namespace

int main(int argc, char *argv[]) {
    const bool show = argc > 1 && QByteArray(argv[1]) == "--show";
    // Must be set before the application object is made, because that is when Qt picks its
    // platform. A value already in the environment is kept.
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    appsetup::installChinese(app);
    appsetup::applyTheme(app);
    initUiResources();
    ScreenUtil::init(667, 375, QSizeF(1334, 750));
    if (show)
        return showDemo();

    measure(100); // warm-up: fonts, style and caches are loaded once, outside the figures
    // Resident memory belongs to the whole process, so the small list goes first; after the large
    // one its figure could include heap that was freed but not given back.
    const Figures small = measure(100);
    const Figures large = measure(100000);
    QTextStream out(stdout);
    out << "list of cards            100 cards    100000 cards\n";
    out << QStringLiteral("building the records %1 ms  %2 ms   (not part of the list)\n").arg(small.modelMs, 10, 'f', 2).arg(large.modelMs, 12, 'f', 2);
    out << QStringLiteral("time to first paint  %1 ms  %2 ms\n").arg(small.firstPaintMs, 10, 'f', 2).arg(large.firstPaintMs, 12, 'f', 2);
    out << QStringLiteral("scroll top->bottom   %1 ms  %2 ms   (%3 painted frames each)\n")
               .arg(small.scrollMs, 10, 'f', 2).arg(large.scrollMs, 12, 'f', 2).arg(large.frames);
    // Both lists paint 600 frames, so the divisor is never zero: 1200 ms would print as 2.000.
    out << QStringLiteral("per frame            %1 ms  %2 ms\n")
               .arg(small.scrollMs / small.frames, 10, 'f', 3).arg(large.scrollMs / large.frames, 12, 'f', 3);
    out << QStringLiteral("resident memory      %1 MiB %2 MiB\n").arg(small.rssKiB / 1024.0, 10, 'f', 1).arg(large.rssKiB / 1024.0, 12, 'f', 1);
    out << QStringLiteral("widgets in the list  %1     %2\n").arg(small.widgets, 10).arg(large.widgets, 12);
    return 0;
}
