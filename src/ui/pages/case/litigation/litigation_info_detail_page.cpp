#include "ui/pages/case/litigation/litigation_info_detail_page.h"

#include "res/theme.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "view_model/case/litigation/litigation_info_sections.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kSide = 16; // free at the column's left and right edges
} // namespace

LitigationInfoDetailPage::LitigationInfoDetailPage(CaseInfoDetail infoDetail, QWidget *parent)
    : QWidget(parent), _infoDetail(std::move(infoDetail)) {
    QVBoxLayout *v = fillWithScrollColumn(this, QStringLiteral("particulars"));
    QWidget *column = v->parentWidget();
    // The grids count their columns in the column's whole width and keep its 16 at either edge themselves.
    v->setContentsMargins(0, 12, 0, 16);
    v->setSpacing(6);
    for (const LitigationInfoSection &section : buildLitigationInfoSections(_infoDetail)) {
        _titles.append(section.title);
        auto *title = new QLabel(section.title, column);
        title->setAccessibleName(section.title);
        title->setStyleSheet(Qss::text(QSS_TEXT_BLACK, Dimens::font_sp15) + QStringLiteral("font-weight:600;padding:8px %1px 0 %1px;").arg(kSide));
        v->addWidget(title);
        auto *grid = new ColumnGrid(280, 0, 0, column);
        grid->setSideMargins(kSide);
        grid->setCellHeight(44);
        for (const auto &cell : section.cells) {
            TextCellOptions options;
            options.content = cell.second;
            options.contentColor = Colours::argb(Colours::kTextHint);
            options.contentTextMaxLines = 2;
            options.small = true;
            options.minHeight = 40;
            grid->addCell(new TextCell(cell.first, options));
        }
        v->addWidget(grid);
    }
    v->addStretch();
    // Text alone: the keyboard scrolls it under the name of its entry in the case's menu.
    scrollsText(findChild<QScrollArea *>(), QStringLiteral("详细信息"));
}
