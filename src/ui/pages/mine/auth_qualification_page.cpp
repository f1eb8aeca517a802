#include "ui/pages/mine/auth_qualification_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/dialog/pickers.h"
#include "ui/pages/mine/auth_qualification_status_page.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/pages/mine/qualification_flow.h"
#include "ui/pages/mine/qualification_photo_tile.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/titled_text_field.h"
#include "util/broadcast/event_bus.h"
#include "util/input_formatter.h"
#include "util/k_file_picker.h"
#include "view_model/base/my_toast.h"
#include "view_model/mine/auth_qualification_model.h"

namespace {
struct FieldSpec {
    const char16_t *label;
    const char16_t *hint;
};
const FieldSpec kFields[5] = {
    {u"执业机构", u"请输入执业机构"}, {u"执业证类别", u"请输入执业证类别"}, {u"执业证号", u"请输入执业证号"},
    {u"发证机关", u"请输入发证机关"}, {u"发证日期", u"请选择发证日期"},
};
} // namespace

AuthQualificationPage::AuthQualificationPage(std::optional<QString> frontFileId, std::optional<QString> backFileId,
                                             std::optional<QString> frontFileName, std::optional<QString> backFileName,
                                             QWidget *parent)
    : QWidget(parent), _frontFileId(std::move(frontFileId)), _backFileId(std::move(backFileId)),
      _frontFileName(std::move(frontFileName)), _backFileName(std::move(backFileName)),
      _model(new AuthQualificationModel) {
    setObjectName(QStringLiteral("AuthQualificationPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QWidget;
    QVBoxLayout *col = fillWithScrollColumn(area, QStringLiteral("licenceColumn"), QStringLiteral(QSS_DIVIDER));
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(10);
    col->addWidget(minewidgets::qualificationSteps(true, false, QStringLiteral("上传执业资格证")));

    auto *photoCard = new QWidget;
    photoCard->setObjectName(QStringLiteral("licencePhotoCard"));
    photoCard->setStyleSheet(QStringLiteral("#licencePhotoCard{background:white;}"));
    auto *pl = new QVBoxLayout(photoCard);
    pl->setContentsMargins(16, 14, 16, 14);
    auto *caption = new StarText(QStringLiteral("执业资格证书"), true);
    _certificateTile = new QualificationPhotoTile(caption, QStringLiteral("执业资格证书"));
    _certificateTile->setObjectName(QStringLiteral("certificatePhoto"));
    pl->addWidget(_certificateTile);
    col->addWidget(photoCard);

    auto *group = new QWidget;
    group->setObjectName(QStringLiteral("licenceFields"));
    group->setStyleSheet(QStringLiteral("#licenceFields{background:white;}"));
    auto *gl = new QVBoxLayout(group);
    gl->setContentsMargins(16, 6, 16, 6);
    gl->setSpacing(4);
    for (int i = 0; i < 5; ++i) {
        VerticalTitleTextFieldOptions o;
        o.hint = QString::fromUtf16(kFields[i].hint);
        if (i < 4) {
            o.inputFormatters = {LengthLimitingTextInputFormatter::create(50)};
        } else {
            o.showCalendar = true;
            o.onTap = [this] { (void)pickDate(); };
        }
        _fields[i] = buildVerticalTitleTextFieldItem(QString::fromUtf16(kFields[i].label), o);
        gl->addWidget(_fields[i]);
    }
    col->addWidget(group);
    col->addStretch(1);
    outer->addWidget(area, 1);
    auto *bar = new AppBottomButton(QStringLiteral("提交"), [this] { (void)submit(); });
    _submit = bar->button();
    outer->addWidget(bar);
}

AuthQualificationPage::~AuthQualificationPage() {
    _model->dispose();
    delete _model;
}

QCoro::Task<void> AuthQualificationPage::pickDate() {
    QPointer<AuthQualificationPage> self(this);
    if (QWidget *f = focusWidget())
        f->clearFocus();
    const std::optional<QDateTime> day = co_await showCupertinoDatePicker(this);
    if (!self || !day)
        co_return;
    self->_fields[4]->field()->setText(day->date().toString(QStringLiteral("yyyy-MM-dd")));
}

QCoro::Task<void> AuthQualificationPage::submit() {
    if (_submitting)
        co_return;
    const std::optional<KFile> photo = _certificateTile->photo();
    QString problem = photo ? QString() : QStringLiteral("请上传执业资格证书");
    for (int i = 0; problem.isEmpty() && i < 5; ++i) {
        if (_fields[i]->text().isEmpty())
            problem = QString::fromUtf16(kFields[i].hint);
    }
    if (!problem.isEmpty()) {
        MyToast::showInfo(problem);
        co_return;
    }
    AddCertificationParams p;
    p.lawyerCoName = _fields[0]->text();
    p.type = _fields[1]->text();
    p.certificateId = _fields[2]->text();
    p.authorName = _fields[3]->text();
    p.authorTime = _fields[4]->text();
    p.cardImageFrontUrl = _frontFileId;
    p.cardImageAfterUrl = _backFileId;
    p.cardImageFrontName = _frontFileName;
    p.cardImageAfterName = _backFileName;
    p.certificationImageName = photo->name; // its file id comes when the model has stored it

    QPointer<AuthQualificationPage> self(this);
    _submitting = true;
    _submit->setEnabled(false);
    bool ok = false;
    {
        LoadingOverlay::Hold hold;
        ok = co_await _model->addCertification(std::move(p), photo->path);
    }
    if (!self)
        co_return;
    self->_submitting = false;
    self->_submit->setEnabled(true);
    if (!ok)
        co_return; // the model showed the error; every input stays
    MyToast::showSuccess(QStringLiteral("提交成功"));
    EventBus::instance().commit(QStringLiteral("userInfo"));
    if (self)
        qualificationflow::replace(self, new AuthQualificationStatusPage);
}
