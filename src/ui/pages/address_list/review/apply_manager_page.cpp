/*
 * Shows the pending applications held by the model and sends a decision on one of them. reload()
 * asks the model, the model's changed signal runs rebuild(), and rebuild() puts up either new rows
 * or a view for the busy, error or empty state. The buttons pass a row index to approve() or
 * refuse(), which turn it into the application's id before they first suspend. Both share
 * _running, so one decision is under way at a time. An approval reloads the list, a refusal closes
 * the window.
 */
#include "ui/pages/address_list/review/apply_manager_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/widget_row_list.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/image_helper.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/view_state_widget.h"
#include "view_model/base/my_toast.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
MyButtonStyle smallOutlined(QRgb colour) {
    MyButtonStyle s;
    s.fontSize = 12;
    s.textColor = Colours::argb(colour);
    s.borderColor = Colours::argb(colour);
    s.backgroundColor = Qt::white;
    s.disabledBackgroundColor = Qt::white;
    s.disabledTextColor = Colours::argb(Colours::kDisabledFill);
    s.outlined = true;
    s.height = 25;
    s.width = 55;
    s.padding = {6, 0, 6, 0};
    s.radius = 4;
    return s;
}

// The accepting button filled, so that it differs from refusing by more than its colour.
MyButtonStyle smallFilled(QRgb colour) {
    // Size, padding and the disabled colours carry over, so a disabled filled button turns white
    // like the outlined one beside it.
    MyButtonStyle s = smallOutlined(colour);
    s.textColor = Qt::white;
    s.backgroundColor = Colours::argb(colour);
    s.outlined = false;
    return s;
}
} // namespace

ApplyManagerPage::ApplyManagerPage(std::optional<QString> companyId, QWidget *parent)
    : QWidget(parent), _companyId(companyId.value_or(QString())), _model(new ApplyListModel(this)) {
    setObjectName(QStringLiteral("ApplyManagerPage"));
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    _stack = new QStackedLayout;
    v->addLayout(_stack);
    _list = new WidgetRowList(this);
    _list->setObjectName(QStringLiteral("applyList"));
    _list->setAccessibleName(QStringLiteral("新的成员"));
    _stack->addWidget(_list);
    connect(_list, &RefreshListView::refreshRequested, this, [this] {
        // The list shows the outcome of a pull-down only, not of the first load or a reload after a decision.
        QPointer<ApplyManagerPage> self(this);
        _model->refreshController().attach(_list);
        // The page pointer is a parameter and not a capture: parameters are copied into the
        // coroutine's frame, while captures would die with this temporary lambda at the first
        // suspension.
        [](QPointer<ApplyManagerPage> self) -> QCoro::Task<void> {
            ApplyListModel *model = self->_model;
            co_await model->refresh(false, self->_companyId);
            // The model is a child of the page, so the pointer taken above is good only while the
            // page exists.
            if (self)
                model->refreshController().detach();
        }(self);
    });
    connect(_model, &BaseModel::changed, this, &ApplyManagerPage::rebuild);
    rebuild();
    // No busy view first: the list stays empty until the answer arrives.
    reload();
}

// The model is disposed while it is still whole; as a child it is deleted afterwards, by the
// QObject destructor.
ApplyManagerPage::~ApplyManagerPage() { _model->dispose(); }

// The dropped task runs on by itself, and its outcome reaches the page through the changed signal.
void ApplyManagerPage::reload() { (void)_model->refresh(false, _companyId); }

