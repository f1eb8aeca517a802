#include "ui/pages/home/home_links.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/message/news_detail_page.h"
#include "ui/router/app_router.h"
#include "util/utils.h"

namespace {
homelinks::CaseIndexEditOpener g_caseIndexEdit;

} // namespace

void homelinks::setCaseIndexEditOpener(CaseIndexEditOpener opener) { g_caseIndexEdit = std::move(opener); }

void homelinks::openWeb(const QString &address) { (void)Utils::launchWebURL(address); }

void homelinks::openNewsDetail(QWidget *opener, const InformationInfo &info, const QString &title) {
    // The news detail page loads the item in full, as the notice push opens it.
    DialogHelper::openRightWindow(new NewsDetailPage(info), opener, title);
}

void homelinks::openCaseIndexEdit(QWidget *opener, const CaseIndexInfo &info) {
    if (g_caseIndexEdit) {
        g_caseIndexEdit(opener, info);
        return;
    }
    DialogHelper::openRightWindow(new UnknownRoutePage(QStringLiteral("caseIndexEdit")), opener,
                                  QStringLiteral("立案指标登记"));
}
