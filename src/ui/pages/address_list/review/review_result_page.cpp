/*
 * Builds the window's content afresh from the model's state at each change and runs its foot
 * button. start() shows the present state and begins loading; the model's signal then leads to
 * rebuild(), which discards the old body and asks the subclass what to show. A press goes to
 * cancel() or to the subclass's resubmit(). cancel() and runFootAction() share one running flag,
 * which turns away a second action.
 */
#include "ui/pages/address_list/review/review_result_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/address_list/review/review_confirm.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/base_model.h"

#include <QVBoxLayout>

ReviewResultPage::ReviewResultPage(QString infoId, const QString &name, BaseModel *model, QWidget *parent)
    : QWidget(parent), _infoId(std::move(infoId)), _model(model), _layout(new QVBoxLayout(this)) {
    _model->setParent(this);
    setObjectName(name);
    setStyleSheet(Qss::background(name, QSS_BACKGROUND));
    setAttribute(Qt::WA_StyledBackground);
    _layout->setContentsMargins(0, 0, 0, 0);
    connect(_model, &BaseModel::changed, this, &ReviewResultPage::rebuild);
}

// Separate from the constructor because load(), hasRecord() and shown() are pure virtual and
// cannot be reached until the subclass is constructed.
void ReviewResultPage::start() {
    rebuild();
    load();
}

void ReviewResultPage::rebuild() {
    if (_body) {
        // Deletion is deferred because the call may come from a button inside this body, such as
        // the retry of the error view. Hiding it keeps the old body from showing beside the new
        // one until then.
        _body->hide();
        _body->deleteLater();
    }
    _action = nullptr;
    QWidget *body = nullptr;
    if (_model->isBusy()) {
        body = new ViewStateBusyWidget(this);
    } else if (_model->isError()) {
        body = new ViewStateErrorWidget(_model->viewStateError(), [this] { load(); }, this);
    } else if (!hasRecord()) {
        body = new QWidget(this);
    } else {
        QList<QWidget *> children;
        if (auto record = shown()) {
            auto *statusWrap = new QWidget;
            auto *sw = new QVBoxLayout(statusWrap);
            sw->setContentsMargins(14, 12, 14, 0);
            sw->addWidget(reviewcard::buildStatusCard(record->status, record->times, statusWrap));
            children << statusWrap;
            if (record->status == CompanyReviewStatus::rejected)
                children << reviewcard::buildReasonCard(record->refusal);
            children << record->cards;
            auto *gap = new QWidget;
            gap->setFixedHeight(20);
            children << gap;
            if (const auto text = reviewcard::actionText(record->status)) {
                const bool cancelling = record->status == CompanyReviewStatus::underReview;
                // The choice is fixed when the button is made, so a press does what its text says
                // even if the model has moved on.
                _action = new AppBottomButton(*text, [this, cancelling] {
                    if (cancelling)
                        (void)cancel();
                    else
                        (void)resubmit();
                });
            }
        }
        auto *view = new MyScrollView(children, {}, _action, this);
        scrollsWhatItHolds(view->scrollArea(), QStringLiteral("申请结果")); // named as the window that shows it
        body = view;
    }
    _body = body;
    _layout->addWidget(body);
}

QCoro::Task<bool> ReviewResultPage::runFootAction(std::function<QCoro::Task<bool>()> call) {
    if (_running)
        co_return false;
    _running = true;
    QPointer<ReviewResultPage> self(this);
    if (_action)
        _action->setEnabledState(false);
    bool done = false;
    {
        // The inner braces end the busy indicator as soon as the call returns, before the page is
        // checked, so it goes away even if the page is gone.
        LoadingOverlay::Hold busy;
        done = co_await call();
    }
    if (!self)
        co_return false;
    _running = false;
    // A refused action keeps the window open with its button: the error toast said why.
    if (!done && _action)
        _action->setEnabledState(true);
    co_return done;
}

QCoro::Task<void> ReviewResultPage::cancel() {
    if (_running)
        co_return;
    _running = true;
    QPointer<ReviewResultPage> self(this);
    const bool confirmed = co_await reviewcard::confirmCancel(this);
    if (!self)
        co_return;
    // The flag covers the question, so a second press cannot open another one. It is given back
    // here because runFootAction() would otherwise find it set and refuse.
    _running = false;
    if (!confirmed)
        co_return;
    const bool done = co_await runFootAction([this] { return cancelCall(); });
    if (self && done)
        DialogHelper::close(this);
}
