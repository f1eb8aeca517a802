#include "model/entity/todo_info.h"
#include "model/entity/record_reading.h"

TodoInfo TodoInfo::fromJson(const json::object &o) {
    TodoInfo r(recordjson::optText(o, "msgTypeCode"));
    recordjson::optText(o, "title");
    return r;
}
