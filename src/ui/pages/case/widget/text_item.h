#pragma once
// The one-line texts of which the case lists' rows and table cells are made.
#include <QLabel>
#include <functional>
#include <optional>

// "label：value unit" in grey at 12 points; an absent value or unit shows as nothing.
QLabel *buildCaseTextItem(const QString &label, const std::optional<QString> &value,
                          const std::optional<QString> &unit = std::nullopt, QWidget *parent = nullptr);
// A table cell's action link ("查看"): blue at 13 points, centred; the whole cell is the tap area.
QWidget *buildCaseTextButton(const QString &text, std::function<void()> onTap, QWidget *parent = nullptr);
// A table's data cell: grey at 13 points.
QLabel *buildCaseContentText(const std::optional<QString> &text, bool onCenter = true, QWidget *parent = nullptr);
// A table's header cell: black at 13 points, or `color`.
QLabel *buildCaseTitleText(const std::optional<QString> &text, std::optional<QColor> color = std::nullopt,
                           bool onCenter = true, QWidget *parent = nullptr);
