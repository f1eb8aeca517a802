/*
 * Lets the user fill in one case index record and saves it. The fields themselves hold the state
 * as text: form() gathers them into a CaseIndexForm, which checks them and turns them into the
 * request. The picked regions are kept beside the text of the area field, and the two have to
 * change together. Picking and saving are coroutines that wait for a sheet, a picker or the
 * platform, so they look whether the page still exists before they go on.
 */
#include "ui/pages/mine/case_index/case_index_edit_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/keyboard_util.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "view_model/base/my_toast.h"
#include "view_model/mine/case_index/case_index_register_notify_model.h"

#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

// The model gets empty year and month sources: this form asks it for the firm's areas and for the
// save, and the record itself is passed along with the request.
CaseIndexEditPage::CaseIndexEditPage(CaseIndexInfo caseIndexInfo, QWidget *parent)
    : QWidget(parent), _record(std::move(caseIndexInfo)), _model(new CaseIndexRegisterModel({}, {}, this)) {
    setObjectName(QStringLiteral("CaseIndexEditPage"));
    // Qt does not paint a style sheet background on a QWidget subclass without this attribute.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(Qss::background(u"#CaseIndexEditPage", QSS_BACKGROUND));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scrollsControls(scroll);
    auto *inner = new QWidget(scroll);
    inner->setObjectName(QStringLiteral("caseIndexFormInner"));
    inner->setStyleSheet(Qss::background(u"#caseIndexFormInner", QSS_BACKGROUND));
    auto *cards = new QVBoxLayout(inner);
    cards->setContentsMargins(0, 0, 0, 12);
    cards->setSpacing(0);

    auto *body = new QWidget;
    auto *l = new QVBoxLayout(body);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);

    QPointer<CaseIndexEditPage> self(this);
    const CaseIndexForm initial = CaseIndexForm::from(_record);
    // Takes the address of the member, not its value: the field is still null while its own
    // options are being put together. It is read at the tap, after the page is known to exist.
    const auto choice = [self](TitleTextFieldItem **field, QStringList options) {
        return [self, field, options] {
            if (self)
                (void)self->choose(*field, options);
        };
    };
    _area = buildVerticalTitleTextFieldItem(QStringLiteral("接单地区"), {.text = initial.area,
                                                                      .hint = QStringLiteral("请选择接单地区"),
                                                                      .onTap = [self] {
                                                                          if (self)
                                                                              (void)self->chooseArea();
                                                                      }});
    _count = buildVerticalTitleTextFieldItem(QStringLiteral("可立案件数"),
                                             {.text = initial.count,
                                              .hint = QStringLiteral("请输入可立案件数"),
                                              .inputType = InputType::number,
                                              .textLength = CaseIndexForm::kCountMaxLength});
    _sendCaseTime = buildVerticalTitleTextFieldItem(
        QStringLiteral("送案时间"), {.text = initial.sendCaseTime, .hint = QStringLiteral("请选择送案时间"),
                                     .onTap = choice(&_sendCaseTime, caseindex::sendCaseTimeOptions())});
    _batchCase = buildVerticalTitleTextFieldItem(
        QStringLiteral("是否能批量立案"), {.text = initial.batchCase, .hint = QStringLiteral("请选择是否能批量立案"),
                                           .onTap = choice(&_batchCase, caseindex::batchOptions())});
    _onlineCase = buildVerticalTitleTextFieldItem(
        QStringLiteral("是否能线上立案"), {.text = initial.onlineCase, .hint = QStringLiteral("请选择是否能线上立案"),
                                           .onTap = choice(&_onlineCase, caseindex::onlineCaseOptions())});
    _batchTrial = buildVerticalTitleTextFieldItem(
        QStringLiteral("是否能批量审理"), {.text = initial.batchTrial, .hint = QStringLiteral("请选择是否能批量审理"),
                                           .onTap = choice(&_batchTrial, caseindex::batchOptions())});
    // The visible title doubles as the accessible name, so a screen reader can tell the six fields
    // apart.
    for (auto *f : {_area, _count, _sendCaseTime, _batchCase, _onlineCase, _batchTrial}) {
        f->field()->setAccessibleName(f->title()->title());
        l->addWidget(f);
    }
    _count->field()->setInputMethodHints(Qt::ImhDigitsOnly);
    cards->addWidget(buildCardWidget(body, inner));
    cards->addStretch();
    scroll->setWidget(inner);
    outer->addWidget(scroll, 1);

    _confirm = new AppBottomButton(QStringLiteral("确认"), [self] {
        if (self)
            (void)self->save();
    }, true, false, {}, this);
    outer->addWidget(_confirm);
    // Enter in the typed field saves, as "确认" does.
    connect(_count->field(), &QLineEdit::returnPressed, this, [self] {
        if (self)
            (void)self->save();
    });
}

