#include "ui/pages/mine/auth_qualification_idcard_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/mine/auth_qualification_page.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/pages/mine/qualification_flow.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_single_upload_widget.h"
#include "ui/widgets/scroll_column.h"
#include "util/k_file_picker.h"
#include "view_model/base/file_single_upload_controller.h"
#include "view_model/base/my_toast.h"

namespace qualificationphotos {
QString problem(const FileSingleUploadController *slot, const QString &missingText) {
    const FileUploadProgressItemController *item = slot->item();
    if (!item)
        return missingText;
    if (item->failed() && !item->isUploading())
        return QStringLiteral("有附件上传失败，请重新上传或删除后再提交");
    if (!item->isFinished() || !item->uploadInfo() || !item->uploadInfo()->id)
        return QStringLiteral("正在上传附件，请稍后再试");
    return {};
}
} // namespace qualificationphotos

namespace {
QLabel *caption(const QString &text) {
    auto *l = new QLabel(text);
    l->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    return l;
}
} // namespace

AuthQualificationIdCardPage::AuthQualificationIdCardPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AuthQualificationIdCardPage"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *area = new QWidget;
    QVBoxLayout *col = fillWithScrollColumn(area, QStringLiteral("idCardColumn"), QStringLiteral(QSS_DIVIDER));
    col->setContentsMargins(0, 0, 0, 12);
    col->setSpacing(10);
    col->addWidget(minewidgets::qualificationSteps(false, false, QStringLiteral("上传职业资格证")));
    auto *card = new QWidget;
    card->setObjectName(QStringLiteral("idCardCard"));
    card->setStyleSheet(QStringLiteral("#idCardCard{background:white;}"));
    auto *cl = new QVBoxLayout(card);
    cl->setContentsMargins(16, 14, 16, 14);
    cl->setSpacing(16);
    _front = new FileSingleUploadController(this);
    _front->setExtensions(kImageExtensions);
    _back = new FileSingleUploadController(this);
    _back->setExtensions(kImageExtensions);
    _frontTile = new FileSingleUploadWidget(caption(QStringLiteral("上传身份证正面照片")), _front);
    _frontTile->setObjectName(QStringLiteral("frontPhoto"));
    _backTile = new FileSingleUploadWidget(caption(QStringLiteral("上传身份证反面照片")), _back);
    _backTile->setObjectName(QStringLiteral("backPhoto"));
    cl->addWidget(_frontTile);
    cl->addWidget(_backTile);
    col->addWidget(card);
    col->addStretch(1);
    outer->addWidget(area, 1);
    auto *bar = new AppBottomButton(QStringLiteral("下一步"), [this] { next(); });
    _next = bar->button();
    outer->addWidget(bar);
}

void AuthQualificationIdCardPage::next() {
    for (const auto &[slot, missing] : {std::pair{_front, QStringLiteral("请上传身份证正面照")},
                                       std::pair{_back, QStringLiteral("请上传身份证背面照")}}) {
        const QString problem = qualificationphotos::problem(slot, missing);
        if (!problem.isEmpty()) {
            MyToast::showInfo(problem);
            return;
        }
    }
    const FileUploadInfo front = *_front->uploadInfo();
    const FileUploadInfo back = *_back->uploadInfo();
    qualificationflow::replace(this, new AuthQualificationPage(front.id, back.id, _front->item()->file().name,
                                                               _back->item()->file().name));
}
