/*
 * Lets the user attach contract files and hands them over for one application, closing with true
 * so that the opener can reload. The upload widget and submit() share one controller, from which
 * submit() reads whether the uploads are finished and which files there are. The model's call then
 * runs behind a progress dialog, and _sending with the disabled button covers that wait.
 */
#include "ui/pages/case/litigation/apply_case_upload_contract_page.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/dialogs.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_bulk_upload_widget.h"
#include "ui/widgets/fill_background.h"
#include "ui/widgets/loading_overlay.h"
#include "view_model/case/litigation/apply_receive_case_history_model.h"
#include "view_model/base/my_toast.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ApplyCaseUploadContractPage::ApplyCaseUploadContractPage(QString applyId, QWidget *parent)
    : QWidget(parent), _applyId(std::move(applyId)), _model(new ApplyReceiveCaseHistoryModel(this)),
      _controller(new FileBulkUploadWidgetController(this)) {
    fillBackground(this, Colours::argb(Colours::kDivider));
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auto *card = new DecoratedBox(getCardBoxDecoration(Qt::white, 8), this);
    auto *cv = new QVBoxLayout(card);
    cv->setContentsMargins(14, 12, 14, 12);
    auto *title = new QLabel(QStringLiteral("签约合同"), card);
    title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    title->setAccessibleName(title->text());
    _upload = new FileBulkUploadWidget(title, _controller, {}, card);
    cv->addWidget(_upload);
    auto *holder = new QWidget(this);
    auto *hl = new QVBoxLayout(holder);
    hl->setContentsMargins(14, 14, 14, 0);
    hl->addWidget(card);
    l->addWidget(holder);
    l->addStretch();
    _submit = new AppBottomButton(QStringLiteral("上传合同"), [this] { submit(); }, true, false, {}, this);
    l->addWidget(_submit);
}

// The model is a child object that Qt deletes only after this body, so it is still alive for
// dispose().
ApplyCaseUploadContractPage::~ApplyCaseUploadContractPage() { _model->dispose(); }

void ApplyCaseUploadContractPage::submit() {
    if (_sending)
        return; // one submission per click
    // Checked before the list is read, so a contract still on its way gets the wait message and
    // not the request to add one.
    if (!_controller->isUploadComplete()) {
        MyToast::showInfo(QStringLiteral("正在上传合同，请稍后再试"));
        return;
    }
    const QList<FileUploadInfo> files = _controller->uploadInfoList();
    if (files.isEmpty()) {
        MyToast::showInfo(QStringLiteral("请上传合同"));
        return;
    }
    _sending = true;
    _submit->setEnabledState(false);
    // Page, id and files are parameters, not captures: parameters are copied into the coroutine
    // frame, while captures would die with the temporary lambda once submit() goes on.
    [](QPointer<ApplyCaseUploadContractPage> self, QString id, QList<FileUploadInfo> files) -> QCoro::Task<void> {
        QPointer<ApplyReceiveCaseHistoryModel> model(self->_model);
        const bool done = co_await showProgressDialog<bool>([model, id, files]() -> QCoro::Task<bool> {
            if (!model)
                co_return false;
            co_return co_await model->uploadContract(id, files);
        });
        if (!self)
            co_return;
        // Reset before the result is looked at, so a failed call also leaves the button usable.
        self->_sending = false;
        self->_submit->setEnabledState(true);
        if (!done)
            co_return; // the files stay for another try; the model has shown the error
        MyToast::showSuccess(QStringLiteral("上传成功"));
        DialogHelper::close(self, true);
    }(QPointer<ApplyCaseUploadContractPage>(this), _applyId, files);
}
