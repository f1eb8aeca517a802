/*
 * Shows the to-dos of one type for one day in a table and carries out the action chosen in a row.
 * The type fixes the columns, the buttons and what a button starts, and these choices must agree
 * with one another. build() follows the model's view state and fills the table from the model's
 * list; onAction() turns a click into a coroutine that opens a case or a dialog. Once that closes,
 * the list is reloaded whether or not something was changed, provided the page still exists.
 */
#include "ui/pages/case/litigation/litigation_todo_list_page.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/case/dialog/reminder_time_update_dialog.h"
#include "ui/pages/case/dialog/judgment_effective_update_dialog.h"
#include "ui/pages/case/widget/case_filter_toolbar.h"
#include "ui/pages/case/widget/case_table_view.h"
#include "ui/pages/case/case_routes.h"
#include "ui/router/app_router.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/view_state_widget.h"
#include "util/json.h"
#include "util/string_utils.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QString text(const std::optional<QString> &s) { return s.value_or(QString()); }

// The columns share the side window's width; a name or an address is cut with an ellipsis, while the
// amount, a date and the actions keep room to show whole.
QList<CaseTableColumn> columnsFor(TodoType type, const QFont &font) {
    QString time;
    switch (type) {
    case TodoType::update: time = QStringLiteral("超时时间"); break;
    case TodoType::pay: time = QStringLiteral("剩余缴费时间"); break;
    case TodoType::openCourt: time = QStringLiteral("开庭时间"); break;
    default: time = QStringLiteral("生效时间"); break;
    }
    // These two types show a calendar date, which needs a minimum width to stay whole. The others
    // show a short day count such as "3天" and get no minimum.
    const bool dated = type == TodoType::openCourt || type == TodoType::judgment;
    // The first six columns must keep the order of the strings that build() returns for a row; the
    // seventh holds the buttons. Two buttons for a judgment need 150, a single one 56.
    return {
        {QStringLiteral("债权方"), 2, Qt::AlignLeft},
        {QStringLiteral("债务方")},
        {QStringLiteral("管辖地址")},
        {QStringLiteral("起诉金额"), 1, Qt::AlignCenter, CaseTableView::cellWidth(QStringLiteral("000000.00元"), font)},
        {QStringLiteral("案件状态")},
        {time, 1, Qt::AlignCenter, dated ? CaseTableView::cellWidth(QStringLiteral("0000-00-00"), font) : 0},
        {QStringLiteral("操作"), type == TodoType::judgment ? 2 : 1, Qt::AlignCenter,
         type == TodoType::judgment ? 150 : 56}};
}

// The position in this list is the action number that onAction() receives. Swapping the two
// judgment entries would swap what their buttons do unless onAction() changes as well.
QStringList actionsFor(TodoType type) {
    switch (type) {
    case TodoType::pay: return {QStringLiteral("缴费")};
    case TodoType::judgment: return {QStringLiteral("确认生效"), QStringLiteral("延迟提醒")};
    default: return {QStringLiteral("查看")};
    }
}
} // namespace

// An absent type equals none of the codes, so it gets the same general name as an unknown code.
QString LitigationTodoListPage::paymentTypeText(const std::optional<QString> &type) {
    if (type == QStringLiteral("1"))
        return QStringLiteral("立案费");
    if (type == QStringLiteral("2"))
        return QStringLiteral("立案公告费");
    if (type == QStringLiteral("3"))
        return QStringLiteral("判决公告费");
    return QStringLiteral("公告费");
}

