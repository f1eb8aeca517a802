#pragma once
// The review-status label and the cells of the update forms' step selector. (The card and box that
// every page draws are ui/widgets/decorated_box.h.)
#include <QColor>
#include <QFrame>
#include <functional>
#include <optional>

class QAbstractButton;

#include "model/entity/case_review_status.h"
#include "res/theme.h"

// The review-status label of a report ("审核中", "审核成功", "审核驳回", "已取消"); no status gives an
// empty control that takes no space.
QWidget *buildCaseReviewStatusWidget(std::optional<CaseReviewStatus> status, double minWidth,
                                     std::optional<double> fontSize = std::nullopt,
                                     std::optional<double> maxHeight = std::nullopt, QWidget *parent = nullptr);
// The colours a review state is shown in (under review orange, passed green, rejected red, cancelled
// grey), for lists that paint the label themselves.
enum class StatusButtonType;
StatusButtonType caseReviewStatusButtonType(CaseReviewStatus status);
// The text of the review-status label.
QString caseReviewStatusLabel(CaseReviewStatus status);
// A 90 by 44 cell of the update forms' step column: white with rounded left corners and blue text when
// selected, light grey and black otherwise.
QAbstractButton *buildSelectStatusItem(const QString &text, std::function<void()> onTap, bool selected,
                                       QWidget *parent = nullptr);
