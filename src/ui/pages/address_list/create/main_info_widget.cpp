/*
 * Collects the data for creating an organisation, reads part of it from uploaded photos and sends
 * it through the model. A finished upload starts a recognition whose answer fills fields; a
 * generation number per slot drops answers for a photo that has changed since. Typed fields,
 * chosen areas, photos and an earlier application meet in submit(), which builds one form value,
 * has it checked and sends it. The coroutines can outlive the widget, so they test a QPointer
 * after each wait before touching members. _picking and _submitting stop a second dialog or
 * submission from starting.
 */
#include "ui/pages/address_list/create/main_info_widget.h"

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/address_list/create/create_company_controller.h"
#include "ui/dialog/address_select_dialog.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/common_search_view.h"
#include "ui/widgets/file_single_upload_widget.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/titled_text_field.h"
#include "util/string_utils.h"
#include "view_model/address_list/create/company_create_model.h"
#include "view_model/base/file_single_upload_controller.h"
#include "view_model/base/file_upload_progress_item_controller.h"
#include "view_model/base/my_toast.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kColumn = 260;
constexpr int kCellHeight = 80;

QLabel *heading(const QString &text) {
    auto *l = new QLabel(text);
    l->setObjectName(QStringLiteral("formHeading"));
    l->setStyleSheet(QStringLiteral("color:black;font-size:15px;font-weight:600;padding:16px 0 8px 0;"));
    l->setAccessibleName(text);
    return l;
}

ColumnGrid *grid(const QList<QWidget *> &cells, int cellHeight = kCellHeight) {
    auto *g = new ColumnGrid(kColumn, 20, 0);
    g->setCellHeight(cellHeight);
    for (QWidget *c : cells)
        g->addCell(c);
    return g;
}

TitleTextFieldItem *textField(const QString &title, bool required, std::optional<InputType> type, int limit,
                              std::optional<QString> hint = std::nullopt) {
    VerticalTitleTextFieldOptions o;
    o.showStar = required;
    o.inputType = type;
    o.textLength = limit;
    o.hint = std::move(hint);
    auto *item = buildVerticalTitleTextFieldItem(title, o);
    item->field()->setAccessibleName(title);
    return item;
}

// A missing id or name still adds an empty part, so the ids and the names joined from one list
// keep the same positions: three areas with the second name missing give "A,,C".
QString joined(const QList<AddressInfo> &list, bool names) {
    QStringList parts;
    for (const AddressInfo &a : list)
        parts << (names ? a.text : a.id).value_or(QString());
    return parts.join(QLatin1Char(','));
}

// A slot counts as filled only when its upload info carries a non-empty id. onSlotChanged() and
// submit() both rely on this one test.
std::optional<FileUploadInfo> fileOf(FileSingleUploadController *c) {
    auto info = c->uploadInfo();
    if (info && info->id && !info->id->isEmpty())
        return info;
    return std::nullopt;
}
} // namespace

// ---- ServiceAreaField ----------------------------------------------------------------------------

ServiceAreaField::ServiceAreaField(const QString &hint, std::function<void()> onTap, QWidget *parent)
    : QWidget(parent), _hint(hint), _onTap(std::move(onTap)) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(hint);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The accessible name falls back to the hint when the text is cleared. The size hint depends on
// the wrapped text, so the layout has to be told as well as the paint system.
void ServiceAreaField::setText(const QString &text) {
    _text = text;
    setAccessibleName(text.isEmpty() ? _hint : text);
    updateGeometry();
    update();
}

int ServiceAreaField::heightForWidth(int w) const {
    QFont f = font();
    f.setPixelSize(14);
    const QFontMetrics fm(f);
    const QRect need = fm.boundingRect(QRect(0, 0, std::max(1, w - 16), 10000), Qt::TextWordWrap,
                                       _text.isEmpty() ? _hint : _text);
    // At least two and at most ten lines are reserved. With a line spacing of 20, one line of text
    // gives 2 * 20 + 16 = 56 pixels and fifteen lines give 10 * 20 + 16 = 216. The inner max()
    // keeps the division from meeting zero.
    const int lines = std::clamp(need.height() / std::max(1, fm.lineSpacing()), 2, 10);
    return lines * fm.lineSpacing() + 16;
}