LitigationTodoListPage::LitigationTodoListPage(TodoType type, QDate day, QWidget *parent)
    : QWidget(parent), _type(type) {
    setObjectName(QStringLiteral("LitigationTodoListPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    _model = new LitigationTodoListModel(type, day);
    // Filtering is offered for the update type alone; the other types get a plain gap of 20 in
    // place of the bar.
    if (type == TodoType::update) {
        auto *bar = new QWidget(this);
        bar->setObjectName(QStringLiteral("todoToolbar"));
        bar->setStyleSheet(QStringLiteral("#todoToolbar{background:white;}"));
        auto *row = new QHBoxLayout(bar);
        row->setContentsMargins(20, 0, 20, 0);
        QPointer<LitigationTodoListModel> guard(_model);
        _toolbar = new CaseFilterToolbar(std::nullopt, {},
                                         [guard](const CaseSearchCondition &c) {
                                             // The filter goes to the model directly. The guard
                                             // covers a toolbar that calls back after the model is
                                             // gone.
                                             if (guard)
                                                 (void)guard->onSingleFilter(c);
                                         },
                                         {}, false, bar);
        row->addWidget(_toolbar, 1);
        col->addWidget(bar);
        // The chips keep the one chosen while their counts follow each page 1 that had rows.
        connect(_model, &BaseModel::changed, this, [this] { _toolbar->setCondition(_model->filterOptions()); });
    } else {
        col->addSpacing(20);
    }
    // The provider calls build() for the content to show, and the last function starts the first
    // load.
    _body = new ProviderWidget<LitigationTodoListModel>(
        _model,
        [this](ProviderWidget<LitigationTodoListModel> *, LitigationTodoListModel *m, QWidget *current) {
            return build(m, current);
        },
        [](LitigationTodoListModel *m) { (void)m->initData(); }, this);
    col->addWidget(_body, 1);
}

// The table sits inside a box with its header, so it is looked up among the content's children.
// The result is null while a busy, error or empty view is shown.
CaseTableView *LitigationTodoListPage::table() const {
    QWidget *c = _body->content();
    return c ? c->findChild<CaseTableView *>() : nullptr;
}

QWidget *LitigationTodoListPage::build(LitigationTodoListModel *m, QWidget *current) {
    QPointer<LitigationTodoListPage> self(this);
    switch (m->viewState()) {
    case ViewState::busy:
        return qobject_cast<ViewStateBusyWidget *>(current) ? current : new ViewStateBusyWidget;
    case ViewState::error:
        // A day that failed to load is not a day without to-dos: say so and offer to load again.
        return new ViewStateErrorWidget(m->viewStateError(), [self] {
            if (self)
                (void)self->_model->initData();
        });
    case ViewState::empty:
        return new ViewStateEmptyWidget(QStringLiteral("暂无数据"));
    case ViewState::idle:
        break;
    }
    // A table from an earlier call is reused with its box. After a busy, error or empty view there
    // is none to find, and both are built again.
    CaseTableView *table = current ? current->findChild<CaseTableView *>() : nullptr;
    QWidget *box = current;
    if (!table) {
        box = new QWidget;
        box->setObjectName(QStringLiteral("todoTableBox"));
        box->setStyleSheet(QStringLiteral("#todoTableBox{background:white;}"));
        auto *l = new QVBoxLayout(box);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        table = new CaseTableView(columnsFor(_type, box->font()), box);
        table->setObjectName(QStringLiteral("todoTable"));
        table->setAccessibleName(getTodoTypeDesc(_type));
        // Only a side window in a small window is narrower than the columns need: it scrolls sideways.
        table->setScrollsSideways(true);
        l->addWidget(table->header());
        l->addWidget(table, 1);
        // The controller and the signals are attached once, when the table is made. Doing it on
        // later calls would add connections, and one click would then run its action several
        // times.
        m->refreshController().attach(table);
        QPointer<LitigationTodoListModel> guard(m);
        connect(table, &RefreshListView::refreshRequested, this, [guard] {
            if (guard)
                (void)guard->refresh();
        });
        connect(table, &RefreshListView::loadMoreRequested, this, [guard] {
            if (guard)
                (void)guard->loadMore();
        });
        connect(table, &CaseTableView::actionTriggered, this, &LitigationTodoListPage::onAction);
    }
    // Without rows there is no next page to pull for.
    table->setEnablePullUp(!m->list().isEmpty());
    QPointer<LitigationTodoListModel> guard(m);
    const TodoType type = _type;
    // The table gets a row count and two functions instead of finished cells; the texts are read
    // from the model's list when they are asked for.
    table->tableModel()->setRows(
        int(m->list().size()),
        [guard, type](int row) {
            // The count was taken when the rows were set, so the list may be shorter by the time a
            // cell is asked for, or the model gone. Such a row yields no texts instead of reading
            // past the end.
            if (!guard || row >= guard->list().size())
                return QStringList();
            const CaseTodoInfo &t = guard->list()[row];
            QString time;
            // Update and payment to-dos show a number of days, so 3 becomes "3天"; the others show
            // the day of startTime.
            if (type == TodoType::update || type == TodoType::pay)
                time = QString::number(t.waitTimeNumber()) + QStringLiteral("天");
            else
                time = StringUtils::getYMDDay(t.startTime);
            return QStringList{text(t.creditorName), text(t.debtorName), text(t.debtorDomicileArea),
                               jsonutil::decimalQString(t.disposalAmount) + QStringLiteral("元"), text(t.stageName), time};
        },
        [type](int) {
            QList<CaseTableAction> out;
            for (const QString &a : actionsFor(type))
                out.append({a, true});
            return out;
        });
    return box;
}

// The row comes from the table and is checked against the model's present list, which may have
// changed since the table was filled.
void LitigationTodoListPage::onAction(int row, int action) {
    if (row < 0 || row >= _model->list().size())
        return;
    // A copy, because the handlers wait on dialogs and the list can be replaced meanwhile.
    const CaseTodoInfo todo = _model->list()[row];
    switch (_type) {
    case TodoType::pay:
        (void)confirmFee(todo);
        break;
    case TodoType::judgment:
        // Action 0 is the first button named by actionsFor(), "确认生效"; the other one is "延迟提醒".
        if (action == 0)
            (void)confirmJudgment(todo);
        else
            (void)delayReminder(todo);
        break;
    default:
        (void)openCase(todo);
        break;
    }
}

QCoro::Task<void> LitigationTodoListPage::refresh() {
    QPointer<LitigationTodoListModel> m(_model);
    co_await m->refresh();
}

// Waits until the case page is closed and then reloads, as the work done there may have settled
// the to-do. Outside a page stack there is nowhere to push the page, so nothing happens.
QCoro::Task<void> LitigationTodoListPage::openCase(CaseTodoInfo row) {
    QPointer<LitigationTodoListPage> self(this);
    PageStack *stack = PageStack::of(this);
    if (!stack)
        co_return;
    // Pushed on the stack that holds the side window, so the case page opens above it.
    Route *route = AppRouter::pushNamed(stack, caseroutes::litigationCaseDetail, text(row.caseId));
    co_await awaitRoute<QVariant>(route, this);
    if (self)
        co_await self->refresh();
}

// Shows the case number, amount and fee type for confirmation and reports the payment to the model
// if the user agrees. Cancelling or a failed report shows no success toast, but the list is
// reloaded all the same.
QCoro::Task<void> LitigationTodoListPage::confirmFee(CaseTodoInfo row) {
    QPointer<LitigationTodoListPage> self(this);
    auto *content = new QWidget;
    auto *l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(6);
    for (const auto &[label, value] :
         {std::pair{QStringLiteral("立案案号"), text(row.caseLitigationNo)},
          std::pair{QStringLiteral("缴费金额"), jsonutil::decimalQString(row.paymentAmount) + QStringLiteral("元")},
          std::pair{QStringLiteral("费用类型"), paymentTypeText(row.paymentType)}}) {
        auto *line = new QLabel(label + QStringLiteral("：") + value, content);
        line->setStyleSheet(Qss::text(QSS_LABEL_GREY, Dimens::font_sp14));
        line->setAccessibleName(line->text());
        l->addWidget(line);
    }
    // The flag is shared between this coroutine and the dialog's callback, so it remains valid
    // whichever of them ends first. It stays false when the dialog closes without a confirmation.
    auto confirmed = std::make_shared<bool>(false);
    CenterAlertOptions options;
    options.contentWidget = content;
    options.maxWidth = 350;
    options.confirmCallback = [confirmed] { *confirmed = true; };
    co_await CenterAlert::show(this, QStringLiteral("确认缴费"), QStringLiteral("缴费确认"), options);
    if (!self)
        co_return;
    if (*confirmed && co_await self->_model->payTheCourt(row.id)) {
        // The page is tested again because reporting the payment is a second wait during which it
        // may have been closed.
        if (!self)
            co_return;
        MyToast::showSuccess(QStringLiteral("更新成功"));
    }
    if (self)
        co_await self->refresh();
}

// The dialog's outcome is not examined; the reload shows whatever it changed.
QCoro::Task<void> LitigationTodoListPage::confirmJudgment(CaseTodoInfo row) {
    QPointer<LitigationTodoListPage> self(this);
    co_await showJudgmentEffectiveUpdateDialog(row, this);
    if (self)
        co_await self->refresh();
}

QCoro::Task<void> LitigationTodoListPage::delayReminder(CaseTodoInfo row) {
    QPointer<LitigationTodoListPage> self(this);
    QPointer<LitigationTodoListModel> m(_model);
    // An optional tells "nothing chosen" from a chosen number: after choosing 7 it holds 7, and
    // after a cancel it is empty, so the model is not called. It is shared with the callback for
    // the same reason as the flag in confirmFee().
    auto pending = std::make_shared<std::optional<int>>();
    co_await showReminderTimeUpdateDialog(this, [pending](int days) { *pending = days; });
    if (!self || !m)
        co_return;
    // The order of the tests matters: a choice must exist before it is read, and self comes last
    // because the page may close while the model is working.
    if (*pending && co_await m->delayReminder(row, **pending) && self)
        MyToast::showSuccess(QStringLiteral("延长成功"));
    if (self)
        co_await self->refresh();
}
