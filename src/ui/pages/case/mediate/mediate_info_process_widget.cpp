#include "ui/pages/case/mediate/mediate_info_process_widget.h"

#include "res/theme.h"
#include "ui/pages/case/review/review_material_view.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/text_cell.h"
#include "view_model/review/review_material_items.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

MediateInfoProcessPage::MediateInfoProcessPage(QList<CaseMediateDealTimeLine> *steps, QWidget *parent)
    : QWidget(parent), _steps(steps) {
    // The first step opens when the view starts.
    if (!_steps->isEmpty())
        (*_steps)[0].expanded = true;
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    scroll->viewport()->setAutoFillBackground(false); // the white card shows through
    auto *inner = new QWidget;
    inner->setAutoFillBackground(false);
    _column = new QVBoxLayout(inner);
    _column->setContentsMargins(16, 16, 16, 16);
    scroll->setWidget(inner);
    inner->setAutoFillBackground(false); // setWidget turned it on
    outer->addWidget(scroll);
    rebuild();
}

void MediateInfoProcessPage::rebuild() {
    if (_content) {
        _column->removeWidget(_content);
        _content->deleteLater();
    }
    _headers.clear();
    _content = new QWidget;
    auto *col = new QVBoxLayout(_content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    if (_steps->isEmpty()) {
        auto *none = new QLabel(QStringLiteral("暂无数据"), _content);
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color:#999999;"));
        col->addWidget(none);
    }
    for (int i = 0; i < _steps->size(); ++i) {
        const CaseMediateDealTimeLine &step = (*_steps)[i];
        auto *row = new QWidget(_content);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        auto *time = new QLabel(step.createTime.value_or(QString()), row);
        time->setFixedWidth(150);
        time->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        time->setStyleSheet(QStringLiteral("color:#666666;padding-top:4px;"));
        rowLayout->addWidget(time, 0, Qt::AlignTop);

        auto *body = new QWidget;
        auto *bodyCol = new QVBoxLayout(body);
        bodyCol->setContentsMargins(0, 0, 0, 20);
        bodyCol->setSpacing(8);
        auto *header = new QToolButton(body);
        const QString label = getMediateStatusOperateDescription(step.mediationStatus);
        header->setText(label);
        header->setAccessibleName(label);
        header->setIcon(QIcon(step.expanded ? QStringLiteral(":/images/icon_arrow_down.svg")
                                            : QStringLiteral(":/images/icon_arrow_right.svg")));
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setAutoRaise(true);
        header->setCursor(Qt::PointingHandCursor);
        header->setStyleSheet(QStringLiteral("QToolButton{font-size:15px;font-weight:500;color:black;border:none;}"));
        connect(header, &QToolButton::clicked, this, [this, i] {
            (*_steps)[i].expanded = !(*_steps)[i].expanded;
            QTimer::singleShot(0, this, &MediateInfoProcessPage::rebuild);
        });
        _headers << header;
        auto *headerRow = new QHBoxLayout;
        headerRow->addWidget(header);
        headerRow->addWidget(buildCaseReviewStatusWidget(step.approved, 54, 10, 18, body));
        headerRow->addStretch(1);
        bodyCol->addLayout(headerRow);

        if (step.expanded) {
            if (step.mediationStatus == MediateStatus::abolished) {
                auto *gone = new QLabel(QStringLiteral("该调解任务已失效"), body);
                gone->setStyleSheet(QStringLiteral("color:#999999;"));
                bodyCol->addWidget(gone);
            } else {
                auto *card = new DecoratedBox(getCardBoxDecoration(Colours::argb(0xFFF7F8FA)), body);
                auto *cardCol = new QVBoxLayout(card);
                cardCol->setContentsMargins(12, 8, 12, 8);
                auto *grid = new ColumnGrid(240, 10, 0);
                const auto rows = buildMediateReviewMaterialItems(step.mediationDate, step.note, step.repaymentInfoEntity,
                                                                  step.mediationStatus, true);
                for (const auto &r : rows) {
                    if (r.kind != ReviewMaterialRow::Kind::text)
                        continue;
                    TextCellOptions o;
                    o.content = r.value;
                    o.small = true;
                    o.minHeight = 32;
                    grid->addCell(new TextCell(r.label, o));
                }
                TextCellOptions who;
                who.content = step.mediatorName.value_or(QString());
                who.small = true;
                who.minHeight = 32;
                grid->addCell(new TextCell(QStringLiteral("调解人员："), who));
                cardCol->addWidget(grid);
                const auto files = buildMediateReviewFileItems(step.fileIds, step.mediationStatus);
                if (!files.isEmpty())
                    cardCol->addWidget(new ReviewMaterialView(files, card));
                bodyCol->addWidget(card);
            }
            QWidget *reviewRow = nullptr;
            switch (step.approved.value_or(CaseReviewStatus::passed)) {
            case CaseReviewStatus::underReview:
                reviewRow = new TimerText(QStringLiteral("等待时间："), step.createTime, body);
                break;
            case CaseReviewStatus::cancelled:
                reviewRow = new QLabel(QStringLiteral("取消时间：") + step.reviewDate.value_or(QString()), body);
                break;
            default:
                if (step.approved)
                    reviewRow = new QLabel(QStringLiteral("审核时间：") + step.reviewDate.value_or(QString()), body);
                break;
            }
            if (reviewRow) {
                reviewRow->setStyleSheet(QStringLiteral("color:#999999;font-size:12px;"));
                bodyCol->addWidget(reviewRow);
            }
        }
        rowLayout->addWidget(new StepContainer(body), 1);
        col->addWidget(row);
    }
    col->addStretch(1);
    _column->addWidget(_content);
}
