#include "ui/pages/case/litigation/litigation_info_process_widget.h"

#include "ui/widgets/column_grid.h"
#include "ui/pages/case/review/review_material_view.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/text_cell.h"
#include "view_model/review/review_material_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

LitigationInfoProcessPage::LitigationInfoProcessPage(QList<CaseLitigationDealTimeLine> &steps, QWidget *parent)
    : QWidget(parent), _steps(steps) {
    if (!_steps.isEmpty())
        _steps.first().expanded = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _column = new QWidget(scroll);
    _column->setObjectName(QStringLiteral("processColumn"));
    _column->setStyleSheet(QStringLiteral("#processColumn{background:white;}"));
    _list = new QVBoxLayout(_column);
    _list->setContentsMargins(12, 20, 16, 20);
    _list->setSpacing(0);
    scroll->setWidget(_column);
    outer->addWidget(scroll);
    rebuild();
}

void LitigationInfoProcessPage::toggle(qsizetype index) {
    if (index < 0 || index >= _steps.size())
        return;
    _steps[index].expanded = !_steps[index].expanded;
    rebuild();
}

void LitigationInfoProcessPage::rebuild() {
    while (QLayoutItem *item = _list->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (qsizetype i = 0; i < _steps.size(); ++i) {
        QWidget *step = buildStep(i, _column);
        _list->addWidget(step);
        step->show();
    }
    _list->addStretch();
}

QWidget *LitigationInfoProcessPage::buildStep(qsizetype index, QWidget *parent) {
    const CaseLitigationDealTimeLine &step = _steps.at(index);
    auto *block = new QWidget(parent);
    auto *h = new QHBoxLayout(block);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    auto *time = new QLabel(step.createTime.value_or(QString()), block);
    time->setFixedWidth(100);
    time->setWordWrap(true);
    time->setAlignment(Qt::AlignRight | Qt::AlignTop);
    time->setStyleSheet(QStringLiteral("color:#999999;font-size:12pt;"));
    h->addWidget(time, 0, Qt::AlignTop);

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, 20);
    v->setSpacing(8);
    auto *header = new QHBoxLayout;
    const QString action = step.getStatusOperationDesc();
    auto *toggleButton = new QPushButton(action, content);
    toggleButton->setIcon(QIcon::fromTheme(step.expanded ? QStringLiteral("go-down") : QStringLiteral("go-next")));
    toggleButton->setText((step.expanded ? QStringLiteral("▾ ") : QStringLiteral("▸ ")) + action);
    toggleButton->setAccessibleName(action);
    toggleButton->setFlat(true);
    toggleButton->setCursor(Qt::PointingHandCursor);
    toggleButton->setStyleSheet(QStringLiteral("QPushButton{border:none;text-align:left;color:black;font-size:13pt;}"));
    toggleButton->setProperty("expanded", step.expanded);
    connect(toggleButton, &QPushButton::clicked, this, [this, index] { toggle(index); });
    header->addWidget(toggleButton);
    header->addWidget(buildCaseReviewStatusWidget(step.caseReviewStatus, 60, std::nullopt, std::nullopt, content));
    header->addStretch();
    v->addLayout(header);

    if (step.expanded) {
        auto *card = new DecoratedBox(getCardBoxDecoration(QColor(0xF5, 0xF6, 0xF8), 8), content);
        card->setObjectName(QStringLiteral("stepCard"));
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(12, 8, 12, 8);
        cv->setSpacing(0);
        auto *grid = new ColumnGrid(260, 0, 0, card);
        grid->setCellHeight(40);
        ReviewMaterialRows rows = buildLitigationReviewInfoItems(step.caseExecutionEntity, step.litigationEntity,
                                                                 step.repaymentInfoEntity, step.operateCode);
        rows.append({ReviewMaterialRow::Kind::text, QStringLiteral("代理律师："), step.operator_.value_or(QString()), {}, true});
        for (const ReviewMaterialRow &row : rows) {
            if (row.kind != ReviewMaterialRow::Kind::text)
                continue;
            TextCellOptions options;
            options.content = row.value;
            options.small = true;
            options.minHeight = 40;
            options.contentTextMaxLines = 2;
            grid->addCell(new TextCell(row.label, options));
        }
        cv->addWidget(grid);
        const ReviewMaterialRows files = buildLitigationReviewFileItems(step.fileIds, step.operateCode);
        if (!files.isEmpty())
            cv->addWidget(new ReviewMaterialView(files, card));
        QLabel *reviewRow = nullptr;
        if (step.caseReviewStatus == CaseReviewStatus::underReview) {
            reviewRow = new TimerText(QStringLiteral("等待时间："), step.createTime, card);
        } else if (step.caseReviewStatus == CaseReviewStatus::passed ||
                   step.caseReviewStatus == CaseReviewStatus::rejected) {
            reviewRow = new QLabel(QStringLiteral("审核时间：") + step.caseReviewDate.value_or(QString()), card);
        } else if (step.caseReviewStatus == CaseReviewStatus::cancelled) {
            reviewRow = new QLabel(QStringLiteral("取消时间：") + step.caseReviewDate.value_or(QString()), card);
        } else {
            reviewRow = new QLabel(QString(), card);
        }
        reviewRow->setObjectName(QStringLiteral("reviewTimeRow"));
        reviewRow->setMinimumHeight(32);
        reviewRow->setStyleSheet(QStringLiteral("color:#666666;font-size:12pt;"));
        reviewRow->setAccessibleName(reviewRow->text());
        cv->addWidget(reviewRow);
        v->addWidget(card);
    }
    h->addWidget(new StepContainer(content, 6, 2, block), 1);
    return block;
}
