#include "ui/pages/case/widget/case_status_timeline.h"

#include "res/theme.h"
#include "ui/pages/case/review/review_material_view.h"
#include "ui/pages/case/widget/widgets.h"
#include "ui/widgets/decorated_box.h"
#include "ui/widgets/column_grid.h"
#include "ui/widgets/elapsed_time_text.h"
#include "ui/widgets/my_step.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_cell.h"
#include "ui/widgets/view_state_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace {
constexpr int kStepGap = 20;   // free below each step
constexpr int kCellHeight = 40;
constexpr int kCardPadding = 12; // inside the step's card, left and right

QString colour(QRgb v) { return Colours::argb(v).name(QColor::HexArgb); }

QLabel *greyLine(const QString &text, int pixelSize, QWidget *parent) {
    auto *l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAccessibleName(text);
    QFont f = l->font();
    f.setPixelSize(pixelSize);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour(Colours::kLabelGrey)));
    return l;
}
} // namespace

void CaseTimelineStep::setReviewTime(std::optional<CaseReviewStatus> status, const std::optional<QString> &createTime,
                                     const std::optional<QString> &reviewTime, const std::optional<QString> &cancelTime) {
    waitingSince.reset();
    reviewValue.clear();
    reviewLabel.clear();
    if (!status)
        return; // an empty row
    switch (*status) {
    case CaseReviewStatus::underReview:
        reviewLabel = QStringLiteral("等待时间：");
        waitingSince = createTime.value_or(QString());
        break;
    case CaseReviewStatus::passed:
    case CaseReviewStatus::rejected:
        reviewLabel = QStringLiteral("审核时间：");
        reviewValue = reviewTime.value_or(QString());
        break;
    case CaseReviewStatus::cancelled:
        reviewLabel = QStringLiteral("取消时间：");
        reviewValue = cancelTime.value_or(QString());
        break;
    }
}