QSize ServiceAreaField::sizeHint() const { return {300, heightForWidth(300)}; }

void ServiceAreaField::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = hasFocus() ? Colours::argb(Colours::kTheme) : Colours::argb(Colours::kDivider);
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::white);
    // Moving in by half a pixel centres the one-pixel pen on whole pixels and keeps the border
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    QFont f = font();
    f.setPixelSize(14);
    p.setFont(f);
    p.setPen(_text.isEmpty() ? Colours::argb(Colours::kTextPlaceholder) : QColor(Qt::black));
    const QFontMetrics fm(f);
    // The 8 pixels on each side are the 16 that heightForWidth() takes off the width and adds to
    // the height; change them together, or the text no longer fits its measured space.
    const QRect area = rect().adjusted(8, 8, -8, -8);
    // Ten lines at most; a longer text ends in an ellipsis.
    QString text = _text.isEmpty() ? _hint : _text;
    // elidedText() measures a single line, so the area is treated as one long line: its width
    // times the lines that fit, less four average characters for space lost where words wrap. For
    // 284 pixels, ten lines and an average of 7 that is 2840 - 28 = 2812.
    if (fm.boundingRect(area, Qt::TextWordWrap, text).height() > area.height())
        text = fm.elidedText(text, Qt::ElideRight, area.width() * std::max(1, area.height() / fm.lineSpacing()) - fm.averageCharWidth() * 4);
    p.drawText(area, Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, text);
}

void ServiceAreaField::mouseReleaseEvent(QMouseEvent *e) {
    QWidget::mouseReleaseEvent(e);
    // Acts on the release, and only inside the field, so a press can be called off by dragging
    // away.
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && _onTap)
        _onTap();
}

void ServiceAreaField::keyPressEvent(QKeyEvent *e) {
    // These keys are consumed even without a callback; other keys go to the base class, which lets
    // them travel on to the parent.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space) {
        if (_onTap)
            _onTap();
        return;
    }
    QWidget::keyPressEvent(e);
}

// ---- MainInfoWidget ------------------------------------------------------------------------------

