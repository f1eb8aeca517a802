#include "ui/pages/case/dialog/case_sign_widget.h"

#include "res/theme.h"
#include "ui/dialog/dialog_helper.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/widgets/app_bottom_button.h"
#include "ui/widgets/file_preview_widget.h"
#include "ui/widgets/view_state_widget.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

QList<CaseSignWidget::Link> CaseSignWidget::links(bool supplier) {
    if (supplier)
        return {{QStringLiteral("《律师供应商管理实施细则》"), QStringLiteral("temp_lawyer_manage_impl_pdf"),
                 QStringLiteral("律师供应商管理实施细则")},
                {QStringLiteral("《律师供应商财务管理制度》"), QStringLiteral("temp_lawyer_finance_manage_pdf"),
                 QStringLiteral("律师供应商财务管理制度")}};
    return {{QStringLiteral("《调解供应商行为规范实施细则》"), QStringLiteral("temp_mediator_manage_impl_pdf"),
             QStringLiteral("调解供应商行为规范实施细则")}};
}

CaseSignWidget::CaseSignWidget(const std::optional<QString> &contractFileId, bool supplier, QWidget *parent)
    : QWidget(parent) {
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const auto ls = links(supplier);
    const auto a = [&ls](int i) {
        return QStringLiteral("<a href=\"%1\" style=\"color:" QSS_THEME ";text-decoration:none;\">%2</a>")
            .arg(i)
            .arg(ls[i].text.toHtmlEscaped());
    };
    const QString html =
        supplier ? QStringLiteral("接案前请先仔细阅读") + a(0) + QStringLiteral("及") + a(1) +
                       QStringLiteral("，本条款内容与线下签署的委托代理协议具有同等法律效力，确认即视为同意所有条款。"
                                      "本文档可以在【我的 ─ 律师律所代理管理办法】中回看。")
                 : QStringLiteral("接单前请先仔细阅读") + a(0) +
                       QStringLiteral("，本条款内容与线下签署的委托代理协议具有同等法律效力，确认即视为同意所有条款。"
                                      "本文档可以在【我的 ─ 调解供应商代理管理办法】中回看。");
    _notice = new QLabel(html, this);
    _notice->setObjectName(QStringLiteral("signNotice"));
    _notice->setWordWrap(true);
    _notice->setTextFormat(Qt::RichText);
    _notice->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    _notice->setStyleSheet(QStringLiteral("#signNotice{background:" QSS_CAUTION_BACKGROUND
                                          ";border:1px solid " QSS_CAUTION_BORDER ";border-radius:5px;"
                                          "padding:12px;color:" QSS_LABEL_GREY ";font-size:12px;}"));
    QPointer<CaseSignWidget> self(this);
    connect(_notice, &QLabel::linkActivated, this, [self, ls](const QString &href) {
        const int i = href.toInt();
        if (self && i >= 0 && i < ls.size())
            // A rule document opens in a second side window, a little narrower than the agreement.
            (void)showFileReviewDialog(self, ls[i].fileId, ls[i].title, QStringLiteral("pdf"), std::nullopt, 2.6);
    });
    auto *noticeBox = new QWidget(this);
    auto *nb = new QVBoxLayout(noticeBox);
    nb->setContentsMargins(16, 4, 16, 4);
    nb->addWidget(_notice);
    col->addWidget(noticeBox);
    _contract = contractFileId && !contractFileId->isEmpty()
                    ? new FilePreviewWidget(std::nullopt, *contractFileId, QStringLiteral("pdf"))
                    : static_cast<QWidget *>(new ViewStateEmptyWidget(QStringLiteral("暂无数据")));
    _contract->setParent(this);
    col->addWidget(_contract, 1);
    _buttons = new AppBottomButtons(
        QStringLiteral("取消"), QStringLiteral("同意"), [self] { if (self) DialogHelper::close(self); },
        [self] { if (self) DialogHelper::close(self, true); }, QMargins(), QMargins(14, 6, 14, 6), this);
    col->addWidget(_buttons);
}

QCoro::Task<std::optional<bool>> showSignCaseDialog(QWidget *opener, std::optional<QString> contractFileId,
                                                     bool supplier) {
    co_return co_await DialogHelper::showRightWindow<bool>(new CaseSignWidget(contractFileId, supplier), opener,
                                                           QStringLiteral("合作协议"), 2.2);
}
