#include "net/service/todo_service.h"

#include "net/api/api.h"
#include "net/service/service_frame.h"
#include "net/service/service_path.h"
#include "util/json_transform_util.h"

namespace {
const QString kDetailPath = QStringLiteral("/msg-service/calendar/findDetailBySubscriber");

QCoro::Task<HttpResponse> failed(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return HttpResponse{};
}
} // namespace

CalendarEvents TodoService::readCalendar(json::value data) {
    CalendarEvents days;
    const json::object map = JsonTransformUtil::transformMap(std::move(data));
    for (const auto &entry : map) {
        QList<TodoInfo> events;
        if (const auto *list = entry.value().if_array()) {
            for (const json::value &element : *list) {
                const auto *o = element.if_object();
                if (!o)
                    throw JsonTypeError("calendar entry: expected a JSON object");
                TodoInfo info = TodoInfo::fromJson(*o);
                if (!info.todoType)
                    continue;
                const bool seen = std::any_of(events.cbegin(), events.cend(),
                                              [&](const TodoInfo &e) { return e.todoType == info.todoType; });
                if (!seen)
                    events.append(std::move(info));
            }
        }
        days.append({jsonutil::toQString(entry.key()), std::move(events)});
    }
    return days;
}

QCoro::Task<CalendarEvents> TodoService::getCalendarEvents(int month, int year) const {
    const QueryParams query{{"year", year}, {"month", month}};
    HttpResponse reply = co_await apiClient().get(QStringLiteral("/msg-service/calendar/findBySubscriber"), query);
    co_return readCalendar(std::move(reply.data));
}

QCoro::Task<QList<CaseTodoInfo>> TodoService::getCalendarEventDetailList(std::optional<QString> caseStage, QString code,
                                                                         QDate date, int pageNumber) const {
    json::object search;
    search["code"] = jsonutil::fromQString(code);
    search["date"] = jsonutil::fromQString(date.toString(QStringLiteral("yyyy-MM-dd")));
    search["caseStage"] = jsonutil::toJson(caseStage);
    HttpResponse reply =
        co_await apiClient().post(kDetailPath, json::value(serviceframe::pagedBody(pageNumber, std::move(search))));
    co_return serviceframe::lenientListFromContent<CaseTodoInfo>(std::move(reply));
}

QCoro::Task<QList<CaseTodoRepaymentInfo>> TodoService::getTodoRepaymentList(QString code, QDate date,
                                                                            int pageNumber) const {
    json::object search;
    search["code"] = jsonutil::fromQString(code);
    search["date"] = jsonutil::fromQString(date.toString(QStringLiteral("yyyy-MM-dd")));
    HttpResponse reply =
        co_await apiClient().post(kDetailPath, json::value(serviceframe::pagedBody(pageNumber, std::move(search))));
    co_return serviceframe::lenientListFromContent<CaseTodoRepaymentInfo>(std::move(reply));
}

QCoro::Task<HttpResponse> TodoService::payTheCourt(std::optional<QString> id) const {
    QString target;
    try {
        target = QStringLiteral("/order-service/court/confirm/") + servicepath::segment(id, "to-do id");
    } catch (...) {
        return failed(std::current_exception());
    }
    return apiClient().put(target);
}

TodoService &todoService() {
    static TodoService *instance = new TodoService;
    return *instance;
}
