#include "ui/pages/mine/auth_qualification_idcard_page.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/dialog/dialogs.h"
#include "ui/pages/mine/auth_qualification_page.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/pages/mine/qualification_flow.h"
#include "ui/pages/mine/qualification_photo_tile.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/loading_overlay.h"
#include "ui/widgets/my_button.h"
#include "ui/widgets/scroll_column.h"
#include "view_model/base/my_toast.h"
#include "view_model/mine/auth_qualification_model.h"

namespace {
QLabel *caption(const QString &text) {
    auto *l = new QLabel(text);
    l->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp13));
    return l;
}
} // namespace

AuthQualificationIdCardPage::AuthQualificationIdCardPage(QWidget *parent)
    : QWidget(parent), _model(new AuthQualificationModel) {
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
    _frontTile =
        new QualificationPhotoTile(caption(QStringLiteral("上传身份证正面照片")), QStringLiteral("上传身份证正面照片"));
    _frontTile->setObjectName(QStringLiteral("frontPhoto"));
    _backTile =
        new QualificationPhotoTile(caption(QStringLiteral("上传身份证反面照片")), QStringLiteral("上传身份证反面照片"));
    _backTile->setObjectName(QStringLiteral("backPhoto"));
    cl->addWidget(_frontTile);
    cl->addWidget(_backTile);
    col->addWidget(card);
    col->addStretch(1);
    outer->addWidget(area, 1);
    auto *bar = new AppBottomButton(QStringLiteral("下一步"), [this] { (void)next(); });
    _next = bar->button();
    outer->addWidget(bar);
}

AuthQualificationIdCardPage::~AuthQualificationIdCardPage() {
    _model->dispose();
    delete _model;
}

QCoro::Task<void> AuthQualificationIdCardPage::next() {
    if (_uploading)
        co_return;
    const std::optional<KFile> front = _frontTile->photo();
    const std::optional<KFile> back = _backTile->photo();
    if (!front) {
        MyToast::showInfo(QStringLiteral("请上传身份证正面照"));
        co_return;
    }
    if (!back) {
        MyToast::showInfo(QStringLiteral("请上传身份证背面照"));
        co_return;
    }
    QPointer<AuthQualificationIdCardPage> self(this);
    _uploading = true;
    _next->setEnabled(false);
    QStringList ids;
    {
        LoadingOverlay::Hold hold;
        ids = co_await _model->uploadIdCard(front->path, back->path);
    }
    if (!self)
        co_return;
    self->_uploading = false;
    self->_next->setEnabled(true);
    if (ids.size() != 2)
        co_return; // the model said why; both photos stay picked for another try
    qualificationflow::replace(self, new AuthQualificationPage(ids.at(0), ids.at(1), front->name, back->name));
}
