#pragma once
// The parts both application results show: the status card (title, the matching time, picture),
// the reason card of a refusal, and the action that a status offers at the foot of the window.
#include "model/entity/company_review_info.h"

#include <QString>
#include <optional>

class QWidget;

namespace reviewcard {

struct Times {
    std::optional<QString> createTime; // start of the waiting time
    std::optional<QString> reviewTime;
    std::optional<QString> cancelTime;
};

// The title of a status ("审核中", "审核通过", "审核不通过", "已取消").
QString statusTitle(CompanyReviewStatus status);
// The card: title over its time line, the picture at the right; under review the waiting time runs.
QWidget *buildStatusCard(CompanyReviewStatus status, const Times &times, QWidget *parent = nullptr);
// "原因" over the reviewer's reason.
QWidget *buildReasonCard(const std::optional<QString> &reason, QWidget *parent = nullptr);
// The foot button's text: "取消申请" under review, "重新提交" when refused, none otherwise.
std::optional<QString> actionText(CompanyReviewStatus status);

} // namespace reviewcard