CaseStatusTimeline::CaseStatusTimeline(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("caseStatusTimeline"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    _scroll = new QScrollArea(this);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollsControls(_scroll);
    _column = new QWidget;
    _column->setObjectName(QStringLiteral("timelineColumn"));
    _list = new QVBoxLayout(_column);
    _list->setContentsMargins(0, kStepGap, 12, kStepGap);
    _list->setSpacing(0);
    _scroll->setWidget(_column);
    // White, as the card the time line stands in.
    _scroll->viewport()->setObjectName(QStringLiteral("timelineViewport"));
    _scroll->setStyleSheet(QStringLiteral("#timelineViewport, #timelineColumn{background:white;}"));
    outer->addWidget(_scroll);
}

void CaseStatusTimeline::setSteps(const QList<CaseTimelineStep> &steps) {
    const int scrolled = _scroll->verticalScrollBar()->value();
    _steps = steps;
    _headers.clear();
    _actions.clear();
    _actionSteps.clear();
    while (QLayoutItem *item = _list->takeAt(0)) {
        // A header may be the sender of the signal that led here: it goes once the event is done.
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    if (_steps.isEmpty())
        _list->addWidget(new ViewStateEmptyWidget(QStringLiteral("暂无数据"), std::nullopt, {}, _column));
    for (int i = 0; i < _steps.size(); ++i)
        _list->addWidget(buildStep(i, _column));
    _list->addStretch(1);
    placeTimes();
    _column->adjustSize();
    _scroll->verticalScrollBar()->setValue(scrolled);
}

void CaseStatusTimeline::resizeEvent(QResizeEvent *e) {
    QWidget::resizeEvent(e);
    const bool narrow = width() < kNarrowWidth;
    if (narrow != _narrow) {
        _narrow = narrow;
        placeTimes();
    }
}

void CaseStatusTimeline::placeTimes() {
    _narrow = width() < kNarrowWidth;
    for (QWidget *t : _column->findChildren<QWidget *>(QStringLiteral("stepTime")))
        t->setVisible(!_narrow);
    for (QWidget *t : _column->findChildren<QWidget *>(QStringLiteral("stepTimeAbove")))
        t->setVisible(_narrow);
}

QWidget *CaseStatusTimeline::buildStep(int index, QWidget *parent) {
    const CaseTimelineStep &step = _steps.at(index);
    auto *block = new QWidget(parent);
    block->setObjectName(QStringLiteral("timelineStep"));
    auto *h = new QHBoxLayout(block);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(10);
    QLabel *time = greyLine(step.time, 13, block);
    time->setObjectName(QStringLiteral("stepTime"));
    time->setFixedWidth(kTimeColumn);
    time->setAlignment(Qt::AlignRight | Qt::AlignTop);
    time->setContentsMargins(0, 6, 0, 0);
    h->addWidget(time, 0, Qt::AlignTop);

    auto *content = new QWidget;
    auto *v = new QVBoxLayout(content);
    v->setContentsMargins(0, 0, 0, kStepGap);
    v->setSpacing(8);
    // The same time for a narrow time line, over the header (see placeTimes).
    QLabel *timeAbove = greyLine(step.time, 12, content);
    timeAbove->setObjectName(QStringLiteral("stepTimeAbove"));
    timeAbove->setVisible(false);
    v->addWidget(timeAbove);

    // The header: chevron, what was reported and the review label, one button over the whole row.
    auto *header = new QPushButton(content);
    header->setObjectName(QStringLiteral("stepHeader"));
    header->setFlat(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setMinimumHeight(32);
    header->setProperty("expanded", step.expanded);
    header->setStyleSheet(QStringLiteral("#stepHeader{border:none;background:transparent;text-align:left;}"
                                         "#stepHeader[keyboardFocus=true]:focus{border:1px dotted %1;}")
                              .arg(colour(Colours::kTheme)));
    auto *hh = new QHBoxLayout(header);
    hh->setContentsMargins(0, 0, 0, 0);
    hh->setSpacing(6);
    auto *chevron = new QSvgWidget(step.expanded ? QStringLiteral(":/images/icon_arrow_down.svg")
                                                 : QStringLiteral(":/images/icon_arrow_right.svg"),
                                   header);
    chevron->setFixedSize(14, 14);
    chevron->setAttribute(Qt::WA_TransparentForMouseEvents);
    hh->addWidget(chevron);
    auto *title = new QLabel(step.title, header);
    title->setTextFormat(Qt::PlainText);
    QFont tf = title->font();
    tf.setPixelSize(int(Dimens::font_sp15));
    tf.setWeight(QFont::Medium);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color:black;background:transparent;"));
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    hh->addWidget(title);
    QWidget *review = buildCaseReviewStatusWidget(step.review, 60, 12, 24, header);
    review->setAttribute(Qt::WA_TransparentForMouseEvents);
    hh->addWidget(review);
    hh->addStretch(1);
    QString spoken = step.title;
    if (step.review)
        spoken += QLatin1Char(' ') + caseReviewStatusLabel(*step.review);
    header->setAccessibleName(spoken);
    connect(header, &QPushButton::clicked, this, [this, index] { emit toggled(index); });
    v->addWidget(header);
    _headers << header;

    if (step.expanded && step.notice) {
        QLabel *notice = greyLine(*step.notice, 13, content);
        notice->setObjectName(QStringLiteral("stepNotice"));
        v->addWidget(notice);
    } else if (step.expanded) {
        auto *card = new DecoratedBox(getCardBoxDecoration(Colours::argb(Colours::kSelectedRow), 8), content);
        card->setObjectName(QStringLiteral("stepCard"));
        auto *cv = new QVBoxLayout(card);
        cv->setContentsMargins(0, 8, 0, 8);
        cv->setSpacing(4);
        // The grid counts its columns in the card's whole width and keeps the card's inner edge itself; the
        // attachments and the review time keep it in their own margins.
        auto *grid = new ColumnGrid(kCellSlot, 0, 0, card);
        grid->setSideMargins(kCardPadding);
        grid->setCellHeight(kCellHeight);
        for (const auto &[label, value] : step.cells) {
            TextCellOptions options;
            options.content = value;
            options.small = true;
            options.minHeight = kCellHeight;
            options.contentTextMaxLines = 2;
            grid->addCell(new TextCell(label, options));
        }
        cv->addWidget(grid);
        if (!step.files.isEmpty()) {
            auto *files = new ReviewMaterialView(step.files, card);
            files->setContentsMargins(kCardPadding, 0, kCardPadding, 0);
            cv->addWidget(files);
        }
        auto *foot = new QHBoxLayout;
        foot->setContentsMargins(kCardPadding, 0, kCardPadding, 0);
        QLabel *reviewRow = step.waitingSince ? new TimerText(step.reviewLabel, step.waitingSince, card)
                                              : greyLine(step.reviewLabel + step.reviewValue, 12, card);
        reviewRow->setObjectName(QStringLiteral("reviewTimeRow"));
        reviewRow->setMinimumHeight(32);
        reviewRow->setWordWrap(true); // beside a button in a narrow card: a second line, never cut
        QFont rf = reviewRow->font();
        rf.setPixelSize(12);
        reviewRow->setFont(rf);
        reviewRow->setStyleSheet(QStringLiteral("color:%1;background:transparent;").arg(colour(Colours::kLabelGrey)));
        reviewRow->setAccessibleName(reviewRow->text());
        foot->addWidget(reviewRow, 1);
        if (!step.actionText.isEmpty()) {
            auto *action = new QPushButton(step.actionText, card);
            action->setObjectName(QStringLiteral("stepAction"));
            action->setAccessibleName(step.actionText);
            action->setCursor(Qt::PointingHandCursor);
            action->setStyleSheet(QStringLiteral("#stepAction{border:1px solid %1;color:%1;border-radius:4px;"
                                                 "padding:4px 12px;background:white;}"
                                                 "#stepAction[keyboardFocus=true]:focus{border:2px solid %1;}")
                                      .arg(colour(Colours::kTheme)));
            connect(action, &QPushButton::clicked, this, [this, index] { emit actionClicked(index); });
            foot->addWidget(action, 0, Qt::AlignVCenter);
            _actions << action;
            _actionSteps << index;
        }
        cv->addLayout(foot);
        v->addWidget(card);
    }
    h->addWidget(new StepContainer(content, 6, 2, block), 1);
    return block;
}
