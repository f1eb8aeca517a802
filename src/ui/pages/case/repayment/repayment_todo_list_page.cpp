/*
 * Shows the repayments of one day as a painted table of six columns under a fixed header. The page
 * gives its ProviderWidget a model, a builder and a start callback that loads the data; the
 * builder then turns the model's view state into a busy, error, empty or table widget. Header and
 * rows go through the same painting helper and column geometry, which keeps captions above their
 * cells. Once built, the table widget is kept across model changes and only its adapter is synced.
 * Pull-down and load-more requests travel back from the list to the model through a guarded
 * pointer.
 */
#include "ui/pages/case/repayment/repayment_todo_list_page.h"

#include "ui/widgets/focus_frame.h"

#include "res/theme.h"
#include "ui/widgets/item_list_adapter.h"
#include "ui/widgets/refresh_list_view.h"
#include "ui/widgets/view_state_widget.h"
#include "util/json.h"
#include "util/string_utils.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {
constexpr int kRowHeight = 40;
constexpr int kSide = 16;

// The first column is twice as wide as each of the other five.
QList<QRect> columns(const QRect &r) {
    // The width is split into seven units, two of them for the first column. With r.left() 0 and
    // width 600 the unit is (600 - 32) / 7, about 81.14: the first cell is x 20, width 154, the
    // second x 182, width 73. x runs on as a double, so truncation does not add up across the
    // columns.
    QList<QRect> out;
    const double unit = (r.width() - 2.0 * kSide) / 7.0;
    double x = r.left() + kSide;
    for (int i = 0; i < 6; ++i) {
        const double w = i == 0 ? 2 * unit : unit;
        out << QRect(int(x) + 4, r.top(), int(w) - 8, r.height());
        x += w;
    }
    return out;
}

// Stops at the shorter of columns and cells, so a short list leaves the last columns blank. Font
// and pen stay changed on the painter; a caller that shares its painter must save and restore it.
void paintCells(QPainter *p, const QRect &r, const QStringList &cells, const QColor &color, const QFont &font) {
    p->setFont(font);
    p->setPen(color);
    const QFontMetrics fm(font);
    const QList<QRect> cols = columns(r);
    for (int i = 0; i < cols.size() && i < cells.size(); ++i)
        p->drawText(cols[i], Qt::AlignVCenter | (i == 0 ? Qt::AlignLeft : Qt::AlignHCenter),
                    fm.elidedText(cells[i], Qt::ElideRight, cols[i].width()));
}

class TodoRowDelegate : public QStyledItemDelegate {
public:
    TodoRowDelegate(ItemListAdapter<CaseTodoRepaymentInfo> *adapter, QObject *parent)
        : QStyledItemDelegate(parent), _adapter(adapter) {}
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {600, kRowHeight}; }
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override {
        const CaseTodoRepaymentInfo *row = _adapter->itemAt(index.row());
        // An index without an item paints nothing, and the return comes before save() so that save
        // and restore stay paired.
        if (!row)
            return;
        p->save();
        if (focusframe::shows(opt))
            p->fillRect(opt.rect, Colours::argb(Colours::kSelectedRow));
        QFont f = opt.font;
        f.setPixelSize(13);
        paintCells(p, opt.rect, RepaymentTodoListPage::cells(*row), Colours::argb(Colours::kTextHint), f);
        p->restore();
    }

private:
    ItemListAdapter<CaseTodoRepaymentInfo> *_adapter;
};

class HeaderBar : public QWidget {
public:
    explicit HeaderBar(QWidget *parent = nullptr) : QWidget(parent) {
        setFixedHeight(kRowHeight);
        // The captions are painted and not child labels, so the accessible name is what carries
        // them to a screen reader.
        setAccessibleName(RepaymentTodoListPage::headers().join(QLatin1Char(' ')));
    }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Colours::argb(Colours::kBackgroundPressed));
        p.drawRoundedRect(QRectF(rect()).adjusted(8, 0, -8, 0), 6, 6);
        QFont f = font();
        f.setPixelSize(13);
        paintCells(&p, rect(), RepaymentTodoListPage::headers(), Qt::black, f);
    }
};

