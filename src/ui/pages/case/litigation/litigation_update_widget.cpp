/*
 * Lets the user pick one step of a case, fill in its form and send it. The constructor orders the
 * choices, select() rebuilds the column and the form for one of them, and buildUpdateItems() hands
 * over to the builder for that step's status. The text and file controllers, _repaymentInfo and
 * _summary are shared by all steps and outlive the form widgets, so a change of step must call
 * restoreInitialState() before select(). submit() runs the current _submit function and, on
 * success, passes _summary to the completion callback.
 */
#include "ui/pages/case/litigation/litigation_update_widget.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/center_alert.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "util/date_util.h"
#include "util/json.h"
#include "view_model/base/my_toast.h"
#include "util/string_utils.h"
#include "view_model/base/file_bulk_upload_controller.h"
#include "view_model/case/litigation/litigation_status_update_model.h"

#include <QApplication>
#include <QCoroTimer>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>

namespace {

// Shortest time in milliseconds that submit() keeps its overlay up. One value serves all
// instances, and setMinimumBusyMs() changes it.
int g_minimumBusyMs = 1000;

// The white card of the form: every corner rounded but the top-left one, where the selected cell
// of the column meets it.
class FormCard : public QWidget {
public:
    explicit FormCard(QWidget *parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = rect();
        // Size of the rounded corners. The path starts at the square top-left corner and runs
        // clockwise, using each other corner as the control point of its curve.
        const qreal k = 8;
        QPainterPath path;
        path.moveTo(r.topLeft());
        path.lineTo(r.right() - k, r.top());
        path.quadTo(r.topRight(), QPointF(r.right(), r.top() + k));
        path.lineTo(r.right(), r.bottom() - k);
        path.quadTo(r.bottomRight(), QPointF(r.right() - k, r.bottom()));
        path.lineTo(r.left() + k, r.bottom());
        path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - k));
        path.closeSubpath();
        p.fillPath(path, Qt::white);
    }
};

// Only the first key decides. The empty check must come before first(), which needs a non-empty
// list.
bool isAnnouncement(const CaseDealProcess &choice) {
    if (choice.taskDefinitionKey.isEmpty())
        return false;
    const LitigationStatus s = choice.taskDefinitionKey.first();
    return s == LitigationStatus::filingAnnouncement || s == LitigationStatus::judgmentAnnouncement;
}

// A scroll area that, once told to grow, is as high as its content and leaves the scrolling to the
// page's one scroll area.
class GrowingScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    void setGrows(bool on) {
        _grows = on;
        setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        // The size hints depend on _grows, and a layout does not ask for them again until it is
        // told that they changed.
        updateGeometry();
    }
    // The minimum has to grow too. Otherwise a layout short of space could squeeze the area below
    // its content, with no scroll bar left to reach the rest.
    QSize minimumSizeHint() const override {
        QSize s = QScrollArea::minimumSizeHint();
        if (_grows && widget())
            s.setHeight(widget()->sizeHint().height());
        return s;
    }
    QSize sizeHint() const override {
        QSize s = QScrollArea::sizeHint();
        if (_grows && widget())
            s.setHeight(widget()->sizeHint().height());
        return s;
    }

protected:
    bool event(QEvent *e) override {
        // The content changed its size: so does the area.
        if (e->type() == QEvent::LayoutRequest && _grows)
            updateGeometry();
        return QScrollArea::event(e);
    }

private:
    bool _grows = false;
};

// The result is typed as a plain QScrollArea but is always a GrowingScrollArea; the cast in
// takeButtonBar() relies on that.
QScrollArea *plainScrollArea(QWidget *parent) {
    auto *area = new GrowingScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(area);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

} // namespace

void LitigationUpdateWidget::setMinimumBusyMs(int ms) { g_minimumBusyMs = ms; }

RepaymentInfo LitigationUpdateWidget::freshRepaymentInfo() { return RepaymentInfo{}; }

