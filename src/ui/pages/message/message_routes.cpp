/*
 * Ties the message tab's route names to factories, so opening a route makes a new page. Three
 * factories ignore the argument; the one for newsDetail reads it to choose the item.
 */
#include "ui/pages/message/message_routes.h"

#include "ui/pages/message/news_detail_page.h"
#include "ui/pages/message/news_list_page.h"
#include "ui/pages/message/service_notice_list_page.h"
#include "ui/pages/message/todo_calendar_page.h"
#include "ui/widgets/route_registry.h"
#include "util/json.h"

void messageroutes::registerRoutes() {
    // Opened by name, the list shows its own title bar.
    routes::add(serviceNotice, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new ServiceNoticeListPage(true); });
    routes::add(upcomingCalendar, RouteTransition::slide,
                [](const QVariant &) -> QWidget * { return new TodoCalendarPage; });
    routes::add(newsList, RouteTransition::slide, [](const QVariant &) -> QWidget * { return new NewsListPage; });
    routes::add(newsDetail, RouteTransition::slide, [](const QVariant &a) -> QWidget * {
        // Only a variant holding exactly this type passes; anything else is read as a map. A map
        // without an id gives an empty string, and the page is still built with that item.
        if (a.metaType() == QMetaType::fromType<InformationInfo>())
            return new NewsDetailPage(a.value<InformationInfo>());
        json::object o;
        o["id"] = jsonutil::fromQString(a.toMap().value(QStringLiteral("id")).toString());
        return new NewsDetailPage(InformationInfo::fromJson(o));
    });
}
