#pragma once
// The stages of a court-attached mediation case, with their codes, status texts and operation
// texts. "391" and "392" also occur in other stage tables; the key that carries a code decides.
#include <QString>
#include <array>
#include <optional>

enum class MediateStatus { pending, inProgress, abandon, noResult, mediated, compromise, abolished, litigationIsOver };

struct MediateStatusRow {
    MediateStatus value;
    const char *code;
    const char *text;        // the stage reached
    const char *operateText; // the action that leads to it
};

inline constexpr std::array<MediateStatusRow, 8> kMediateStatusTable{{
    {MediateStatus::pending, "300", "待接单", "待接单"},
    {MediateStatus::inProgress, "310", "调解中", "调解中"},
    {MediateStatus::abandon, "370", "已退单", "已退单"},
    {MediateStatus::noResult, "380", "调解未果", "调解未果"},
    {MediateStatus::mediated, "391", "已调解", "达成调解"},
    {MediateStatus::compromise, "392", "已调解", "达成调解"},
    {MediateStatus::abolished, "398", "已作废", "已作废"},
    {MediateStatus::litigationIsOver, "399", "诉讼完结", "诉讼完结"},
}};

// Never null: a code outside the table (no trimming, no case folding), the empty text and null
// give `pending`.
MediateStatus getMediateStatus(const std::optional<QString> &code);
// The code; the empty text for null.
QString getMediateStatusCode(std::optional<MediateStatus> status);
// The status text; the empty text for null.
QString getMediateStatusDescription(std::optional<MediateStatus> status);
// The operation text; the empty text for null.
QString getMediateStatusOperateDescription(std::optional<MediateStatus> status);