LitigationUpdateWidget::LitigationUpdateWidget(LitigationStatusUpdateModel *model, QList<CaseDealProcess> choices,
                                               CompletionCallback onComplete, QWidget *parent)
    : QWidget(parent), _model(model), _onComplete(std::move(onComplete)) {
    // Controllers belong to this widget and not to the form body, so their contents survive when
    // rebuildForm() replaces the inputs.
    for (auto &t : _texts)
        t = new FormTextController(this);
    for (auto &f : _files)
        f = new FileBulkUploadWidgetController(this);
    _repaymentInfo = freshRepaymentInfo();

    // Ordinary choices keep their order; of the announcement choices only the last one stays, and
    // it goes to the end of the column.
    std::optional<CaseDealProcess> announcement;
    // For example, step A, filing announcement, step B, judgment announcement becomes A, B,
    // judgment announcement, with _announcementIndex 2.
    for (const CaseDealProcess &c : choices) {
        if (isAnnouncement(c))
            announcement = c;
        else
            _displayed.append(c);
    }
    if (announcement) {
        _judgmentAnnouncement = announcement->taskDefinitionKey.first() == LitigationStatus::judgmentAnnouncement;
        // Taken before the append, so the old size is the position the announcement is about to
        // get.
        _announcementIndex = int(_displayed.size());
        _displayed.append(*announcement);
    }

    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    if (_displayed.isEmpty())
        return; // nothing to choose: no form and no buttons
    root->addWidget(buildUpdateWidget(), 1);
    _buttons = new AppBottomButtons(
        QStringLiteral("取消"), QStringLiteral("提交"), [this] { DialogHelper::close(this); },
        [this] { submit(); });
    root->addWidget(_buttons);
    // An offered announcement is selected first, otherwise the first step. This must follow
    // buildUpdateWidget(), which creates the column and scroll area that select() fills.
    select(_announcementIndex.value_or(0));
}

// Gives the button bar to the caller, who must put it into a layout and under a new parent.
// _buttons keeps pointing to it, so setSubmitting() still reaches the buttons. Both inner areas
// then grow to their content and leave scrolling to the surrounding page. Returns null when there
// were no choices.
QWidget *LitigationUpdateWidget::takeButtonBar() {
    if (!_buttons)
        return nullptr;
    layout()->removeWidget(_buttons);
    for (QScrollArea *area : {_scroll, _columnScroll})
        if (area)
            static_cast<GrowingScrollArea *>(area)->setGrows(true);
    return _buttons;
}

QAbstractButton *LitigationUpdateWidget::submitButton() const {
    return _buttons ? static_cast<QAbstractButton *>(_buttons->rightButton()) : nullptr;
}

QAbstractButton *LitigationUpdateWidget::cancelButton() const {
    return _buttons ? static_cast<QAbstractButton *>(_buttons->leftButton()) : nullptr;
}

QWidget *LitigationUpdateWidget::buildUpdateWidget() {
    auto *row = new QWidget(this);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(0);

    auto *columnScroll = _columnScroll = plainScrollArea(row);
    // The narrow column never shows a bar of its own, even when its cells are higher than the
    // window.
    columnScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    columnScroll->setFixedWidth(90);
    _column = new QWidget;
    _columnLayout = new QVBoxLayout(_column);
    _columnLayout->setContentsMargins(0, 0, 0, 0);
    _columnLayout->setSpacing(0);
    columnScroll->setWidget(_column);
    h->addWidget(columnScroll);

    _card = new FormCard(row);
    auto *cardLayout = new QVBoxLayout(_card);
    cardLayout->setContentsMargins(0, 0, 0, 0);
    _scroll = plainScrollArea(_card);
    // The list inside takes the card's white; the corners stay the card's own.
    cardLayout->setContentsMargins(0, 0, 0, 8);
    // Child widgets inherit this palette, so each form body placed in the area later is white as
    // well.
    QPalette white = _scroll->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    _scroll->setPalette(white);
    _scroll->viewport()->setPalette(white);
    _scroll->viewport()->setAutoFillBackground(true);
    // The bottom margin of 8 equals the corner size in FormCard, which keeps this rectangular area
    // off the rounded bottom corners.
    cardLayout->addWidget(_scroll);
    h->addWidget(_card, 1);
    return row;
}