MainInfoWidget::MainInfoWidget(CompanyType companyType, const std::optional<CompanyCreateInfo> &createInfo,
                               CreateCompanyController *controller, CompanyCreateModel *model, QWidget *parent)
    : QWidget(parent), _companyType(companyType), _isLawFirm(companyType == CompanyType::lawFirm), _model(model),
      _controller(controller), _licenseFile(new FileSingleUploadController(this)),
      _frontFile(new FileSingleUploadController(this)), _backFile(new FileSingleUploadController(this)) {
    // The order below matters: the fields and slots must exist before prefill() writes to them,
    // and prefill() must run before the slots' changed signals are connected.
    setObjectName(QStringLiteral("MainInfoWidget"));
    // With this test, _initialInfo is either empty or of the form's own type, and the later code
    // needn't compare types again.
    if (createInfo && createInfo->companyType == companyType)
        _initialInfo = createInfo;

    const QString nameLabel = _isLawFirm ? QStringLiteral("律所全称") : QStringLiteral("机构名称");
    const QString nickLabel = _isLawFirm ? QStringLiteral("律所简称") : QStringLiteral("机构简称");
    _licenseNumber = textField(QStringLiteral("统一社会信用代码"), true, InputType::english, 18);
    _companyName = textField(nameLabel, true, InputType::text, 50);
    _companyNickName = textField(nickLabel, true, InputType::text, 50);
    _corporateName = textField(QStringLiteral("负责人姓名"), true, InputType::text, 10);
    _corporatePhone = textField(QStringLiteral("负责人联系方式"), false, InputType::phone, 11, QStringLiteral("请输入手机号码"));
    _corporateIdCard = textField(QStringLiteral("负责人身份证号"), false, InputType::english, 18);
    {
        VerticalTitleTextFieldOptions o;
        o.showStar = false;
        o.hint = QStringLiteral("请选择证件有效期");
        o.showCalendar = true;
        // The field holds this callback, so it takes a QPointer and does nothing once the form is
        // gone.
        QPointer<MainInfoWidget> self(this);
        o.onTap = [self] {
            if (self)
                (void)self->selectValidity();
        };
        _corporateValidity = buildVerticalTitleTextFieldItem(QStringLiteral("负责人证件有效期"), o);
        _corporateValidity->field()->setAccessibleName(QStringLiteral("负责人证件有效期"));
    }

    const auto slotTitle = [](const QString &text, bool required) { return new StarText(text, required); };
    // The work is split in two: the upload callback starts a recognition for a finished file,
    // while the changed signal connected below clears up when a slot's file goes or is replaced.
    _licenseSlot = new FileSingleUploadWidget(slotTitle(QStringLiteral("营业执照照片"), true), _licenseFile,
                                              [this](const FileUploadInfo &i) { onUploaded(Slot::license, i); });
    _frontSlot = new FileSingleUploadWidget(slotTitle(QStringLiteral("负责人身份证人像面照片"), false), _frontFile,
                                            [this](const FileUploadInfo &i) { onUploaded(Slot::front, i); });
    _backSlot = new FileSingleUploadWidget(slotTitle(QStringLiteral("负责人身份证国徽面照片"), false), _backFile,
                                           [this](const FileUploadInfo &i) { onUploaded(Slot::back, i); });
    _licenseSlot->setObjectName(QStringLiteral("licenseSlot"));
    _frontSlot->setObjectName(QStringLiteral("idCardFrontSlot"));
    _backSlot->setObjectName(QStringLiteral("idCardBackSlot"));

    auto *areaBox = new QWidget;
    auto *al = new QVBoxLayout(areaBox);
    al->setContentsMargins(0, 0, 0, 0);
    al->setSpacing(8);
    al->addWidget(new StarText(QStringLiteral("服务区域（多选）"), _isLawFirm));
    _address = new ServiceAreaField(QStringLiteral("请点击选择服务区域"), [this] { (void)selectAddress(); });
    _address->setObjectName(QStringLiteral("serviceAreaField"));
    al->addWidget(_address);

    prefill();
    // Prefilled files are known before the slots report anything.
    for (Slot s : {Slot::license, Slot::front, Slot::back}) {
        // With the prefilled id on record, onSlotChanged() finds no difference and returns until
        // the slot's file id really changes.
        _recognitions[int(s)].fileId = fileOf(controllerOf(s)) ? fileOf(controllerOf(s))->id : std::nullopt;
        connect(controllerOf(s), &FileSingleUploadController::changed, this, [this, s] { onSlotChanged(s); });
    }

    QList<QWidget *> children{
        heading(QStringLiteral("主体信息")),
        _licenseSlot,
        grid({_licenseNumber, _companyName, _companyNickName, _corporateName}),
        heading(QStringLiteral("服务区域")),
        areaBox,
        heading(QStringLiteral("负责人信息（选填）")),
        grid({_frontSlot, _backSlot}, 90),
        grid({_corporatePhone, _corporateIdCard, _corporateValidity}),
    };
    _create = new AppBottomButton(QStringLiteral("创建"), [this] { (void)submit(); }, true, true);
    _create->setObjectName(QStringLiteral("createButton"));
    auto *scroll = new MyScrollView(children, QMargins(20, 0, 20, 16), _create, this);
    // The grids count their columns in the form's whole width, its side margins included; their cells share
    // what the margins leave.
    for (QWidget *child : std::as_const(children))
        if (auto *g = qobject_cast<ColumnGrid *>(child))
            g->countIn(scroll->scrollArea());
    // The form lies on the page's white card.
    fillBackground(scroll->scrollArea()->viewport(), Qt::white);
    fillBackground(scroll->scrollArea()->widget(), Qt::white);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(scroll);

    registerEditingQuestion();
}

