#include "model/entity/case_mediate_status.h"
#include "model/entity/record_reading.h"

namespace {
const MediateStatusRow *rowOf(std::optional<MediateStatus> status) {
    if (status)
        for (const auto &row : kMediateStatusTable)
            if (row.value == *status)
                return &row;
    return nullptr;
}
} // namespace

MediateStatus getMediateStatus(const std::optional<QString> &code) {
    for (const auto &row : kMediateStatusTable)
        if (recordjson::codeIs(code, row.code))
            return row.value;
    return MediateStatus::pending;
}

QString getMediateStatusCode(std::optional<MediateStatus> status) {
    const auto *row = rowOf(status);
    return row ? QString::fromLatin1(row->code) : QString();
}

QString getMediateStatusDescription(std::optional<MediateStatus> status) {
    const auto *row = rowOf(status);
    return row ? QString::fromUtf8(row->text) : QString();
}

QString getMediateStatusOperateDescription(std::optional<MediateStatus> status) {
    const auto *row = rowOf(status);
    return row ? QString::fromUtf8(row->operateText) : QString();
}