bool LitigationUpdateWidget::eventFilter(QObject *watched, QEvent *event) {
    // Up and down walk the column from the keyboard.
    if (event->type() == QEvent::KeyPress) {
        // The cast serves only to compare pointers; a watched object that is not a cell gives -1
        // and is passed on.
        const int index = int(_cells.indexOf(static_cast<QAbstractButton *>(watched)));
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (index >= 0 && (key == Qt::Key_Up || key == Qt::Key_Down)) {
            // Only the focus moves, not the selection. At either end nothing moves, but the key is
            // still consumed: with three cells, Down on index 2 gives 3, which is out of range.
            const int next = index + (key == Qt::Key_Down ? 1 : -1);
            if (next >= 0 && next < _cells.size())
                _cells.at(next)->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LitigationUpdateWidget::rebuildColumn() {
    // The cells are made anew; the keyboard focus stays on the column.
    const bool focusInColumn = _column->isAncestorOf(QApplication::focusWidget());
    // A cell's own click can lead here, so the cells are deleted later and not at once. Hiding
    // them keeps them out of sight until then.
    for (QAbstractButton *cell : std::as_const(_cells)) {
        cell->hide();
        cell->deleteLater();
    }
    _cells.clear();
    // This also removes the trailing stretch. Deleting a layout item does not delete its widget;
    // the cells are already due for deletion.
    while (QLayoutItem *item = _columnLayout->takeAt(0))
        delete item;
    for (int i = 0; i < _displayed.size(); ++i) {
        const CaseDealProcess &c = _displayed.at(i);
        // A title sent with the choice wins over the standard wording for its first key.
        const QString label = c.title ? *c.title
                                      : getLitigationStatusOperationDescription(
                                            c.taskDefinitionKey.isEmpty() ? std::nullopt
                                                                          : std::optional(c.taskDefinitionKey.first()));
        // The captured index stays valid because _displayed is filled in the constructor and not
        // reordered afterwards.
        QAbstractButton *cell = buildSelectStatusItem(label, [this, i] { tapChoice(i); }, _selectedIndex == i, _column);
        cell->setAccessibleName(QString(label).replace(u'\n', QString()));
        cell->installEventFilter(this);
        _cells.append(cell);
        _columnLayout->addWidget(cell);
    }
    _columnLayout->addStretch(1);
    if (focusInColumn && _selectedIndex && *_selectedIndex < _cells.size())
        _cells.at(*_selectedIndex)->setFocus(Qt::OtherFocusReason);
}

// Replaces the form at once. Clearing the flag also cancels a rebuild queued by requestRebuild(),
// whose timer then finds nothing to do.
void LitigationUpdateWidget::rebuildForm() {
    _rebuildPending = false;
    if (!_scroll)
        return;
    const QList<QWidget *> items =
        _selectedIndex && *_selectedIndex < _displayed.size() ? buildUpdateItems(_displayed.at(*_selectedIndex))
                                                               : QList<QWidget *>{};
    auto *body = new QWidget;
    auto *v = new QVBoxLayout(body);
    v->setContentsMargins(14, 4, 14, 14);
    v->setSpacing(6);
    for (QWidget *item : items)
        v->addWidget(item);
    v->addStretch(1);
    // Enter in a typed field submits the form, as on any desktop form.
    for (FormLineEdit *field : body->findChildren<FormLineEdit *>())
        if (!field->isReadOnly())
            connect(field, &QLineEdit::returnPressed, this, [this] { submit(); });
    // Remembered because a rebuild of the same form should not jump to the top. The scroll bar
    // limits the restored value to the new range if the form became shorter.
    const int scrollPos = _scroll->verticalScrollBar() ? _scroll->verticalScrollBar()->value() : 0;
    // The old body must be taken out first: setWidget() deletes the widget it replaces
    // immediately, and that may be the one whose event is still being handled.
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(body);
    if (old)
        old->deleteLater();
    _formBody = body;
    _items = items;
    _scroll->verticalScrollBar()->setValue(scrollPos);
}

void LitigationUpdateWidget::requestRebuild() {
    // After the current event: the widget that asked may be one of those the rebuild replaces.
    if (_rebuildPending)
        return;
    _rebuildPending = true;
    // Several requests within one event lead to a single rebuild. With `this` as context, the
    // timer is dropped if the widget is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (_rebuildPending)
            rebuildForm();
    });
}

// The index is set first because both rebuilds read it. Entered data is not cleared here;
// tapChoice() does that beforehand.
void LitigationUpdateWidget::select(int index) {
    _selectedIndex = index;
    rebuildColumn();
    rebuildForm();
}

// Taps are ignored during a submission because switching would clear _summary and the inputs while
// the request still needs them.
void LitigationUpdateWidget::tapChoice(int index) {
    if (index < 0 || index >= _displayed.size() || _selectedIndex == index || _submitting)
        return;
    // Without an announcement, or when the announcement itself is tapped, there is nothing to ask
    // and the switch is immediate.
    if (!_announcementIndex || index == *_announcementIndex) {
        restoreInitialState();
        select(index);
        return;
    }
    // An ordinary step while an announcement is offered: the announcement comes first if there is one.
    QPointer<LitigationUpdateWidget> self(this);
    CenterAlertOptions o;
    // Here the cancel button is a real answer, not a way back: it goes on to the tapped step. With
    // A, B and an announcement at index 2, tapping B selects 2 on confirm and 1 on cancel.
    o.cancel = QStringLiteral("不公告");
    o.content = _judgmentAnnouncement ? QStringLiteral("该案件判决后是否公告") : QStringLiteral("该案件立案后是否公告");
    o.confirmCallback = [self] {
        if (!self)
            return;
        self->restoreInitialState();
        self->select(*self->_announcementIndex);
    };
    o.cancelCallback = [self, index] {
        if (!self)
            return;
        self->restoreInitialState();
        self->select(index);
    };
    CenterAlert::open(this, QStringLiteral("公告"), QStringLiteral("公告提醒"), o);
}

// Empties the shared state without replacing the controllers. It does not touch the form widgets,
// so select() has to follow. Resetting _repaymentViewInited allows the next form to be filled from
// the plan again.
void LitigationUpdateWidget::restoreInitialState() {
    _repaymentViewInited = false;
    _summary.clear();
    _repaymentInfo = freshRepaymentInfo();
    _submit = nullptr;
    for (FormTextController *t : _texts)
        t->clear();
    for (FileBulkUploadWidgetController *f : _files)
        f->clear();
}

// Fills the inputs and the record from the agreed plan, once per chosen step. Without the flag, a
// later rebuild of the same form would overwrite what the user has typed. Each controller may be
// null; the record is filled regardless.
void LitigationUpdateWidget::_initRepaymentInfoView(const std::optional<RepaymentInfo> &plan,
                                                    FormTextController *amount, FormTextController *date,
                                                    FormTextController *mode) {
    if (_repaymentViewInited || !plan)
        return;
    // A plan without a positive agreed amount fills nothing and leaves the flag unset, so a later
    // call can still succeed.
    const double agreed = recordjson::toDouble(plan->agreedRepaymentAmount);
    if (agreed <= 0)
        return;
    if (amount)
        amount->setText(jsonutil::decimalQString(agreed));
    // Mode and count depend on the date being present: a plan without one fills only the amount
    // and leaves the record unchanged.
    if (plan->agreedRepaymentDate) {
        if (date)
            date->setText(StringUtils::getYMDDay(plan->agreedRepaymentDate));
        _repaymentInfo.agreedRepaymentDate = plan->agreedRepaymentDate;
        // The record takes the plan's mode and count with its text, so that what the form shows
        // and what it sends never disagree.
        _repaymentInfo.repaymentMode = plan->repaymentMode;
        // A single payment is always one instalment, whatever count the plan carries. Mode true
        // with count 6 gives 6 and "分期还款/6期"; mode false with count 0 gives 1 and "一次性还款/1期".
        _repaymentInfo.instalmentCount = plan->repaymentMode ? plan->instalmentCount : 1;
        // If the date text cannot be parsed, the record keeps its previous instalment day.
        if (const std::optional<QDateTime> day = DateUtil::getDateTime(*plan->agreedRepaymentDate))
            _repaymentInfo.instalmentDate = day->date().day();
        if (mode)
            mode->setText(plan->repaymentMode
                              ? QStringLiteral("分期还款/%1期").arg(plan->instalmentCount)
                              : QStringLiteral("一次性还款/1期"));
    }
    _repaymentViewInited = true;
}

QWidget *LitigationUpdateWidget::_buildJudgeNameWidget(FormTextController *judgeName) {
    return formkit::textItem(this, QStringLiteral("法官姓名"), judgeName, {.required = false});
}

QCoro::Task<void> LitigationUpdateWidget::_showYesOrNoPicker(std::function<void(const QString &)> onChosen) {
    co_await formkit::showYesOrNoPicker(this, std::move(onChosen));
}

void LitigationUpdateWidget::setSubmitting(bool submitting) {
    // Returning early when nothing changes means submittingChanged is emitted only for real
    // transitions.
    if (_submitting == submitting)
        return;
    _submitting = submitting;
    if (_buttons) {
        _buttons->rightButton()->setEnabled(!submitting);
        _buttons->leftButton()->setEnabled(!submitting);
    }
    emit submittingChanged(submitting);
}

// Reached from the submit button and from Enter in a field. After the first await the widget may
// be gone, so from there on members are used only through `self`.
QCoro::Task<void> LitigationUpdateWidget::submit() {
    if (_submitting)
        co_return; // one report per click
    QPointer<LitigationUpdateWidget> self(this);
    setSubmitting(true);
    // Held in an optional so that the overlay can be taken down by hand before a toast or the
    // completion callback.
    std::optional<LoadingOverlay::Hold> overlay;
    overlay.emplace();

    // The form's checks and its request start at once; the overlay stays at least the minimum time
    // so that a quick answer does not flash.
    std::exception_ptr failure;
    SubmitResult pending;
    try {
        if (_submit)
            pending = _submit();
    } catch (...) {
        // Kept for later, since the message should appear only after the overlay has gone.
        failure = std::current_exception();
    }
    // The request is already running during this wait, so the two times overlap: with a minimum of
    // 1000 ms, a 200 ms answer ends after about 1000 ms and a 3000 ms answer after about 3000 ms,
    // not 4000.
    co_await QCoro::sleepFor(std::chrono::milliseconds(g_minimumBusyMs));
    bool ok = false;
    // An empty result means no request was started. `ok` then stays false, and the form remains
    // open with its data.
    if (pending) {
        try {
            ok = co_await std::move(*pending);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    overlay.reset();
    if (!self)
        co_return; // the side window closed meanwhile: only the overlay comes down
    // Must precede the callback, which may replace this widget. For the same reason nothing
    // follows the callback.
    self->setSubmitting(false);
    if (failure) {
        MyToast::showErrorToast(failure, QStringLiteral("出现未知错误"));
        co_return;
    }
    if (ok && self->_onComplete)
        self->_onComplete(self->_summary);
}

QList<QWidget *> LitigationUpdateWidget::buildUpdateItems(const CaseDealProcess &choice) {
    // Cleared before any builder runs, so a step without a form cannot send the previous step's
    // report.
    _submit = nullptr;
    if (choice.taskDefinitionKey.isEmpty())
        return {};
    // Choices that carry no task id get the model's placeholder, so the builders always receive a
    // string.
    const QString taskId = choice.taskId.value_or(LitigationStatusUpdateModel::uselessTaskId());
    const LitigationStatus status = choice.taskDefinitionKey.first();
    switch (status) {
    case LitigationStatus::compromise:
        return _buildCompromiseWidgets(taskId, status);
    case LitigationStatus::mediateFirst:
        return _buildMediateFirstWidgets(taskId, status);
    case LitigationStatus::register_:
        return _buildRegisterWidgets(taskId, status);
    case LitigationStatus::noticeOfCourtOpening:
        return _buildCourtOpeningWidgets(taskId, status);
    case LitigationStatus::inCourt:
        return _buildInCourtWidgets(taskId);
    case LitigationStatus::win:
        return _buildJudgementWinWidgets(taskId, status);
    case LitigationStatus::failed:
        return _buildJudgementFailedWidgets(taskId);
    case LitigationStatus::judgmentTakesEffect:
        return _buildJudgmentTakesEffectWidgets(taskId, status);
    case LitigationStatus::executionOfJudgment:
        return _buildExecutionOfJudgmentWidgets(taskId, status);
    case LitigationStatus::disagreeToRegister:
        return _buildDisagreeToRegisterWidgets(taskId, status);
    case LitigationStatus::lawsuitRejected:
        return _buildLawsuitRejectedWidgets(taskId, status);
    case LitigationStatus::withdrawalOfRepayment:
        return _buildWithdrawalOfRepaymentWidgets(taskId, status);
    case LitigationStatus::withdrawalOfNonRepayment:
        return _buildWithdrawalOfNonRepaymentWidgets(taskId, status);
    case LitigationStatus::executeCase:
        return _buildExecuteCaseWidgets(taskId, status);
    case LitigationStatus::notExecuteCase:
        return _buildNotExecuteWidgets(taskId, status);
    case LitigationStatus::executionEnd:
        return _buildFinalExecutionWidgets(taskId, status);
    case LitigationStatus::executionRepayment:
        return _buildExecutionAndClosureWidgets(taskId, status);
    // Both announcements share one form and differ only by the status passed on. Unlike the other
    // builders, this one receives no task id.
    case LitigationStatus::filingAnnouncement:
    case LitigationStatus::judgmentAnnouncement:
        return _buildAnnouncementWidgets(status);
    default:
        return {}; // no form: the card stays empty and there is nothing to submit
    }
}