// Nothing here touches the controller: the address book may let it go first. The question it holds
// answers no once this form is gone.
MainInfoWidget::~MainInfoWidget() = default;

// Runs in the constructor and again at each show, so when several forms share a controller, the
// one shown last holds the question. A null controller is allowed and means that nobody asks.
void MainInfoWidget::registerEditingQuestion() {
    if (!_controller)
        return;
    // Only the form on screen answers: a hidden or destroyed one never holds up a switch.
    QPointer<MainInfoWidget> self(this);
    _controller->setJudgeIsEditing([self] { return self && self->isVisible() && self->isEditing(); });
}

void MainInfoWidget::showEvent(QShowEvent *e) {
    QWidget::showEvent(e);
    registerEditingQuestion();
}

FileSingleUploadController *MainInfoWidget::controllerOf(Slot s) const {
    switch (s) {
    case Slot::license: return _licenseFile;
    case Slot::front: return _frontFile;
    case Slot::back: return _backFile;
    }
    // The switch covers the three slots; this return only gives the function a value on every
    // path.
    return _licenseFile;
}

// Writes the fields directly and not through fill(), so Recognition::filled stays empty and
// removing an old photo doesn't wipe the values of the earlier application.
void MainInfoWidget::prefill() {
    if (!_initialInfo)
        return;
    const CompanyCreateInfo &i = *_initialInfo;
    for (const CommonAnnex &a : i.todoCompanyAnnexList) {
        // An annex without a type has no slot to go to; one of another type matches no case and is
        // passed over.
        if (!a.typeCode)
            continue;
        switch (*a.typeCode) {
        case AnnexType::businessLicense: _licenseFile->initFile(a.toFileUploadInfo()); break;
        case AnnexType::corporateIdCardFront: _frontFile->initFile(a.toFileUploadInfo()); break;
        case AnnexType::corporateIdCardBack: _backFile->initFile(a.toFileUploadInfo()); break;
        }
    }
    _licenseNumber->field()->setText(i.socialCreditCode.value_or(QString()));
    _companyName->field()->setText(i.companyName.value_or(QString()));
    // Only a null short name gives way to the full name; an empty one stays empty.
    _companyNickName->field()->setText(i.nickName ? *i.nickName : i.companyName.value_or(QString()));
    _corporateName->field()->setText(i.corporateName.value_or(QString()));
    _corporatePhone->field()->setText(i.corporatePhone.value_or(QString()));
    _corporateIdCard->field()->setText(i.corporateIdCard.value_or(QString()));
    _corporateValidity->field()->setText(StringUtils::getYMDDay(i.corporateIdCardExpireDate));
    // Only the names go on show. _selectedAreaList stays empty until the user picks, and meanwhile
    // selectAddress() and submit() take the ids from _initialInfo.
    _address->setText(i.serviceAreasName.value_or(QString()));
}

// Text from any source counts, so a form filled from an earlier application answers yes before the
// user has typed anything.
bool MainInfoWidget::isEditing() const {
    for (TitleTextFieldItem *f : {_licenseNumber, _companyName, _companyNickName, _corporateName, _corporatePhone,
                                  _corporateIdCard, _corporateValidity})
        if (!f->text().isEmpty())
            return true;
    return !_address->text().isEmpty();
}

// Works whichever comes first, this callback or the changed signal. If this runs first, the id is
// already on record and onSlotChanged() leaves the recognition alone; if it runs second, it takes
// a newer generation than the signal did.
void MainInfoWidget::onUploaded(Slot slot, const FileUploadInfo &info) {
    if (!info.id || info.id->isEmpty())
        return;
    Recognition &r = _recognitions[int(slot)];
    r.fileId = info.id;
    // The recognition carries the number it started with: if the slot stood at 4, this one gets 5,
    // and an answer still carrying 4 is dropped.
    const auto generation = ++r.generation;
    (void)recognise(slot, *info.id, generation);
}