QString yuan(double amount) { return jsonutil::decimalQString(amount) + QStringLiteral("元"); }
} // namespace

RepaymentTodoListPage::RepaymentTodoListPage(QDate day, QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("RepaymentTodoListPage"));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 8, 0, 0);
    _provider = new ProviderWidget<RepaymentTodoListModel>(
        new RepaymentTodoListModel(day),
        [this](ProviderWidget<RepaymentTodoListModel> *, RepaymentTodoListModel *m, QWidget *current) {
            return build(m, current);
        },
        [](RepaymentTodoListModel *m) { (void)m->initData(); }, this);
    l->addWidget(_provider);
}

QStringList RepaymentTodoListPage::headers() {
    return {QStringLiteral("债权方"), QStringLiteral("债务方"), QStringLiteral("约定还款总金额"),
            QStringLiteral("约定还款时间"), QStringLiteral("期数"), QStringLiteral("已还金额")};
}

QStringList RepaymentTodoListPage::cells(const CaseTodoRepaymentInfo &row) {
    // The order must match headers(), because cells are placed by position alone. A missing name
    // becomes an empty string and keeps its place, so later values do not move one column to the
    // left.
    return {row.creditorName.value_or(QString()), row.debtorName.value_or(QString()), yuan(row.agreedRepaymentAmount),
            StringUtils::getYMDDay(row.agreedRepaymentDate), row.repaymentDateStr(), yuan(row.alreadyRepaymentAmount)};
}

RefreshListView *RepaymentTodoListPage::table() const {
    return _provider->content() ? _provider->content()->findChild<RefreshListView *>() : nullptr;
}

QWidget *RepaymentTodoListPage::build(RepaymentTodoListModel *m, QWidget *current) {
    QPointer<RepaymentTodoListModel> guard(m);
    const auto pullRefresh = [guard] {
        if (!guard)
            return;
        // The pointer is passed as a parameter because parameters are copied into the coroutine
        // frame, while captures would die with this temporary lambda. The model can be destroyed
        // during the wait, hence the second check before its error is read.
        [](QPointer<RepaymentTodoListModel> m) -> QCoro::Task<void> {
            co_await m->refresh();
            if (m && m->isError())
                m->showErrorMessage();
        }(guard);
    };
    switch (m->viewState()) {
    case ViewState::busy:
        // A busy widget already on show is handed back as it is, so repeated busy notifications do
        // not replace it.
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        return new ViewStateErrorWidget(m->viewStateError(), [guard] {
            if (guard)
                (void)guard->refresh();
        });
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    // An idle model can still hold no rows; the table below is therefore built only for a list
    // with content.
    if (m->list().isEmpty())
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    // The object name marks a table built by an earlier call. Its list model is the adapter set
    // below, which the static_cast relies on; changing the name or the model there must be matched
    // here.
    if (current && current->objectName() == u"todoTable") {
        auto *list = current->findChild<RefreshListView *>();
        static_cast<ItemListAdapter<CaseTodoRepaymentInfo> *>(list->model())->sync();
        return current;
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("todoTable"));
    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new HeaderBar(box));
    auto *list = new RefreshListView(box);
    auto *adapter = new ItemListAdapter<CaseTodoRepaymentInfo>(
        m, [](const CaseTodoRepaymentInfo &row) { return cells(row).join(QLatin1Char(' ')); }, list);
    list->setModel(adapter);
    list->setItemDelegate(new TodoRowDelegate(adapter, list));
    list->setAccessibleName(QStringLiteral("被告还款"));
    list->setStyleSheet(QStringLiteral("QListView{background:white;border:none;}"));
    m->refreshController().attach(list);
    QObject::connect(list, &RefreshListView::refreshRequested, list, pullRefresh);
    // With the list as context object the connection ends with the list, while the guard covers a
    // model that goes first.
    QObject::connect(list, &RefreshListView::loadMoreRequested, list, [guard, adapter] {
        if (!guard)
            return;
        // The adapter has to be told before loading starts, since the sync that follows the
        // model's change is what uses the announcement.
        adapter->expectAppend();
        (void)guard->loadMore();
    });
    v->addWidget(list, 1);
    return box;
}