// The model is told that the page is going while the page's members still exist.
CaseIndexEditPage::~CaseIndexEditPage() { _model->dispose(); }

Route *CaseIndexEditPage::open(QWidget *opener, const CaseIndexInfo &info) {
    return DialogHelper::openRightWindow(new CaseIndexEditPage(info), opener, QStringLiteral("立案指标登记"));
}

QCoro::Task<std::optional<bool>> CaseIndexEditPage::show(QWidget *opener, CaseIndexInfo info) {
    return DialogHelper::showRightWindow<bool>(new CaseIndexEditPage(std::move(info)), opener,
                                               QStringLiteral("立案指标登记"));
}

// A press that no child widget accepts ends up here, so a click beside the fields closes the
// keyboard.
void CaseIndexEditPage::mousePressEvent(QMouseEvent *event) {
    KeyboardUtil::closeKeyboard(this);
    QWidget::mousePressEvent(event);
}

// _selectedAreas stays empty until regions are picked in this window, even when the area field
// already shows the record's region.
CaseIndexForm CaseIndexEditPage::form() const {
    CaseIndexForm f;
    f.area = _area->text();
    f.count = _count->text();
    f.sendCaseTime = _sendCaseTime->text();
    f.batchCase = _batchCase->text();
    f.onlineCase = _onlineCase->text();
    f.batchTrial = _batchTrial->text();
    f.selectedAreas = _selectedAreas;
    return f;
}

// The options come by value because the coroutine outlives the tap that started it. The answer is
// an index into them: with three options 0 to 2 are taken, and anything else leaves the text
// alone.
QCoro::Task<void> CaseIndexEditPage::choose(TitleTextFieldItem *field, QStringList options) {
    QPointer<CaseIndexEditPage> self(this);
    QPointer<TitleTextFieldItem> target(field);
    const std::optional<int> index = co_await showCupertinoActionSheets(this, options, {}, field->title()->title());
    // "取消" (or a click beside the sheet) keeps the earlier choice.
    if (self && target && index && *index >= 0 && *index < options.size())
        target->field()->setText(options.at(*index));
}

QCoro::Task<void> CaseIndexEditPage::chooseArea() {
    QPointer<CaseIndexEditPage> self(this);
    QList<AddressInfo> areas;
    try {
        // Held inside the try block, so the overlay is gone before a toast or the area picker
        // appears.
        LoadingOverlay::Hold hold;
        areas = co_await _model->getOwnArea();
    } catch (...) {
        co_return; // a failed request leaves the field as it was, quietly
    }
    if (!self)
        co_return;
    // Unlike a failed request, an answer without areas is reported, since there is nothing to pick
    // from.
    if (areas.isEmpty()) {
        MyToast::showError(QStringLiteral("未查询到机构服务区域"));
        co_return;
    }
    const auto path = co_await showAddressSelected(this, areas, _area->title()->title());
    if (!self || !path || path->isEmpty())
        co_return;
    // chooseAreas() works on a copy of the form; the regions and the area text are then taken back
    // together, so that what is shown matches what is sent.
    CaseIndexForm f = form();
    f.chooseAreas(*path);
    _selectedAreas = f.selectedAreas;
    _area->field()->setText(f.area);
}

QCoro::Task<void> CaseIndexEditPage::save() {
    // Disabling the button is not enough, because Enter in the count field also leads here.
    if (_saving)
        co_return;
    // The same copy is checked and sent, so a change made during the request does not slip in
    // unchecked.
    const CaseIndexForm f = form();
    if (const auto problem = f.check()) {
        MyToast::showInfo(*problem);
        co_return;
    }
    KeyboardUtil::closeKeyboard(this);
    QPointer<CaseIndexEditPage> self(this);
    _saving = true;
    _confirm->setEnabledState(false);
    bool saved = false;
    {
        LoadingOverlay::Hold hold;
        saved = co_await _model->saveCaseIndex(f.request(_record));
    }
    if (!self)
        co_return;
    // Released after a refusal as well, so the user can correct the form and try again.
    _saving = false;
    _confirm->setEnabledState(true);
    if (!saved) {
        // Everything typed and picked stays; the platform's own reason follows when it gave one.
        MyToast::showError(QStringLiteral("登记失败"));
        // The platform's reason is left out when it is empty or merely repeats the toast above.
        const auto reason = MyToast::errorText(_model->lastSaveError(), std::nullopt);
        if (reason && !reason->isEmpty() && *reason != u"登记失败")
            MyToast::showError(*reason);
        co_return;
    }
    (void)CaseIndexRegisterNotifyModel::instance().loadNotifyAddCaseIndex();
    MyToast::showSuccess(QStringLiteral("登记成功"));
    // The true is what show() hands to its awaiting caller, who reloads the list on it.
    DialogHelper::close(this, true);
}
