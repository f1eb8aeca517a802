/*
 * Shows one of two fixed sets of documents, as the constructor's flag asks, with one tappable row
 * for each document in a scroll column. The texts and ids sit in constant tables, and a single
 * local helper turns an entry into a row. Whether an entry has a download id decides which of two
 * dialogs its tap opens.
 */
#include "ui/pages/mine/proxy_rules_doc_list_page.h"

#include <QLabel>
#include <QVBoxLayout>

#include "res/theme.h"
#include "ui/dialog/file_preview_dialogs.h"
#include "ui/pages/mine/mine_widgets.h"
#include "ui/widgets/divider.h"
#include "ui/widgets/scroll_column.h"

namespace {
struct Doc {
    const char16_t *text;
    const char *previewId;
    const char *downloadId; // null: read only
};
const Doc kLawFirmRules[] = {
    {u"律师供应商管理实施细则", "temp_lawyer_manage_impl_pdf", nullptr},
    {u"律师供应商财务管理制度", "temp_lawyer_finance_manage_pdf", nullptr},
};
const Doc kTemplates[] = {
    {u"案件进度汇报模板", "temp_case_progress_pdf", "temp_case_progress"},
    {u"文书送达通知模板", "temp_doc_served_pdf", "temp_doc_served"},
    {u"更换办案人员通知书模板", "temp_change_lawyer_pdf", "temp_change_lawyer"},
};
const Doc kMediatorRules = {u"调解供应商行为规范实施细则", "temp_mediator_manage_impl_pdf", nullptr};
} // namespace

ProxyRulesDocListPage::ProxyRulesDocListPage(bool isLawFirm, QWidget *parent) : QWidget(parent), _isLawFirm(isLawFirm) {
    setObjectName(QStringLiteral("ProxyRulesDocListPage"));
    QVBoxLayout *col = fillWithScrollColumn(this, QStringLiteral("proxyRulesColumn"));
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    const auto add = [this, col](const Doc &doc) {
        // The tap comes after the constructor has returned, so its closure holds copies of these
        // strings and no reference to the local `doc`.
        const QString text = QString::fromUtf16(doc.text);
        const QString preview = QString::fromLatin1(doc.previewId);
        // A null id must stay an empty optional: fromLatin1(nullptr) would still give a QString,
        // and the test on `download` below would then pass for a read-only document.
        const std::optional<QString> download =
            doc.downloadId ? std::optional<QString>(QString::fromLatin1(doc.downloadId)) : std::nullopt;
        col->addWidget(minewidgets::arrowRow(text, [this, text, preview, download] {
            if (download)
                openFileReviewHandleDialog(this, download, preview, text);
            else
                openFileReviewDialog(this, preview, text, QStringLiteral("pdf"));
        }));
    };
    if (isLawFirm) {
        add(kLawFirmRules[0]);
        col->addWidget(new HDivider);
        add(kLawFirmRules[1]);
        auto *caption = new QLabel(QStringLiteral("下列内容可下载模板"));
        caption->setFixedHeight(44);
        caption->setContentsMargins(16, 0, 16, 0);
        caption->setStyleSheet(QStringLiteral("color:" QSS_STATE_GREY ";font-size:12px;background:white;"));
        col->addWidget(caption);
        for (const Doc &doc : kTemplates) {
            add(doc);
            col->addWidget(new HDivider);
        }
    } else {
        add(kMediatorRules);
        col->addWidget(new HDivider);
    }
    // Takes up the spare height, so a short list stays at the top.
    col->addStretch(1);
}