void MainInfoWidget::onSlotChanged(Slot slot) {
    Recognition &r = _recognitions[int(slot)];
    const auto now = fileOf(controllerOf(slot));
    const std::optional<QString> nowId = now ? now->id : std::nullopt;
    // Notifications that leave the file id as it was end here, so they neither cancel a running
    // recognition nor clear fields.
    if (nowId == r.fileId)
        return;
    // The photo was removed or another one is on its way: an answer still running is for a photo
    // that is gone, and what the last answer wrote goes with its photo.
    ++r.generation;
    r.fileId = nowId;
    // A field is cleared only while it still shows exactly what the recognition wrote: if "A" was
    // filled in and the user made it "B", "B" stays.
    for (const auto &[field, value] : r.filled)
        if (field && field->text() == value)
            field->clear();
    r.filled.clear();
    // _idCardInfo comes from the front photo alone, so only a change there drops it; otherwise
    // submit() would send the details of a photo that is gone.
    if (slot == Slot::front)
        _idCardInfo.reset();
}

// Records the exact text along with the field, which is how onSlotChanged() later tells a
// recognised value from one the user has edited. A null value is written and recorded as an empty
// string.
void MainInfoWidget::fill(Recognition &r, TitleTextFieldItem *field, const std::optional<QString> &value) {
    const QString text = value.value_or(QString());
    field->field()->setText(text);
    r.filled.append({field->field(), text});
}

// The id is taken by value because the coroutine suspends, and a reference to the caller's string
// could dangle by the time it resumes.
QCoro::Task<void> MainInfoWidget::recognise(Slot slot, QString fileId, std::uint64_t generation) {
    QPointer<MainInfoWidget> self(this);
    QPointer<CompanyCreateModel> model = _model;
    if (!model)
        co_return;
    try {
        if (slot == Slot::license) {
            const BusinessLicenseInfo info = co_await model->businessLicenseRecognition(fileId);
            // During the wait the form may have been destroyed or the slot may have got another
            // photo. self has to be tested first, since _recognitions is a member of the form.
            if (!self || _recognitions[int(slot)].generation != generation)
                co_return;
            Recognition &r = _recognitions[int(slot)];
            // From here the list describes this answer only; entries of an earlier one must not
            // decide what the next change clears.
            r.filled.clear();
            fill(r, _licenseNumber, info.registCode);
            fill(r, _companyName, info.sellerFullName);
            fill(r, _corporateName, info.legalPerson);
        } else if (slot == Slot::front) {
            const IDCardInfo info = co_await model->frontIDCardRecognition(fileId);
            if (!self || _recognitions[int(slot)].generation != generation)
                co_return;
            Recognition &r = _recognitions[int(slot)];
            r.filled.clear();
            fill(r, _corporateIdCard, info.id);
            // Kept whole for submit(), although only the number goes into a field.
            _idCardInfo = info;
        } else {
            const IDCardInfo info = co_await model->backIDCardRecognition(fileId);
            if (!self || _recognitions[int(slot)].generation != generation)
                co_return;
            Recognition &r = _recognitions[int(slot)];
            r.filled.clear();
            fill(r, _corporateValidity, info.expiryDate);
        }
    } catch (...) {
        // A recognition that fails changes nothing and says nothing: the user types the fields.
    }
}

// _picking is shared with selectAddress(), so only one of the two dialogs can be open, and a
// second click meanwhile returns at once.
QCoro::Task<void> MainInfoWidget::selectValidity() {
    if (_picking)
        co_return;
    _picking = true;
    QPointer<MainInfoWidget> self(this);
    CupertinoDatePickerOptions o;
    o.yearInterval = 50;
    const auto day = co_await showCupertinoDatePicker(this, o);
    // The form can go away while the picker is open; then even resetting _picking would touch a
    // destroyed object.
    if (!self)
        co_return;
    _picking = false;
    // Closing the picker without a day leaves the earlier date in place.
    if (day)
        _corporateValidity->field()->setText(StringUtils::getYMDDayFromDate(*day));
}