// Both button lists are filled together, so one index means the same row in each. The focus is
// noted before the old rows go and restored at the end; with a state view the method returns
// before that.
void ApplyManagerPage::rebuild() {
    QWidget *focused = nullptr;
    int focusedRow = -1;
    bool focusedApprove = false;
    for (int i = 0; i < _approve.size(); ++i) {
        if (_approve[i]->hasFocus() || _refuse[i]->hasFocus()) {
            focusedRow = i;
            focusedApprove = _approve[i]->hasFocus();
        }
    }
    if (_stateView) {
        _stack->removeWidget(_stateView);
        _stateView->deleteLater();
        // Cleared at once, since deleteLater() keeps the old view alive until the event loop runs
        // and the check below would show it again.
        _stateView = nullptr;
    }
    _approve.clear();
    _refuse.clear();
    _list->clearRows();
    if (_model->isBusy()) {
        _stateView = new ViewStateBusyWidget(this);
    } else if (_model->isError()) {
        _stateView = new ViewStateErrorWidget(_model->viewStateError(), [this] { reload(); }, this);
    } else if (_model->isEmpty()) {
        _stateView = new ViewStateEmptyWidget(QStringLiteral("暂无新成员申请加入机构"), std::nullopt, {}, this);
    }
    if (_stateView) {
        _stack->addWidget(_stateView);
        _stack->setCurrentWidget(_stateView);
        return;
    }
    _stack->setCurrentWidget(_list);
    for (int i = 0; i < _model->list().size(); ++i) {
        const EmpApplyItem &apply = _model->list().at(i);
        auto *row = new QWidget;
        auto *outer = new QVBoxLayout(row);
        outer->setContentsMargins(12, 12, 12, 0);
        auto *cardWidget = new QWidget(row);
        cardWidget->setObjectName(QStringLiteral("applyRow"));
        cardWidget->setAttribute(Qt::WA_StyledBackground, true);
        cardWidget->setStyleSheet(QStringLiteral("#applyRow{background:white;border-radius:5px;}"));
        outer->addWidget(cardWidget);
        auto *h = new QHBoxLayout(cardWidget);
        h->setContentsMargins(12, 10, 12, 10);
        h->setSpacing(10);
        h->addWidget(ImageHelper::buildImage(apply.headImg, 36, 36, 18));
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new QLabel(apply.employeeName.value_or(QString()), cardWidget);
        name->setStyleSheet(Qss::text(QSS_TEXT, Dimens::font_sp13));
        auto *mobile = new QLabel(apply.mobile.value_or(QString()), cardWidget);
        mobile->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
        // The whole text in the tool tip as well.
        for (QLabel *l : {name, mobile}) {
            l->setToolTip(l->text());
            texts->addWidget(l);
        }
        h->addLayout(texts, 1);
        const QString who = name->text();
        // The captured index is a position in the list as it is now; the next rebuild() makes new
        // buttons with new indexes.
        auto *refuse = new MyButton(
            QStringLiteral("拒绝"), smallOutlined(Colours::kRefuse), [this, i] { (void)this->refuse(i); }, cardWidget);
        refuse->setAccessibleName(QStringLiteral("拒绝"));
        // The captions are the same in each row, so the applicant's name tells a screen reader
        // whose button this is.
        refuse->setAccessibleDescription(who);
        auto *ok = new MyButton(QStringLiteral("同意"), smallFilled(Colours::kTheme), [this, i] { (void)approve(i); },
                                cardWidget);
        ok->setAccessibleName(QStringLiteral("同意"));
        ok->setAccessibleDescription(who);
        h->addWidget(refuse);
        h->addSpacing(4);
        h->addWidget(ok);
        // The height is the margin of 12 above the card plus 56 for the card itself: the avatar's
        // 36 with 10 above and 10 below.
        _list->addRow(row, 12 + 56, who + QLatin1Char(' ') + mobile->text());
        _refuse.append(refuse);
        _approve.append(ok);
        if (i == focusedRow)
            focused = focusedApprove ? static_cast<QWidget *>(ok) : refuse;
    }
    // The noted row can lie past the new end. With row 2 noted and two rows left, min(2, 1) gives
    // row 1, and its button of the same kind gets the focus.
    if (!focused && focusedRow >= 0 && !_approve.isEmpty()) {
        const int at = std::min<int>(focusedRow, int(_approve.size()) - 1);
        focused = focusedApprove ? static_cast<QWidget *>(_approve[at]) : _refuse[at];
    }
    if (focused)
        focused->setFocus();
}

QCoro::Task<void> ApplyManagerPage::approve(int row) {
    if (_running || row < 0 || row >= _model->list().size())
        co_return;
    // Copied before suspending, because a reload in the meantime can put another application in
    // this row.
    const auto id = _model->list().at(row).id;
    QPointer<ApplyManagerPage> self(this);
    _running = true;
    for (auto *b : _approve + _refuse)
        b->setEnabled(false);
    bool done = false;
    {
        // The inner block ends the hold once the answer is in, before the page is touched again.
        LoadingOverlay::Hold hold;
        done = co_await _model->handleApply(id, true, QString());
    }
    // The page may have been closed during the wait, so no member may be used before this check.
    if (!self)
        co_return;
    _running = false;
    for (auto *b : _approve + _refuse)
        b->setEnabled(true);
    if (!done)
        co_return;
    reload();
    MyToast::showSuccess(QStringLiteral("通过审核"));
}

QCoro::Task<void> ApplyManagerPage::refuse(int row) {
    if (_running || row < 0 || row >= _model->list().size())
        co_return;
    const auto id = _model->list().at(row).id;
    QPointer<ApplyManagerPage> self(this);
    // Taken before the dialog opens, so that no other decision can start while the reason is being
    // typed.
    _running = true;
    const auto reason = co_await showTextInputDialog(this, QStringLiteral("请填写拒绝理由"), QStringLiteral("拒绝理由"));
    if (!self)
        co_return;
    // Without a result from the dialog nothing is sent, and the lock must be given back or both
    // actions would stay blocked.
    if (!reason) {
        _running = false;
        co_return;
    }
    for (auto *b : _approve + _refuse)
        b->setEnabled(false);
    bool done = false;
    {
        LoadingOverlay::Hold hold;
        done = co_await _model->handleApply(id, false, *reason);
    }
    if (!self)
        co_return;
    _running = false;
    for (auto *b : _approve + _refuse)
        b->setEnabled(true);
    if (!done)
        co_return;
    MyToast::showSuccess(QStringLiteral("已拒绝"));
    DialogHelper::close(this, true);
}
