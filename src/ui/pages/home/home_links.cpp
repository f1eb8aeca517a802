#include "ui/pages/home/home_links.h"

#include "ui/dialog/dialog_helper.h"
#include "ui/pages/message/message_routes.h"
#include "ui/router/app_router.h"
#include "view_model/base/utils.h"

void homelinks::openWeb(const QString &address) { (void)Utils::launchWebURL(address); }

void homelinks::openNewsDetail(QWidget *opener, const InformationInfo &info, const QString &title) {
    // The news detail page loads the item in full, as the notice push opens it.
    DialogHelper::openRightWindow(AppRouter::generateRoute({messageroutes::newsDetail, QVariant::fromValue(info)}).page, opener,
                                  title);
}
