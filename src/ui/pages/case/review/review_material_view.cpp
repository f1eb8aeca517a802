/*
 * Stacks the rows of a report top to bottom in one column, in the order given, and reads them just
 * once, in the constructor, so changed material needs a new view.
 */
#include "ui/pages/case/review/review_material_view.h"

#include "res/theme.h"
#include "ui/widgets/file_list_review_widget.h"
#include "ui/widgets/text_cell.h"

#include <QLabel>
#include <QVBoxLayout>

ReviewMaterialView::ReviewMaterialView(const ReviewMaterialRows &rows, QWidget *parent) : QWidget(parent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 8);
    layout->setSpacing(0);
    for (const ReviewMaterialRow &row : rows) {
        switch (row.kind) {
        case ReviewMaterialRow::Kind::text: {
            TextCellOptions options;
            options.content = row.value;
            options.small = row.small;
            layout->addWidget(new TextCell(row.label, options, this));
            break;
        }
        case ReviewMaterialRow::Kind::attachmentLabel: {
            auto *label = new QLabel(row.label, this);
            label->setMinimumHeight(44);
            label->setWordWrap(true);
            label->setStyleSheet(Qss::text(QSS_TEXT_HINT, Dimens::font_sp13));
            label->setAccessibleName(row.label);
            layout->addWidget(label);
            break;
        }
        case ReviewMaterialRow::Kind::files:
            layout->addWidget(new FileListReviewWidget(row.files, this));
            break;
        // The layout's own spacing is 0, so this row is what puts 4 pixels between its neighbours;
        // a small one adds none.
        case ReviewMaterialRow::Kind::space:
            layout->addSpacing(row.small ? 0 : 4);
            break;
        }
    }
}