QCoro::Task<void> MainInfoWidget::selectAddress() {
    if (_picking)
        co_return;
    _picking = true;
    QPointer<MainInfoWidget> self(this);
    // The dialog opens on the areas last chosen in this form, else on those of the earlier
    // application, else on nothing.
    std::optional<QString> preselected;
    if (!_selectedAreaList.isEmpty())
        preselected = joined(_selectedAreaList, false);
    else if (_initialInfo)
        preselected = _initialInfo->serviceAreas;
    // Several regions, without their parents, over the full tree.
    const auto chosen = co_await showAddressSelectDialog(this, false, false, preselected);
    if (!self)
        co_return;
    _picking = false;
    // No value leaves the earlier selection as it was, unlike an empty list, which replaces it.
    if (!chosen)
        co_return;
    _selectedAreaList = *chosen;
    // An empty choice leaves the names on show; the submission then falls back to the earlier areas.
    if (!_selectedAreaList.isEmpty())
        _address->setText(joined(_selectedAreaList, true));
}

// Everything is copied into a local form before the first wait, so later edits in the fields don't
// alter what was checked.
QCoro::Task<void> MainInfoWidget::submit() {
    if (_submitting || !_model)
        co_return;
    QPointer<MainInfoWidget> self(this);
    CompanyCreateForm form;
    form.companyType = _companyType;
    for (FileSingleUploadController *c : {_licenseFile, _frontFile, _backFile}) {
        if (FileUploadProgressItemController *item = c->item()) {
            // An item that has neither finished nor failed is still uploading. The flags gather
            // over the three slots: with the licence finished, the front failed and the back still
            // running, both end up true.
            form.uploading = form.uploading || (!item->isFinished() && !item->failed());
            form.uploadFailed = form.uploadFailed || item->failed();
        }
    }
    form.businessLicense = fileOf(_licenseFile);
    form.socialCreditCode = _licenseNumber->text();
    form.companyName = _companyName->text();
    form.nickName = _companyNickName->text();
    form.corporateName = _corporateName->text();
    form.corporatePhone = _corporatePhone->text();
    form.corporateIdCard = _corporateIdCard->text();
    form.corporateIdCardExpireDate = _corporateValidity->text();
    form.idCardInfo = _idCardInfo;
    form.corporateIdCardFront = fileOf(_frontFile);
    form.corporateIdCardBack = fileOf(_backFile);
    form.serviceAreaText = _address->text();
    // Ids and names are taken from the same source, this form's choice or else the earlier
    // application, so that they describe the same areas.
    if (!_selectedAreaList.isEmpty()) {
        form.serviceAreas = joined(_selectedAreaList, false);
        form.serviceAreasName = joined(_selectedAreaList, true);
    } else if (_initialInfo) {
        form.serviceAreas = _initialInfo->serviceAreas;
        form.serviceAreasName = _initialInfo->serviceAreasName;
    }
    // An earlier application alone isn't enough; it must carry the reSubmit flag itself.
    form.reSubmit = _initialInfo.has_value() && _initialInfo->reSubmit;
    // The check comes before _submitting is set, so a refused form can be corrected and sent again
    // at once.
    if (const auto problem = CompanyCreateModel::checkForm(form)) {
        MyToast::showInfo(*problem);
        co_return;
    }
    _submitting = true;
    _create->setEnabledState(false);
    QPointer<CompanyCreateModel> model = _model;
    bool created = false;
    {
        // The inner scope ends with the request, so the hold is gone before the message appears.
        LoadingOverlay::Hold busy;
        created = co_await model->createCompany(form);
    }
    if (!self)
        co_return;
    if (created)
        MyToast::showSuccess(QStringLiteral("提交成功"));
    // Half a second for the message, then the page follows the model: the waiting view after a
    // success, the same form (every value kept) after a failure.
    QTimer::singleShot(500, this, [self, model, created] {
        if (!self)
            return;
        // The button and the flag are restored before the notification, because notifyListeners()
        // can make the page replace this form with the waiting view. After a failure no
        // notification is sent from here, and the user can simply try again.
        self->_submitting = false;
        self->_create->setEnabledState(true);
        if (created && model)
            model->notifyListeners();
    });
}
